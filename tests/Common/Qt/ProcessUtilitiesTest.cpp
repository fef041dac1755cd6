/*
 * Pins the behaviour of the shell command functions in a build where they are unsupported: no
 * command is started, and a fixed error text and exit code 1 are reported through the pointers
 * given. A marker file in a temporary folder would betray a command that ran.
 */
#include "Common/Qt/ProcessUtilities.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace process_utilities_test {

TEST(ShellCommands, RunNothingAndReportUnsupported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath("ran");
    // Each non-empty command would create the marker by a different shell feature: a plain call,
    // redirection, a nested shell, a command list and a substitution.
    const QString commands[] = {
        "touch " + marker,
        "echo hello > " + marker,
        "sh -c 'touch " + marker + "'",
        "touch " + marker + "; true",
        "$(touch " + marker + ")",
        "",
    };
    for (const QString& command : commands) {
        // The results start with values that differ from the expected ones, so a function that
        // left them alone would be noticed.
        int exitCode = 0;
        QString output = "stale";
        QString errorText;
        EXPECT_FALSE(RunShellCommand(command, &exitCode, &output, &errorText, true, 1000))
            << command.toStdString();
        EXPECT_EQ(exitCode, 1);
        EXPECT_TRUE(output.isEmpty());
        EXPECT_EQ(errorText, QString("RunShellCommand only supported on Linux"));
        EXPECT_FALSE(QFileInfo::exists(marker)) << "command ran: " << command.toStdString();
    }
    // The whole folder is checked, which also catches a file created under another name.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(ShellCommands, NullPointersAreLeftAlone)
{
    EXPECT_FALSE(RunShellCommand("true", nullptr, nullptr, nullptr, false, 0));
    EXPECT_FALSE(GetShellCommandOutput(nullptr, nullptr, nullptr, 0));

    // Each pointer is filled only when given.
    int exitCode = 42;
    QString errorText = "untouched";
    EXPECT_FALSE(RunShellCommand("true", &exitCode, nullptr, nullptr, false, 0));
    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(RunShellCommand("true", nullptr, nullptr, &errorText, false, 0));
    EXPECT_EQ(errorText, QString("RunShellCommand only supported on Linux"));
}

TEST(ShellCommands, CompanionsAnswerAsUnsupported)
{
    int exitCode = 0;
    QString output = "stale", errorText;
    EXPECT_FALSE(GetShellCommandOutput(&exitCode, &output, &errorText, 500));
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(output.isEmpty());
    EXPECT_EQ(errorText, QString("RunShellCommand only supported on Linux"));

    // Even exit code 0 is answered with false, whichever flag is given.
    for (int code : {0, 1, -1, 255})
        for (bool flag : {false, true})
            EXPECT_FALSE(CheckShellCommand(code, flag));
    // Unlike its companions this one answers true, so a start-up sequence that checks it can go
    // on.
    EXPECT_TRUE(StartRunShellCommandChildProcess());
}

}  // namespace process_utilities_test
