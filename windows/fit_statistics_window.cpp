/*
 * Lays out fit statistics as one plain text of space-padded columns and shows it in a read-only
 * view. FitStatisticsText builds the whole text, and the window's methods differ in how they put
 * it there: ShowStatistics replaces it, resizes the window and brings it forward, UpdateStatistics
 * writes only when the text differs, and MarkStale sets a warning above what is already shown. No
 * flag records staleness: it exists only as that line in the view, and the next update or show
 * removes it. The columns line up only in a monospaced font.
 */
#include "windows/fit_statistics_window.h"

#include <QPlainTextEdit>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "core/model_kind.h"
#include "core/pk_parameters.h"
#include "core/units.h"
#include "windows/sentence_end.h"
#include "windows/window_fonts.h"

namespace kinora {

namespace {

// A single character, so it pads like any other text in a column.
const QString Missing = QStringLiteral("—");

// The parameters by the names of the model equations, with the unit of their estimates and standard
// errors as the panel names a column's: "A, mkg/ml".
QString ParameterName(Parameter p)
{
    // The unit is a string_view, which need not end in a null character, so its size is passed
    // along with its data.
    const std::string_view unit = ParameterUnit(p);
    return QString::fromUtf8(Describe(p).symbol) + QStringLiteral(", ") +
           QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()));
}

QString ModelName(ModelKind model)
{
    // A value at or beyond ModelKindCount has no caption to look up and reads as missing.
    return static_cast<int>(model) < ModelKindCount ? QString::fromUtf8(Describe(model).caption) : Missing;
}

// Pads on the left and never cuts: "12.5" in a width of 8 gets four spaces before it, while a text
// longer than the width stays whole and pushes the rest of its row to the right.
QString Column(const QString& text, int width) { return text.rightJustified(width); }

}  // namespace

// Six significant digits with the panel's decimal point; a zero is written "0" whatever its sign.
QString StatisticNumber(const std::optional<double>& value, QChar decimalPoint)
{
    if (!value)
        return Missing;
    // Negative zero compares equal to 0 and is replaced, so "-0" never appears. With six digits
    // 1234567 becomes "1.23457e+06".
    QString text = QString::number(*value == 0 ? 0.0 : *value, 'g', 6);
    // QString::number writes '.' whatever the locale, so this one replacement is enough: with a
    // comma, 0.5 reads "0,5".
    text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

QString StaleStatisticsLine(const QString& reason)
{
    // The reason is put through EndSentence because another sentence follows it on the same line.
    return QStringLiteral("These statistics no longer match the graph: %1 They are recomputed as soon as the "
                          "weights can be read.")
        .arg(EndSentence(reason));
}

QString FitStatisticsText(const FitStatistics& stats, QChar decimalPoint)
{
    // Binds the decimal point once, so that every figure in the text is written with the same one.
    const auto Number = [decimalPoint](const std::optional<double>& value) { return StatisticNumber(value, decimalPoint); };
    constexpr int Width = 14;  // a number in 6 significant digits takes at most 12 characters
    constexpr int NameWidth = 11;  // the longest, "A, mkg/ml", and a gap
    QStringList lines;
    lines << QStringLiteral("Standard least-squares statistics, whichever criterion produced the coefficients.");
    lines << QString();
    lines << QStringLiteral("Model: %1").arg(ModelName(stats.model));
    lines << QStringLiteral("n = %1 points, p = %2 parameters, N = %3 of weight above 0")
                 .arg(stats.points)
                 .arg(stats.parameters)
                 .arg(stats.weightedPoints);
    lines << QString();
    // A figure with a unit has it after its value; R², AIC and SC have none.
    const struct {
        const char* name;
        const std::optional<double>& value;
        std::string_view unit;
    } figures[] = {
        {"WRSS", stats.wrss, unit_names::SquaredConcentration},
        {"s", stats.residualStandardError, unit_names::Concentration},
        {"R²", stats.rSquared, {}},
        {"AIC", stats.aic, {}},
        {"SC (BIC)", stats.schwarzCriterion, {}},
    };
    // The name is padded after conversion from UTF-8, so "R²" counts as two characters and its "="
    // lines up with the others. The unit is left out when there is no value, so a missing figure
    // reads as a bare dash.
    for (const auto& [name, value, unit] : figures)
        lines << QString::fromUtf8(name).leftJustified(10) + QStringLiteral("= ") + Number(value) +
                     (value && !unit.empty() ? QLatin1Char(' ') + QString::fromUtf8(unit) : QString());
    lines << QString();
    // The heading uses the same widths as the rows below it; a width changed in one place must
    // change in the other.
    lines << QStringLiteral("Parameter").leftJustified(NameWidth) + Column(QStringLiteral("Estimate"), Width) + Column(QStringLiteral("SE"), Width) +
                 Column(QStringLiteral("CV%"), Width);
    for (const ParameterEstimate& e : stats.estimates)
        lines << ParameterName(e.parameter).leftJustified(NameWidth) + Column(Number(e.estimate), Width) +
                     Column(Number(e.standardError), Width) + Column(Number(e.cvPercent), Width);
    lines << QString();
    lines << Column(QStringLiteral("Time"), 8) + Column(QStringLiteral("Measured"), Width) +
                 Column(QStringLiteral("Computed"), Width) + Column(QStringLiteral("Residual"), Width) +
                 Column(QStringLiteral("Weighted"), Width);
    const QString concentration = QString::fromUtf8(unit_names::Concentration);
    // A second heading row gives the units: one for the time column, and the concentration unit
    // for the four columns after it.
    lines << Column(QString::fromUtf8(unit_names::Minutes), 8) + Column(concentration, Width) +
                 Column(concentration, Width) + Column(concentration, Width) + Column(concentration, Width);
    for (const ResidualRow& row : stats.residuals)
        lines << Column(Number(row.time), 8) + Column(Number(row.measured), Width) + Column(Number(row.computed), Width) +
                     Column(Number(row.residual), Width) + Column(Number(row.weightedResidual), Width);
    // The reasons open with the same dash that stands for a missing figure, which links the two
    // for the reader. Without gaps the text ends at the last residual row, with no blank line
    // after it.
    if (!stats.gaps.empty()) {
        lines << QString();
        for (const std::string& gap : stats.gaps)
            lines << Missing + QLatin1Char(' ') + QString::fromStdString(gap);
    }
    return lines.join(QLatin1Char('\n'));
}

// The text view is a child of the window, so Qt deletes it with the window and `text_` needs no
// delete.
FitStatisticsWindow::FitStatisticsWindow(QWidget* parent) : SideWindow(parent), text_(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Kinora - Статистика подгонки"));
    text_->setReadOnly(true);
    // Set after setReadOnly, which assigns interaction flags of its own and would otherwise
    // override these.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Wrapping would break a table row in two; long lines scroll sideways instead.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(MonospacedFont(10));  // the report's face
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(text_);
}

void FitStatisticsWindow::UpdateStatistics(const FitStatistics& stats, QChar decimalPoint)
{
    const QString text = FitStatisticsText(stats, decimalPoint);
    // setPlainText resets the cursor, the selection and the scroll position, so an unchanged text
    // is left alone. A text headed by the stale line differs from the fresh one and is replaced,
    // which clears the warning.
    if (text_->toPlainText() != text)
        text_->setPlainText(text);
}

void FitStatisticsWindow::MarkStale(const QString& reason)
{
    const QString line = StaleStatisticsLine(reason);
    const QString text = text_->toPlainText();
    // Repeating the same reason adds no second copy of the line. The old figures stay readable
    // below it.
    if (!text.startsWith(line))
        text_->setPlainText(line + QStringLiteral("\n\n") + text);
}

void FitStatisticsWindow::ShowStatistics(const FitStatistics& stats, QChar decimalPoint)
{
    const QString text = FitStatisticsText(stats, decimalPoint);
    text_->setPlainText(text);
    // Wide and tall enough for the whole text, within the screen.
    const QFontMetrics metrics(text_->font());
    // The widest line is measured in pixels with the view's own font, so it must be set before
    // this runs; the constructor does that.
    int width = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const QSize wanted(width + 40, metrics.lineSpacing() * static_cast<int>(lines.size() + 2) + 24);
    // Nine tenths of the usable screen is the limit: 1920 by 1080 allows at most 1728 by 972, and
    // a longer text scrolls. boundedTo limits width and height separately.
    const QSize room = screen() ? screen()->availableSize() * 9 / 10 : wanted;
    resize(wanted.boundedTo(room));
    show();
    // show alone does not bring forward a window that is already open behind others.
    raise();
    activateWindow();
}

}  // namespace kinora
