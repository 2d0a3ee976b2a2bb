#include "report/report_file.h"

#include <QLocale>
#include <QStringEncoder>

#include "core/fault.h"
#include "core/text_lines.h"
#include "files/whole_file.h"

namespace kinora {

QString ReportDateLine(const QDateTime& now)
{
    const QLocale locale = QLocale::system();
    QString line = locale.toString(now.date(), QLocale::ShortFormat);
    if (now.time() != QTime(0, 0))
        line += QLatin1Char(' ') + locale.toString(now.time(), QLocale::LongFormat);
    return line;
}

QByteArray ReportFileBytes(const QString& text)
{
    // Built in one pass: a replacement in place moves the rest of the text at every break, which
    // takes minutes over the reports of a large study.
    QString withBreaks;
    withBreaks.reserve(text.size() + text.count(QLatin1Char('\n')));
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype at = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype end = at < 0 ? text.size() : at;
        withBreaks += QStringView(text).sliced(from, end - from);
        if (at < 0)
            break;
        withBreaks += QLatin1String("\r\n");
        from = at + 1;
    }
    QStringEncoder encode(QStringConverter::System);
    return encode(withBreaks);
}

QList<QByteArray> SplitFileLines(const QByteArray& content)
{
    QList<QByteArray> lines;
    for (const std::string_view line : SplitLines(std::string_view(content.constData(), static_cast<std::size_t>(content.size()))))
        lines << QByteArray(line.data(), static_cast<qsizetype>(line.size()));
    return lines;
}

void SaveReportFile(const QString& path, const QString& text) { ReplaceFile(path, ReportFileBytes(text)); }

// The combined content is built aside and written whole; the file is never opened for appending.
void AddToReportFile(const QString& path, const QString& text)
{
    // A device cannot take the rewritten file: it says so before the reading would refuse it.
    if (IsSpecialFile(path))
        throw Fault(FaultKind::CannotCreateFile, path.toStdString());
    QByteArray combined;
    for (const QByteArray& line : SplitFileLines(ReadWholeFile(path)))
        combined += line + "\r\n";
    combined += ReportFileBytes(text);
    ReplaceFile(path, combined);
}

}  // namespace kinora
