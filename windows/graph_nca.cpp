/*
 * Keeps the analysis of the graph's samples current and holds the user's own choice of λz rows.
 * Opening, following new data, clicking a point and changes made in the window lead to Recompute,
 * which reads the samples afresh and hands the result to the window. Samples and point numbers are
 * parallel lists, so one row index serves both.
 */
#include "windows/graph_nca.h"

#include <QWidget>
#include <algorithm>

#include "core/number_text.h"
#include "windows/nca_window.h"

namespace kinora {

namespace {

bool SameSamples(const std::vector<NcaSample>& a, const std::vector<NcaSample>& b)
{
    return std::ranges::equal(a, b, [](const NcaSample& x, const NcaSample& y) {
        return x.time == y.time && x.concentration == y.concentration;
    });
}

std::optional<double> DoseOf(const std::function<QString()>& source)
{
    // Calling an empty std::function throws, so an unset source has to be caught here; text that
    // does not parse gives no dose either.
    if (!source)
        return std::nullopt;
    const std::optional<std::int32_t> dose = TryParseInteger(source().toStdString());
    return dose ? std::optional<double>(*dose) : std::nullopt;
}

}  // namespace

GraphNca::GraphNca(const KinoraState& state, QWidget* owner) : QObject(owner), state_(state), owner_(owner) {}

GraphNca::~GraphNca() = default;

bool GraphNca::IsOpen() const { return window_ && window_->isVisible(); }

NcaWindow* GraphNca::Window() const { return window_; }

void GraphNca::Open()
{
    // The QPointer turns null if the window is destroyed, so a later call makes and connects a new
    // one.
    if (!window_) {
        window_ = new NcaWindow(owner_);
        connect(window_, &NcaWindow::MethodChosen, this, &GraphNca::Changed);
        connect(window_, &NcaWindow::BestFitAsked, this, &GraphNca::RestoreBestFit);
        connect(window_, &NcaWindow::Hidden, this, &GraphNca::MarksChanged);
    }
    Recompute();
    window_->Open();
    // Marks gives none until the window is visible, so the signal has to follow Open.
    emit MarksChanged();
}

void GraphNca::Follow()
{
    if (IsOpen())
        Recompute();
}

bool GraphNca::TogglePoint(int point)
{
    const auto sample = std::ranges::find(samplePoints_, point);
    // Rows outside the fit carry -1, which the search would match, hence the test for a negative
    // point.
    if (!IsOpen() || point < 0 || sample == samplePoints_.end())
        return false;
    const auto row = static_cast<std::size_t>(sample - samplePoints_.begin());
    // The first click edits the best fit's rows: from {3, 4, 5}, row 2 gives {2, 3, 4, 5} and row
    // 4 gives {3, 5}.
    std::vector<std::size_t> rows = chosenRows_ ? *chosenRows_ : result_.lambdaZRows;
    if (const auto at = std::ranges::find(rows, row); at != rows.end())
        rows.erase(at);
    else if (UsableForLambdaZ(samples_[row], 0))
        rows.insert(std::ranges::upper_bound(rows, row), row);
    else
        return false;
    chosenRows_ = std::move(rows);
    chosenOn_ = samples_;
    Changed();
    return true;
}

void GraphNca::RestoreBestFit()
{
    chosenRows_.reset();
    Changed();
}

std::optional<LambdaZMarks> GraphNca::Marks() const
{
    if (!IsOpen())
        return std::nullopt;
    // Points chosen by hand are marked even while they are too few for λz.
    return LambdaZMarksOf(result_, samplePoints_, chosenRows_ ? *chosenRows_ : result_.lambdaZRows);
}

void GraphNca::Recompute()
{
    GraphSampleRows rows = GraphSamples(state_.experiment);
    samples_ = std::move(rows.samples);
    samplePoints_ = std::move(rows.points);
    // Chosen rows are indices, so they mean nothing once the samples differ; this must run before
    // the options take them.
    if (chosenRows_ && !SameSamples(samples_, chosenOn_))
        chosenRows_.reset();
    NcaOptions options;
    options.route = NcaRouteOf(state_.CurveModel);
    options.aucMethod = window_ ? window_->Method() : AucMethod::Linear;
    options.dose = DoseOf(doseSource_);
    if (chosenRows_)
        options.lambdaZRows = std::span<const std::size_t>(*chosenRows_);
    result_ = ComputeNca(samples_, options);
    if (window_)
        window_->ShowAnalysis(result_, options);
}

void GraphNca::Changed()
{
    Recompute();
    emit MarksChanged();
}

}  // namespace kinora
