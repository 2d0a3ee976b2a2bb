#pragma once
// "Сравнить модели...": the panel's experiment fitted under every model and, for the panel's model,
// under every criterion, off the user-interface thread; the fits side by side with the model the
// choice rule picks, their curves over the points, and the spread of the estimates across criteria.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/comparison_fits.h"
#include "windows/graph_drawing.h"
#include "windows/side_window.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kinora {

class Dialogs;

// The fitted models' curves over the points, each in its colour, with a legend.
class ComparisonPicture : public QWidget {
    Q_OBJECT
public:
    explicit ComparisonPicture(QWidget* parent = nullptr);
    void Show(const Experiment& points, std::vector<GraphCurve> curves, const GraphOptions& options);
    const std::vector<GraphCurve>& Curves() const { return curves_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Experiment points_;
    std::vector<GraphCurve> curves_;
    GraphOptions options_;
};

class ModelComparisonWindow : public SideWindow {
    Q_OBJECT
public:
    // `apply` puts a model and the search that fitted it into the panel, as a user would.
    using Apply = std::function<void(ModelKind model, const KnownSearch* search)>;
    ModelComparisonWindow(Dialogs& dialogs, Apply apply, QWidget* parent = nullptr);
    ~ModelComparisonWindow() override;

    // Starts the fits of `request` afresh, the picture drawn as the graph is (`options`).
    void Compare(const ComparisonRequest& request, const GraphOptions& options);
    bool Running() const { return worker_.joinable() && received_ < plan_.size(); }
    void Cancel();

    // The fits received so far, in the plan's order.
    const std::vector<std::optional<ComparisonFit>>& Fits() const { return fits_; }
    // The model the choice rule picks among the models' fits, once all are in.
    std::optional<ModelKind> ChosenModel() const { return chosen_; }
    // The model "Применить" applies: the clicked one, or the chosen one.
    std::optional<ModelKind> SelectedModel() const;
    void SelectModel(ModelKind model);

    QTabWidget* Tabs() const { return tabs_; }
    QTableWidget* ModelTable() const { return modelTable_; }
    QTableWidget* CriterionTable() const { return criterionTable_; }
    ComparisonPicture* Picture() const { return picture_; }
    QPushButton* ApplyButton() const { return applyButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    QProgressBar* Progress() const { return progress_; }
    QLabel* ChoiceNote() const { return choiceNote_; }

private:
    void Received(std::size_t index, ComparisonFit fit);
    void ShowModels();
    void ShowCriteria();
    void ApplySelected();
    void Stop();
    const ComparisonFit* FitOf(ModelKind model, FitCriterion criterion) const;

    Dialogs& dialogs_;
    Apply apply_;
    ComparisonRequest request_;
    GraphOptions graphOptions_;
    std::vector<std::pair<ModelKind, FitCriterion>> plan_;
    std::vector<std::optional<ComparisonFit>> fits_;
    std::size_t received_ = 0;
    std::optional<ModelKind> chosen_;
    std::optional<ModelKind> clicked_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    std::thread worker_;

    QTabWidget* tabs_;
    QTableWidget* modelTable_;
    QTableWidget* criterionTable_;
    ComparisonPicture* picture_;
    QLabel* choiceNote_;
    QLabel* criterionNote_;
    QProgressBar* progress_;
    QPushButton* cancelButton_;
    QPushButton* applyButton_;
};

}  // namespace kinora
