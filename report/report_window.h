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

class TForm4 : public QWidget, public ReportLineSink {
    Q_OBJECT
public:
    explicit TForm4(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm4() override;

    // The report command: the text becomes a new report of `state` for `model`, dated `now`, with the dose
    // and MRT start texts as typed on the panel, and the window comes to the front. A failure throws and
    // leaves the lines written before it; the window is then not shown by this command.
    void ShowNewReport(ModelKind model, const QString& doseText, const QString& mrtStartText,
                       const KinoraState& state, const QDateTime& now = QDateTime::currentDateTime());

    // The steps of a report: clear the text, append one line, show the window.
    void Clear();
    void AppendLine(std::string_view line) override;
    void ShowReport();

    QPlainTextEdit* Memo1() const { return memo1_; }
    QPushButton* Button1() const { return button1_; }  // "Font..."
    QPushButton* Button2() const { return button2_; }  // "Save As..."
    QPushButton* Button3() const { return button3_; }  // "Add To Saved File"
    QPushButton* Button4() const { return button4_; }  // "Hide"
    QPushButton* Button5() const { return button5_; }  // "Print..."

    // The file "Add To Saved File" appends to: the path last confirmed in the save dialog.
    const QString& SavedFileName() const { return savedFileName_; }
    // The font the font dialog opens on next.
    const QFont& FontDialogFont() const { return fontDialogFont_; }

    // The event handlers; the buttons run them inside the error guard. They throw on failure.
    void Button1Click();
    void FontDialog1Apply(const QFont& font);
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void FormClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Dialogs& dialogs_;
    QPushButton* button2_;
    QPushButton* button3_;
    QPushButton* button1_;
    QPushButton* button5_;
    QPushButton* button4_;
    QPlainTextEdit* memo1_;
    QString savedFileName_;
    QFont fontDialogFont_;
    std::unique_ptr<QPrinter> printer_;  // made on the first print; keeps the printer chosen last
};

}  // namespace kinora
