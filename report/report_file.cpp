#include "report_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include "fault.h"

namespace kinora {

namespace {

[[noreturn]] void ThrowFileFault(FaultKind kind, const QString& path)
{
    throw Fault(kind, path.toStdString());
}

// A device, a pipe or a socket: no report file can stand there. A temporary file moved into a device's
// place would destroy the device (/dev/full would become a plain file and the write would look saved),
// and reading one may never end (a full device reads as endless zeros, a pipe waits for a writer).
bool IsSpecialFile(const QFileInfo& info) { return info.exists() && !info.isFile() && !info.isDir(); }

// A file with every write bit cleared is the user's "do not change this". It is kept also from a user the
// system would let write it (root), since moving a new file into its place needs no right to the old one.
bool IsReadOnlyFile(const QFileInfo& info)
{
    const QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isFile() && (!info.isWritable() || !(info.permissions() & anyWrite));
}

// Replaces the file at `path` with `bytes` as a whole: the new content goes to a temporary file beside
// it, which then takes the old file's place, so a failed write leaves the earlier file as it was.
void ReplaceFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    if (IsSpecialFile(target) || IsReadOnlyFile(target))
        ThrowFileFault(FaultKind::CannotCreateFile, path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        ThrowFileFault(FaultKind::CannotCreateFile, path);
    // The flush is checked on its own: a short write while flushing (a full disk) does not make commit()
    // fail, and the truncated temporary file would take the old file's place.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        ThrowFileFault(FaultKind::CannotCreateFile, path);
    }
    if (!file.commit())
        ThrowFileFault(FaultKind::CannotCreateFile, path);
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        ThrowFileFault(FaultKind::CannotOpenFile, path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        ThrowFileFault(FaultKind::CannotOpenFile, path);
    return bytes;
}

}  // namespace

QByteArray ReportFileBytes(const QString& text)
{
    QString withBreaks = text;
    withBreaks.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QStringEncoder encode(QStringConverter::System);
    return encode(withBreaks);
}

QList<QByteArray> SplitFileLines(const QByteArray& content)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c != '\r' && c != '\n')
            continue;
        lines << content.mid(start, i - start);
        if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < content.size())
        lines << content.mid(start);
    return lines;
}

void SaveReportFile(const QString& path, const QString& text) { ReplaceFile(path, ReportFileBytes(text)); }

// The combined content is built aside and written whole; the file is never opened for appending.
void AddToReportFile(const QString& path, const QString& text)
{
    // A device cannot take the rewritten file, and it is not read first: that might never end.
    if (IsSpecialFile(QFileInfo(path)))
        ThrowFileFault(FaultKind::CannotCreateFile, path);
    QByteArray combined;
    for (const QByteArray& line : SplitFileLines(ReadFileBytes(path)))
        combined += line + "\r\n";
    combined += ReportFileBytes(text);
    ReplaceFile(path, combined);
}

}  // namespace kinora
