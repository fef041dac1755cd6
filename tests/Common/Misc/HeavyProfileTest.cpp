/*
 * Checks the profiler's duration texts, the bookkeeping of a single entry within one thread and
 * across two, and the shared instance whose recording calls leave nothing to query. An entry
 * stamps its own start but is handed its end time in milliseconds, so the tests pass end times in
 * the future to get durations without sleeping. The last test works on the process-wide instance
 * and deletes it when done, so its main-thread mark does not outlive it.
 */
#include "Common/Misc/HeavyProfile.h"
#include "LogCapture.h"

#include <QDateTime>
#include <QThread>
#include <gtest/gtest.h>
#include <limits>

namespace heavy_profile_test {

TEST(HeavyProfile, TimeTexts)
{
    struct sCase { long ms; const char* text; };
    // Units that are zero are left out, except the milliseconds, which always close the text.
    // 90061001 is 86400000 + 3600000 + 60000 + 1000 + 1, one of each unit from days down.
    const sCase ms[] = {
        {0, "0ms"}, {999, "999ms"}, {1000, "1sec 0ms"}, {60000, "1min 0ms"},
        {90061001, "1days 1hours 1min 1sec 1ms"}, {604800000L * 2 + 5, "2weeks 5ms"},
        {3600000L + 59999, "1hours 59sec 999ms"},
    };
    for (const sCase& c : ms)
        EXPECT_EQ(cHeavyProfile::ConvertLongTimeToString(c.ms), QString(c.text)) << c.ms;

    struct sNsCase { qint64 ns; const char* text; };
    // Minutes are the largest unit here: a full hour reads as 60min.
    const sNsCase ns[] = {
        {0, "0ns"}, {999, "999ns"}, {1000, "1us 0ns"}, {1001001, "1ms 1us 1ns"},
        {61001001001LL, "1min 1sec 1ms 1us 1ns"}, {3600000000000LL, "60min 0ns"},
    };
    for (const sNsCase& c : ns)
        EXPECT_EQ(cHeavyProfile::ConvertNanoSecondTimeToString(c.ns), QString(c.text)) << c.ns;
}

TEST(HeavyProfile, EntryBookkeeping)
{
    cLogCapture trace;
    cHeavyProfile::cHeavyProfileEntry entry;
    // With the maximum as its initial value, the first measured duration is bound to replace it.
    EXPECT_EQ(entry.Shortest(), std::numeric_limits<qint64>::max());

    entry.End(QDateTime::currentMSecsSinceEpoch());
    EXPECT_TRUE(trace.HasError("End called before start"));
    EXPECT_EQ(entry.Total(), 0);

    // The entry stamps its start itself, between these two readings of the clock: a loaded
    // machine may pass a millisecond or more between them.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(entry.Start());
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    // The hidden start stamp lies between the two readings. With before = 5000, stamp = 5001 and
    // start = 5003, the end is 6003 and the duration 1002, within 1000 to 1003.
    entry.End(long(start + 1000));
    EXPECT_GE(entry.Last(), 1000);
    EXPECT_LE(entry.Last(), 1000 + (start - before));
    const qint64 first = entry.Last();

    ASSERT_TRUE(entry.Start());
    entry.End(long(QDateTime::currentMSecsSinceEpoch() + 10));
    EXPECT_EQ(entry.Longest(), first);
    EXPECT_EQ(entry.Shortest(), entry.Last());
    EXPECT_EQ(entry.Total(), first + entry.Last());
    EXPECT_EQ(entry.TotalStarts(), 2);
    EXPECT_EQ(entry.StartsOfThread(QThread::currentThread()), 2);
    EXPECT_EQ(entry.ThreadsInside(), 0);
    EXPECT_EQ(entry.Overlaps(), 0);

    // A second End for the same start is refused.
    const int errorsBefore = trace.Errors().size();
    entry.End(long(QDateTime::currentMSecsSinceEpoch()));
    EXPECT_EQ(trace.Errors().size(), errorsBefore + 1);
    EXPECT_EQ(entry.TotalStarts(), 2);
}

TEST(HeavyProfile, OverlapFromAnotherThreadIsCounted)
{
    cHeavyProfile::cHeavyProfileEntry entry;
    ASSERT_TRUE(entry.Start());
    bool otherAlone = true;
    QThread* other = QThread::create([&] {
        // The main thread is still inside the entry, so this Start returns false and counts as an
        // overlap, yet it is recorded and needs its own End.
        otherAlone = entry.Start();
        entry.End(long(QDateTime::currentMSecsSinceEpoch()));
    });
    other->start();
    // Waiting for the thread to finish makes it valid to read otherAlone and the counters. The
    // thread object is deleted only at the end, as it is the key for StartsOfThread.
    ASSERT_TRUE(other->wait(5000));
    EXPECT_FALSE(otherAlone);
    EXPECT_EQ(entry.Overlaps(), 1);
    EXPECT_EQ(entry.StartsOfThread(other), 1);
    EXPECT_EQ(entry.ThreadsInside(), 1);
    entry.End(long(QDateTime::currentMSecsSinceEpoch()));
    EXPECT_EQ(entry.ThreadsInside(), 0);
    EXPECT_EQ(entry.TotalStarts(), 2);
    delete other;
}

TEST(HeavyProfile, ProfilerItselfIsInert)
{
    cHeavyProfile* profile = cHeavyProfile::Instance();
    EXPECT_EQ(profile, cHeavyProfile::Instance());
    EXPECT_FALSE(profile->IsMainThread());
    profile->SetMainThread();
    EXPECT_TRUE(profile->IsMainThread());
    bool otherIsMain = true;
    QThread* other = QThread::create([&] { otherIsMain = cHeavyProfile::Instance()->IsMainThread(); });
    other->start();
    ASSERT_TRUE(other->wait(5000));
    delete other;
    EXPECT_FALSE(otherIsMain);

    profile->RegisterCurrentThread("main");
    profile->RegisterThread(QThread::currentThread(), "main");
    // Registration is accepted but not kept, so the queries still answer false and the
    // descriptions stay empty.
    EXPECT_FALSE(profile->IsCurrentThreadRegistered());
    EXPECT_FALSE(profile->IsThreadRegistered(QThread::currentThread()));
    EXPECT_TRUE(profile->GetCurrentThreadDescription().isEmpty());
    EXPECT_TRUE(profile->GetThreadDescription(QThread::currentThread()).isEmpty());
    EXPECT_EQ(profile->RecordConstructor("cGate"), QString("cGate"));
    profile->Start("x");
    profile->End("x");
    profile->LogPrecisionEntry("x", 5);
    profile->PrintAllPrecisionEntry(true, true, true);
    profile->PrintAllUnevenCalls(true);

    cHeavyProfile::DeleteInstance();
    cHeavyProfile* fresh = cHeavyProfile::Instance();
    // The cleared mark shows that this is a new object; comparing pointers would not, since the
    // memory may be reused. The old pointer must not be used after DeleteInstance.
    EXPECT_FALSE(fresh->IsMainThread());
    cHeavyProfile::DeleteInstance();
}

}  // namespace heavy_profile_test
