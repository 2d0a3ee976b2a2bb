#pragma once
// The graph window: the curve of the last first approximation's model over the experimental points.

#include <QWidget>
#include <functional>

#include "core/experiment.h"
#include "core/fit_statistics.h"
#include "core/point_table.h"
#include "windows/graph_drawing.h"

class QAction;
class QMenu;
class QTimer;

namespace kinora {

class Dialogs;
class FitStatisticsWindow;

// The drawing surface; it paints through DrawGraph and redraws on a click.
class PaintBox : public QWidget {
    Q_OBJECT
public:
    PaintBox(const KinoraState& state, QWidget* parent);

    const GraphOptions& Options() const { return options_; }
    void SetOptions(const GraphOptions& options) { options_ = options; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;  // a left click redraws

private:
    const KinoraState& state_;
    GraphOptions options_;
};

// The point table's texts as the panel holds them, and the decimal separator it reads numbers with:
// the fit statistics read their weights from it. Without a model chosen there is no fit to describe.
struct WeightFields {
    PointTableText table;
    char decimalSeparator = '.';
    bool modelChosen = true;
};

class GraphWindow : public QWidget {
    Q_OBJECT
public:
    GraphWindow(const KinoraState& state, Dialogs& dialogs, QWidget* parent = nullptr);
    ~GraphWindow() override;

    PaintBox* Surface() const { return surface_; }
    // The whole graph is drawn again when the events are next processed: once for a command, however
    // many coefficients it publishes. Open statistics follow what it shows.
    void PaintGraph();
    // The open statistics window, recomputed when the points, weights or coefficients it describes
    // have changed; while the weights cannot be read it says that it no longer matches the graph.
    void RefreshStatistics();

    // Where the fit statistics take the weight fields from; without it every weight is 1.
    void SetWeightFields(std::function<WeightFields()> source) { weightFields_ = std::move(source); }

    // The right-click menu and its items.
    QMenu* ContextMenu() const { return contextMenu_; }
    QAction* LogScaleAction() const { return logScaleAction_; }
    QAction* SavePictureAction() const { return savePictureAction_; }
    QAction* CopyPictureAction() const { return copyPictureAction_; }
    QAction* StatisticsAction() const { return statisticsAction_; }
    FitStatisticsWindow* StatisticsWindow() const { return statisticsWindow_; }

protected:
    // A close request of the user goes to RefuseClose; the end of the program closes the window.
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool RefuseClose();
    void ToggleLogScale(bool checked);
    void SavePicture();
    void CopyPicture();
    void ShowStatistics();
    // What the statistics describe now: the graph's model, points and coefficients with the weights of
    // the weight fields. A weight that cannot be read throws.
    FitStatistics CurrentStatistics() const;

    const KinoraState& state_;
    Dialogs& dialogs_;
    PaintBox* surface_;
    QMenu* contextMenu_;
    QAction* logScaleAction_;
    QAction* savePictureAction_;
    QAction* copyPictureAction_;
    QAction* statisticsAction_;
    FitStatisticsWindow* statisticsWindow_ = nullptr;  // made on first use
    QTimer* statisticsTimer_;  // looks for changed weights while the statistics are open
    std::function<WeightFields()> weightFields_;
    QString picturePath_;  // the last picture saved, where the save dialog starts
};

}  // namespace kinora
