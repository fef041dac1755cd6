#pragma once
// What the timing programs here share: the monotonic clock, waiting on the event loop, and
// the GUI-thread stall meter.
#include "tests/fixtures/EventLoopWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>
#include <utility>

namespace nBench
{

inline qint64 MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

inline double Ms(qint64 ns) { return double(ns) / 1e6; }

// Runs the event loop until the condition holds or the time is up.
using nTestEvents::WaitFor;

// A 10 ms timer on the GUI thread; the longest lateness of its ticks. The note function, if
// given, says what the application was doing when the latest-so-far tick ran (it gets the
// time from Start to that tick).
class cStallMeter : public QObject
{
public:
    using tNote = std::function<QString(qint64 sinceStartNs)>;

    explicit cStallMeter(tNote note = tNote()) : mNote(std::move(note))
    {
        mTimer.setTimerType(Qt::PreciseTimer);
        mTimer.setInterval(10);
        connect(&mTimer, &QTimer::timeout, this, [this] {
            qint64 const now = MonotonicNs();
            qint64 const late = now - mLast - PERIOD_NS;
            if (late > mWorst) {
                mWorst = late;
                if (mNote)
                    mWhere = mNote(now - mStart);
            }
            mLast = now;
        });
    }
    // From now on: what runs before the first tick counts too.
    void Start()
    {
        mWorst = 0;
        mStart = mLast = MonotonicNs();
        mWhere.clear();
        mTimer.start();
    }
    // Stops; with countSinceLastTick the time from the last tick to now counts as well.
    // Returns the worst lateness in ms.
    double Stop(bool countSinceLastTick = false)
    {
        mTimer.stop();
        if (countSinceLastTick)
            mWorst = std::max(mWorst, MonotonicNs() - mLast - PERIOD_NS);
        return WorstMs();
    }
    double WorstMs() const { return Ms(mWorst); }
    QString Where() const { return mWhere; }

private:
    static constexpr qint64 PERIOD_NS = 10000000LL;
    tNote mNote;
    QTimer mTimer;
    qint64 mStart = 0;
    qint64 mLast = 0;
    qint64 mWorst = 0;
    QString mWhere;
};

} // namespace nBench
