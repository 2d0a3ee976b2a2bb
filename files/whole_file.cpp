#include "files/whole_file.h"

#include <QFileInfo>
#include <QSaveFile>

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

}  // namespace kinora
