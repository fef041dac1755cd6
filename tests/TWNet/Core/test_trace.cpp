#include "LogCapture.h"
#include "TWNet/Core/Trace.h"

#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace test_trace {

namespace {
// Captures what the trace functions write to standard output.
class cStdoutCapture
{
public:
    cStdoutCapture()
    {
        fflush(stdout);
        mSaved = dup(fileno(stdout));
        mFile = tmpfile();
        dup2(fileno(mFile), fileno(stdout));
    }
    std::string Finish()
    {
        fflush(stdout);
        dup2(mSaved, fileno(stdout));
        close(mSaved);
        std::string text;
        rewind(mFile);
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), mFile)) > 0)
            text.append(buf, n);
        fclose(mFile);
        return text;
    }

private:
    int mSaved;
    FILE* mFile;
};
} // namespace

TEST(Trace, LinesAndLogEntries)
{
    cLogCapture log;
    cStdoutCapture out;
    DebugErrTrace("a.cpp", 12, "f()", "bad %d", 7);
    DebugNotifTrace("b.cpp", 3, "g()", "note");
    DebugTrace("c.cpp", 4, "h()", "plain");
    DebugDiagnosticTrace("d.cpp", 5, "i()", "diag");
    std::string text = out.Finish();
    EXPECT_EQ(text, "ERROR: bad 7\t(file:///a.cpp:12:)\nNotification: note\t(file:///b.cpp:3:)\nplain\t(file:///c.cpp:4:)\n");
    ASSERT_EQ(log.Errors().size(), 1);
    EXPECT_EQ(log.Errors()[0], "ERROR: bad 7\t(file:///a.cpp:12:)");
    EXPECT_EQ(log.Others(), (QStringList{"note", "diag"}));
}

// The shorthands name the file from the source tree's root, never the build machine's folders:
// the console line and the error entry carry the same relative location.
TEST(Trace, TheLocationIsRelativeToTheSourceTree)
{
    cLogCapture log;
    cStdoutCapture out;
    int const line = __LINE__ + 1;
    TRACE_ERR("where %d", 1);
    std::string const text = out.Finish();
    std::string const location = "\t(file:///tests/TWNet/Core/test_trace.cpp:" + std::to_string(line) + ":)";
    EXPECT_EQ(text, "ERROR: where 1" + location + "\n");
    ASSERT_EQ(log.Errors().size(), 1);
    EXPECT_EQ(log.Errors()[0].toStdString(), "ERROR: where 1" + location);
}

TEST(Trace, LongMessageIsCut)
{
    cLogCapture log;
    std::string longText(600, 'x');
    cStdoutCapture out;
    DebugNotifTrace("a.cpp", 1, "f()", "%s", longText.c_str());
    out.Finish();
    ASSERT_EQ(log.Others().size(), 1);
    EXPECT_EQ(log.Others()[0].size(), 511);
}

TEST(Trace, ConcurrentLinesStayWhole)
{
    cStdoutCapture out;
    auto worker = [](char c) {
        std::string line(200, c);
        for (int i = 0; i < 200; ++i)
            DebugTrace("t.cpp", 1, "f()", "%s", line.c_str());
    };
    // A line printed whole by other code at the same time (as a helper program prints its
    // protocol lines) never lands inside a trace line.
    auto printer = [] {
        std::string const line = std::string(200, 'c') + "\n";
        for (int i = 0; i < 200; ++i) {
            fputs(line.c_str(), stdout);
            fflush(stdout);
        }
    };
    QThread* a = QThread::create(worker, 'a');
    QThread* b = QThread::create(worker, 'b');
    QThread* c = QThread::create(printer);
    a->start();
    b->start();
    c->start();
    a->wait();
    b->wait();
    c->wait();
    delete a;
    delete b;
    delete c;
    std::string text = out.Finish();
    size_t lines = 0, pos = 0;
    while ((pos = text.find('\n')) != std::string::npos) {
        std::string line = text.substr(0, pos);
        text.erase(0, pos + 1);
        ++lines;
        ASSERT_TRUE(line == std::string(200, 'a') + "\t(file:///t.cpp:1:)" ||
                    line == std::string(200, 'b') + "\t(file:///t.cpp:1:)" || line == std::string(200, 'c'))
            << line;
    }
    EXPECT_EQ(lines, 600u);
}

namespace {
// A logger whose error report holds the reporting thread until it is let go, and notes what the
// thread replacing it had done by then.
class cHeldLogger : public cNullEventLogger
{
public:
    void EventLoggerReportErrorEvent(char const*) override
    {
        mInside = true;
        while (!mRelease)
            QThread::yieldCurrentThread();
        mReplacedWhileInside = mReplaced.load();
    }
    std::atomic<bool> mInside{false};
    std::atomic<bool> mRelease{false};
    std::atomic<bool> mReplaced{false};
    std::atomic<bool> mReplacedWhileInside{false};
};

// A logger that withdraws itself from inside its own report.
class cSelfWithdrawingLogger : public cNullEventLogger
{
public:
    void EventLoggerReportErrorEvent(char const*) override
    {
        cEventLogger::SetInstance(nullptr);
        ++mReports;
    }
    int mReports = 0;
};

bool WaitUntil(std::atomic<bool> const& flag, std::chrono::milliseconds bound)
{
    auto const end = std::chrono::steady_clock::now() + bound;
    while (!flag && std::chrono::steady_clock::now() < end)
        QThread::yieldCurrentThread();
    return flag;
}
} // namespace

// Replacing the logger (as a test's capture does when it ends, or the logger when it is
// destroyed) returns only when no thread is still inside the one replaced: its owner may
// destroy it at once.
TEST(Trace, ReplacingTheLoggerWaitsForReportsStillInsideIt)
{
    cLogCapture outer;
    auto* held = new cHeldLogger;
    cEventLogger::SetInstance(held);
    QThread* reporter = QThread::create([] { DebugErrTrace("a.cpp", 1, "f()", "held"); });
    reporter->start();
    ASSERT_TRUE(WaitUntil(held->mInside, std::chrono::seconds(30)));

    QThread* replacer = QThread::create([held, &outer] {
        cEventLogger::SetInstance(&outer);
        held->mReplaced = true;
    });
    replacer->start();
    // New reports already go to the new logger while the old one is still busy.
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (cEventLogger::Instance() != &outer && std::chrono::steady_clock::now() < end)
        QThread::yieldCurrentThread();
    ASSERT_EQ(cEventLogger::Instance(), &outer);
    DebugErrTrace("b.cpp", 2, "g()", "after");
    EXPECT_EQ(outer.Errors(), QStringList{"ERROR: after\t(file:///b.cpp:2:)"});
    // Without the wait the replacing thread is done within microseconds.
    EXPECT_FALSE(WaitUntil(held->mReplaced, std::chrono::milliseconds(200)));

    held->mRelease = true;
    EXPECT_TRUE(WaitUntil(held->mReplaced, std::chrono::seconds(30)));
    reporter->wait();
    replacer->wait();
    EXPECT_FALSE(held->mReplacedWhileInside);
    delete reporter;
    delete replacer;
    delete held;

    // A logger may also withdraw itself from inside a report without waiting for itself.
    cSelfWithdrawingLogger self;
    cEventLogger::SetInstance(&self);
    DebugErrTrace("c.cpp", 3, "h()", "withdraw");
    EXPECT_EQ(self.mReports, 1);
    EXPECT_EQ(cEventLogger::Instance(), nullptr);
    cEventLogger::SetInstance(&outer);
}

}  // namespace test_trace
