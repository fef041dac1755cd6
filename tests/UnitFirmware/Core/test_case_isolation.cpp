// Cases of a two-program test that share a process stay apart: a case that loses its unit
// midway and fails is followed, in the same process, by one that passes (the pair runs in a
// program of its own, case_isolation_cases, so that this suite stays green).
#include "HelperProcess.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace test_case_isolation {

namespace {

TEST(CaseIsolation, AFailedTwoProgramCaseLeavesNothingToTheNextInItsProcess)
{
    cHelperProcess cases("case_isolation_cases", {});
    // Two unit start-ups, a restart and a lost unit; generous for a loaded machine.
    ASSERT_TRUE(WaitUntil([&] { return cases.Process().state() == QProcess::NotRunning; }, 600000, false));
    QCoreApplication::processEvents();
    QString const output = cases.Lines().join('\n') + QString::fromUtf8(cases.Process().readAllStandardOutput());
    EXPECT_EQ(cases.Process().exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(cases.Process().exitCode(), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("[  FAILED  ] CaseIsolation.AUnitLostMidwayFailsTheCase (")) << output.toStdString();
    EXPECT_TRUE(output.contains("the unit is gone: this case fails here")) << output.toStdString();
    EXPECT_FALSE(output.contains("not reached")) << output.toStdString();
    EXPECT_TRUE(output.contains("[       OK ] CaseIsolation.TheNextCaseFindsNothingOfIt (")) << output.toStdString();
}

} // namespace

}  // namespace test_case_isolation
