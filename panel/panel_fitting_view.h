#pragma once
// Inside the main panel: the view through which the fitting sequence reads and shows the panel, and
// the scope of a running search. Only the panel's own sources include this.

#include <optional>

#include "core/fitting_sequence.h"
#include "panel/main_panel.h"
#include "panel/search_events.h"

namespace kinora {

// While a search runs it works on copies of the points, weights, model and criterion; this scope
// keeps the user from changing them on the panel as well, and for models 1 to 3 shows the progress
// window over a disabled panel. Both end however the search ends.
class MainPanel::SearchScope {
public:
    SearchScope(MainPanel& panel, SearchEventPump& pump, bool showsProgress);
    ~SearchScope();
    SearchScope(const SearchScope&) = delete;
    SearchScope& operator=(const SearchScope&) = delete;

private:
    MainPanel& panel_;
    bool showsProgress_;
};

// The fitting steps' view of the panel: its fields, spin editors and messages, and the surroundings of
// a search.
class MainPanel::PanelFittingView final : public FittingView {
public:
    explicit PanelFittingView(MainPanel& panel) : panel_(panel) {}

    PointTableText TableTexts() const override;
    void ShowEmptyWeightsAsOne() override;
    std::string SpinText(Parameter parameter) const override;
    bool ShowSpinValue(Parameter parameter, std::int32_t value) override;
    std::string ErrorText() const override;
    void ShowError(std::int64_t shown) override;
    void Inform(std::string_view message) override;

    void RowsIncomplete() override;
    void FirstApproximationDone() override;
    void ParameterTaken() override;
    void Redraw() override;

    void SearchStarting(ModelKind model) override;
    SearchControl SearchEvents() override;
    void SearchEnded() noexcept override;

private:
    SpinEdit* Spin(Parameter parameter) const { return panel_.CoefficientEditor(parameter); }

    MainPanel& panel_;
    std::optional<SearchEventPump> pump_;
    std::optional<SearchScope> scope_;
};

}  // namespace kinora
