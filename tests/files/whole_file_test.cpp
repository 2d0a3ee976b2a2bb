// Reading a file whole: a plain file gives its bytes as they stand, and whatever is not a plain file (a
// pipe without a writer, a folder, an endless device) is refused at once instead of waited for.
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "core/fault.h"
#include "files/whole_file.h"

namespace kinora::test {
namespace {

// The reading on a thread of its own, so that one that hangs fails the test instead of stalling it. A
// thread stuck in a read cannot be stopped: the program then ends at once.
WholeFileReading ReadPromptly(const QString& path)
{
    auto reading = std::async(std::launch::async, [path] { return TryReadWholeFile(path); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        std::fprintf(stderr, "reading %s did not end\n", qPrintable(path));
        std::_Exit(EXIT_FAILURE);
    }
    return reading.get();
}

std::string ReasonOf(const WholeFileReading& reading)
{
    const auto* unreadable = std::get_if<UnreadableFile>(&reading);
    return unreadable ? unreadable->reason : std::string("(read)");
}

TEST(WholeFileTest, APlainFileIsReadByteForByte)
{
    QTemporaryDir dir;
    const QByteArray bytes("time,conc\r\n15,2\n\0\xff" "30,4", 20);
    const QString path = dir.filePath(QStringLiteral("points.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const WholeFileReading reading = ReadPromptly(path);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(reading)) << ReasonOf(reading);
    EXPECT_EQ(std::get<QByteArray>(reading), bytes);
    EXPECT_EQ(ReadWholeFile(path), bytes);

    const QString empty = dir.filePath(QStringLiteral("empty.csv"));
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_EQ(ReadWholeFile(empty), QByteArray());
}

struct Refused {
    const char* name;
    QString path;
    std::string reason;
};

TEST(WholeFileTest, WhatIsNotAPlainFileIsRefusedAtOnceWithTheReason)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.csv"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const Refused cases[] = {
        {"a pipe without a writer", fifo, "Is a device, a pipe or a socket"},
        {"an endless device", QStringLiteral("/dev/zero"), "Is a device, a pipe or a socket"},
        {"a folder", dir.path(), "Is a directory"},
        {"no file", dir.filePath(QStringLiteral("none.csv")), "No such file or directory"},
        {"no name", QString(), "No such file or directory"},
    };
    for (const Refused& c : cases) {
        EXPECT_EQ(ReasonOf(ReadPromptly(c.path)), c.reason) << c.name;
        try {
            ReadWholeFile(c.path);
            ADD_FAILURE() << c.name << " was read";
        } catch (const Fault& fault) {
            EXPECT_EQ(fault.message(), "Cannot open file " + c.path.toStdString()) << c.name;
        }
    }
}

}  // namespace
}  // namespace kinora::test
