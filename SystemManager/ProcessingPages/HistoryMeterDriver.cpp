#include "SystemManager/ProcessingPages/HistoryMeterDriver.h"

#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"

#include <QPainterPath>
#include <cmath>

cHistoryMeterDriver::cHistoryMeterDriver(char const* name, GAIN bottom, GAIN top, GAIN attackStep, GAIN decayStep,
                                         bool startFlag, eBallisticsSetting ballisticsSetting, QObject* parent)
    : cQtSignalSlotMeterDriver(parent, name, bottom, top, attackStep, decayStep, startFlag, ballisticsSetting),
      mRing(HISTORY_LENGTH, 0), mPath(new QPainterPathWrapper(this))
{
    connect(this, &cHistoryMeterDriver::meterReceivedSignal, this, &cHistoryMeterDriver::meterReceivedSlot,
            Qt::QueuedConnection);
}

cHistoryMeterDriver::~cHistoryMeterDriver()
{
    // The network object goes first, so that no level arrives for a history that is gone.
    DestroyDriver();
}

QObject* cHistoryMeterDriver::path() const { return mPath; }

void cHistoryMeterDriver::NewMeterValueLog(GAIN level, GAIN peak)
{
    cQtSignalSlotMeterDriver::NewMeterValueLog(level, peak);
    int const run = mQueuedRun.load(std::memory_order_relaxed);
    if (run > 0 && level == mLastQueued.load(std::memory_order_relaxed)) {
        if (run >= HISTORY_LENGTH)
            return;
        mQueuedRun.store(run + 1, std::memory_order_relaxed);
    } else {
        mLastQueued.store(level, std::memory_order_relaxed);
        mQueuedRun.store(1, std::memory_order_relaxed);
    }
    emit meterReceivedSignal(level);
}

void cHistoryMeterDriver::meterReceivedSlot(GAIN value)
{
    mRing[mWrite] = value;
    mWrite = (mWrite + 1) % HISTORY_LENGTH;
    if (mCount < HISTORY_LENGTH)
        ++mCount;
    mStart = (mWrite - mCount + HISTORY_LENGTH) % HISTORY_LENGTH;
    Update();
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
