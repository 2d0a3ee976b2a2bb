/*
 * Runs the program named by KINORA_FIT_PROGRAM as a child process and hands back its exit code and
 * both output streams, with helpers that put a test's data in a temporary folder and read results
 * back as bytes.
 */
#pragma once
// kinora-fit run as a user runs it, and the files it reads and writes.

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kinora::test {

struct FitRun {
    int exitCode = -1;
    QByteArray out, err;
};

inline FitRun RunFit(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral(KINORA_FIT_PROGRAM), arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000)) << arguments.join(' ').toStdString();
    // A crash gives -1, outside the 0 to 255 of a normal exit on Unix, so it cannot pass for one.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

}  // namespace kinora::test
