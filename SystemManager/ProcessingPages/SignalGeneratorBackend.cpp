/*
 * Gives one page access to several generators by moving a single hub and a single meter between
 * them. The constructor points both at generator 0, and setIndex moves them together under the
 * message-poll lock. The drivers are created once and stay the same objects, so QML can keep them
 * while the index changes. Retire ends the use of hub and meter once, whether it is reached
 * through UnregisterAndDeleteLater or the destructor.
 */
#include "SystemManager/ProcessingPages/SignalGeneratorBackend.h"

#include "Common/MeteringRepeater.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>
#include <cstdio>

namespace
{
// 256 steps make one dB: -48 * 256 = -12288.
constexpr GAIN METER_BOTTOM = -12288;   // -48 dB
constexpr GAIN METER_TOP = 0;
constexpr GAIN METER_ATTACK = 32767;
constexpr GAIN METER_DECAY = -768;
} // namespace

cSignalGeneratorBackend::cSignalGeneratorBackend(cSystemManager& systemManager) : mSystemManager(systemManager)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    cSyscallMessagesPollLocker lock;
    QByteArray const path = GeneratorPath(0);
    mHub = new cParamHub("SM SigGen Hub", path.constData(), HUB_PARAMETERS);
    mSignalType = mHub->UBYTEDriverForParam(SIGNAL_TYPE);
    mMute = mHub->BoolDriverForParam(MUTE, false);
    mFrequency = mHub->CCDriverForParam(FREQUENCY, FREQUENCY_MIN, FREQUENCY_MAX, false, false);
    // Gain words count 256 to the dB with 0 dB at 32768: 32768 - 72 * 256 = 14336 and 32768 + 18 *
    // 256 = 37376.
    mGain = mHub->GainDriverForParam(GAIN_PARAMETER, GAIN_MIN, GAIN_MAX, false);
    mMeter = new cQtSignalSlotMeterDriver("SM SigGen Meter", METER_BOTTOM, METER_TOP, METER_ATTACK, METER_DECAY, false,
                                          cQtSignalSlotMeterDriver::NO_BALLISTICS, this);
    mMeter->Link(METERING_REPEATER_APP_NAME, METER_BASE, false);
}

cSignalGeneratorBackend::~cSignalGeneratorBackend() { Retire(); }

QObject* cSignalGeneratorBackend::signalTypeDriverObject() const { return mSignalType; }
QObject* cSignalGeneratorBackend::muteDriverObject() const { return mMute; }
QObject* cSignalGeneratorBackend::frequencyDriverObject() const { return mFrequency; }
QObject* cSignalGeneratorBackend::gainDriverObject() const { return mGain; }

QByteArray cSignalGeneratorBackend::GeneratorPath(int index) const
{
    char object[64];
    // Indexes count from 0 and the object names from 1: index 0 gives "Signal Generator 01".
    std::snprintf(object, sizeof object, "Signal Generator %02d", index + 1);
    char path[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    mSystemManager.SetConnectedUnitPath(path, object, sizeof path);
    return QByteArray(path);
}

void cSignalGeneratorBackend::setIndex(int index)
{
    // After Retire the meter pointer is null and the hub is given up, so the index must not move
    // any more.
    if (index == mIndex || mRetired)
        return;
    if (index < 0 || index >= GENERATORS) {
        TRACE_ERR("Signal generator %d of %d; ignored", index + 1, GENERATORS);
        return;
    }
    cSyscallMessagesPollLocker lock;
    // The old link is dropped before mIndex changes, because its parameter is computed from
    // mIndex. Going from index 2 to 5 drops 5450 and links 5453.
    mMeter->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(METER_BASE + mIndex), true);
    mIndex = index;
    QByteArray const path = GeneratorPath(index);
    mHub->Retarget(path.constData(), false);
    mMeter->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(METER_BASE + mIndex), false);
    emit indexChanged();
}

void cSignalGeneratorBackend::Retire()
{
    if (mRetired)
        return;
    // Set first, so the destructor's call does nothing after an earlier UnregisterAndDeleteLater.
    mRetired = true;
    cSyscallMessagesPollLocker lock;
    delete mMeter;
    mMeter = nullptr;
    mHub->UnregisterAndDeleteLater();
}

void cSignalGeneratorBackend::UnregisterAndDeleteLater()
{
    Retire();
    deleteLater();
}
