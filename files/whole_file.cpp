#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "core/fault.h"
#include "files/file_replacements.h"

namespace kinora {

namespace {

// A device, a pipe or a socket: no file of ours can stand there. A temporary file moved into a device's
// place would destroy the device (/dev/full would become a plain file and the write would look saved).
bool IsSpecialFile(const QFileInfo& info) { return info.exists() && !info.isFile() && !info.isDir(); }

// The system's words for an error number.
UnreadableFile Unreadable(int error) { return {std::strerror(error)}; }

}  // namespace

bool IsSpecialFile(const QString& path) { return IsSpecialFile(QFileInfo(path)); }

void ReplaceFile(const QString& path, const QByteArray& bytes)
{
    FileReplacements replacement;
    const std::size_t file = replacement.Add(path);
    replacement.Write(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    replacement.Commit();
}

WholeFileReading TryReadWholeFile(const QString& path)
{
    if (path.isEmpty())
        return Unreadable(ENOENT);
    // Opened without waiting, and what was opened is then looked at: a pipe opened for reading would
    // wait for a writer, and a check of the name before opening could see another file than the one
    // opened.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return Unreadable(errno);
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return Unreadable(EIO);
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return Unreadable(errno);
    if (S_ISDIR(status.st_mode))
        return Unreadable(EISDIR);
    if (!S_ISREG(status.st_mode))
        return UnreadableFile{SpecialFileReason};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Unreadable(EIO);
    return bytes;
}

QByteArray ReadWholeFile(const QString& path)
{
    WholeFileReading reading = TryReadWholeFile(path);
    if (std::holds_alternative<UnreadableFile>(reading))
        throw Fault(FaultKind::CannotOpenFile, path.toStdString());
    return std::get<QByteArray>(std::move(reading));
}

}  // namespace kinora
