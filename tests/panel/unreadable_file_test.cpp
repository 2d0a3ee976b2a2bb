// `kinora FILE` with something that is not a plain file: the program does not wait on it, it says it
// cannot open it and starts with its table as always.
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/panel/panel_fixture.h"
#include "windows/dialogs.h"

namespace kinora::test {
namespace {

class UnreadableFileTest : public PanelTest {
protected:
    QStringList TableTexts() const
    {
        QStringList texts;
        for (int row = 1; row <= PanelRows; ++row)
            texts << TimeField(row)->text() << ConcField(row)->text() << WeightField(row)->text();
        return texts;
    }
};

TEST_F(UnreadableFileTest, APipeAFolderOrADeviceNamedAtStartUpIsRefusedAndTheProgramStarts)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("fifo.csv"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QStringList startUpTable = TableTexts();
    for (const QString& path : {fifo, folder.path(), QStringLiteral("/dev/zero")}) {
        dialogs.Reset();
        // As the program's start-up opens the file named on its command line.
        RunGuarded(dialogs, &panel, [&] { panel.OpenExperimentFile(path); });
        ASSERT_EQ(dialogs.messages.size(), 1u) << path.toStdString();
        EXPECT_TRUE(IsErrorBox(dialogs.messages[0], QStringLiteral("Cannot open file ") + path + QLatin1Char('.')))
            << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(TableTexts(), startUpTable);
        EXPECT_TRUE(panel.isVisible());
    }
}

}  // namespace
}  // namespace kinora::test
