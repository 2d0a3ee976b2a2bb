#include "report/report_window.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/fault.h"
#include "report/report_file.h"
#include "windows/dialogs.h"
#include "windows/window_fonts.h"

namespace kinora {

namespace {

// The font dialog starts on the desktop's small sans-serif, not on the report's face.
QFont FirstFontDialogFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(8);
    return font;
}

[[noreturn]] void ThrowPrintFailure(const QPrinter& printer)
{
    const QString target = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    throw Fault(FaultKind::CannotPrint, target.toStdString());
}

}  // namespace

ReportWindow::ReportWindow(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window),
      dialogs_(dialogs),
      saveAsButton_(new QPushButton(QStringLiteral("Save As..."), this)),
      addToSavedFileButton_(new QPushButton(QStringLiteral("Add To Saved File"), this)),
      fontButton_(new QPushButton(QStringLiteral("Font..."), this)),
      printButton_(new QPushButton(QStringLiteral("Print..."), this)),
      hideButton_(new QPushButton(QStringLiteral("Hide"), this)),
      textView_(new QPlainTextEdit(this)),
      fontDialogFont_(FirstFontDialogFont())
{
    setWindowTitle(QStringLiteral("Kinora - Отчет"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {saveAsButton_, addToSavedFileButton_, fontButton_, printButton_, hideButton_}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(buttons);
    layout->addWidget(textView_, 1);

    textView_->setFont(MonospacedFont(10));  // "Courier New", 10 points
    textView_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = textView_->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    textView_->setPalette(palette);

    addToSavedFileButton_->setEnabled(false);

    connect(saveAsButton_, &QPushButton::clicked, this, GuardedSlot(dialogs_, this, &ReportWindow::SaveAs));
    connect(addToSavedFileButton_, &QPushButton::clicked, this,
            GuardedSlot(dialogs_, this, &ReportWindow::AddToSavedFile));
    connect(fontButton_, &QPushButton::clicked, this, GuardedSlot(dialogs_, this, &ReportWindow::ChooseFont));
    connect(printButton_, &QPushButton::clicked, this, GuardedSlot(dialogs_, this, &ReportWindow::Print));
    connect(hideButton_, &QPushButton::clicked, this, GuardedSlot(dialogs_, this, &ReportWindow::HideReport));

    resize(583, 367);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::Clear() { textView_->clear(); }

void ReportWindow::AppendLine(std::string_view line)
{
    // A cursor of its own, so the view and the caret stay where the user had them.
    QTextCursor end(textView_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())) + QLatin1Char('\n'));
}

void ReportWindow::ShowReport()
{
    show();
    raise();
    activateWindow();
}

void ReportWindow::ShowNewReport(ModelKind model, const QString& doseText, const QString& mrtStartText,
                           const KinoraState& state, const QDateTime& now)
{
    Clear();
    const ReportInput input{model, ReportDateLine(now).toStdString(), doseText.toStdString(),
                            mrtStartText.toStdString()};
    ComposeReport(input, state, *this);
    ShowReport();
}

// "Font...": the report takes the font confirmed in the dialog, and the dialog keeps it for next time.
void ReportWindow::ChooseFont()
{
    const auto chosen = dialogs_.GetFont(this, fontDialogFont_, [this](const QFont& font) { ApplyFont(font); });
    if (!chosen)
        return;
    fontDialogFont_ = *chosen;
    textView_->setFont(*chosen);
}

// Apply: the report shows the font at once; a later Cancel does not take it back.
void ReportWindow::ApplyFont(const QFont& font) { textView_->setFont(font); }

// "Save As...": writes the whole report to the chosen file. Either answer to the dialog enables
// "Add To Saved File"; a failed write ends the command before that.
void ReportWindow::SaveAs()
{
    if (const auto path = dialogs_.GetSaveFileName(this, QStringLiteral("Save Text File"), savedFileName_)) {
        savedFileName_ = *path;
        SaveReportFile(savedFileName_, textView_->toPlainText());
        setWindowTitle(QStringLiteral("Report -") + QFileInfo(savedFileName_).fileName());
    }
    addToSavedFileButton_->setEnabled(true);
}

// "Add To Saved File": the saved file becomes its earlier lines followed by the report. The combined
// content is built aside, so the report in the window is never touched, whatever fails. The earlier
// lines keep their bytes: a file written in another encoding is not mangled by a round trip.
void ReportWindow::AddToSavedFile() { AddToReportFile(savedFileName_, textView_->toPlainText()); }

// "Print...": one printed line for each line of the report, in the report's font, from the top of
// each page down. The date line is printed too: a printout should say when it was made.
void ReportWindow::Print()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = *printer_;
    if (!dialogs_.SetupPrinter(this, printer))
        return;
    printer.setDocName(QStringLiteral("Kinora - Report"));

    QPainter painter;
    if (!painter.begin(&printer))
        ThrowPrintFailure(printer);
    const QFont font(textView_->font(), &printer);
    painter.setFont(font);
    const QFontMetrics metrics(font, &printer);
    const int pageHeight = painter.viewport().height();
    int top = 0;
    // The memo turns every CR into a break of its own and gives each break back as LF, so the lines it
    // shows are the lines the report files are read by.
    for (const QByteArray& bytes : SplitFileLines(textView_->toPlainText().toUtf8())) {
        const QString line = QString::fromUtf8(bytes);
        if (top > 0 && top + metrics.height() > pageHeight) {
            if (!printer.newPage()) {
                painter.end();
                ThrowPrintFailure(printer);
            }
            top = 0;
        }
        painter.drawText(0, top + metrics.ascent(), line);
        top += metrics.lineSpacing();
    }
    if (!painter.end())
        ThrowPrintFailure(printer);
}

void ReportWindow::HideReport() { hide(); }

// Closing only hides the window: the text, caption, saved name and font stay for the next report.
void ReportWindow::HideOnClose() { hide(); }

void ReportWindow::closeEvent(QCloseEvent* event)
{
    HideOnClose();
    event->accept();
}

}  // namespace kinora
