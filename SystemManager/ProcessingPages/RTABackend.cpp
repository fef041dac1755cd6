/*
 * Builds the analyser's meters and monitor controls in one go and takes them down in a fixed
 * order. Band levels, combined bands and the peak band come from the application's metering
 * repeater, while mute and level are linked to the unit's Monitor Manager. The destructor and
 * UnregisterAndDeleteLater meet in Retire, which does its work once and empties the meter lists
 * that QML reads before the meters are deleted.
 */
#include "SystemManager/ProcessingPages/RTABackend.h"

#include "Common/MeteringRepeater.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtBooleanSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtIntegerSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"
#include "SystemManager/ProcessingPages/RTANetObject.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"

#include <QQmlEngine>
#include <cstdio>

namespace
{
// 256 steps make 1 dB, so -48 dB is -48 * 256 = -12288.
constexpr GAIN METER_BOTTOM = -12288;   // -48 dB
constexpr GAIN METER_TOP = 0;
constexpr GAIN METER_ATTACK = 32767;
constexpr GAIN METER_DECAY = -768;
constexpr UBYTE SWITCH_POLL = 50;
char const* const MONITOR_MANAGER = "Monitor Manager";
} // namespace

cRTABackend::cRTABackend(cSystemManager& systemManager) : mSystemManager(systemManager)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // One label per band in band order, so index 0 belongs to band 1; the count has to stay equal
    // to BANDS.
    mBandLabels = QStringList{"20",  "25",  "31.5", "40",  "50",  "63",  "80",  "100", "125", "160", "200",
                   "250", "315", "400",  "500", "630", "800", "1k",  "1k25", "1k6", "2k",  "2k5",
                   "3k15", "4k", "5k",   "6k3", "8k",  "10k", "12k5", "16k", "20k"};
    mMetersL.reserve(BANDS);
    mMetersR.reserve(BANDS);
    cSyscallMessagesPollLocker lock;
    for (int side = 0; side < 2; ++side) {
        for (int b = 1; b <= BANDS; ++b) {
            char name[64];
            std::snprintf(name, sizeof name, "SM RTA Meter %s %02d", side == 0 ? "L" : "R", b);
            auto* meter = new cQtSignalSlotMeterDriver(name, METER_BOTTOM, METER_TOP, METER_ATTACK, METER_DECAY, false,
                                                       cQtSignalSlotMeterDriver::NO_BALLISTICS, nullptr);
            QQmlEngine::setObjectOwnership(meter, QQmlEngine::CppOwnership);
            // Bands count from 1, so left uses 5456 to 5486 and right 5487 to 5517; counting from
            // 0 would make right's first band collide with left's last.
            meter->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>((side == 0 ? LEFT_BASE : RIGHT_BASE) + b), false);
            (side == 0 ? mMetersL : mMetersR).append(meter);
        }
    }
    char monitor[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    systemManager.SetConnectedUnitPath(monitor, MONITOR_MANAGER, sizeof monitor);
    mMute = new cQtBooleanSwitchDriver("SM Monitor Mute Driver", SWITCH_POLL, true, nullptr);
    QQmlEngine::setObjectOwnership(mMute, QQmlEngine::CppOwnership);
    mMute->Link(monitor, MONITOR_MUTE, 0, 1, true);
    mLevel = new cQtSignalSlotContinuousControllerDriver("SM Monitor Level Driver", LEVEL_MIN, LEVEL_MAX, true,
                                                         SWITCH_POLL, nullptr);
    QQmlEngine::setObjectOwnership(mLevel, QQmlEngine::CppOwnership);
    mLevel->Link(monitor, MONITOR_LEVEL, 0, true);
    mCombined = new cRTANetObject("SM RTA Meter Combined", nullptr);
    mCombined->Link(METERING_REPEATER_APP_NAME, COMBINED);
    mPeakBand = new cQtIntegerSwitchDriver("RTA Meter Peak Band", SWITCH_POLL, true, nullptr);
    QQmlEngine::setObjectOwnership(mPeakBand, QQmlEngine::CppOwnership);
    mPeakBand->Link(METERING_REPEATER_APP_NAME, PEAK_BAND, 0, 0, true);
}

cRTABackend::~cRTABackend() { Retire(); }

QObject* cRTABackend::muteDriverObject() const { return mMute; }
QObject* cRTABackend::levelDriverObject() const { return mLevel; }
QObject* cRTABackend::peakBandDriverObject() const { return mPeakBand; }
QObject* cRTABackend::rtaMetersCombined() const { return mCombined ? mCombined->bandsObject() : nullptr; }

void cRTABackend::UnregisterAndDeleteLater()
{
    Retire();
    deleteLater();
}

void cRTABackend::Retire()
{
    // After UnregisterAndDeleteLater the destructor comes here again; without this check the
    // drivers would be destroyed twice.
    if (mRetired)
        return;
    mRetired = true;
    QList<QObject*> const left = mMetersL;
    QList<QObject*> const right = mMetersR;
    // Emptied and announced before the deletes, so bindings read the empty lists and let go of the
    // meters while these still exist. The copies above keep the pointers for the loop.
    mMetersL.clear();
    mMetersR.clear();
    emit metersChanged();
    cSyscallMessagesPollLocker lock;
    for (QObject* meter : left + right)
        delete meter;
    // The remaining drivers reach QML through constant properties, which cannot announce a change,
    // so each is shut down here and deleted later from the event loop.
    mMute->DestroyDriver();
    mLevel->DestroyDriver();
    // The combined bands may still be bound in QML: the object goes later, off the network now.
    mCombined->Unregister();
    mCombined->deleteLater();
    mPeakBand->DestroyDriver();
    mPeakBand->deleteLater();
    mMute->deleteLater();
    mLevel->deleteLater();
}
