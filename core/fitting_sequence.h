#pragma once
// The fitting sequence of the main panel, free of any toolkit: "1-е приближение", the criterion
// choice, "2-е приближение" and the parameter chain between them (publishing into the spin editors,
// each changed editor taking its parameter back and rescoring the error field). The panel runs these
// steps through its widgets; the command-line fitter runs the same steps on a panel without windows,
// exactly as a freshly started panel would.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/experiment.h"
#include "core/first_approximation.h"
#include "core/point_table.h"
#include "core/second_approximation.h"

namespace kinora {

// What the steps need of the panel they run on.
class FittingView {
public:
    virtual ~FittingView() = default;

    virtual PointTableText TableTexts() const = 0;
    // Every empty weight field shows "1", rows beyond the count included.
    virtual void ShowEmptyWeightsAsOne() = 0;

    virtual std::string SpinText(Parameter parameter) const = 0;
    // Shows `value` in the parameter's spin editor without running its change handler; true when the
    // text it shows changed.
    virtual bool ShowSpinValue(Parameter parameter, std::int32_t value) = 0;

    virtual std::string ErrorText() const = 0;
    virtual void ShowError(std::int64_t shown) = 0;

    virtual void Inform(std::string_view message) = 0;

    // The enabling and drawing that go with the steps; a panel without windows has none.
    virtual void RowsIncomplete() {}           // "2-е приближение" and "Отчет..." are locked
    virtual void FirstApproximationDone() {}   // ... and unlocked, with the criterion choice
    virtual void ParameterTaken() {}           // a parameter changed: "Отчет..." is unlocked
    virtual void Redraw() {}

    // The search's surroundings: the progress window over a disabled panel for models 1 to 3, and the
    // pending events before every trial of the first parameter. SearchEnded follows however it ends.
    virtual void SearchStarting(ModelKind) {}
    virtual SearchControl SearchEvents() { return SearchControl::Continue; }
    virtual void SearchEnded() noexcept {}
};

enum class FirstApproximationOutcome { RowsIncomplete, TooFewPoints, NoModel, Advice, Estimated };
struct FirstApproximationResult {
    FirstApproximationOutcome outcome = FirstApproximationOutcome::NoModel;
    std::optional<ShapeAdvice> advice;
};

enum class SecondApproximationOutcome { RowsIncomplete, TooFewPoints, NoModel, Abandoned, Searched };
struct SecondApproximationResult {
    SecondApproximationOutcome outcome = SecondApproximationOutcome::NoModel;
    std::uint64_t trials = 0;
    std::optional<KnownSearch> search;  // the search that ran to its end
};

// The steps over one panel, for the model and criterion selected on it when a command starts. Each
// step throws a Fault where the command stops with the error box; what it did before stays done.
class FittingSteps {
public:
    FittingSteps(FittingView& view, KinoraState& state, std::optional<ModelKind> model, FitCriterion criterion,
                 char decimalSeparator)
        : view_(view), state_(state), model_(model), criterion_(criterion), decimalSeparator_(decimalSeparator)
    {
    }

    // "1-е приближение": reads the table, checks the shape, estimates and publishes, then redraws.
    FirstApproximationResult FirstApproximation();
    // "2-е приближение": reads the weights, searches from the shown values, puts the two phases of two
    // volumes in their order and publishes all five.
    SecondApproximationResult SecondApproximation();
    // A new criterion: every parameter is taken from its editor and the error is rescored.
    void CriterionChosen();
    // A spin editor's change handler.
    void ParameterChanged(Parameter parameter);
    // A search already run elsewhere: "2-е приближение" takes its result instead of searching again
    // when it would start the search from exactly the same input. `known` outlives the steps.
    void UseKnownSearch(const KnownSearch* known) { known_ = known; }

    void TakeParameter(Parameter parameter);
    // The editor shows the parameter, rounded; when its text changes, its change handler runs at once.
    void PublishParameter(Parameter parameter);
    // The unweighted error of the parameter set, shown after every point.
    void ShowFitError();
    void ReportRowsIncomplete(ReadOutcome outcome = ReadOutcome::RowsIncomplete);

private:
    FittingView& view_;
    KinoraState& state_;
    std::optional<ModelKind> model_;
    FitCriterion criterion_;
    char decimalSeparator_;
    const KnownSearch* known_ = nullptr;
};

// A panel without windows, as a freshly started one holds it: the table given, every spin editor at
// 0 and the error field at "0". Its messages are kept. A search on it asks `events`, when given,
// whether to go on.
class FreshPanel final : public FittingView {
public:
    explicit FreshPanel(const PointTableText& table, std::function<SearchControl()> events = {})
        : table_(table), events_(std::move(events))
    {
    }

    PointTableText TableTexts() const override { return table_; }
    void ShowEmptyWeightsAsOne() override;
    std::string SpinText(Parameter parameter) const override;
    bool ShowSpinValue(Parameter parameter, std::int32_t value) override;
    std::string ErrorText() const override { return errorText_; }
    void ShowError(std::int64_t shown) override { errorText_ = std::to_string(shown); }
    void Inform(std::string_view message) override { lastMessage_ = message; }
    SearchControl SearchEvents() override { return events_ ? events_() : SearchControl::Continue; }

    const std::string& LastMessage() const { return lastMessage_; }

private:
    PointTableText table_;
    std::function<SearchControl()> events_;
    std::array<std::int32_t, ParameterCount> spinValues_{};
    std::string errorText_ = "0";
    std::string lastMessage_;
};

// Where the fit of one experiment on a fresh panel ended.
enum class FitStatus {
    Fitted,          // both approximations ran to their end
    RowsIncomplete,  // rows 1..4 not all filled
    TooFewPoints,    // fewer than four measured points after the dose
    Advice,          // the first two points call for the other kind of model
    Fault,           // a step stopped with the error box
    Abandoned,       // the search was told to stop
};

struct ExperimentFit {
    FitStatus status = FitStatus::Fault;
    std::string message;  // the information message or the fault's words; empty when fitted
    KinoraState state;    // as the panel holds it at the end
    std::string errorText;  // the error field
    std::uint64_t trials = 0;
    std::optional<KnownSearch> search;  // the second approximation's search, when it ran to its end
};

// The search "2-е приближение" starts on a freshly started panel after "1-е приближение" on `points`,
// their weights as read: from the values the spin editors show (the first approximation's where the
// model accepts the points' shape, the start-up values where it advises the other kind of model), each
// as its editor rounds it, and E0 the weighted error of those values.
SearchInput SearchAsThePanelStarts(ModelKind model, FitCriterion criterion, const Experiment& points);

// What a user gets on a freshly started panel holding `table`: the model chosen, "1-е приближение",
// then the criterion chosen (which runs its handler only when it is not the one selected at start-up)
// and "2-е приближение". The decimal separator is the one `table`'s numbers are written with.
// A search told by `events` to stop ends the fit as Abandoned.
ExperimentFit FitOnFreshPanel(const PointTableText& table, char decimalSeparator, ModelKind model,
                              FitCriterion criterion, const std::function<SearchControl()>& events = {});

}  // namespace kinora
