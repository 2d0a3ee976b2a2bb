#pragma once
// Forbids creating, renaming and removing files in a folder for the life of the object: by its
// permission bits, and for a user who passes over those (root) by the file system's immutable flag as
// well. The files inside stay writable.

#include <QDir>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kinora::test {

class WriteForbiddenFolder {
public:
    explicit WriteForbiddenFolder(const QString& path) : path_(path)
    {
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (Forbids())
            return;
        fd_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            immutable_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~WriteForbiddenFolder()
    {
        if (immutable_) {
            int flags = 0;
            ::ioctl(fd_, FS_IOC_GETFLAGS, &flags);
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0)
            ::close(fd_);
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    WriteForbiddenFolder(const WriteForbiddenFolder&) = delete;
    WriteForbiddenFolder& operator=(const WriteForbiddenFolder&) = delete;

    // Whether a new file really cannot be created in the folder now.
    bool Forbids() const
    {
        const QByteArray probe = QFile::encodeName(QDir(path_).filePath(QStringLiteral(".probe")));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }

private:
    QString path_;
    int fd_ = -1;
    bool immutable_ = false;
};

}  // namespace kinora::test
