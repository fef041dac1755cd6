/*
 * Times work that several threads may run at once, and turns durations into readable text. An
 * entry keeps a start time for each thread and a list of the threads now inside. Start fills both,
 * and End on the same thread turns the start time into a duration and updates the statistics all
 * threads share. One mutex per entry covers that state. The singleton profiler can tell which
 * thread is the main one, while its own recording calls do nothing.
 */
#include "HeavyProfile.h"

#include "TWNet/Core/Trace.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QThread>

cHeavyProfile* cHeavyProfile::sInstance = nullptr;
QMutex cHeavyProfile::sInstanceMutex;

// ---- entry -------------------------------------------------------------------------------

bool cHeavyProfile::cHeavyProfileEntry::Start()
{
    QThread* self = QThread::currentThread();
    QMutexLocker lock(&mMutex);
    // The index operator inserts a zeroed record the first time a thread starts here. End uses
    // find instead, so it never creates one.
    sThreadData& data = mThreads[self];
    ++data.starts;
    ++mTotalStarts;

    // A thread does not overlap with itself: with only thread A inside, a further Start from A
    // still returns true, while one from B returns false and adds an overlap.
    bool alone = true;
    for (QThread* t : mInside) {
        if (t != self) {
            alone = false;
            break;
        }
    }
    if (!alone)
        ++mOverlaps;
    // Listed once even when Start is repeated. The repeat restarts the clock, and a single End
    // then takes the thread out.
    if (!mInside.contains(self))
        mInside.append(self);
    data.startTime = QDateTime::currentMSecsSinceEpoch();
    data.running = true;
    return alone;
}

void cHeavyProfile::cHeavyProfileEntry::End(long endTimeMilliseconds)
{
    QThread* self = QThread::currentThread();
    QMutexLocker lock(&mMutex);
    auto it = mThreads.find(self);
    // The record stays after a measurement, so the running flag and not its presence tells whether
    // one is open. An unmatched End leaves the statistics as they were.
    if (it == mThreads.end() || !it->running) {
        TRACE_ERR("End called before start");
        return;
    }
    const qint64 duration = static_cast<qint64>(endTimeMilliseconds) - it->startTime;
    // The shortest starts at the largest qint64, so the first duration replaces it; until then
    // Shortest returns that start value.
    if (duration < mShortest)
        mShortest = duration;
    if (duration > mLongest)
        mLongest = duration;
    mTotal += duration;
    mLast = duration;
    mInside.removeAll(self);
    it->running = false;
    it->startTime = 0;
}

void cHeavyProfile::cHeavyProfileEntry::Print()
{
}

qint64 cHeavyProfile::cHeavyProfileEntry::TotalStarts() const
{
    QMutexLocker lock(&mMutex);
    return mTotalStarts;
}
qint64 cHeavyProfile::cHeavyProfileEntry::Overlaps() const
{
    QMutexLocker lock(&mMutex);
    return mOverlaps;
}
qint64 cHeavyProfile::cHeavyProfileEntry::StartsOfThread(QThread* thread) const
{
    QMutexLocker lock(&mMutex);
    // For a thread that never started here value() yields a zeroed record, hence 0, and adds
    // nothing to the hash.
    return mThreads.value(thread).starts;
}
int cHeavyProfile::cHeavyProfileEntry::ThreadsInside() const
{
    QMutexLocker lock(&mMutex);
    return mInside.size();
}
qint64 cHeavyProfile::cHeavyProfileEntry::Shortest() const
{
    QMutexLocker lock(&mMutex);
    return mShortest;
}
qint64 cHeavyProfile::cHeavyProfileEntry::Longest() const
{
    QMutexLocker lock(&mMutex);
    return mLongest;
}
qint64 cHeavyProfile::cHeavyProfileEntry::Total() const
{
    QMutexLocker lock(&mMutex);
    return mTotal;
}
qint64 cHeavyProfile::cHeavyProfileEntry::Last() const
{
    QMutexLocker lock(&mMutex);
    return mLast;
}

// ---- profiler ----------------------------------------------------------------------------

cHeavyProfile* cHeavyProfile::Instance()
{
    QMutexLocker lock(&sInstanceMutex);
    if (!sInstance)
        sInstance = new cHeavyProfile;
    return sInstance;
}

void cHeavyProfile::DeleteInstance()
{
    QMutexLocker lock(&sInstanceMutex);
    // Pointers handed out earlier are invalid from here on. The next Instance call builds a new
    // profiler, whose main thread has to be set again.
    delete sInstance;
    sInstance = nullptr;
}

cHeavyProfile::~cHeavyProfile()
{
    // The map holds plain pointers and would not delete the entries itself.
    qDeleteAll(mEntries);
}

void cHeavyProfile::SetMainThread()
{
    mMainThread = QThread::currentThread();
}

bool cHeavyProfile::IsMainThread() const
{
    // False on every thread until SetMainThread has been called.
    return mMainThread && mMainThread == QThread::currentThread();
}

void cHeavyProfile::Start(QString) {}
void cHeavyProfile::End(QString) {}
void cHeavyProfile::Print(QString) {}
void cHeavyProfile::Reset(QString) {}
void cHeavyProfile::LogPrecisionEntry(QString, qint64) {}
void cHeavyProfile::PrintPrecisionEntry(QString, bool, bool) {}
void cHeavyProfile::ResetPrecisionEntry(QString) {}
void cHeavyProfile::ResetAllPrecisionEntry() {}
void cHeavyProfile::PrintAllPrecisionEntry(bool, bool, bool) {}
QString cHeavyProfile::RecordConstructor(QString name) { return name; }
void cHeavyProfile::RecordDestructor(QString) {}
void cHeavyProfile::PrintAllUnevenCalls(bool) {}
void cHeavyProfile::RegisterCurrentThread(QString) {}
void cHeavyProfile::RegisterThread(QThread*, QString) {}

bool cHeavyProfile::IsThreadRegistered(QThread*) const { return false; }
bool cHeavyProfile::IsCurrentThreadRegistered() const { return false; }
QString cHeavyProfile::GetThreadDescription(QThread*) const { return QString(); }
QString cHeavyProfile::GetCurrentThreadDescription() const { return QString(); }

namespace {
struct sUnit
{
    qint64 size;
    const char* format;
};

template <size_t N>
QString ConvertTime(qint64 remaining, const sUnit (&units)[N], const char* last)
{
    QString text;
    // Units must run from largest to smallest, as each takes its whole part out of what the
    // previous ones left. A unit with nothing to show is skipped, but the last one is always
    // written: 3661005 ms gives "1hours 1min 1sec 5ms" and 3600000 ms gives "1hours 0ms".
    for (const sUnit& unit : units) {
        if (remaining >= unit.size) {
            const qint64 whole = remaining / unit.size;
            text += QString::fromLatin1(unit.format).arg(whole);
            remaining -= whole * unit.size;
        }
    }
    text += QString::fromLatin1(last).arg(remaining);
    return text;
}
} // namespace

QString cHeavyProfile::ConvertLongTimeToString(long milliseconds)
{
    static const sUnit units[] = {
        {604800000LL, "%1weeks "}, {86400000LL, "%1days "}, {3600000LL, "%1hours "},
        {60000LL, "%1min "},       {1000LL, "%1sec "},
    };
    return ConvertTime(static_cast<qint64>(milliseconds), units, "%1ms");
}

QString cHeavyProfile::ConvertNanoSecondTimeToString(qint64 nanoseconds)
{
    // Minutes are the largest unit here, so two hours come out as "120min 0ns".
    static const sUnit units[] = {
        {60000000000LL, "%1min "}, {1000000000LL, "%1sec "}, {1000000LL, "%1ms "}, {1000LL, "%1us "},
    };
    return ConvertTime(nanoseconds, units, "%1ns");
}
