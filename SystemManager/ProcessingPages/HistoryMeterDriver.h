#pragma once
// A meter driver that also keeps the last 500 levels it received, drawn as a filled path
// (newest at the right edge, 0 dB at the top, -25 dB at the bottom of the drawing height):
// the compressor's, gate's and limiter's gain-reduction and key-level histories.
//
// Levels arrive on the message-poll thread; the meter's value and peak change at once, the
// history is appended on the GUI thread, in the hand-over that brings the meter's own changes
// there (one posted event for all the meters that changed, not one for each level). Once the
// whole history holds one level, that level arriving again changes nothing drawn: it is not
// handed over.
//
// The history scrolls one level per unit tick. A repeater that sends changes only is silent
// for a still meter, so after each of its blocks a history that got no level takes its last
// one again (through the meter's own ballistics, as if it had been sent once more), until
// the whole history holds one level; then it costs nothing until the next change.
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"

#include <QVector>
#include <atomic>

class QPainterPathWrapper;

class cHistoryMeterDriver : public cQtSignalSlotMeterDriver
{
    Q_OBJECT
    Q_PROPERTY(QObject* path READ path NOTIFY painterPathChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY heightChanged)
public:
    static constexpr int HISTORY_LENGTH = 500;
    // The level drawn at the full height below the top.
    static constexpr double FULL_HEIGHT_LEVEL = -6400.0;

    cHistoryMeterDriver(char const* name, GAIN bottom, GAIN top, GAIN attackStep, GAIN decayStep, bool startFlag,
                        eBallisticsSetting ballisticsSetting, QObject* parent = nullptr);
    ~cHistoryMeterDriver() override;

    QObject* path() const;
    QPainterPathWrapper* PathWrapper() const { return mPath; }
    double width() const { return mWidth; }
    double height() const { return mHeight; }
    void setWidth(double width);
    void setHeight(double height);
    // The held levels, oldest first.
    QVector<GAIN> History() const;

    // Message-poll thread: the meter's own handling, then the level goes to the history.
    void NewMeterValueLog(GAIN level, GAIN peak) override;
    // After a metering block, under the message-poll lock: the last level again when none
    // came since the block before.
    void Step();
    // Whether the history takes steps of its own (it is not yet all one level).
    bool Stepping() const { return mStepping.load(std::memory_order_relaxed); }
    // Rebuilds the path from the history and the drawing size.
    void Update();

signals:
    // Each level the history takes, on the thread it arrived on.
    void meterReceivedSignal(GAIN Value);
    void painterPathChanged();
    void widthChanged();
    void heightChanged();

public slots:
    void meterReceivedSlot(GAIN value);

protected:
    void TakeHandOver() override;

private:
    void StartStepping();
    void StopStepping();
    void Append(GAIN value);

    // Since the last block: a level came from the network (not from Step).
    std::atomic<bool> mFed{false};
    std::atomic<bool> mRepeating{false};
    std::atomic<bool> mStepping{false};
    // The last level queued and how many times in a row it was (the message-poll thread's).
    std::atomic<GAIN> mLastQueued{0};
    std::atomic<int> mQueuedRun{0};
    // Levels handed over for the GUI thread, oldest first; under the hand-over's lock.
    QVector<GAIN> mHandedOver;
    QVector<GAIN> mRing;
    int mStart = 1;
    int mWrite = 0;
    int mCount = 0;
    double mWidth = 0.0;
    double mHeight = 0.0;
    QPainterPathWrapper* mPath = nullptr;
};
