#pragma once
// Files the program reads are read whole, and files it writes are replaced whole, never overwritten in
// place. Only a plain file is either: a device, a pipe, a socket or a folder is refused.

#include <QByteArray>
#include <QString>
#include <string>
#include <variant>

namespace kinora {

// Replaces the file at `path` with `bytes`: the new content goes to a temporary file beside it, which
// then takes the old file's place, so a failed write leaves the earlier file as it was. A device, a
// pipe, a read-only file or any failed step throws "Cannot create file %s" with the path (a
// CannotCreateFault, which gives the reason too). A set of files replaced together: FileReplacements.
void ReplaceFile(const QString& path, const QByteArray& bytes);

// A device, a pipe or a socket stands at `path`: no file of ours can stand there, and reading one may
// never end (a full device reads as endless zeros, a pipe waits for a writer).
bool IsSpecialFile(const QString& path);
// The reason given for such a file, read or written.
inline constexpr const char* SpecialFileReason = "Is a device, a pipe or a socket";

// Why a file could not be read: the system's words ("No such file or directory", "Is a directory").
struct UnreadableFile {
    std::string reason;
};
using WholeFileReading = std::variant<QByteArray, UnreadableFile>;

// The bytes of the plain file at `path`. A folder, a device, a pipe or a socket is refused at once,
// without waiting for a writer or reading an endless device.
WholeFileReading TryReadWholeFile(const QString& path);

// The same where a failure is a fault: a file that cannot be read throws "Cannot open file %s" with the path.
QByteArray ReadWholeFile(const QString& path);

}  // namespace kinora
