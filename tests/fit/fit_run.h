#pragma once
// Running kinora-fit from a test, and reading what it writes.

#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <charconv>
#include <map>
#include <string>
#include <vector>

namespace kinora::test {

inline const QString StudyPath = QStringLiteral(KINORA_TEST_DATA_DIR "/study.csv");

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
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a file's bytes, each with its line break.
inline QList<QByteArray> LinesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    for (QByteArray& line : lines)
        line += '\n';
    return lines;
}

// The report file cut into its subjects' sections, each without the line naming the subject.
inline std::map<std::string, QList<QByteArray>> Sections(const QByteArray& reports, std::vector<std::string>* order = nullptr)
{
    std::map<std::string, QList<QByteArray>> sections;
    QList<QByteArray>* current = nullptr;
    for (const QByteArray& line : LinesOf(reports)) {
        if (line.startsWith("Subject: ")) {
            const std::string id = line.mid(9).chopped(2).toStdString();
            current = &sections[id];
            if (order)
                order->push_back(id);
        } else if (current) {
            current->append(line);
        }
    }
    return sections;
}

// A report without its date line, which tells when it was made.
inline QByteArray WithoutDateLine(const QList<QByteArray>& lines) { return lines.mid(1).join(); }

inline double Read(const std::string& cell)
{
    double value = 0;
    std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return value;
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
