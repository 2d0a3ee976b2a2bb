#include "fit/study_plots.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <charconv>
#include <utility>

#include "core/fault.h"
#include "core/fit_messages.h"
#include "windows/diagnostic_drawing.h"
#include "windows/graph_drawing.h"
#include "windows/lambda_z_marks.h"
#include "windows/model_captions.h"
#include "windows/sentence_end.h"
#include "windows/window_fonts.h"

namespace kinora {

namespace {

// The pages are laid out at the screen's 96 dots per inch, so a picture of the graph has the size and
// look it has in the window.
constexpr int DotsPerInch = 96;
constexpr int Margin = 36;            // half an inch
const QSize GraphSize(347, 327);      // the graph window's designed surface
constexpr int PictureGap = 24;
constexpr QChar DecimalPoint = QLatin1Char(StudySeparator);  // as kinora-fit writes every number

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Rule(190, 190, 190);

// Text without ligatures, so that a reader finds "fi" in a subject's name where it was written.
QFont TextFont(int pixels, bool bold = false)
{
    QFont font = SansSerifFont(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// A figure in six significant digits, or a dash.
QString Figure(const std::optional<double>& value)
{
    return value ? QString::number(*value == 0 ? 0.0 : *value, 'g', 6) : QStringLiteral("—");
}

// A summary cell: a number in five significant digits, any other text as it stands.
QString SummaryText(const std::string& cell)
{
    double value = 0;
    const char* end = cell.data() + cell.size();
    const auto [at, error] = std::from_chars(cell.data(), end, value);
    if (!cell.empty() && error == std::errc() && at == end)
        return QString::number(value, 'g', 5);
    return QString::fromStdString(cell);
}

// A line of text with its top-left corner given; returns the top of the next line.
int TextLine(QPainter& painter, int left, int top, const QString& text, int width = 10000)
{
    const QFontMetrics metrics = painter.fontMetrics();
    painter.setPen(Black);
    painter.drawText(QRect(left, top, width, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                     metrics.elidedText(text, Qt::ElideRight, width));
    return top + metrics.height();
}

// A picture of the graph window, drawn by its own routine, at `topLeft`.
void GraphPicture(QPainter& painter, QPoint topLeft, const KinoraState& state, const GraphOptions& options)
{
    painter.save();
    painter.translate(topLeft);
    DrawGraph(painter, GraphSize, state, options);
    painter.restore();
}

QString StatusText(const SubjectFit& fit)
{
    QString status = QString::fromStdString(fit.status);
    if (fit.fit.status == FitStatus::Advice && !fit.fit.message.empty())
        status += QStringLiteral(": ") + QString::fromStdString(std::string(EnglishWords(fit.fit.message)));
    return status;
}


// The line that names a fit's model and criterion, each caption a sentence of its own.
QString ModelLine(const StudyPlotFit& plot)
{
    return QStringLiteral("Model: ") + EndSentence(QString::fromUtf8(ModelCaptions[static_cast<std::size_t>(plot.model)])) +
           QStringLiteral("  Criterion: ") +
           EndSentence(QString::fromUtf8(CriterionCaptions[static_cast<std::size_t>(plot.criterion)]));
}

// The coefficients with their standard errors and CV%, the least-squares figures, and the NCA's λz
// figures when there are some, from `top` down in a column `width` wide.
void FiguresTable(QPainter& painter, int left, int top, int width, const StudyPlotFit& plot)
{
    const SubjectFit& fit = *plot.fit;
    painter.setFont(TextFont(GraphFontPixels, true));
    top = TextLine(painter, left, top, QStringLiteral("Coefficients"));
    painter.setFont(TextFont(GraphFontPixels));
    const int column = (width - 40) / 3;
    const auto row = [&](const QString& name, const QStringList& cells) {
        TextLine(painter, left, top, name, 40);
        for (int c = 0; c < cells.size(); ++c) {
            const QRect cell(left + 40 + c * column, top, column - 6, painter.fontMetrics().height());
            painter.drawText(cell, Qt::AlignRight | Qt::AlignTop, cells[c]);
        }
        top += painter.fontMetrics().height();
    };
    if (!fit.statistics) {
        TextLine(painter, left, top, QStringLiteral("None: the fit did not end."), width);
        return;
    }
    row(QString(), {QStringLiteral("Estimate"), QStringLiteral("SE"), QStringLiteral("CV%")});
    for (const ParameterEstimate& e : fit.statistics->estimates)
        row(QString::fromUtf8(Describe(e.parameter).symbol), {Figure(e.estimate), Figure(e.standardError), Figure(e.cvPercent)});
    top += painter.fontMetrics().height();
    const std::pair<const char*, std::optional<double>> figures[] = {
        {"WRSS", fit.statistics->wrss},       {"s", fit.statistics->residualStandardError},
        {"R²", fit.statistics->rSquared},     {"AIC", fit.statistics->aic},
        {"SC (BIC)", fit.statistics->schwarzCriterion},
    };
    for (const auto& [name, value] : figures)
        top = TextLine(painter, left, top, QString::fromUtf8(name) + QStringLiteral(" = ") + Figure(value), width);
    top = TextLine(painter, left, top, QStringLiteral("Error x 100 = ") + QString::fromStdString(fit.fit.errorText), width);
    top = TextLine(painter, left, top, QStringLiteral("Trials = %1").arg(fit.fit.trials), width);
    for (const std::string& gap : fit.statistics->gaps)
        top = TextLine(painter, left, top, QStringLiteral("— ") + QString::fromStdString(gap), width);
    if (!plot.nca)
        return;
    top += painter.fontMetrics().height();
    painter.setFont(TextFont(GraphFontPixels, true));
    top = TextLine(painter, left, top, QStringLiteral("Non-compartmental λz"));
    painter.setFont(TextFont(GraphFontPixels));
    const NcaResult& nca = *plot.nca;
    const auto value = [&](NcaFigure figure) {
        const NcaValue& v = nca[figure];
        return v.value ? Figure(v.value) : QString::fromUtf8(NcaReasonText(v.reason).data(),
                                                              static_cast<qsizetype>(NcaReasonText(v.reason).size()));
    };
    for (const NcaFigure figure : {NcaFigure::LambdaZ, NcaFigure::HalfLife, NcaFigure::LambdaZLower,
                                   NcaFigure::LambdaZUpper, NcaFigure::LambdaZPointCount, NcaFigure::RsqAdjusted})
        top = TextLine(painter, left, top,
                       QString::fromStdString(NcaColumnHeader(figure)) + QStringLiteral(" = ") + value(figure), width);
}

// A page of one fit: its name, model and status; the curve on linear and semilogarithmic axes, the
// residuals against time and the table of its figures.
void FitPage(QPainter& painter, QSize page, const StudyPlotFit& plot)
{
    const SubjectFit& fit = *plot.fit;
    const int width = page.width() - 2 * Margin;
    painter.setFont(TextFont(16, true));
    int top = TextLine(painter, Margin, Margin, QStringLiteral("Subject ") + QString::fromStdString(fit.id), width);
    painter.setFont(TextFont(GraphFontPixels + 1));
    top = TextLine(painter, Margin, top + 4, ModelLine(plot), width);
    top = TextLine(painter, Margin, top, QStringLiteral("Status: ") + StatusText(fit), width);
    top += 8;

    const int right = Margin + GraphSize.width() + PictureGap;
    painter.setFont(TextFont(GraphFontPixels));
    TextLine(painter, Margin, top, QStringLiteral("C, mkg/ml against time, min"));
    TextLine(painter, right, top, QStringLiteral("C, mkg/ml against time, min: semilogarithmic"));
    top += painter.fontMetrics().height() + 2;
    // A fit that did not end (an advice, too few points, a fault on the way) has no curve to show: its
    // pictures hold the points alone, and the residuals say there is no fit.
    KinoraState state = fit.fit.state;
    if (fit.fit.status != FitStatus::Fitted)
        state.CurveModel = static_cast<ModelKind>(ModelKindCount);
    GraphOptions linear;
    linear.decimalPoint = DecimalPoint;
    GraphPicture(painter, QPoint(Margin, top), state, linear);
    GraphPicture(painter, QPoint(right, top), state, SemilogOptions(plot));
    top += GraphSize.height() + PictureGap;

    GraphOptions residuals = linear;
    residuals.view = GraphView::ResidualsOverTime;
    GraphPicture(painter, QPoint(Margin, top), state, residuals);
    FiguresTable(painter, right, top, page.width() - Margin - right, plot);
}

// A first page: every profile over each other, and observed against predicted for every subject, of
// the fits of one model and criterion.
void StudyPage(QPainter& painter, QSize page, const std::vector<StudyPlotFit>& fits)
{
    const int width = page.width() - 2 * Margin;
    painter.setFont(TextFont(16, true));
    const QString count = fits.size() == 1 ? QStringLiteral("1 fit") : QStringLiteral("%1 fits").arg(fits.size());
    int top = TextLine(painter, Margin, Margin, QStringLiteral("Study of ") + count, width);
    painter.setFont(TextFont(GraphFontPixels + 1));
    if (!fits.empty())
        top = TextLine(painter, Margin, top + 4, ModelLine(fits.front()), width);
    top += 8;

    std::vector<StudyProfile> profiles;
    std::vector<FitResiduals> residuals;
    residuals.reserve(fits.size());
    for (std::size_t i = 0; i < fits.size(); ++i) {
        const SubjectFit& fit = *fits[i].fit;
        const bool fitted = fit.fit.status == FitStatus::Fitted;
        profiles.push_back({&fit.fit.state, QString::fromStdString(fit.id), SubjectColour(i), fitted});
        residuals.push_back(fitted ? ResidualsOf(fit.fit.state) : FitResiduals{{}, NoFitYet});
    }
    std::vector<FitSeries> series;
    for (std::size_t i = 0; i < fits.size(); ++i)
        series.push_back({&residuals[i], SubjectColour(i), SubjectColour(i)});

    painter.setFont(TextFont(GraphFontPixels));
    const int height = (page.height() - Margin - top - PictureGap) / 2;
    DrawStudyProfiles(painter, QRect(Margin, top, width, height), profiles, DecimalPoint);
    DrawDiagnosticPlot(painter, QRect(Margin, top + height + PictureGap, width, height), GraphView::ObservedOverPredicted,
                       series, false, DecimalPoint);
}

// The summary's table across as many pages as its rows need, the header on each.
class SummaryPages {
public:
    SummaryPages(QPainter& painter, QSize page, const std::vector<std::vector<std::string>>& cells)
        : painter_(painter), page_(page), cells_(cells)
    {
        painter_.setFont(TextFont(GraphFontPixels - 1));
        const QFontMetrics metrics = painter_.fontMetrics();
        constexpr int Widest = 160;  // a long status is cut short
        for (const std::vector<std::string>& row : cells_)
            for (std::size_t c = 0; c < row.size(); ++c) {
                widths_.resize(std::max(widths_.size(), row.size()));
                widths_[c] = std::min(Widest, std::max(widths_[c], metrics.horizontalAdvance(SummaryText(row[c])) + 10));
            }
        // When the columns are wider than the page, the widest are cut to one width, so every column
        // stays on the page.
        const int room = page_.width() - 2 * Margin;
        const auto total = [this](int cap) {
            int sum = 0;
            for (const int w : widths_)
                sum += std::min(w, cap);
            return sum;
        };
        int cap = Widest;
        while (cap > 40 && total(cap) > room)
            --cap;
        for (int& w : widths_)
            w = std::min(w, cap);
        line_ = metrics.height() + 2;
    }

    std::size_t RowsPerPage() const
    {
        return static_cast<std::size_t>(std::max(1, (page_.height() - 2 * Margin - 3 * line_) / line_));
    }
    std::size_t PageCount() const
    {
        const std::size_t rows = cells_.empty() ? 0 : cells_.size() - 1;
        return std::max<std::size_t>(1, (rows + RowsPerPage() - 1) / RowsPerPage());
    }

    void Page(std::size_t index)
    {
        painter_.setFont(TextFont(16, true));
        int top = TextLine(painter_, Margin, Margin, QStringLiteral("Summary") +
                               (PageCount() > 1 ? QStringLiteral(" (%1 of %2)").arg(index + 1).arg(PageCount()) : QString()));
        painter_.setFont(TextFont(GraphFontPixels - 1));
        if (cells_.empty())
            return;
        top = Row(cells_.front(), top + 6, true);
        const std::size_t first = 1 + index * RowsPerPage();
        for (std::size_t r = first; r < std::min(cells_.size(), first + RowsPerPage()); ++r)
            top = Row(cells_[r], top, false);
    }

private:
    int Row(const std::vector<std::string>& row, int top, bool header)
    {
        int left = Margin;
        for (std::size_t c = 0; c < row.size() && left < page_.width() - Margin; ++c) {
            const int width = std::min(widths_[c], page_.width() - Margin - left);
            const QString text = painter_.fontMetrics().elidedText(SummaryText(row[c]), Qt::ElideRight, width - 8);
            painter_.setPen(Black);
            painter_.drawText(QRect(left, top, width - 8, line_), (c < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                              text);
            left += width;
        }
        if (header) {
            painter_.setPen(Rule);
            painter_.drawLine(Margin, top + line_, left, top + line_);
        }
        return top + line_;
    }

    QPainter& painter_;
    QSize page_;
    const std::vector<std::vector<std::string>>& cells_;
    std::vector<int> widths_;
    int line_ = 0;
};

// The fits of each model and criterion, in the order of their first fit.
std::vector<std::vector<StudyPlotFit>> FitsByModelAndCriterion(const std::vector<StudyPlotFit>& fits)
{
    std::vector<std::vector<StudyPlotFit>> groups;
    for (const StudyPlotFit& fit : fits) {
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const std::vector<StudyPlotFit>& g) {
            return g.front().model == fit.model && g.front().criterion == fit.criterion;
        });
        (group != groups.end() ? *group : groups.emplace_back()).push_back(fit);
    }
    if (groups.empty())
        groups.emplace_back();  // a study without fits still has its first page
    return groups;
}

// Subject i's analysis, if there is one.
const NcaResult* NcaOf(const std::vector<NcaResult>* nca, std::size_t i)
{
    return nca && i < nca->size() ? &(*nca)[i] : nullptr;
}

}  // namespace

// The analysis read the subject's rows in the table's order, as the graph's rows stand in the fitted
// experiment.
GraphOptions SemilogOptions(const StudyPlotFit& plot)
{
    GraphOptions options;
    options.logScale = true;
    options.decimalPoint = DecimalPoint;
    if (plot.nca)
        options.lambdaZ = LambdaZMarksOf(*plot.nca, GraphSamples(plot.fit->fit.state.experiment).points);
    return options;
}

std::vector<StudyPlotFit> StudyPlotFits(const std::vector<SubjectFit>& fits, const StudyOptions& options,
                                        const std::vector<NcaResult>* nca)
{
    std::vector<StudyPlotFit> plots;
    plots.reserve(fits.size());
    for (std::size_t i = 0; i < fits.size(); ++i)
        plots.push_back({&fits[i], options.model, options.criterion, NcaOf(nca, i)});
    return plots;
}

std::vector<StudyPlotFit> StudyPlotFits(const std::vector<SubjectComparison>& subjects, const std::vector<NcaResult>* nca)
{
    std::vector<StudyPlotFit> plots;
    for (std::size_t i = 0; i < subjects.size(); ++i)
        for (const ComparedFit& fit : subjects[i].fits)
            plots.push_back({&fit.fit, fit.model, fit.criterion, NcaOf(nca, i)});
    return plots;
}

QByteArray StudyPlotsPdf(const std::vector<StudyPlotFit>& fits, const std::vector<std::vector<std::string>>& summary,
                         const StudyPlotsOptions& options)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("Kinora - study"));
    writer.setCreator(QStringLiteral("Kinora"));
    writer.setResolution(DotsPerInch);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    const QSize page(writer.width(), writer.height());
    QPainter painter;
    if (!painter.begin(&writer))
        return {};

    bool first = true;
    for (const std::vector<StudyPlotFit>& group : FitsByModelAndCriterion(fits)) {
        if (!std::exchange(first, false))
            writer.newPage();
        StudyPage(painter, page, group);
    }
    const std::size_t total = fits.size();
    // One thread: the toolkit's PDF writer takes its pages one by one, and writing them (compressing
    // each page's drawing) is most of the work; pages drawn ahead on other threads and played onto the
    // writer took longer than drawing each page on it directly.
    for (std::size_t i = 0; i < total; ++i) {
        writer.newPage();
        FitPage(painter, page, fits[i]);
        if (options.progress && (i % 16 == 15 || i + 1 == total))
            options.progress(i + 1, total);
    }
    SummaryPages table(painter, page, summary);
    for (std::size_t p = 0; p < table.PageCount(); ++p) {
        writer.newPage();
        table.Page(p);
    }
    if (!painter.end())
        return {};
    return bytes;
}

}  // namespace kinora
