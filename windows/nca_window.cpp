/*
 * Turns an analysis result into aligned plain text and keeps it in a read-only view whose controls
 * only report what the user asks for. Nothing is calculated here: the window emits a signal, and
 * new figures appear when ShowAnalysis is called with another result. Method reads the choice
 * straight from the combo box, so the box's order must follow the AucMethod values. Open measures
 * the text already in the view, so a caller should show an analysis before opening the window.
 */
#include "windows/nca_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "core/units.h"
#include "windows/fit_statistics_window.h"
#include "windows/window_fonts.h"

namespace kinora {

namespace {

const QString Missing = QStringLiteral("—");

// The methods as the choice names them, by method.
const std::array<QString, AucMethodCount> MethodCaptions = {QStringLiteral("linear trapezoid"),
                                                             QStringLiteral("linear-up/log-down")};

// Six significant digits, as the statistics window writes them; a count as a whole number.
QString Number(double value, bool whole)
{
    return whole ? QString::number(static_cast<qlonglong>(value)) : StatisticNumber(value);
}

QString RouteLine(NcaRoute route)
{
    // A route other than IvBolus gets the extravascular wording, so a new route value would need
    // its own case here.
    return route == NcaRoute::IvBolus ? QStringLiteral("Route: IV bolus (a model without absorption)")
                                      : QStringLiteral("Route: extravascular (a model with absorption)");
}

QString DoseLine(const std::optional<double>& dose)
{
    // A dose that is absent, zero or negative is written as the dash, without a unit.
    return QStringLiteral("Dose: ") +
           (dose && *dose > 0 ? Number(*dose, false) + QLatin1Char(' ') + QString::fromUtf8(unit_names::Dose) : Missing);
}

// The λz points by their numbers in the point table.
QString LambdaZLine(const NcaResult& result, bool byHand)
{
    QStringList numbers;
    // Rows count from 0 and the table from 1, so rows 4, 5 and 6 are written as "points 5, 6, 7".
    for (const std::size_t row : result.lambdaZRows)
        numbers << QString::number(row + 1);
    const QString points = numbers.isEmpty() ? QStringLiteral("none") : QStringLiteral("points ") + numbers.join(QStringLiteral(", "));
    return QStringLiteral("λz: ") + (byHand ? QStringLiteral("chosen by hand, ") : QStringLiteral("best fit, ")) + points;
}

}  // namespace

QString NcaText(const NcaResult& result, const NcaOptions& options)
{
    constexpr int NameWidth = 27;  // the longest name, "AUC_Percentage_Extrap_obs", and a gap
    constexpr int ValueWidth = 12;  // a number in 6 significant digits takes at most 12 characters
    QStringList lines;
    lines << QStringLiteral("Non-compartmental analysis of the points on the graph; times from the dose at 0.");
    lines << QString();
    lines << RouteLine(options.route);
    // The enum value is the index into MethodCaptions, so both must keep the same order.
    lines << QStringLiteral("AUC: ") + MethodCaptions[static_cast<std::size_t>(options.aucMethod)];
    lines << DoseLine(options.dose);
    // The mere presence of a row list in the options means the points were picked by hand; the
    // numbers printed come from the result.
    lines << LambdaZLine(result, options.lambdaZRows.has_value());
    lines << QString();
    // Descriptions and figures are parallel arrays: index f must mean the same figure in both.
    for (std::size_t f = 0; f < NcaFigureCount; ++f) {
        const NcaFigureDescription& description = NcaFigureDescriptions[f];
        const NcaValue& figure = result.figures[f];
        // Padding never cuts a name: one longer than NameWidth would push its value out of the
        // column instead.
        QString line = QString::fromUtf8(description.name.data(), static_cast<qsizetype>(description.name.size()))
                           .leftJustified(NameWidth);
        if (figure.value) {
            line += Number(*figure.value, description.whole).rightJustified(ValueWidth);
            if (!description.unit.empty())
                line += QStringLiteral("  ") + QString::fromUtf8(description.unit.data(),
                                                                 static_cast<qsizetype>(description.unit.size()));
        } else {
            // The dash is right-justified to the same width as a number, so the reason begins in
            // the column where the units do.
            const std::string_view reason = NcaReasonText(figure.reason);
            line += Missing.rightJustified(ValueWidth) + QStringLiteral("  ") +
                    QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

NcaWindow::NcaWindow(QWidget* parent)
    : SideWindow(parent),
      text_(new QPlainTextEdit(this)),
      methodChoice_(new QComboBox(this)),
      bestFitButton_(new QPushButton(QStringLiteral("best fit"), this))
{
    setWindowTitle(QStringLiteral("Kinora - Некомпартментный анализ"));
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(MonospacedFont(10));  // the report's face
    // Items go in by method order, which lets Method turn the current index back into the enum.
    for (const QString& caption : MethodCaptions)
        methodChoice_->addItem(caption);
    bestFitButton_->setToolTip(QStringLiteral("λz by the best fit again, instead of the points chosen on the graph"));

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("AUC:"), this));
    controls->addWidget(methodChoice_);
    controls->addStretch();
    controls->addWidget(bestFitButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(controls);
    layout->addWidget(text_);

    // Connected after the box is filled: the first item added changes the current index, and an
    // earlier connection would emit MethodChosen during construction.
    connect(methodChoice_, &QComboBox::currentIndexChanged, this, &NcaWindow::MethodChosen);
    connect(bestFitButton_, &QPushButton::clicked, this, &NcaWindow::BestFitAsked);
}

AucMethod NcaWindow::Method() const
{
    // A combo box with no selection has index -1; the clamp turns that into method 0 rather than
    // an invalid enum value.
    return static_cast<AucMethod>(std::clamp(methodChoice_->currentIndex(), 0, AucMethodCount - 1));
}

void NcaWindow::ShowAnalysis(const NcaResult& result, const NcaOptions& options)
{
    const QString text = NcaText(result, options);
    // Setting the same text again would reset the scroll position and drop the user's selection.
    if (text != text_->toPlainText())
        text_->setPlainText(text);
}

void NcaWindow::Open()
{
    // Wide and tall enough for the whole text and the controls above it, within the screen.
    const QFontMetrics metrics(text_->font());
    int width = 0;
    const QStringList lines = text_->toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // Two spare lines and fixed pixel allowances are added to the measured text.
    const QSize wanted(width + 40, metrics.lineSpacing() * static_cast<int>(lines.size() + 2) + 24 +
                                       methodChoice_->sizeHint().height());
    // At most nine tenths of the available screen: 1920 by 1080 gives a limit of 1728 by 972.
    const QSize room = screen() ? screen()->availableSize() * 9 / 10 : wanted;
    // The resize comes before the placing, since the fit beside the owner is tested with the new
    // size.
    resize(wanted.boundedTo(room));
    // The first time beside the window it belongs to, where the screen has room for it.
    if (!placed_ && parentWidget() && screen()) {
        const QRect owner = parentWidget()->frameGeometry();
        const QRect beside(owner.topRight() + QPoint(8, 0), size());
        if (screen()->availableGeometry().contains(beside))
            move(beside.topLeft());
    }
    // Set even when there was no room beside the owner, so later openings leave the window where
    // it is.
    placed_ = true;
    show();
    raise();
    activateWindow();
}

void NcaWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A window minimized by the desktop stays open; one closed or hidden by the program does not.
    if (!event->spontaneous())
        emit Hidden();
}

}  // namespace kinora
