#pragma once
// The report window: a small text editor holding the report, which it saves, appends, prints.

#include <QWidget>

#include "report.h"

class QPlainTextEdit;

namespace kinora {

class Dialogs;

class TForm4 : public QWidget, public ReportLineSink {
    Q_OBJECT
public:
    explicit TForm4(Dialogs& dialogs, QWidget* parent = nullptr);

    // What the report command needs: clear the text, append one line, show the window.
    void Clear();
    void AppendLine(std::string_view line) override;
    void ShowReport();

    QPlainTextEdit* Memo1() const { return memo1_; }

private:
    Dialogs& dialogs_;
    QPlainTextEdit* memo1_;
};

// The first line of a report: the local short date, a blank and the long time (no time at midnight).
QString ReportDateLine(const QDateTime& now);

}  // namespace kinora
