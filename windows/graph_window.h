#pragma once
// The graph window: the curve of the last first approximation's model over the experimental points.

#include <QWidget>
#include <functional>

#include "core/experiment.h"
#include "core/point_table.h"
#include "windows/graph_drawing.h"

class QAction;
class QMenu;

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
// the fit statistics read their weights from it.
struct WeightFields {
    PointTableText table;
    char decimalSeparator = '.';
};

class TForm2 : public QWidget {
    Q_OBJECT
public:
    TForm2(const KinoraState& state, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm2() override;

    PaintBox* PaintBox1() const { return paintBox1_; }
    // Redraws the whole graph at once on the visible surface.
    void PaintBox1Paint();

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
    // A close request of the user goes to FormCloseQuery; the end of the program closes the window.
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool FormCloseQuery();
    void LogScaleClick(bool checked);
    void SavePictureClick();
    void CopyPictureClick();
    void StatisticsClick();

    const KinoraState& state_;
    Dialogs& dialogs_;
    PaintBox* paintBox1_;
    QMenu* contextMenu_;
    QAction* logScaleAction_;
    QAction* savePictureAction_;
    QAction* copyPictureAction_;
    QAction* statisticsAction_;
    FitStatisticsWindow* statisticsWindow_ = nullptr;  // made on first use
    std::function<WeightFields()> weightFields_;
    QString picturePath_;  // the last picture saved, where the save dialog starts
};

}  // namespace kinora
