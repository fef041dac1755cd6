#include "SystemManager/ProcessingPages/HistoryMeterDriver.h"

#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"

#include "Common/MeteringRepeater.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/GuiHandOver.h"
#include "TWNet/Core/Syscall.h"

#include <QMutex>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The histories that take steps of their own, told after each block of a repeater that sends
// changes only. One for the program, never deleted (histories may go after static teardown).
class cHistoryStepper : public cMeteringRepeaterBase::cBlockListener
{
public:
    static cHistoryStepper& Instance()
    {
        static cHistoryStepper* const stepper = [] {
            auto* made = new cHistoryStepper;
            cSyscallMessagesPollLocker lock;
            cMeteringRepeaterBase::AddBlockListener(made);
            return made;
        }();
        return *stepper;
    }
    void Add(cHistoryMeterDriver* meter)
    {
        QMutexLocker lock(&mMutex);
        if (std::find(mStepping.begin(), mStepping.end(), meter) == mStepping.end())
            mStepping.push_back(meter);
    }
    void Remove(cHistoryMeterDriver* meter)
    {
        QMutexLocker lock(&mMutex);
        mStepping.erase(std::remove(mStepping.begin(), mStepping.end(), meter), mStepping.end());
    }
    // Under the message-poll lock, which a history's destructor takes before it leaves.
    void MeteringBlockDone(cMeteringRepeaterBase&) override
    {
        {
            QMutexLocker lock(&mMutex);
            if (mStepping.empty())
                return;
            mStepNow.assign(mStepping.begin(), mStepping.end());
        }
        for (cHistoryMeterDriver* meter : mStepNow)
            meter->Step();
        mStepNow.clear();
    }

private:
    QMutex mMutex;
    std::vector<cHistoryMeterDriver*> mStepping;
    std::vector<cHistoryMeterDriver*> mStepNow;
};

} // namespace

cHistoryMeterDriver::cHistoryMeterDriver(char const* name, GAIN bottom, GAIN top, GAIN attackStep, GAIN decayStep,
                                         bool startFlag, eBallisticsSetting ballisticsSetting, QObject* parent)
    : cQtSignalSlotMeterDriver(parent, name, bottom, top, attackStep, decayStep, startFlag, ballisticsSetting),
      mRing(HISTORY_LENGTH, 0), mPath(new QPainterPathWrapper(this))
{
    // Made here, before any level can come: the message-poll thread never makes it.
    cHistoryStepper::Instance();
}

cHistoryMeterDriver::~cHistoryMeterDriver()
{
    {
        cSyscallMessagesPollLocker lock;
        StopStepping();
    }
    // The network object goes first, so that no level arrives for a history that is gone.
    DestroyDriver();
}

void cHistoryMeterDriver::StartStepping()
{
    if (!mStepping.exchange(true, std::memory_order_relaxed))
        cHistoryStepper::Instance().Add(this);
}

void cHistoryMeterDriver::StopStepping()
{
    if (mStepping.exchange(false, std::memory_order_relaxed))
        cHistoryStepper::Instance().Remove(this);
}

void cHistoryMeterDriver::Step()
{
    if (mFed.exchange(false, std::memory_order_relaxed))
        return;
    cMeterNet* const meter = GetMeterNet();
    mRepeating.store(true, std::memory_order_relaxed);
    bool const repeated = meter && meter->RepeatLastLevel();
    mRepeating.store(false, std::memory_order_relaxed);
    if (!repeated)
        StopStepping();
}

QObject* cHistoryMeterDriver::path() const { return mPath; }

void cHistoryMeterDriver::NewMeterValueLog(GAIN level, GAIN peak)
{
    cQtSignalSlotMeterDriver::NewMeterValueLog(level, peak);
    level = Reading(level);
    if (!mRepeating.load(std::memory_order_relaxed))
        mFed.store(true, std::memory_order_relaxed);
    int const run = mQueuedRun.load(std::memory_order_relaxed);
    if (run > 0 && level == mLastQueued.load(std::memory_order_relaxed)) {
        if (run >= HISTORY_LENGTH) {
            StopStepping();
            return;
        }
        mQueuedRun.store(run + 1, std::memory_order_relaxed);
    } else {
        mLastQueued.store(level, std::memory_order_relaxed);
        mQueuedRun.store(1, std::memory_order_relaxed);
    }
    StartStepping();
    emit meterReceivedSignal(level);
    // A GUI that falls behind needs no more than a whole history of what waits.
    bool const handedOver = cGuiHandOver::Instance()->Queue(*this, *this, [&] {
        if (mHandedOver.size() == HISTORY_LENGTH)
            mHandedOver.removeFirst();
        mHandedOver.append(level);
    });
    // On the GUI thread itself (or a driver on another thread) the level still waits for the
    // event loop, as every level does.
    if (!handedOver)
        QMetaObject::invokeMethod(this, [this, level] { meterReceivedSlot(level); }, Qt::QueuedConnection);
}

void cHistoryMeterDriver::TakeHandOver()
{
    cQtSignalSlotMeterDriver::TakeHandOver();
    QVector<GAIN> levels;
    {
        QMutexLocker lock(&cGuiHandOver::Instance()->Lock());
        levels.swap(mHandedOver);
    }
    if (levels.isEmpty())
        return;
    for (GAIN level : levels)
        Append(level);
    Update();
}

void cHistoryMeterDriver::meterReceivedSlot(GAIN value)
{
    Append(value);
    Update();
}

void cHistoryMeterDriver::Append(GAIN value)
{
    mRing[mWrite] = value;
    mWrite = (mWrite + 1) % HISTORY_LENGTH;
    if (mCount < HISTORY_LENGTH)
        ++mCount;
    mStart = (mWrite - mCount + HISTORY_LENGTH) % HISTORY_LENGTH;
}

QVector<GAIN> cHistoryMeterDriver::History() const
{
    QVector<GAIN> held;
    held.reserve(mCount);
    for (int k = 0; k < mCount; ++k)
        held.append(mRing[(mStart + k) % HISTORY_LENGTH]);
    return held;
}

void cHistoryMeterDriver::Update()
{
    // A meter that is not laid out (no width or no height) shows no area: its path is made
    // when the size arrives (the setters update), so that the many unseen meters of a large
    // unit, which get levels many times a second, cost no drawing.
    if (mWidth <= 0.0 || mHeight <= 0.0)
        return;
    QPainterPath path(QPointF(0.0, 0.0));
    double const step = mWidth / HISTORY_LENGTH;
    QVector<GAIN> const held = History();
    for (int k = 0; k < held.size(); ++k)
        path.lineTo(k * step + mWidth - step * held.size(), held.at(k) * mHeight / FULL_HEIGHT_LEVEL);
    path.lineTo(mWidth, 0.0);
    path.closeSubpath();
    mPath->setPath(path);
    emit painterPathChanged();
}

void cHistoryMeterDriver::setWidth(double width)
{
    // A size that is no number or negative draws nothing sensible: it is kept out.
    if (!std::isfinite(width) || width < 0.0 || width == mWidth)
        return;
    mWidth = width;
    Update();
    emit widthChanged();
}

void cHistoryMeterDriver::setHeight(double height)
{
    if (!std::isfinite(height) || height < 0.0 || height == mHeight)
        return;
    mHeight = height;
    Update();
    emit heightChanged();
}
