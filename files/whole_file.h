#pragma once
// Files the program writes are replaced as a whole, never overwritten in place.

#include <QByteArray>
#include <QString>

namespace kinora {

// Replaces the file at `path` with `bytes`: the new content goes to a temporary file beside it, which
// then takes the old file's place, so a failed write leaves the earlier file as it was. A device, a
// pipe, a read-only file or any failed step throws "Cannot create file %s" with the path.
void ReplaceFile(const QString& path, const QByteArray& bytes);

// A device, a pipe or a socket stands at `path`: no file of ours can stand there, and reading one may
// never end (a full device reads as endless zeros, a pipe waits for a writer).
bool IsSpecialFile(const QString& path);

}  // namespace kinora
