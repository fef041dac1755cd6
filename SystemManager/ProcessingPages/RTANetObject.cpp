/*
 * Turns one network message of band levels into per-band values and change signals for QML.
 * EntrypointMessage splits the message and gives each covered band its word through
 * NewMeterValueLog, which stores the level and queues the band with the shared hand-over.
 * TakeHandOver later emits the signals that were counted meanwhile, and QML answers them by
 * reading value(), which works from the latest stored level.
 */
#include "SystemManager/ProcessingPages/RTANetObject.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>
#include <algorithm>

cRTABand::cRTABand(QObject* parent) : QObject(parent)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

float cRTABand::value() const
{
    int const bottom = bottomOfMeter();
    int const top = topOfMeter();
    // Checked first because std::clamp needs bottom not above top, and equal limits would divide
    // by zero. With bottom -12288 and top 0, a level of -6144 gives 6144 / 12288 = 0.5.
    if (top <= bottom)
        return 0.0f;
    int const level = std::clamp<int>(Level(), bottom, top);
    return float(level - bottom) / float(top - bottom);
}

void cRTABand::NewMeterValueLog(short level)
{
    if (mValue.exchange(level, std::memory_order_relaxed) == level)
        return;
    // When Queue returns false, the signal goes out here, on the calling thread.
    if (!cGuiHandOver::Instance()->Queue(*this, *this, [this] { ++mPendingChanges; }))
        emit valueChanged();
}

void cRTABand::TakeHandOver()
{
    int changes = 0;
    {
        // The count is taken and zeroed under the lock; the signals follow after this block has
        // released it.
        QMutexLocker lock(&cGuiHandOver::Instance()->Lock());
        std::swap(changes, mPendingChanges);
    }
    for (int i = 0; i < changes; ++i)
        emit valueChanged();
}

void cRTABand::setBottomOfMeter(GAIN bottom)
{
    if (mBottom.exchange(bottom, std::memory_order_relaxed) == bottom)
        return;
    emit bottomOfMeterChanged(bottom);
    // The position depends on both limits, so it changes with them even when the level stays.
    emit valueChanged();
}

void cRTABand::setTopOfMeter(GAIN top)
{
    if (mTop.exchange(top, std::memory_order_relaxed) == top)
        return;
    emit topOfMeterChanged(top);
    emit valueChanged();
}

cRTANetObject::cRTANetObject(char const* name, QObject* parent)
    : QObject(parent), cNetObject(name, 1), mBands(new QQmlObjectListModel<cRTABand>(this))
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    QList<cRTABand*> bands;
    for (int b = 0; b < BANDS; ++b)
        bands.append(new cRTABand(this));
    mBands->append(bands);
}

// Unregisters while EntrypointMessage and the band list it writes to still exist.
cRTANetObject::~cRTANetObject() { Unregister(); }

QObject* cRTANetObject::bandsObject() const { return mBands; }

cRTABand* cRTANetObject::Band(int band) const
{
    return band >= 0 && band < mBands->count() ? mBands->at(band) : nullptr;
}

void cRTANetObject::Link(char const* source, UWORD parameter)
{
    cAudioDriver::QueueLink(source, parameter, GetName(), LEVELS, false, false, false);
}

void cRTANetObject::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != LEVELS) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    // Two bytes a band: 62 bytes cover all 31, 21 bytes cover 10 and the odd byte is left unread.
    int const covered = std::min<int>(BANDS, message.GetLength() / 2);
    if (covered < BANDS)
        TRACE_ERR("\"%s\": %d band levels of %d", GetName(), covered, BANDS);
    for (int b = 0; b < covered; ++b)
        mBands->at(b)->NewMeterValueLog(message.GetDataBufferSWORD(2 * b));
}
