#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include "core/fault.h"

namespace kinora {

namespace {

[[noreturn]] void ThrowCannotCreate(const QString& path) { throw Fault(FaultKind::CannotCreateFile, path.toStdString()); }

// A device, a pipe or a socket: no file of ours can stand there. A temporary file moved into a device's
// place would destroy the device (/dev/full would become a plain file and the write would look saved).
bool IsSpecialFile(const QFileInfo& info) { return info.exists() && !info.isFile() && !info.isDir(); }

// A file with every write bit cleared is the user's "do not change this". It is kept also from a user the
// system would let write it (root), since moving a new file into its place needs no right to the old one.
bool IsReadOnlyFile(const QFileInfo& info)
{
    const QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isFile() && (!info.isWritable() || !(info.permissions() & anyWrite));
}

// The system's words for an error number.
UnreadableFile Unreadable(int error) { return {std::strerror(error)}; }

}  // namespace

bool IsSpecialFile(const QString& path) { return IsSpecialFile(QFileInfo(path)); }

void ReplaceFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    if (path.isEmpty() || IsSpecialFile(target) || IsReadOnlyFile(target))
        ThrowCannotCreate(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        ThrowCannotCreate(path);
    // The flush is checked on its own: a short write while flushing (a full disk) does not make commit()
    // fail, and the truncated temporary file would take the old file's place.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        ThrowCannotCreate(path);
    }
    if (!file.commit())
        ThrowCannotCreate(path);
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
        return UnreadableFile{"Is a device, a pipe or a socket"};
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
