#pragma once
// Files replaced together. Each file of a set is written to a temporary file beside it, and only once
// every one is complete do they take their places, all at the end: a set that fails part way, or is
// never committed, leaves every earlier file as it was and no temporary file behind.

#include <QString>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/fault.h"

namespace kinora {

// "Cannot create file %s" with the path, and the reason beside the words ("No such folder", "Permission
// denied", "No space left on device", "Is a folder"), for a caller that shows it. The panel's error box
// shows the words alone.
class CannotCreateFault : public Fault {
public:
    CannotCreateFault(const QString& path, std::string reason);
    const std::string& reason() const noexcept { return reason_; }
    // The words, a colon and the reason.
    std::string Explained() const { return message() + ": " + reason_; }

private:
    std::string reason_;
};

// What tells one file from another whatever the spelling of its name (a link, "./", "a/../"): the
// device and number of an existing file; for a name where no file stands yet, its folder's canonical
// path and the name. Two names of one file have the same identity.
std::string FileIdentity(const QString& path);

class FileReplacements {
public:
    FileReplacements();
    ~FileReplacements();
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;

    // Begins the replacement of the file at `path` (a link's target, when it is a link) and gives its
    // number in the set. The temporary file is made at once, so a place where no file can be written
    // (no such folder, a folder, a device, a pipe, a read-only file, a folder that forbids writing) is
    // known before anything is written. Throws CannotCreateFault.
    std::size_t Add(const QString& path);

    // Appends `bytes` to the new content of file `file`. Throws CannotCreateFault (a full disk).
    void Write(std::size_t file, std::string_view bytes);

    // Every file written out to the disk, then each moved into its place. Throws CannotCreateFault
    // when one cannot be completed; no file has then been moved unless the system refused a move.
    void Commit();

private:
    struct Pending;
    std::vector<std::unique_ptr<Pending>> files_;
};

}  // namespace kinora
