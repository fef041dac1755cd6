// A zone's ambient noise compensation: the hub and meters made on the first show, the metering
// point tables and the channel picker of the metering point.
#include "SystemManager/ProcessingPages/AmbientCompensatorBackend.h"

#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <cstdio>

namespace
{
// These limits store a level as 32768 plus 256 per dB: 32768 - 18 x 256 is 28160, and 32768 + 40 x
// 256 is 43008.
constexpr UWORD GAIN_DIFFERENTIAL_MIN = 28160, GAIN_DIFFERENTIAL_MAX = 43008;   // -18 dB .. +40 dB
constexpr UWORD GAP_THRESHOLD_MIN = 16896, GAP_THRESHOLD_MAX = 27648;           // -62 dB .. -20 dB
// 250 frames for 5 s makes a frame 20 ms.
constexpr UWORD GAP_TIME_MAX = 250;                                             // 5 s in frames
constexpr UWORD CONTROLLED_MIN = 17664, CONTROLLED_MAX = 34048;                 // -59 dB .. +5 dB
constexpr UWORD RATE_MIN = 32819, RATE_MAX = 40448;                             // 0.2 .. 30 dB/s
// Meter levels are signed, with 0 at 0 dB and 256 steps per dB: -80 x 256 is -20480.
constexpr GAIN METER_BOTTOM = -20480, METER_TOP = 0;                            // -80 dB .. 0 dB
constexpr GAIN METER_ATTACK = 32767, METER_DECAY = -768;
constexpr int NAME_SIZE = 128;

// Combo index to meter type, for inputs and for zones.
constexpr int INPUT_POINTS[3] = {1, 2, 4};
// Both arrays follow the order of the labels in inputPointModel and zonePointModel: zone index 1
// is "Zone Post Fader", type 14.
constexpr int ZONE_POINTS[3] = {11, 14, 18};
} // namespace

cAmbientCompensatorBackend::cAmbientCompensatorBackend(cSystemManager& systemManager, int zone)
    : cQObjectCppOwned(&systemManager), mSystemManager(systemManager), mZone(zone)
{
}

cAmbientCompensatorBackend::~cAmbientCompensatorBackend()
{
    // A retired backend has already given these up. A hub that exists means both meters exist too,
    // since becameVisible makes them in the same call.
    if (!mRetired && mHub) {
        cSyscallMessagesPollLocker lock;
        mHub->UnregisterAndDeleteLater();
        mAmbientMeter->DestroyDriver();
        mGapMeter->DestroyDriver();
    }
}

void cAmbientCompensatorBackend::becameVisible()
{
    if (mHub || mRetired)
        return;
    char object[NAME_SIZE];
    // Zones count from 0 and the unit's objects from 1, so zone 0 gets "Ambient Noise Compensator
    // 01".
    std::snprintf(object, sizeof object, "Ambient Noise Compensator %02d", mZone + 1);
    char path[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    mSystemManager.SetConnectedUnitPath(path, object, sizeof path);
    char name[NAME_SIZE];
    {
        cSyscallMessagesPollLocker lock;
        std::snprintf(name, sizeof name, "SM Ambient Comp Hub %d", mZone + 1);
        mHub = new cParamHub(name, path, HUB_PARAMETERS);
    }
    mBypass = mHub->BoolDriverForParam(ENABLE, true);
    mSampling = mHub->BoolDriverForParam(SAMPLING);
    mPointType = mHub->UBYTEDriverForParam(POINT_TYPE);
    mPointIndex = mHub->UBYTEDriverForParam(POINT_INDEX);
    mGainDifferential = mHub->GainDriverForParam(GAIN_DIFFERENTIAL, GAIN_DIFFERENTIAL_MIN, GAIN_DIFFERENTIAL_MAX, false);
    mGapThreshold = mHub->GainDriverForParam(GAP_THRESHOLD, GAP_THRESHOLD_MIN, GAP_THRESHOLD_MAX, false);
    mGapTime = mHub->CCDriverForParam(GAP_TIME, 0, GAP_TIME_MAX, false, false);
    mMinimum = mHub->GainDriverForParam(MINIMUM, CONTROLLED_MIN, CONTROLLED_MAX, false);
    mMaximum = mHub->GainDriverForParam(MAXIMUM, CONTROLLED_MIN, CONTROLLED_MAX, false);
    mRate = mHub->GainDriverForParam(RATE, RATE_MIN, RATE_MAX, false);
    // The channel name depends on both values: the type says whether the index counts inputs or
    // zones.
    for (cParamHubUBYTEDriver* point : {mPointType, mPointIndex})
        if (point)
            connect(point, &cParamHubUBYTEDriver::valueChanged, this, &cAmbientCompensatorBackend::ambientPointChanged);

    std::snprintf(name, sizeof name, "SM Ambient Comp Ambient Meter %d", mZone + 1);
    mAmbientMeter = new cQtSignalSlotMeterDriver(this, name, METER_BOTTOM, METER_TOP, METER_ATTACK, METER_DECAY,
                                                 false, cQtSignalSlotMeterDriver::NO_BALLISTICS);
    mAmbientMeter->Link(path, AMBIENT_LEVEL, false);
    std::snprintf(name, sizeof name, "SM Ambient Comp Gap Meter %d", mZone + 1);
    mGapMeter = new cQtSignalSlotMeterDriver(this, name, METER_BOTTOM, METER_TOP, METER_ATTACK, METER_DECAY, false,
                                             cQtSignalSlotMeterDriver::NO_BALLISTICS);
    mGapMeter->Link(path, GAP_LEVEL, false);
    // Emitted once every driver and meter is set, because the getters answer null until then; the
    // channel name was empty for the same reason.
    emit driversCreated();
    emit ambientPointChanged();
}

void cAmbientCompensatorBackend::Retire()
{
    if (mRetired)
        return;
    // Set even when nothing was ever made, so that a later becameVisible makes nothing.
    mRetired = true;
    if (!mHub)
        return;
    cSyscallMessagesPollLocker lock;
    mHub->UnregisterAndDeleteLater();
    mAmbientMeter->DestroyDriver();
    mGapMeter->DestroyDriver();
    // The meters' Qt objects go later, through the event loop; only their network part ends here
    // at once.
    mAmbientMeter->deleteLater();
    mGapMeter->deleteLater();
}

void cAmbientCompensatorBackend::UnregisterAndDeleteLater()
{
    Retire();
    deleteLater();
}

// ---- metering point

QStringList cAmbientCompensatorBackend::inputPointModel() const
{
    return {QStringLiteral("I/P Post Trim"), QStringLiteral("I/P Post PEQ"), QStringLiteral("I/P Post Delay")};
}

QStringList cAmbientCompensatorBackend::zonePointModel() const
{
    return {QStringLiteral("Zone Post PEQ"), QStringLiteral("Zone Post Fader"), QStringLiteral("Zone Post Limiter")};
}

int cAmbientCompensatorBackend::inputPointModelToMeter(int index) const
{
    // Anything but 0 or 1, including -1, gives the last point, so the array is never read out of
    // range.
    return index == 0 || index == 1 ? INPUT_POINTS[index] : INPUT_POINTS[2];
}

int cAmbientCompensatorBackend::zonePointModelToMeter(int index) const
{
    return index == 0 || index == 1 ? ZONE_POINTS[index] : ZONE_POINTS[2];
}

// Inverse of inputPointModelToMeter for 1, 2 and 4; other types, zone ones included, show as index
// 2.
int cAmbientCompensatorBackend::meterToInputPointModel(int point) const { return point == 1 ? 0 : point == 2 ? 1 : 2; }

int cAmbientCompensatorBackend::meterToZonePointModel(int point) const { return point == 11 ? 0 : point == 14 ? 1 : 2; }

QString cAmbientCompensatorBackend::ChannelText(int kind, int index) const
{
    // The casts to the shared base give both branches of the conditional one type. Any kind but
    // KIND_INPUT is looked up as a zone.
    cChannelStripBackend const* channel = kind == KIND_INPUT
                                              ? static_cast<cChannelStripBackend const*>(mSystemManager.inputChannelBackend(index))
                                              : static_cast<cChannelStripBackend const*>(mSystemManager.zoneChannelBackend(index));
    if (!channel)
        return QString();
    QString text = channel->numberedName();
    if (channel->isStereoLHS())
        text += QStringLiteral(" Left");
    else if (channel->isStereoRHS())
        text += QStringLiteral(" Right");
    return text;
}

QString cAmbientCompensatorBackend::ambientPointChannelName() const
{
    if (!mPointType || !mPointIndex)
        return QString();
    // Index 3 means input 3 with type 2, but zone 3 with type 14.
    return ChannelText(isInputPoint(mPointType->value()) ? KIND_INPUT : KIND_ZONE, mPointIndex->value());
}

cGridSelectionTabsBackend* cAmbientCompensatorBackend::createAmbientPointGridSelection()
{
    // Before the first show there is no type or index: the picker opens on Inputs and current is
    // -1, so no cell is marked.
    bool const zoneNow = mPointType && !isInputPoint(mPointType->value());
    int const current = mPointIndex ? mPointIndex->value() : -1;
    cGridSelectionPicker::sOptions options;
    options.initialTab = zoneNow ? 1 : 0;
    cGridSelectionPicker picker(GRID_CHANNEL, cGridSelectionTabsBackend::SINGLE_SELECTION,
                                QStringLiteral("Select channel for Ambient Level Metering Point"), this, options);
    auto addTab = [&](QString const& title, int kind, int count) {
        picker.AddTab(title, 8, 100, 30);
        // A cell is marked only in the tab of the current kind: with type 11 and index 2, the
        // third zone is marked and the third input is not. Kind and index go with the cell and are
        // what gridItemChosen checks.
        for (int i = 0; i < count; ++i)
            picker.AddCell(ChannelText(kind, i), false, true, (kind == KIND_ZONE) == zoneNow && i == current, kind,
                           i, true, 10);
    };
    addTab(QStringLiteral("Inputs"), KIND_INPUT, mSystemManager.unitNumberOfInputs());
    addTab(QStringLiteral("Zones"), KIND_ZONE, mSystemManager.numberOfZones());
    return picker.Finish();
}

void cAmbientCompensatorBackend::gridItemChosen(int gridType, int param1, int param2)
{
    if (gridType != GRID_CHANNEL)
        return;
    if (!mPointType || !mPointIndex) {
        TRACE_ERR("Ambient compensator of zone %d: a metering point chosen before the page was shown", mZone + 1);
        return;
    }
    // An unknown kind gets a count of 0, so every channel of it is refused below.
    int const count = param1 == KIND_INPUT ? mSystemManager.unitNumberOfInputs()
                                           : param1 == KIND_ZONE ? mSystemManager.numberOfZones() : 0;
    // The index is written as one byte; 256 would wrap to 0 and select the first channel.
    if (param2 < 0 || param2 >= count || param2 > 255) {
        TRACE_ERR("Ambient compensator of zone %d: metering point channel %d of kind %d is not on the unit; ignored",
                  mZone + 1, param2, param1);
        return;
    }
    // The type is rewritten only when the kind changes: from type 2, another input keeps post PEQ,
    // while a zone sets 11. Going from type 18 to an input sets 1.
    bool const inputNow = isInputPoint(mPointType->value());
    if (param1 != KIND_INPUT && inputNow)
        mPointType->setValue(FIRST_ZONE_POINT);
    else if (param1 == KIND_INPUT && !inputNow)
        mPointType->setValue(FIRST_INPUT_POINT);
    mPointIndex->setValue(UBYTE(param2));
}
