#pragma once
// Report text files: how a report is laid down as bytes, and the saving and adding that replace a file
// as a whole, so that a failed write never destroys what was saved before. No widgets.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kinora {

// The first line of a report: the local short date, a blank and the long time (no time at midnight).
QString ReportDateLine(const QDateTime& now);

// The report text as a file holds it: every line break CR LF, in the locale's encoding.
QByteArray ReportFileBytes(const QString& text);

// The lines of a text file's content: CR LF, a lone CR and a lone LF each end a line, a break at the very
// end adds no empty line, an empty content has no lines. Bytes, so that any encoding passes unchanged.
QList<QByteArray> SplitFileLines(const QByteArray& content);

// "Save As...": the file at `path` comes to hold `text` alone, exactly as it stands. A path where no file
// can be written (a device, a read-only file, a folder that forbids writing, a failed write) throws
// "Cannot create file" and leaves whatever stood there as it was.
void SaveReportFile(const QString& path, const QString& text);

// "Add To Saved File": the file at `path` comes to hold its earlier lines, each ended by CR LF and with
// their bytes kept, followed by `text`. A file that cannot be read throws "Cannot open file", one that
// cannot be rewritten (a device is neither read nor rewritten) "Cannot create file"; the file then keeps
// its earlier content.
void AddToReportFile(const QString& path, const QString& text);

}  // namespace kinora
