// kinora-fit's outputs: refused before fitting when one would overwrite the data file or another
// output, whatever the spelling of their names; all or nothing when one cannot be written, saying why;
// any of them on standard output; and a run short of memory says so.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "bench/generated_study.h"
#include "tests/fit/fit_run.h"

namespace kinora::test {
namespace {

// One subject whose concentration rises from 2 to 6 and then falls to 3. Model 1 in Fit10 can be
// fitted to such a rise, so a refusal or failure in these tests comes from the outputs and not
// from the data.
const QByteArray Good = "subject,time,conc\nS1,15,2\nS1,30,4\nS1,60,6\nS1,90,4\nS1,120,3\n";
const QStringList Fit10 = {QStringLiteral("--model"), QStringLiteral("1"), QStringLiteral("--criterion"),
                           QStringLiteral("0")};

// Every file of a folder, hidden ones too: a run refused or failed leaves no temporary file.
QStringList FilesIn(const QTemporaryDir& dir)
{
    // System brings in what is neither a plain file nor a folder, a broken link for one. Folders
    // stay out, so the ones the tests make do not show in the list. Sorted, two lists can be
    // compared with ==.
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

struct ConflictCase {
    const char* name;
    QStringList arguments;  // DATA: the data file's path; DIR: the folder's
    std::string error;      // after "kinora-fit: ", DATA and DIR as above
};

TEST(KinoraFitOutputs, AnOutputNamingTheDataFileOrAnotherOutputIsRefusedBeforeFitting)
{
    // The message names the options in a fixed order, report before summary and summary before
    // nca, whatever their order on the command line, and shows the path as the second one named
    // spells it. So --summary DIR/out.csv --report DIR/sub/../out.csv is reported with
    // DIR/out.csv, the summary's spelling.
    const ConflictCase cases[] = {
        {"the summary over the data", {QStringLiteral("--summary"), QStringLiteral("DATA")},
         "--summary names the data file DATA, which it would overwrite"},
        {"the report over the data by a link", {QStringLiteral("--report"), QStringLiteral("DIR/link.csv")},
         "--report names the data file DIR/link.csv, which it would overwrite"},
        {"the analysis over the data spelled otherwise",
         {QStringLiteral("--nca"), QStringLiteral("DIR/sub/../data.csv"), QStringLiteral("--route"), QStringLiteral("ev")},
         "--nca names the data file DIR/sub/../data.csv, which it would overwrite"},
        {"the pictures over the data by a hard link", {QStringLiteral("--plots"), QStringLiteral("DIR/hard.csv")},
         "--plots names the data file DIR/hard.csv, which it would overwrite"},
        {"two outputs in one new file",
         {QStringLiteral("--summary"), QStringLiteral("DIR/out.csv"), QStringLiteral("--report"),
          QStringLiteral("DIR/sub/../out.csv")},
         "--report and --summary name the same file DIR/out.csv"},
        {"two outputs in one existing file",
         {QStringLiteral("--summary"), QStringLiteral("DIR/kept.txt"), QStringLiteral("--nca"),
          QStringLiteral("DIR/./kept.txt")},
         "--summary and --nca name the same file DIR/./kept.txt"},
        {"two outputs on standard output",
         {QStringLiteral("--summary"), QStringLiteral("-"), QStringLiteral("--report"), QStringLiteral("-")},
         "--report and --summary both name standard output"},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString data = WriteFile(dir, QStringLiteral("data.csv"), Good);
        WriteFile(dir, QStringLiteral("kept.txt"), "the user's own file");
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        ASSERT_TRUE(QFile::link(data, dir.filePath(QStringLiteral("link.csv"))));
        // A hard link is a second name of equal standing that resolves to nothing else, so only
        // the identity of the file, not a resolved path, shows that hard.csv is the data.
        ASSERT_EQ(::link(QFile::encodeName(data).constData(), QFile::encodeName(dir.filePath(QStringLiteral("hard.csv"))).constData()), 0);
        const QStringList before = FilesIn(dir);
        QStringList arguments = c.arguments;
        arguments.replaceInStrings(QStringLiteral("DATA"), data).replaceInStrings(QStringLiteral("DIR"), dir.path());
        const FitRun fit = RunFit(Fit10 + arguments + QStringList{data});
        EXPECT_EQ(fit.exitCode, 2);
        std::string error = "kinora-fit: " + c.error + "\nTry 'kinora-fit --help' for more.\n";
        // The expected text gets the same two replacements as the arguments, so the message must
        // show the path as it was typed: DIR/link.csv stays the link's name and is not followed to
        // data.csv.
        for (const auto& [word, path] : {std::pair{"DATA", data}, std::pair{"DIR", dir.path()}})
            for (std::size_t at; (at = error.find(word)) != std::string::npos;)
                error.replace(at, std::string_view(word).size(), path.toStdString());
        EXPECT_EQ(fit.err.toStdString(), error);
        EXPECT_TRUE(fit.out.isEmpty());
        EXPECT_EQ(FileBytes(data), Good);
        EXPECT_EQ(FileBytes(dir.filePath(QStringLiteral("kept.txt"))), "the user's own file");
        EXPECT_EQ(FilesIn(dir), before);
    }
}

TEST(KinoraFitOutputs, AnOutputThatCannotBeWrittenLeavesEveryEarlierOutputAndSaysWhy)
{
    QTemporaryDir dir;
    const QString data = WriteFile(dir, QStringLiteral("data.csv"), Good);
    const QString report = WriteFile(dir, QStringLiteral("report.txt"), "the report before");
    const QString nca = WriteFile(dir, QStringLiteral("nca.csv"), "the analysis before");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Each summary fails for another reason while the report and the analysis beside it could be
    // written. /dev/full is turned down for its kind, not for the lack of space that a write to it
    // would report.
    const struct {
        QString summary;
        std::string reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("folder")), "Is a folder"},
        {dir.filePath(QStringLiteral("no folder/summary.csv")), "No such folder"},
        {QStringLiteral("/dev/full"), "Is a device, a pipe or a socket"},
    };
    const QStringList before = FilesIn(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const FitRun fit = RunFit(Fit10 + QStringList{QStringLiteral("--report"), report, QStringLiteral("--nca"), nca,
                                                      QStringLiteral("--summary"), c.summary, data});
        EXPECT_EQ(fit.exitCode, 2);
        EXPECT_EQ(fit.err.toStdString(), "kinora-fit: Cannot create file " + c.summary.toStdString() + ": " + c.reason + "\n");
        EXPECT_EQ(FileBytes(report), "the report before");
        EXPECT_EQ(FileBytes(nca), "the analysis before");
        EXPECT_EQ(FilesIn(dir), before);
    }
    // All of them written, they take their places together.
    const QString summary = dir.filePath(QStringLiteral("summary.csv"));
    const FitRun fit = RunFit(Fit10 + QStringList{QStringLiteral("--report"), report, QStringLiteral("--nca"), nca,
                                                  QStringLiteral("--summary"), summary, data});
    EXPECT_EQ(fit.exitCode, 0) << fit.err.toStdString();
    EXPECT_TRUE(FileBytes(report).startsWith("Subject: S1\r\n"));
    EXPECT_TRUE(FileBytes(nca).startsWith("subject,Cmax"));
    EXPECT_TRUE(FileBytes(summary).contains("\r\nS1,ok,"));
    // The report and the analysis replace files that were there already, so of the three outputs
    // only summary.csv adds a name: three files before, four now.
    EXPECT_EQ(FilesIn(dir).size(), before.size() + 1);
}

TEST(KinoraFitOutputs, ADashNamesStandardOutputForAnyOfTheOutputs)
{
    QTemporaryDir dir;
    const QString data = WriteFile(dir, QStringLiteral("data.csv"), Good);
    const QString summary = dir.filePath(QStringLiteral("summary.csv"));
    const FitRun report = RunFit(Fit10 + QStringList{QStringLiteral("--report"), QStringLiteral("-"),
                                                     QStringLiteral("--summary"), summary, data});
    EXPECT_EQ(report.exitCode, 0) << report.err.toStdString();
    // On standard output the line ends in a bare line feed, where the report file of the test
    // above has a carriage return before it.
    EXPECT_TRUE(report.out.startsWith("Subject: S1\n")) << report.out.toStdString();
    EXPECT_TRUE(FileBytes(summary).contains("\r\nS1,ok,"));

    // No --model here: the analysis can be asked for without a fit.
    const FitRun nca = RunFit({QStringLiteral("--nca"), QStringLiteral("-"), QStringLiteral("--route"),
                               QStringLiteral("ev"), data});
    EXPECT_EQ(nca.exitCode, 0) << nca.err.toStdString();
    EXPECT_TRUE(nca.out.startsWith("subject,Cmax")) << nca.out.toStdString();

    // The analysis on standard output leaves the fit's summary off it.
    const FitRun both = RunFit(Fit10 + QStringList{QStringLiteral("--nca"), QStringLiteral("-"), data});
    EXPECT_EQ(both.exitCode, 0) << both.err.toStdString();
    // Equal bytes also say that this run, given model 1 and no --route, analyses the data as the
    // one told ev.
    EXPECT_EQ(both.out, nca.out);

    const FitRun summaryOut = RunFit(Fit10 + QStringList{QStringLiteral("--summary"), QStringLiteral("-"), data});
    // A run that names no output prints the summary, so naming a dash for it changes nothing.
    EXPECT_EQ(summaryOut.out, RunFit(Fit10 + QStringList{data}).out);

    const FitRun plots = RunFit(Fit10 + QStringList{QStringLiteral("--plots"), QStringLiteral("-"), data});
    EXPECT_EQ(plots.exitCode, 0) << plots.err.toStdString();
    EXPECT_TRUE(plots.out.startsWith("%PDF-"));
}

TEST(KinoraFitOutputs, ARunShortOfMemorySaysSoAndChangesNoOutput)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer reserves a huge range of addresses for its shadow memory at the start, far
    // over such a limit.
    GTEST_SKIP() << "the address sanitizer cannot run under a limit of the address space";
#else
    QTemporaryDir dir;
    // 200,000 subjects: the study alone needs more memory than the limit leaves.
    const QString data = WriteFile(dir, QStringLiteral("data.csv"), QByteArray::fromStdString(bench::GeneratedStudy(200000)));
    const QString summary = WriteFile(dir, QStringLiteral("summary.csv"), "the summary before");
    QProcess process;
    // The shell sets the limit, then exec puts the program in its place, so the exit code and
    // error text read below are the program's own. $0 is the argument after the script, here the
    // program's path, and $@ holds the ones after that. The limit counts units of 1024 bytes:
    // 150000 is about 146 MiB of address space.
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("ulimit -v 150000 && exec \"$0\" \"$@\""),
                   QStringLiteral(KINORA_FIT_PROGRAM), QStringLiteral("--model"), QStringLiteral("1"),
                   QStringLiteral("--criterion"), QStringLiteral("0"), QStringLiteral("--jobs"), QStringLiteral("1"),
                   QStringLiteral("--summary"), summary, data});
    ASSERT_TRUE(process.waitForFinished(120000));
    // Death by a signal, as when an uncaught exception aborts the program, would count as a crash;
    // the run must end by itself with code 2.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(process.readAllStandardError().toStdString(), "kinora-fit: out of memory: no output was changed\n");
    EXPECT_EQ(FileBytes(summary), "the summary before");
#endif
}

}  // namespace
}  // namespace kinora::test
