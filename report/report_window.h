#pragma once
// The report window: a small text editor holding the report, which it saves, appends, prints.

#include <QDateTime>
#include <QFont>
#include <QString>
#include <QWidget>
#include <memory>

#include "report/report.h"
#include "report/report_file.h"  // the files the window saves and adds to

class QPlainTextEdit;
class QPrinter;
class QPushButton;

namespace kinora {

class Dialogs;

class ReportWindow : public QWidget, public ReportLineSink {
    Q_OBJECT
public:
    explicit ReportWindow(Dialogs& dialogs, QWidget* parent = nullptr);
    ~ReportWindow() override;

    // The report command: the text becomes a new report of `state` for `model`, dated `now`, with the dose
    // and MRT start texts as typed on the panel, and the window comes to the front. A failure throws and
    // leaves the lines written before it; the window is then not shown by this command.
    void ShowNewReport(ModelKind model, const QString& doseText, const QString& mrtStartText,
                       const KinoraState& state, const QDateTime& now = QDateTime::currentDateTime());

    // The steps of a report: clear the text, append one line, show the window.
    void Clear();
    void AppendLine(std::string_view line) override;
    void ShowReport();

    QPlainTextEdit* TextView() const { return textView_; }
    QPushButton* FontButton() const { return fontButton_; }  // "Font..."
    QPushButton* SaveAsButton() const { return saveAsButton_; }  // "Save As..."
    QPushButton* AddToSavedFileButton() const { return addToSavedFileButton_; }  // "Add To Saved File"
    QPushButton* HideButton() const { return hideButton_; }  // "Hide"
    QPushButton* PrintButton() const { return printButton_; }  // "Print..."

    // The file "Add To Saved File" appends to: the path last confirmed in the save dialog.
    const QString& SavedFileName() const { return savedFileName_; }
    // The font the font dialog opens on next.
    const QFont& FontDialogFont() const { return fontDialogFont_; }

    // The event handlers; the buttons run them inside the error guard. They throw on failure.
    void ChooseFont();
    void ApplyFont(const QFont& font);
    void SaveAs();
    void AddToSavedFile();
    void HideReport();
    void Print();
    void HideOnClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Dialogs& dialogs_;
    QPushButton* saveAsButton_;
    QPushButton* addToSavedFileButton_;
    QPushButton* fontButton_;
    QPushButton* printButton_;
    QPushButton* hideButton_;
    QPlainTextEdit* textView_;
    QString savedFileName_;
    QFont fontDialogFont_;
    std::unique_ptr<QPrinter> printer_;  // made on the first print; keeps the printer chosen last
};

}  // namespace kinora
