// Files replaced together: nothing takes its place before the set is committed, a failure leaves every
// earlier file as it was and no temporary file behind, and a file that cannot be made says why.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include "files/file_replacements.h"

namespace kinora::test {
namespace {

// A file that cannot be opened reads as "(none)", which keeps a missing file apart from an empty
// one, whose bytes are an empty array.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// WriteOnly truncates what was there. The QFile closes when the function returns, so the bytes are
// written out before the caller goes on. A failed ASSERT_TRUE leaves only this helper, not the
// test that called it.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The reason a path cannot be added, or none when it can.
std::optional<std::string> ReasonOfAdding(const QString& path)
{
    // The set is never committed here, so a path that can be added is only tried and not replaced.
    FileReplacements set;
    try {
        set.Add(path);
    } catch (const CannotCreateFault& fault) {
        EXPECT_EQ(fault.message(), "Cannot create file " + path.toStdString());
        return fault.reason();
    }
    return std::nullopt;
}

TEST(FileReplacementsTest, EveryFileTakesItsPlaceOnlyWhenTheSetIsCommitted)
{
    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("one.txt")), two = dir.filePath(QStringLiteral("two.txt"));
    Put(one, "old one");
    {
        FileReplacements set;
        set.Write(set.Add(one), "new one");
        // Write takes what Add returned, which ties these bytes to their path.
        set.Write(set.Add(two), std::string(200000, 'x'));  // more than one piece
        EXPECT_EQ(Bytes(one), "old one");
        EXPECT_EQ(Bytes(two), "(none)");
        set.Commit();
    }
    EXPECT_EQ(Bytes(one), "new one");
    EXPECT_EQ(Bytes(two), QByteArray(200000, 'x'));
    // Hidden names are listed too, so a leftover whose name starts with a dot would raise the
    // count above one.txt and two.txt.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file is left";
}

TEST(FileReplacementsTest, ASetNotCommittedOrOneThatCannotBeMadeLeavesEveryEarlierFile)
{
    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("one.txt"));
    Put(one, "old one");
    {
        FileReplacements set;
        set.Write(set.Add(one), "new one");
        // The refusal comes when the set already holds a written file, and the block then ends
        // without Commit.
        EXPECT_THROW(set.Add(dir.path()), CannotCreateFault);  // a folder, named after the first file
    }
    EXPECT_EQ(Bytes(one), "old one");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("one.txt")});
}

TEST(FileReplacementsTest, AFileThatCannotBeMadeSaysWhy)
{
    QTemporaryDir dir;
    const QString readOnly = dir.filePath(QStringLiteral("kept.txt"));
    Put(readOnly, "kept");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    EXPECT_EQ(ReasonOfAdding(dir.filePath(QStringLiteral("no/such/folder.txt"))), "No such folder");
    EXPECT_EQ(ReasonOfAdding(dir.path()), "Is a folder");
    EXPECT_EQ(ReasonOfAdding(readOnly), "The file is read-only");
    EXPECT_EQ(ReasonOfAdding(QStringLiteral("/dev/null")), "Is a device, a pipe or a socket");
    EXPECT_EQ(ReasonOfAdding(QString()), "No such folder");
    // The counterpart of the refusals above: a fresh name in an existing folder gives no reason.
    EXPECT_EQ(ReasonOfAdding(dir.filePath(QStringLiteral("new.txt"))), std::nullopt);
}

TEST(FileReplacementsTest, ALinkKeepsPointingAtItsTargetWhichIsReplacedWithItsPermissions)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.txt")), link = dir.filePath(QStringLiteral("link.txt"));
    Put(target, "old");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    ASSERT_TRUE(QFile::link(target, link));
    FileReplacements set;
    set.Write(set.Add(link), "new");
    set.Commit();
    // Renaming a new file over the link itself would leave a regular file here and the old bytes
    // in the target.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Bytes(target), "new");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &status), 0);
    // The mask drops the file type bits: a regular file's st_mode of 0100640 becomes 0640.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(FileIdentityTest, TwoNamesOfOneFileAreOneFileAndTwoFilesAreTwo)
{
    QTemporaryDir dir;
    QDir::current().mkpath(dir.filePath(QStringLiteral("sub")));
    const QString file = dir.filePath(QStringLiteral("study.csv"));
    Put(file, "x");
    ASSERT_TRUE(QFile::link(file, dir.filePath(QStringLiteral("link.csv"))));
    const std::string identity = FileIdentity(file);
    for (const char* name : {"link.csv", "sub/../study.csv", "./study.csv"})
        EXPECT_EQ(FileIdentity(dir.filePath(QString::fromLatin1(name))), identity) << name;
    // Names where no file stands yet, by their folder.
    const std::string fresh = FileIdentity(dir.filePath(QStringLiteral("new.csv")));
    EXPECT_EQ(FileIdentity(dir.filePath(QStringLiteral("sub/../new.csv"))), fresh);
    EXPECT_NE(fresh, identity);
    // The same file name in another folder must count as another file, so the name alone cannot be
    // the identity.
    EXPECT_NE(FileIdentity(dir.filePath(QStringLiteral("sub/new.csv"))), fresh);
}

}  // namespace
}  // namespace kinora::test
