#pragma once
// The graph window: the curve of the last first approximation's model over the experimental points.

#include <QWidget>
#include <array>
#include <functional>

#include "core/comparison_fits.h"
#include "core/experiment.h"
#include "core/fit_statistics.h"
#include "core/point_table.h"
#include "windows/graph_drawing.h"

class QAction;
class QActionGroup;
class QMenu;
class QTimer;

namespace kinora {

class Dialogs;
class FitStatisticsWindow;
class GraphNca;
class ModelComparisonWindow;

// The drawing surface; it paints through DrawGraph and redraws on a click.
class PaintBox : public QWidget {
    Q_OBJECT
public:
    PaintBox(const KinoraState& state, QWidget* parent);

    const GraphOptions& Options() const { return options_; }
    void SetOptions(const GraphOptions& options) { options_ = options; }
    // What a left click on a drawn point does instead of redrawing; true when it took the click.
    void SetPointClick(std::function<bool(int point)> handler) { pointClick_ = std::move(handler); }
    // What is drawn: the shared state, or what `source` makes of it (the weights the views read).
    void SetPictureState(std::function<KinoraState()> source) { pictureState_ = std::move(source); }
    KinoraState PictureState() const { return pictureState_ ? pictureState_() : state_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;  // a left click redraws

private:
    const KinoraState& state_;
    GraphOptions options_;
    std::function<bool(int point)> pointClick_;
    std::function<KinoraState()> pictureState_;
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
    // Where the non-compartmental analysis takes the dose from: the dose field's text.
    void SetDoseField(std::function<QString()> source);
    // The dose field changed: the open analysis follows it.
    void DoseChanged();

    // Where "Сравнить модели..." takes the panel's experiment from, and how it puts a model into the
    // panel; without them the item does nothing.
    void SetComparison(std::function<ComparisonRequest()> source,
                       std::function<void(ModelKind, const KnownSearch*)> apply);
    QAction* CompareModelsAction() const { return compareModelsAction_; }
    ModelComparisonWindow* ComparisonWindow() const { return comparisonWindow_; }

    // The right-click menu and its items.
    QMenu* ContextMenu() const { return contextMenu_; }
    QAction* LogScaleAction() const { return logScaleAction_; }
    QAction* SavePictureAction() const { return savePictureAction_; }
    QAction* CopyPictureAction() const { return copyPictureAction_; }
    QAction* StatisticsAction() const { return statisticsAction_; }
    // The submenu of the views, one checkable item for each, in the order of GraphView.
    QMenu* ViewMenu() const { return viewMenu_; }
    QAction* ViewAction(GraphView view) const { return viewActions_[static_cast<int>(view)]; }
    FitStatisticsWindow* StatisticsWindow() const { return statisticsWindow_; }
    QAction* NcaAction() const { return ncaAction_; }
    GraphNca* Nca() const { return nca_; }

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
    void ShowNca();
    void ShowNcaMarks();
    void CompareModels();
    void ChooseView(GraphView view);
    // The points with the weights of the weight fields, every weight 1 without them; a weight text
    // that does not convert throws its conversion fault.
    Experiment WeightedPoints() const;
    // The state the pictures are drawn from: the diagnostic views read the weights of the fields.
    KinoraState PictureState() const;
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
    QMenu* viewMenu_;
    std::array<QAction*, GraphViewCount> viewActions_{};
    FitStatisticsWindow* statisticsWindow_ = nullptr;  // made on first use
    QAction* ncaAction_;
    GraphNca* nca_;
    QAction* compareModelsAction_ = nullptr;
    ModelComparisonWindow* comparisonWindow_ = nullptr;  // made on first use
    std::function<ComparisonRequest()> comparisonSource_;
    std::function<void(ModelKind, const KnownSearch*)> applyModel_;
    QTimer* statisticsTimer_;  // looks for changed weights while the statistics are open
    std::function<WeightFields()> weightFields_;
    QString picturePath_;  // the last picture saved, where the save dialog starts
};

}  // namespace kinora
