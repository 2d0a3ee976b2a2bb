#include "files/file_replacements.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "files/whole_file.h"

namespace kinora {

namespace {

// The system's reason for a file that cannot be made, in the words of a user who names a file.
std::string Reason(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return "No such folder";
    case EISDIR: return "Is a folder";
    default: return std::strerror(error);
    }
}

// A file with every write bit cleared is the user's "do not change this". It is kept also from a user the
// system would let write it (root), since moving a new file into its place needs no right to the old one.
bool IsReadOnlyFile(const QFileInfo& info)
{
    const QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isFile() && (!info.isWritable() || !(info.permissions() & anyWrite));
}

// Where a new file for `path` goes: a link's target, followed as far as links go, so the link stays.
QString Destination(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

std::atomic<unsigned> TemporaryCount{0};

}  // namespace

CannotCreateFault::CannotCreateFault(const QString& path, std::string reason)
    : Fault(FaultKind::CannotCreateFile, path.toStdString()), reason_(std::move(reason))
{
}

struct FileReplacements::Pending {
    QString path;  // as the user named it, for the messages
    QByteArray target, temporary;
    int descriptor = -1;
    std::string buffer;  // written out in large pieces

    [[noreturn]] void Fail(int error) const { throw CannotCreateFault(path, Reason(error)); }

    void WriteOut()
    {
        for (std::size_t done = 0; done < buffer.size();) {
            const ssize_t n = ::write(descriptor, buffer.data() + done, buffer.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                Fail(n < 0 ? errno : ENOSPC);
            done += static_cast<std::size_t>(n);
        }
        buffer.clear();
    }

    ~Pending()
    {
        if (descriptor >= 0)
            ::close(descriptor);
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
    }
};

std::string FileIdentity(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return "file " + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    const QFileInfo info(path);
    const QString folder = info.absoluteDir().canonicalPath();
    return "name " + (folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName()).toStdString();
}

FileReplacements::FileReplacements() = default;
FileReplacements::~FileReplacements() = default;

std::size_t FileReplacements::Add(const QString& path)
{
    auto file = std::make_unique<Pending>();
    file->path = path;
    if (path.isEmpty())
        file->Fail(ENOENT);
    const QString destination = Destination(path);
    const QFileInfo target(destination);
    if (target.isDir())
        file->Fail(EISDIR);
    if (IsSpecialFile(destination))
        throw CannotCreateFault(path, SpecialFileReason);
    if (IsReadOnlyFile(target))
        throw CannotCreateFault(path, "The file is read-only");
    file->target = QFile::encodeName(destination);
    // The new file takes the old one's permissions; a file new to the folder those the user's mask leaves.
    struct stat old {};
    const bool exists = ::stat(file->target.constData(), &old) == 0;
    const mode_t mode = exists ? (old.st_mode & 07777) : 0666;
    for (int attempt = 0; file->descriptor < 0; ++attempt) {
        const QByteArray name = file->target + '.' + QByteArray::number(::getpid()) + '.' +
                                QByteArray::number(TemporaryCount++) + ".tmp";
        file->descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (file->descriptor >= 0)
            file->temporary = name;
        else if (errno != EEXIST || attempt > 100)
            file->Fail(errno);
    }
    if (exists)
        ::fchmod(file->descriptor, mode);  // the user's mask would have narrowed it
    files_.push_back(std::move(file));
    return files_.size() - 1;
}

void FileReplacements::Write(std::size_t file, std::string_view bytes)
{
    constexpr std::size_t Piece = 1 << 16;
    Pending& pending = *files_.at(file);
    pending.buffer.append(bytes);
    if (pending.buffer.size() >= Piece)
        pending.WriteOut();
}

void FileReplacements::Commit()
{
    // A full disk or a failing device shows in the writing, the syncing or the closing.
    for (const auto& file : files_) {
        file->WriteOut();
        if (::fsync(file->descriptor) != 0)
            file->Fail(errno);
        const int descriptor = file->descriptor;
        file->descriptor = -1;
        if (::close(descriptor) != 0)
            file->Fail(errno);
    }
    for (const auto& file : files_) {
        if (::rename(file->temporary.constData(), file->target.constData()) != 0)
            file->Fail(errno);
        file->temporary.clear();
    }
    files_.clear();
}

}  // namespace kinora
