/*
 * Runs one output limiter, of a zone or of one of its crossover ways, from construction to removal
 * from the network. The constructor builds the hub, its four drivers and six meters at once, but
 * without a target or meter names, so the pointers exist before anything is connected.
 * RecreateLinks then finds the mix, names and links the meters, retargets the hub and fetches the
 * fader and polarity drivers, and it can be repeated when the configuration changes. Retire ends
 * this for good: mRetired makes later RecreateLinks calls return at once.
 */
#include "SystemManager/ProcessingPages/LimiterBackend.h"

#include "Common/MeteringRepeater.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ProcessingPages/HistoryMeterDriver.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>
#include <algorithm>
#include <cstdio>

namespace
{
constexpr UWORD HUB_PARAMETERS = 4;
constexpr UWORD THRESHOLD = 0x1000;
constexpr UWORD ATTACK = 0x1001;
constexpr UWORD RELEASE = 0x1002;
constexpr UWORD BYPASS = 0x1003;

// Levels count 256 steps to the dB with 0 dB at 32768, so -20 dB is 32768 - 20 * 256 = 27648 and
// +18 dB is 32768 + 18 * 256 = 37376.
constexpr UWORD THRESHOLD_MIN = 27648, THRESHOLD_MAX = 37376;   // -20 dB .. +18 dB
// Times are logarithmic, about 5958 steps for each factor of ten: 40 us to 400 ms is four decades,
// 23831 steps. The release limits lie on the same scale.
constexpr UWORD ATTACK_MIN = 9545, ATTACK_MAX = 33376;          // 40 us .. 400 ms
constexpr UWORD RELEASE_MIN = 27996, RELEASE_MAX = 35747;       // 50 ms .. 1 s

// The level in front of the limiter: the zone's fader on the mixer, a way's level on the
// zone's crossover level control.
constexpr UWORD ZONE_FADER = 0x7100;
constexpr UWORD WAY_LEVEL = 0x1000;
// The four levels take 0x1000 to 0x1003 and the polarities follow directly, so raising MAX_WAYS
// above 4 would make the two ranges overlap.
constexpr UWORD WAY_POLARITY = 0x1004;
constexpr UWORD LEVEL_MIN = 17408, LEVEL_MAX = 35328;   // -60 dB .. +10 dB, off at the bottom

// Meter values also have 256 steps to the dB but put 0 dB at 0, hence -48 * 256 = -12288.
constexpr GAIN LEVEL_METER_BOTTOM = -12288;   // -48 dB
constexpr GAIN GR_METER_BOTTOM = -6400;       // -25 dB
constexpr GAIN METER_TOP = 0;
constexpr GAIN METER_ATTACK = 32767;
constexpr GAIN METER_DECAY = -768;
// Each is the first meter of a block indexed by mix. Input and output blocks start 64 apart, so
// mix 64 of the input block would already be the first output meter.
constexpr int GR_METER = 5384, INPUT_METER = 5064, OUTPUT_METER = 5128;

constexpr int NAME_SIZE = 128;
} // namespace

// mWay is const, so a bad way has to be replaced in the initializer list; the body compares it
// with the argument to log the change. Way 4 becomes -1 and is logged, while -1 stays -1 and
// passes silently.
cLimiterBackend::cLimiterBackend(cSystemManager& systemManager, cZoneChannelBackend* zone, int way)
    : QObject(zone), mSystemManager(systemManager), mZone(zone),
      mWay(way >= 0 && way < MAX_WAYS ? way : ZONE_LIMITER)
{
    // Keeps the QML engine from ever deleting this object, whose life belongs to the C++ side.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    if (way != mWay)
        TRACE_ERR("Limiter of way %d taken as the zone's own", way);
    // Construction still goes on with zone number 0, so the getters have valid drivers to return;
    // RecreateLinks is what refuses to work without a zone.
    if (!zone)
        TRACE_ERR("A limiter backend without its zone links nothing");
    char name[NAME_SIZE];
    if (IsWay())
        std::snprintf(name, sizeof name, "SM ZoneXOver Limiter Inter Hub %d %d", zoneNumber() + 1, mWay + 1);
    else
        std::snprintf(name, sizeof name, "SM Zone Limiter Inter Hub %d", zoneNumber() + 1);
    // The hub starts with no target, and RecreateLinks supplies it. The drivers taken here stay
    // the same through every retarget, which the CONSTANT properties rely on.
    mHub = new cParamHub(name, nullptr, HUB_PARAMETERS);
    mThresholdDriver = mHub->CCDriverForParam(THRESHOLD, THRESHOLD_MIN, THRESHOLD_MAX, false, false);
    mAttackDriver = mHub->CCDriverForParam(ATTACK, ATTACK_MIN, ATTACK_MAX, false, false);
    mReleaseDriver = mHub->CCDriverForParam(RELEASE, RELEASE_MIN, RELEASE_MAX, false, false);
    mBypassDriver = mHub->BoolDriverForParam(BYPASS, false);

    auto level = [this] {
        return new cQtSignalSlotMeterDriver(this, nullptr, LEVEL_METER_BOTTOM, METER_TOP, METER_ATTACK, METER_DECAY,
                                            false, cQtSignalSlotMeterDriver::NO_BALLISTICS);
    };
    auto reduction = [this] {
        auto* meter = new cHistoryMeterDriver(nullptr, GR_METER_BOTTOM, METER_TOP, METER_ATTACK, METER_DECAY, false,
                                              cQtSignalSlotMeterDriver::BALLISTICS, this);
        meter->SetGainReductionMeter();
        return meter;
    };
    // The right-hand meters are made for mono zones too, so a later change to stereo needs only
    // new links; their getters return null in the meantime.
    mMeterInput = level();
    mMeterInputRHS = level();
    mMeterOutput = level();
    mMeterOutputRHS = level();
    mMeterGR = reduction();
    mMeterGRRHS = reduction();
}

cLimiterBackend::~cLimiterBackend() { Retire(); }

// Runs at most once, since the destructor calls it again after UnregisterAndDeleteLater. The hub
// goes, but mHub is not cleared, so mRetired is what keeps RecreateLinks from using it afterwards.
// The meters only lose their network side here and are deleted as children of this object.
void cLimiterBackend::Retire()
{
    if (mRetired)
        return;
    mRetired = true;
    cSyscallMessagesPollLocker lock;
    mHub->UnregisterAndDeleteLater();
    // The casts are needed because a braced list in a range-for must have elements of one single
    // type.
    for (cQtSignalSlotMeterDriver* meter : {mMeterInput, mMeterInputRHS, mMeterOutput, mMeterOutputRHS,
                                            static_cast<cQtSignalSlotMeterDriver*>(mMeterGR),
                                            static_cast<cQtSignalSlotMeterDriver*>(mMeterGRRHS)})
        meter->DestroyDriver();
}

void cLimiterBackend::UnregisterAndDeleteLater()
{
    Retire();
    deleteLater();
}

// Zero-based; names and unit objects add 1. Without a zone it gives 0, the same as the first zone,
// so callers that need a real zone must test mZone themselves.
int cLimiterBackend::zoneNumber() const { return mZone ? mZone->channelNumber() : 0; }

// The stereo state is read on each call, not stored. QML re-reads this and the two getters below
// on linksRecreated, so a change of pairing shows there only after RecreateLinks.
cQtSignalSlotMeterDriver* cLimiterBackend::meterInputRHSDriver() const
{
    return mZone && mZone->isStereoLHS() ? mMeterInputRHS : nullptr;
}
cQtSignalSlotMeterDriver* cLimiterBackend::meterOutputRHSDriver() const
{
    return mZone && mZone->isStereoLHS() ? mMeterOutputRHS : nullptr;
}
cHistoryMeterDriver* cLimiterBackend::meterGRRHSDriver() const
{
    return mZone && mZone->isStereoLHS() ? mMeterGRRHS : nullptr;
}
QObject* cLimiterBackend::meterInputDriverObject() const { return mMeterInput; }
QObject* cLimiterBackend::meterGRDriverObject() const { return mMeterGR; }
QObject* cLimiterBackend::meterOutputDriverObject() const { return mMeterOutput; }
QObject* cLimiterBackend::meterInputRHSDriverObject() const { return meterInputRHSDriver(); }
QObject* cLimiterBackend::meterGRRHSDriverObject() const { return meterGRRHSDriver(); }
QObject* cLimiterBackend::meterOutputRHSDriverObject() const { return meterOutputRHSDriver(); }

// Suffixes and meters are matched by index, so both arrays must keep the same order. For zone
// number 2 the input meter becomes "SM Zone Meter LimiterIn 03", or "SM ZoneXOver LtrMeter In 3 1"
// for its first way.
void cLimiterBackend::NameMeters()
{
    char const* const suffixes[] = {IsWay() ? "In" : "LimiterIn",   IsWay() ? "InRHS" : "LimiterInRHS",
                                    IsWay() ? "Out" : "LimiterOut", IsWay() ? "OutRHS" : "LimiterOutRHS",
                                    IsWay() ? "GR" : "LimiterGR",   IsWay() ? "GRRHS" : "LimiterGRRHS"};
    cQtSignalSlotMeterDriver* const meters[] = {mMeterInput,  mMeterInputRHS, mMeterOutput,
                                                mMeterOutputRHS, mMeterGR,     mMeterGRRHS};
    for (size_t i = 0; i < std::size(meters); ++i) {
        char name[NAME_SIZE];
        if (IsWay())
            std::snprintf(name, sizeof name, "SM ZoneXOver LtrMeter %s %d %d", suffixes[i], zoneNumber() + 1,
                          mWay + 1);
        else
            std::snprintf(name, sizeof name, "SM Zone Meter %s %02d", suffixes[i], zoneNumber() + 1);
        // The network object under the old name has to go before the new name is set, as this runs
        // again on every relink. It also drops the right-hand links of a zone that is no longer
        // stereo.
        meters[i]->DestroyDriver();
        meters[i]->setNetObjectName(QString::fromLatin1(name));
    }
}

void cLimiterBackend::RecreateLinks()
{
    // A stereo right half has no limiters of its own on the unit: the left half's carry both.
    if (mRetired || !mZone || mZone->isStereoRHS())
        return;
    int const zone = zoneNumber();
    int const mixes = mSystemManager.unitNumberOfMixes();
    int const ways = mZone->numberOfXOvers();
    // A zone's own limiter sits on the mix with the zone's index; only ways need the lookup.
    int mix = zone;
    if (IsWay()) {
        // A way the zone does not have is carried by no mix.
        cSystemManagerMixerConfigurationDiscovery const* configuration = mSystemManager.MixerConfigurationHub();
        // mixes is one past the last valid index, so it fails the range test below and no meter is
        // linked. A missing mixer configuration ends the same way.
        mix = configuration && mWay < ways ? configuration->GetMixNumberForXOver(zone, mWay) : mixes;
    }

    if (mix >= 0 && mix < mixes) {
        NameMeters();
        mMeterGR->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(GR_METER + mix), false);
        mMeterInput->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(INPUT_METER + mix), false);
        mMeterOutput->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(OUTPUT_METER + mix), false);
        if (mZone->isStereoLHS()) {
            // The right zone's mix follows the left one's; a way's follows by the zone's ways.
            int const right = mix + (IsWay() ? std::max(ways, 1) : 1);
            // With three ways, a left way on mix 4 has its right partner on mix 7, past the other
            // ways of the left zone.
            mMeterGRRHS->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(GR_METER + right), false);
            mMeterInputRHS->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(INPUT_METER + right), false);
            mMeterOutputRHS->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(OUTPUT_METER + right), false);
        }
    }

    char object[NAME_SIZE];
    if (IsWay()) {
        if (ways >= 1 && mWay < ways) {
            std::snprintf(object, sizeof object, "Limiter, XOver %02d Way %02d - Intermediate", zone + 1, mWay + 1);
            mHub->Retarget(mSystemManager.ConnectedUnitPath(object), true);
        }
        if (cParamHub* levels = mZone->XOverLevelsHub()) {
            // Way index 2 takes its level from 0x1002 and its polarity from 0x1006.
            mFaderDriver =
                levels->GainDriverForParam(static_cast<UWORD>(WAY_LEVEL + mWay), LEVEL_MIN, LEVEL_MAX, true);
            mPolarityDriver = levels->BoolDriverForParam(static_cast<UWORD>(WAY_POLARITY + mWay), false);
        }
    } else {
        if (zone < mSystemManager.numberOfZones()) {
            std::snprintf(object, sizeof object, "Limiter, ZoneChannel %02d - Intermediate", zone + 1);
            mHub->Retarget(mSystemManager.ConnectedUnitPath(object), false);
        }
        if (cParamHub* mixer = mSystemManager.MixerHub())
            mFaderDriver =
                mixer->GainDriverForParam(static_cast<UWORD>(ZONE_FADER + zone), LEVEL_MIN, LEVEL_MAX, true);
        // Polarity exists for ways only, so a zone limiter reports null here.
        mPolarityDriver = nullptr;
    }
    // Comes last because listeners read the fader, polarity and right-hand meter properties again
    // on this signal and must find the new pointers.
    emit linksRecreated();
}
