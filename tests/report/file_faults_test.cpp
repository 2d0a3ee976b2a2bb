// The report window against a file system that refuses: a folder that forbids writing, a full device, a
// saved file deleted, made read-only or replaced by a folder, a path that is a folder. Every refusal is
// the error box with the file's path; the report, the caption, "Add To Saved File" and whatever stood at
// the path before stay as they were.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "report/report_window.h"
#include "tests/report/write_forbidden_folder.h"
#include "tests/support/scripted_dialogs.h"

namespace kinora {
namespace {

const QString FirstCaption = QStringLiteral("Kinora - Отчет");
constexpr const char* CannotCreate = "Cannot create file";
constexpr const char* CannotOpen = "Cannot open file";

// What stands at `path`, in words: nothing, a folder with all it holds, a plain file with its mode and
// bytes, a device with its numbers. Equal snapshots before and after a press: nothing was touched, and
// no temporary file was left behind. A std::string, so that a failure prints it readably.
std::string Snapshot(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return "nothing";
    if (S_ISDIR(info.st_mode)) {
        std::string folder = "folder {";
        const QDir dir(path);
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                 QDir::Name))
            folder += name.toStdString() + ": " + Snapshot(dir.filePath(name)) + "; ";
        return folder + '}';
    }
    if (S_ISREG(info.st_mode)) {
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        return QStringLiteral("file, mode %1: \"%2\"").arg(info.st_mode & 07777, 0, 8).arg(bytes).toStdString();
    }
    if (S_ISCHR(info.st_mode))
        return QStringLiteral("character device %1:%2").arg(major(info.st_rdev)).arg(minor(info.st_rdev)).toStdString();
    if (S_ISFIFO(info.st_mode))
        return "named pipe";
    return "something else";
}

bool IsFullDevice(const QString& path) { return Snapshot(path) == "character device 1:7"; }

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void MakeReadOnly(const QString& path)
{
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

using test::WriteForbiddenFolder;

bool CanForbidWriting()
{
    QTemporaryDir folder;
    return folder.isValid() && WriteForbiddenFolder(folder.path()).Forbids();
}

// A report window with its scripted dialogs and a folder of its own, holding a report with a note.
class Scene {
public:
    Scene()
    {
        EXPECT_TRUE(folder.isValid());
        form.AppendLine("01.02.2024 10:20:30");
        form.AppendLine("                                 REPORT");
        form.AppendLine("=========================================================");
        form.TextView()->appendPlainText(QStringLiteral("Заметка: опыт №1"));
    }

    QString PathOf(const QString& name) const { return folder.filePath(name); }
    QString Text() const { return form.TextView()->toPlainText(); }

    void SaveAs(const std::optional<QString>& path)
    {
        dialogs.saveAnswers.push_back(path);
        form.SaveAsButton()->click();
    }

    // A save that works: the caption names the file and "Add To Saved File" is enabled.
    QString Saved(const QString& name)
    {
        const QString path = PathOf(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        SaveAs(path);
        EXPECT_EQ(dialogs.messages.size(), 0u) << "saving " << name.toStdString();
        return path;
    }

    // A sub-folder of the scene's folder in which no file can be created from now on.
    QString Forbidden(const QString& name)
    {
        const QString path = PathOf(name);
        EXPECT_TRUE(QDir().mkpath(path));
        lock_.emplace(path);
        EXPECT_TRUE(lock_->Forbids()) << "cannot forbid writing in " << path.toStdString();
        return path;
    }

    test::ScriptedDialogs dialogs;
    ReportWindow form{dialogs};
    QTemporaryDir folder;

private:
    std::optional<WriteForbiddenFolder> lock_;  // declared after the folder: lifted before the folder is removed
};

enum class Press { SaveAs, Add };

struct FaultCase {
    const char* name;
    // Brings the window and the files to the moment before the press; returns the path the press goes to.
    std::function<QString(Scene&)> arrange;
    Press press;
    const char* words;  // the error box's words before the path
    QString caption;  // the caption after the failure: what it was before
    bool addEnabled;  // "Add To Saved File" after the failure: what it was before
};

// Presses the case's button and checks that it was refused and that nothing changed.
void ExpectRefused(const FaultCase& c)
{
    SCOPED_TRACE(c.name);
    Scene scene;
    const QString target = c.arrange(scene);
    const std::string report = scene.Text().toStdString();
    const std::string targetBefore = Snapshot(target);
    const std::string folderBefore = Snapshot(scene.folder.path());
    scene.dialogs.messages.clear();

    if (c.press == Press::SaveAs)
        scene.SaveAs(target);
    else
        scene.form.AddToSavedFileButton()->click();

    EXPECT_EQ(scene.dialogs.MessageTexts().join(QLatin1Char('\n')).toStdString(),
              QStringLiteral("%1 %2.").arg(QLatin1String(c.words), target).toStdString());
    for (const test::RecordedMessage& box : scene.dialogs.messages) {
        EXPECT_EQ(box.icon, MessageIcon::Error);
        EXPECT_EQ(box.caption, QStringLiteral("Kinora"));
        EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});
    }
    EXPECT_EQ(scene.Text().toStdString(), report);
    EXPECT_EQ(Snapshot(target), targetBefore);
    EXPECT_EQ(Snapshot(scene.folder.path()), folderBefore);
    EXPECT_EQ(scene.form.windowTitle().toStdString(), c.caption.toStdString());
    EXPECT_EQ(scene.form.AddToSavedFileButton()->isEnabled(), c.addEnabled);
    // A refused save keeps the chosen path as the saved file name all the same.
    EXPECT_EQ(scene.form.SavedFileName().toStdString(), target.toStdString());
}

TEST(ReportFileFaultsTest, AFolderThatForbidsWriting)
{
    if (!CanForbidWriting())
        GTEST_SKIP() << "neither permissions nor the immutable flag can forbid writing in a folder here";
    const FaultCase cases[] = {
        {"Save As over the file saved there, with a note added since",
         [](Scene& s) {
             const QString kept = s.Saved(QStringLiteral("locked/kept.txt"));
             s.form.TextView()->appendPlainText(QStringLiteral("a note that does not reach the file"));
             s.Forbidden(QStringLiteral("locked"));
             return kept;
         },
         Press::SaveAs, CannotCreate, QStringLiteral("Report -kept.txt"), true},
        {"Save As of a new file, the first save",
         [](Scene& s) { return QDir(s.Forbidden(QStringLiteral("locked"))).filePath(QStringLiteral("new.txt")); },
         Press::SaveAs, CannotCreate, FirstCaption, false},
        {"Add To Saved File",
         [](Scene& s) {
             const QString kept = s.Saved(QStringLiteral("locked/kept.txt"));
             s.Forbidden(QStringLiteral("locked"));
             return kept;
         },
         Press::Add, CannotCreate, QStringLiteral("Report -kept.txt"), true},
    };
    for (const FaultCase& c : cases)
        ExpectRefused(c);
}

TEST(ReportFileFaultsTest, ASavedFileChangedOrAPathThatIsNoFile)
{
    const FaultCase cases[] = {
        {"Save As into /proc, where nobody creates files",
         [](Scene&) { return QStringLiteral("/proc/kinora-report.txt"); }, Press::SaveAs, CannotCreate, FirstCaption,
         false},
        {"Save As onto a folder, after a cancelled save",
         [](Scene& s) {
             s.SaveAs(std::nullopt);
             const QString folder = s.PathOf(QStringLiteral("reports"));
             EXPECT_TRUE(QDir().mkdir(folder));
             WriteFile(QDir(folder).filePath(QStringLiteral("old.txt")), "an older report\r\n");
             return folder;
         },
         Press::SaveAs, CannotCreate, FirstCaption, true},
        {"Save As over a read-only file",
         [](Scene& s) {
             s.Saved(QStringLiteral("first.txt"));
             const QString signedOff = s.PathOf(QStringLiteral("signed.txt"));
             WriteFile(signedOff, "checked and signed\r\n");
             MakeReadOnly(signedOff);
             return signedOff;
         },
         Press::SaveAs, CannotCreate, QStringLiteral("Report -first.txt"), true},
        {"Save As onto a named pipe",
         [](Scene& s) {
             const QString pipe = s.PathOf(QStringLiteral("pipe"));
             EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
             return pipe;
         },
         Press::SaveAs, CannotCreate, FirstCaption, false},
        {"Add To Saved File, the file deleted since",
         [](Scene& s) {
             const QString gone = s.Saved(QStringLiteral("gone.txt"));
             EXPECT_TRUE(QFile::remove(gone));
             return gone;
         },
         Press::Add, CannotOpen, QStringLiteral("Report -gone.txt"), true},
        {"Add To Saved File, the file made read-only since",
         [](Scene& s) {
             const QString kept = s.Saved(QStringLiteral("kept.txt"));
             MakeReadOnly(kept);
             return kept;
         },
         Press::Add, CannotCreate, QStringLiteral("Report -kept.txt"), true},
        {"Add To Saved File, a folder in the file's place",
         [](Scene& s) {
             const QString saved = s.Saved(QStringLiteral("saved.txt"));
             EXPECT_TRUE(QFile::remove(saved));
             EXPECT_TRUE(QDir().mkdir(saved));
             return saved;
         },
         Press::Add, CannotOpen, QStringLiteral("Report -saved.txt"), true},
    };
    for (const FaultCase& c : cases)
        ExpectRefused(c);
}

// A full device takes no report: saving onto it, or adding to it after a save onto it failed. A device
// node of the test's own is tried first where one can be made (root), so that a window that replaced
// devices by plain files is caught before it gets to /dev/full; /dev/full is only tried after that, or
// where /dev cannot be written at all.
TEST(ReportFileFaultsTest, AFullDevice)
{
    const auto casesFor = [](const QString& device) {
        return std::vector<FaultCase>{
            {"Save As, the first save", [device](Scene&) { return device; }, Press::SaveAs, CannotCreate,
             FirstCaption, false},
            {"Add To Saved File after a refused save onto it",
             [device](Scene& s) {
                 s.Saved(QStringLiteral("earlier.txt"));
                 s.SaveAs(device);
                 return device;
             },
             Press::Add, CannotCreate, QStringLiteral("Report -earlier.txt"), true},
        };
    };

    QTemporaryDir nodes;
    ASSERT_TRUE(nodes.isValid());
    const QString ownDevice = nodes.filePath(QStringLiteral("full"));
    const bool haveOwnDevice = ::mknod(QFile::encodeName(ownDevice).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    if (haveOwnDevice) {
        SCOPED_TRACE("a full device of the test's own");
        for (const FaultCase& c : casesFor(ownDevice))
            ExpectRefused(c);
        ASSERT_TRUE(IsFullDevice(ownDevice)) << "a report took the device's place; /dev/full is not tried";
    }

    const QString devFull = QStringLiteral("/dev/full");
    if (!IsFullDevice(devFull))
        GTEST_SKIP() << "there is no /dev/full here";
    if (!haveOwnDevice && ::access("/dev", W_OK) == 0)
        GTEST_SKIP() << "/dev can be written but no device of the test's own can be made to try first";
    SCOPED_TRACE("/dev/full");
    for (const FaultCase& c : casesFor(devFull))
        ExpectRefused(c);
    EXPECT_TRUE(IsFullDevice(devFull));
}

}  // namespace
}  // namespace kinora
