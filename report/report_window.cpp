#include "report_window.h"

#include <QDateTime>
#include <QLocale>
#include <QPlainTextEdit>

#include "dialogs.h"

namespace kinora {

TForm4::TForm4(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), memo1_(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Kinora - Отчет"));
}

void TForm4::Clear() { memo1_->clear(); }

void TForm4::AppendLine(std::string_view line)
{
    memo1_->moveCursor(QTextCursor::End);
    memo1_->insertPlainText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())) + QLatin1Char('\n'));
}

void TForm4::ShowReport()
{
    show();
    raise();
    activateWindow();
}

QString ReportDateLine(const QDateTime& now)
{
    const QLocale locale = QLocale::system();
    QString line = locale.toString(now.date(), QLocale::ShortFormat);
    if (now.time() != QTime(0, 0))
        line += QLatin1Char(' ') + locale.toString(now.time(), QLocale::LongFormat);
    return line;
}

}  // namespace kinora
