/*
 * Holds one soft control setting while it is edited: a record is unpacked into plain fields for
 * the page and packed again from them. setFromSoftControlSetting loads a record, sets the flags
 * that say which rows apply and notifies the page; setFunctionIndex does the same with starting
 * values for a newly chosen function. Setters and picker answers store into the fields, and those
 * that take effect at once call Apply, which hands the editor to its unit manager.
 * BuildSoftControlSetting reads the same fields, so loading and building must agree on the fields
 * each function uses.
 */
#include "SystemManager/IPController/IPCSoftControlSettingBackend.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/IPController/IPCPickers.h"
#include "SystemManager/IPController/IPCStatusHub.h"
#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/GroupBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ScenePages/AudioPlaybackBackend.h"
#include "SystemManager/IPController/IPCUnitManager.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <algorithm>
#include <cstring>

namespace {

using cSCS = cSoftControlSetting;

// Level-sensing thresholds are kept in the record relative to the top of the editor's range.
constexpr int LEVEL_SENSING_OFFSET = cIPCSoftControlSettingBackend::LEVEL_SENSING_LIMIT_MAX;

// Function codes are compared as plain numbers here, so they must stay equal to the values of
// eSoftControlFunction, to which BuildSoftControlSetting casts them. Codes 21 to 23 lie between
// the two level ranges and are not level functions.
bool IsLevelCode(int code) { return (code >= 11 && code <= 20) || (code >= 24 && code <= 28); }
// The even codes from 12 to 20 have no upper limit row. So 13 shows both ends of the range, while
// 14 shows only the lower one.
bool UsesRangeMax(int code)
{
    return code == 11 || code == 13 || code == 15 || code == 17 || code == 19 || (code >= 24 && code <= 28);
}
// These five tests split the fifteen level codes without overlap: each kind of channel has two
// codes from the first range and one from the second, such as 11, 12 and 24 for inputs. Chains of
// them may therefore end in a plain else that stands for the zone crosspoints, 19, 20 and 28. A
// new level code has to be added to one of them as well as to IsLevelCode.
bool IsInputLevel(int code) { return code == 11 || code == 12 || code == 24; }
bool IsZoneLevel(int code) { return code == 13 || code == 14 || code == 25; }
bool IsGroupLevel(int code) { return code == 15 || code == 16 || code == 26; }
bool IsInputXPointLevel(int code) { return code == 17 || code == 18 || code == 27; }
bool IsZoneXPointLevel(int code) { return code == 19 || code == 20 || code == 28; }
using nSystemManagerControllers::IsGPIOKind;

// Gives the codes 11 to 20 in rising order, or an empty list without steps. Codes 24 to 28 are
// never part of it; FunctionsOffered adds those itself for a front panel press.
QList<int> LevelCodes(bool withSteps)
{
    QList<int> codes;
    if (withSteps)
        for (int code = 11; code <= 20; ++code)
            codes.append(code);
    return codes;
}

}   // namespace

// ---------------------------------------------------------------- drivers

cSettingBackendSwitchFieldDriver::cSettingBackendSwitchFieldDriver(cIPCSoftControlSettingBackend& editor, int min,
                                                                   int max, tGetter getter, tSetter setter,
                                                                   char const* changeSignal)
    : cAdaptingCCDriver(min, max, false, &editor), mEditor(editor), mGetter(getter), mSetter(setter)
{
    // Chains the editor's signal to the driver's own, so a change from any source reaches the
    // control. The signal comes as a SIGNAL() string, which Qt checks only at run time: a misspelt
    // or renamed signal still compiles, but the connection fails and the control stops following
    // the editor.
    connect(&editor, changeSignal, this, SIGNAL(networkValueChanged()));
}

// Reads through to the editor on each call. The driver keeps no copy of the value, so the two
// cannot drift apart.
int cSettingBackendSwitchFieldDriver::GetValue() const { return (mEditor.*mGetter)(); }

void cSettingBackendSwitchFieldDriver::SetValue(int value)
{
    // The editor's setter does nothing for an unchanged value, else stores, notifies (which
    // this driver follows) and applies.
    (mEditor.*mSetter)(value);
}

// The three level sensing drivers and the two range drivers differ only in their limits and in the
// getter, setter and signal they pass on. These three must belong to the same field, or the
// control would write one value and follow another.
cSettingBackendLevelSensingOnDriver::cSettingBackendLevelSensingOnDriver(cIPCSoftControlSettingBackend& editor)
    : cSettingBackendSwitchFieldDriver(editor, cIPCSoftControlSettingBackend::LEVEL_SENSING_LIMIT_MIN,
                                       cIPCSoftControlSettingBackend::LEVEL_SENSING_LIMIT_MAX,
                                       &cIPCSoftControlSettingBackend::levelSensingOn,
                                       &cIPCSoftControlSettingBackend::setLevelSensingOn,
                                       SIGNAL(levelSensingOnChanged()))
{
}

cSettingBackendLevelSensingOffDriver::cSettingBackendLevelSensingOffDriver(cIPCSoftControlSettingBackend& editor)
    : cSettingBackendSwitchFieldDriver(editor, cIPCSoftControlSettingBackend::LEVEL_SENSING_LIMIT_MIN,
                                       cIPCSoftControlSettingBackend::LEVEL_SENSING_LIMIT_MAX,
                                       &cIPCSoftControlSettingBackend::levelSensingOff,
                                       &cIPCSoftControlSettingBackend::setLevelSensingOff,
                                       SIGNAL(levelSensingOffChanged()))
{
}

// The hold has a range of its own, from 0 to LEVEL_SENSING_HOLD_MAX, and not the threshold limits
// of the two drivers above.
cSettingBackendLevelSensingHoldDriver::cSettingBackendLevelSensingHoldDriver(cIPCSoftControlSettingBackend& editor)
    : cSettingBackendSwitchFieldDriver(editor, 0, cIPCSoftControlSettingBackend::LEVEL_SENSING_HOLD_MAX,
                                       &cIPCSoftControlSettingBackend::levelSensingHold,
                                       &cIPCSoftControlSettingBackend::setLevelSensingHoldInt,
                                       SIGNAL(levelSensingHoldChanged()))
{
}

// Goes round the setter given to the base class and calls the float one directly. An int of this
// size passes through float unchanged, so the comparison with the stored hold still works for
// whole values.
void cSettingBackendLevelSensingHoldDriver::SetValue(int value) { mEditor.setLevelSensingHold(float(value)); }

cSettingBackendLevelRangeMinDriver::cSettingBackendLevelRangeMinDriver(cIPCSoftControlSettingBackend& editor)
    : cSettingBackendSwitchFieldDriver(editor, cIPCSoftControlSettingBackend::LEVEL_RANGE_LIMIT_MIN,
                                       cIPCSoftControlSettingBackend::LEVEL_RANGE_LIMIT_MAX,
                                       &cIPCSoftControlSettingBackend::levelRangeMin,
                                       &cIPCSoftControlSettingBackend::setLevelRangeMin,
                                       SIGNAL(levelRangeMinChanged()))
{
}

cSettingBackendLevelRangeMaxDriver::cSettingBackendLevelRangeMaxDriver(cIPCSoftControlSettingBackend& editor)
    : cSettingBackendSwitchFieldDriver(editor, cIPCSoftControlSettingBackend::LEVEL_RANGE_LIMIT_MIN,
                                       cIPCSoftControlSettingBackend::LEVEL_RANGE_LIMIT_MAX,
                                       &cIPCSoftControlSettingBackend::levelRangeMax,
                                       &cIPCSoftControlSettingBackend::setLevelRangeMax,
                                       SIGNAL(levelRangeMaxChanged()))
{
}

// ---------------------------------------------------------------- editor

cIPCSoftControlSettingBackend::cIPCSoftControlSettingBackend(cSystemManager& systemManager,
                                                             cIPCUnitManager& unitManager)
    : cIPCControlSettingEditor(systemManager, {GRID_ZONE, GRID_ZONE_FROM, GRID_ZONE_TO, GRID_GROUP, GRID_SCENE_LOW,
                                               GRID_SCENE_HIGH}),
      mUnitManager(unitManager)
{
    // Gives the zone list its length from the start. gridItemsChosen drops a zone beyond the end
    // of the list, so an empty list would refuse every choice.
    ResetPagingZones();
    mLevelSensingOnDriver = new cSettingBackendLevelSensingOnDriver(*this);
    mLevelSensingOffDriver = new cSettingBackendLevelSensingOffDriver(*this);
    mLevelSensingHoldDriver = new cSettingBackendLevelSensingHoldDriver(*this);
    mLevelRangeMinDriver = new cSettingBackendLevelRangeMinDriver(*this);
    mLevelRangeMaxDriver = new cSettingBackendLevelRangeMaxDriver(*this);
}

cIPCSoftControlSettingBackend::~cIPCSoftControlSettingBackend() = default;

// Passes the whole editor on, not a single value, so the fields must already hold the new state
// when this is called. Setters therefore store first and apply afterwards.
void cIPCSoftControlSettingBackend::Apply() { mUnitManager.ApplySoftControlSettingBeingConfigured(this); }

// Builds the list of function codes for a slot, starting with the six mutes. A press on an
// ordinary controller gets 0, 1, 2, 7, 9, 10, then 11 to 20, then 3, 4, 5, 6, 21 and 23; a release
// gets the same without 21. On GPIO kinds code 5 is left out. The front panel and the level
// sensing slots have lists of their own and are tested first, so the general branches below do not
// apply to them.
QList<int> cIPCSoftControlSettingBackend::FunctionsOffered(int controllerType, eSoftControlType softType) const
{
    QList<int> const mutes{0, 1, 2, 7, 9, 10};
    QList<int> list = mutes;
    bool const gpio = IsGPIOKind(controllerType);
    if (controllerType == nSystemManagerControllers::FRONT_PANEL_TYPE) {
        if (softType == PRESS)
            list << 24 << 25 << 26 << 27 << 28 << 3 << 30 << 4 << 6 << 21 << 23 << 29;
        else if (softType == RELEASE)
            list << 3 << 4 << 6 << 23;
        else
            list << 3 << 6 << 8 << 22;
    } else if (controllerType == nSystemManagerControllers::LEVEL_SENSING_TYPE) {
        list << LevelCodes(true) << 3 << 4 << 6 << 23;
    } else if (softType == LED) {
        // An LED shows a state, so it is offered no level codes: an ordinary one gets the mutes
        // and 3, 5, 6, 8 and 22, a GPIO one the same without 5.
        list << 3;
        if (!gpio)
            list << 5;
        list << 6 << 8 << 22;
    } else {
        list << LevelCodes(true) << 3 << 4;
        if (!gpio)
            list << 5;
        list << 6;
        if (softType == PRESS)
            list << 21;
        list << 23;
    }
    // Done last, for all the branches together. Each code occurs at most once in a list, so
    // removing the first match is enough, and a list without the code is left as it is.
    if (!mSystemManager.connectedUnitHasPlayback())
        list.removeOne(cSCS::AUDIO_PLAYBACK);
    return list;
}

// Hides all rows and sets the channel, layer and scene limits to 0. Both ways of changing function
// call this first and then switch on just what the new function needs, so a new uses flag has to
// be added here too, or its row would stay visible after the next change.
void cIPCSoftControlSettingBackend::ClearUses()
{
    mUsesInputChannel = mUsesZoneChannel = mUsesZoneFromChannel = mUsesZoneToChannel = mUsesGroupChannel = false;
    mUsesMIDI = mUsesLayer = mUsesScene = mUsesSceneRange = mUsesInvertMute = mUsesMuteType = false;
    mUsesAudioPlayer = mUsesLevelSensing = mUsesLevelRangeMin = mUsesLevelRangeMax = mUsesMinusInfMin = false;
    mUsesPagingZones = mUsesLEDColourChoice = mUsesIPSetup = false;
    mMaxInputChannel = mMaxZoneChannel = mMaxGroupChannel = mMaxLayer = mMaxScene = 0;
}

// Sets the values to their starting state without notifying anyone; the callers send the signals
// through EmitAll once everything is in place. The thresholds start at opposite ends, on at the
// top of the range and off at the bottom. The group channel and the LED colour are not part of
// this reset.
void cIPCSoftControlSettingBackend::ResetValues()
{
    mInputChannel = mZoneChannel = mZoneFromChannel = mZoneToChannel = 0;
    mMIDI.clear();
    mAudioTrackIndex = 0;
    mAudioTrackMode = 0;
    mCustomIPSendType = 0;
    mLayerIndex = 0;
    mSceneIndex = 0;
    mInvertMute = false;
    mCustomIPAddress.clear();
    mCustomIPPortNumber = 0;
    mLevelSensingMeter = 1;
    mLevelSensingOn = LEVEL_SENSING_LIMIT_MAX;
    mLevelSensingOff = LEVEL_SENSING_LIMIT_MIN;
    mLevelSensingHold = 0;
    mMuteType = 0;
    mMinusInfMin = false;
    mLevelRangeMin = mLevelRangeMax = 0;
    mSceneIndexLow = mSceneIndexHigh = 0;
    ResetPagingZones();
}

// Announces all fields whether or not they changed, because a load or a new function can touch any
// of them. It runs after the last field is written, so a handler that reads several properties
// sees one consistent setting and not a mix of old and new.
void cIPCSoftControlSettingBackend::EmitAll()
{
    emit coreChanged();
    emit functionIndexChanged();
    EmitSharedFields();
    emit midiChanged();
    emit layerIndexChanged();
    emit sceneIndexChanged();
    emit invertMuteChanged();
    emit audioTrackIndexChanged();
    emit audioTrackModeChanged();
    emit levelSensingOnChanged();
    emit levelSensingOffChanged();
    emit levelSensingHoldChanged();
    emit levelSensingMeterChanged();
    emit pressSetsLEDChanged();
    emit muteTypeChanged();
    emit levelRangeMinChanged();
    emit levelRangeMaxChanged();
    emit rgbColourChanged();
    emit customIPAddressChanged();
    emit customIPPortNumberChanged();
    emit customIPSendTypeChanged();
    emit pagingZonesLabelChanged();
}

// The rows of a mute function. On load the mute type shows for press and release, invert for
// press and LED (on GPIO slots for the LED only); a new choice of I/P Mute offers invert only
// on the LED.
void cIPCSoftControlSettingBackend::SetMuteUses(int code, bool onLoad)
{
    int const inputs = mSystemManager.unitNumberOfInputs();
    int const zones = mSystemManager.numberOfZones();
    switch (code) {
    case cSCS::INPUT_MUTE:
        mUsesInputChannel = true;
        mMaxInputChannel = inputs;
        break;
    case cSCS::ZONE_MUTE:
        mUsesZoneChannel = true;
        mMaxZoneChannel = zones;
        break;
    case cSCS::CONTROL_GROUP_MUTE:
        mUsesGroupChannel = true;
        mMaxGroupChannel = CONTROL_GROUPS;
        break;
    case cSCS::INPUT_XPOINT_MUTE:
        mUsesInputChannel = mUsesZoneChannel = true;
        mMaxInputChannel = inputs;
        mMaxZoneChannel = zones;
        break;
    case cSCS::ZONE_XPOINT_MUTE:
        // Both ends of a zone crosspoint are zones, so the one zone limit serves the two channel
        // rows.
        mUsesZoneFromChannel = mUsesZoneToChannel = true;
        mMaxZoneChannel = zones;
        break;
    default:
        return;
    }
    if (onLoad) {
        mUsesMuteType = mSoftType != LED;
        // For example, a loaded press record on an ordinary controller shows both rows, a release
        // record only the mute type, and an LED record only the invert choice. On a GPIO kind the
        // press loses its invert row.
        mUsesInvertMute = IsGPIOKind(mControllerType) ? mSoftType == LED : mSoftType != RELEASE;
    } else {
        mUsesMuteType = true;
        mUsesInvertMute = code == cSCS::INPUT_MUTE ? mSoftType == LED : mSoftType != RELEASE;
    }
}

// Assigns the channel flags from the code instead of only setting them, so each ends up right
// whatever it was before. Code 17 shows the input and zone rows with both range ends; code 20
// shows the two crosspoint zones with the lower end only.
void cIPCSoftControlSettingBackend::SetLevelUses(int code)
{
    mUsesLevelRangeMin = mUsesMinusInfMin = true;
    mUsesLevelRangeMax = UsesRangeMax(code);
    mUsesInputChannel = IsInputLevel(code) || IsInputXPointLevel(code);
    mUsesZoneChannel = IsZoneLevel(code) || IsInputXPointLevel(code);
    mUsesGroupChannel = IsGroupLevel(code);
    mUsesZoneFromChannel = mUsesZoneToChannel = IsZoneXPointLevel(code);
}

// Loads a record into the editor. Function, slot and kind of control are taken first, since the
// list of functions and the mute rows depend on them; then the fields are reset and the part
// belonging to the function is unpacked. Nothing is applied here, because the values come from the
// record and sending them back would serve no purpose.
void cIPCSoftControlSettingBackend::setFromSoftControlSetting(int controllerType, int switchIndex,
                                                              int switchLocation, eSoftControlType softType,
                                                              cSoftControlSetting const& record, bool pressSetsLED)
{
    mSoftType = softType;
    mControllerType = controllerType;
    // The flag only has a meaning for a press. For a release or LED record it is forced to false,
    // whatever the caller passes.
    mPressSetsLED = softType == PRESS && pressSetsLED;
    // The level-sensing slots have no LED records of their own: their list stays.
    if (!(controllerType == nSystemManagerControllers::LEVEL_SENSING_TYPE && softType == LED))
        mAvailableFunctions = FunctionsOffered(controllerType, softType);
    else if (!mSystemManager.connectedUnitHasPlayback())
        mAvailableFunctions.removeOne(cSCS::AUDIO_PLAYBACK);
    mSwitchIndex = switchIndex;
    mSwitchLocation = switchLocation;
    int const code = record.GetFunction();
    mFunctionIndex = code;
    // Each branch below fills only the fields of its own function. Without this reset the others
    // would still show values of the record edited before.
    ClearUses();
    ResetValues();

    int const inputs = mSystemManager.unitNumberOfInputs();
    int const zones = mSystemManager.numberOfZones();
    if (cSCS::IsMuteFunction(code)) {
        cSCS::sMuteData const mute = record.GetMuteData();
        SetMuteUses(code, true);
        switch (code) {
        case cSCS::INPUT_MUTE: mInputChannel = mute.mChannel; break;
        case cSCS::ZONE_MUTE: mZoneChannel = mute.mChannel; break;
        case cSCS::CONTROL_GROUP_MUTE: mGroupChannel = mute.mChannel; break;
        case cSCS::INPUT_XPOINT_MUTE:
            mInputChannel = mute.mChannel;
            mZoneChannel = mute.mSecondChannel;
            break;
        // The zone crosspoint is the one mute function left here. Its first channel is the source
        // zone and its second the destination, the same order in which BuildSoftControlSetting
        // writes them.
        default:
            mZoneFromChannel = mute.mChannel;
            mZoneToChannel = mute.mSecondChannel;
            break;
        }
        mMuteType = int(mute.mMuteType);
        mInvertMute = mute.mInvert;
    } else if (IsLevelCode(code)) {
        cSCS::sLevelData const level = record.GetLevelData();
        SetLevelUses(code);
        if (IsInputLevel(code))
            mInputChannel = level.mChannel;
        else if (IsZoneLevel(code))
            mZoneChannel = level.mChannel;
        else if (IsGroupLevel(code))
            mGroupChannel = level.mChannel;
        else if (IsInputXPointLevel(code)) {
            mInputChannel = level.mChannel;
            mZoneChannel = level.mSecondChannel;
        } else {
            mZoneFromChannel = level.mChannel;
            mZoneToChannel = level.mSecondChannel;
        }
        mLevelRangeMin = level.mRangeMinimum;
        mLevelRangeMax = level.mRangeMaximum;
        mMinusInfMin = level.mMinusInfinityMinimum;
    } else {
        switch (code) {
        case cSCS::PRESET_RECALL:
            mUsesScene = true;
            mMaxScene = SCENE_CHOICES;
            mSceneIndex = record.GetSceneRecallData();
            break;
        case cSCS::EXTERNAL_CONTROL: {
            mUsesMIDI = true;
            cSCS::sMIDIStringData const data = record.GetSoftSwitchMIDIStringData();
            // The stored length is limited to the size of the byte array before it is used as a
            // count, so a record with too large a length cannot make the copy read past the end.
            mMIDI = ConvertMIDIFromSetting(data.mBytes, std::min<UBYTE>(data.mLength, cSCS::kMaxMIDIStringLength));
            break;
        }
        case cSCS::LAYER_CHANGE: {
            mUsesLayer = true;
            cIPCStatusHub* hub = mSystemManager.ipcHub();
            // The number of layers comes from the unit manager selected in the hub. Only when
            // there is no hub, or nothing is selected in it, does the editor's own unit manager
            // supply it.
            cIPCUnitManager* shown = hub ? hub->selectedUnitManager() : nullptr;
            mMaxLayer = shown ? shown->totalLayers() : mUnitManager.totalLayers();
            mLayerIndex = record.GetLayerData();
            break;
        }
        case cSCS::AUDIO_PLAYBACK: {
            mUsesAudioPlayer = true;
            cSCS::sAudioPlaybackData const playback = record.GetAudioPlaybackData();
            mAudioTrackIndex = playback.mTrack;
            mAudioTrackMode = int(playback.mChannel);
            break;
        }
        case cSCS::LEVEL_SENSING: {
            mUsesLevelSensing = true;
            mMaxInputChannel = inputs;
            mMaxZoneChannel = zones;
            cSCS::sLevelSensingData const sensing = record.GetLevelSensingData();
            mLevelSensingMeter = int(sensing.mMeterType);
            // The record has a single channel, and the meter type decides whether it is an input
            // or a zone: types below ZONE_METER_FIRST go to the input field, the others to the
            // zone field. Both limits are set above because setLevelSensingMeter can later swap
            // the rows without setting them again.
            if (mLevelSensingMeter < ZONE_METER_FIRST) {
                mUsesInputChannel = true;
                mInputChannel = sensing.mChannel;
            } else {
                mUsesZoneChannel = true;
                mZoneChannel = sensing.mChannel;
            }
            // The record keeps thresholds relative to the top of the range, so the offset is added
            // on loading and taken off on building. A stored 0 appears as LEVEL_SENSING_LIMIT_MAX,
            // and one step below the top is stored as -1. The two conversions must use the same
            // offset, or the thresholds would move with each load and build.
            mLevelSensingOn = int(sensing.mOnThreshold) + LEVEL_SENSING_OFFSET;
            mLevelSensingOff = int(sensing.mOffThreshold) + LEVEL_SENSING_OFFSET;
            mLevelSensingHold = sensing.mHold;
            break;
        }
        case cSCS::PAGING: {
            mUsesInputChannel = mUsesPagingZones = true;
            mMaxInputChannel = inputs;
            cSCS::sPagingData const paging = record.GetPagingData();
            mInputChannel = paging.mInputChannel;
            SetPagingZones(paging.mZones);
            break;
        }
        case cSCS::STATIC_LED:
            mUsesLEDColourChoice = true;
            mRgbColour = int(record.GetStaticLEDData());
            break;
        case cSCS::IP_CONTROL: {
            mUsesIPSetup = true;
            sCustomIPMessage const message = record.GetCustomIPMessage();
            mCustomIPSendType = int(message.mSendType);
            // The address field has a fixed size and need not end in a zero byte, so the search
            // for its end stops at kAddressLength.
            mCustomIPAddress =
                QString::fromLocal8Bit(message.mAddress, int(strnlen(message.mAddress, sCustomIPMessage::kAddressLength)));
            mCustomIPPortNumber = message.mPort;
            mMIDI = ConvertMIDIFromSetting(message.mMessage,
                                           std::min<UBYTE>(message.mLength, sCustomIPMessage::kMaxMessageLength));
            break;
        }
        case cSCS::ZONE_SOURCE_SELECT: {
            mUsesZoneChannel = true;
            mMaxZoneChannel = zones;
            mUsesLevelRangeMin = mUsesLevelRangeMax = mUsesMinusInfMin = true;
            cSCS::sZoneControlSourceData const source = record.GetZoneControlSourceData();
            mZoneChannel = source.mZone;
            mLevelRangeMin = source.mRangeMinimum;
            mLevelRangeMax = source.mRangeMaximum;
            mMinusInfMin = source.mMinusInfinityMinimum;
            break;
        }
        case cSCS::PRESET_SELECT: {
            mUsesSceneRange = true;
            mMaxScene = SCENE_CHOICES;
            ULONG const range = record.GetSceneSelectData();
            // Both scene numbers share one word, the low end in the lower 16 bits and the high end
            // in the upper 16. A value of 0x00050002 gives a range from 2 to 5.
            mSceneIndexLow = int(range & 0xFFFF);
            mSceneIndexHigh = int(range >> 16);
            break;
        }
        default:
            break;   // Unused or unknown: no rows
        }
    }
    EmitAll();
}

// Empties the editor when there is no slot to edit: no functions on offer, no rows, and -1 for
// switch and location. Nothing is applied, so the record last edited keeps its contents.
void cIPCSoftControlSettingBackend::disable()
{
    mAvailableFunctions.clear();
    mSwitchIndex = mSwitchLocation = -1;
    ClearUses();
    mFunctionIndex = 0;
    ResetValues();
    // ResetValues leaves the group channel alone, so it is cleared separately.
    mGroupChannel = 0;
    EmitAll();
}

// The counterpart of setFromSoftControlSetting: packs the fields of the current function into a
// new record and leaves the editor unchanged. Fields of other functions may still hold old values,
// but they are not read. An unknown code yields the record as constructed.
cSoftControlSetting cIPCSoftControlSettingBackend::BuildSoftControlSetting() const
{
    cSoftControlSetting record;
    int const code = mFunctionIndex;
    // Clamps instead of casting alone, because a plain cast wraps round: 300 becomes 255 here and
    // not 44, and -1 becomes 0 and not 255.
    auto byte = [](int value) { return UBYTE(std::clamp(value, 0, 255)); };
    if (cSCS::IsMuteFunction(code)) {
        cSCS::sMuteData mute{};
        switch (code) {
        case cSCS::INPUT_MUTE: mute.mChannel = byte(mInputChannel); break;
        case cSCS::ZONE_MUTE: mute.mChannel = byte(mZoneChannel); break;
        case cSCS::CONTROL_GROUP_MUTE: mute.mChannel = byte(mGroupChannel); break;
        case cSCS::INPUT_XPOINT_MUTE:
            mute.mChannel = byte(mInputChannel);
            mute.mSecondChannel = byte(mZoneChannel);
            break;
        default:
            mute.mChannel = byte(mZoneFromChannel);
            mute.mSecondChannel = byte(mZoneToChannel);
            break;
        }
        // Limited to the range 0 to 2 before the cast, so a number set from the page cannot become
        // a mute type outside the enumeration's three values.
        mute.mMuteType = cSCS::eMuteType(std::clamp(mMuteType, 0, 2));
        mute.mInvert = mInvertMute;
        record.SetMute(cSCS::eSoftControlFunction(code), mute);
        return record;
    }
    if (IsLevelCode(code)) {
        cSCS::sLevelData level{};
        if (IsInputLevel(code))
            level.mChannel = byte(mInputChannel);
        else if (IsZoneLevel(code))
            level.mChannel = byte(mZoneChannel);
        else if (IsGroupLevel(code))
            level.mChannel = byte(mGroupChannel);
        else if (IsInputXPointLevel(code)) {
            level.mChannel = byte(mInputChannel);
            level.mSecondChannel = byte(mZoneChannel);
        } else {
            level.mChannel = byte(mZoneFromChannel);
            level.mSecondChannel = byte(mZoneToChannel);
        }
        level.mRangeMinimum = UWORD(mLevelRangeMin);
        level.mRangeMaximum = UWORD(mLevelRangeMax);
        level.mMinusInfinityMinimum = mMinusInfMin;
        record.SetLevel(cSCS::eSoftControlFunction(code), level);
        return record;
    }
    switch (code) {
    case cSCS::PRESET_RECALL: record.SetSceneRecall(UWORD(mSceneIndex)); break;
    case cSCS::EXTERNAL_CONTROL: {
        UBYTE bytes[cSCS::kMaxMIDIStringLength];
        UBYTE const count = ExtractMIDI(mMIDI, bytes);
        record.SetMIDIString(bytes, count);
        break;
    }
    case cSCS::LAYER_CHANGE: record.SetLayer(byte(mLayerIndex)); break;
    case cSCS::AUDIO_PLAYBACK: record.SetAudioPlayback(UWORD(mAudioTrackIndex), SLONG(mAudioTrackMode)); break;
    case cSCS::LEVEL_SENSING: {
        cSCS::sLevelSensingData sensing{};
        sensing.mMeterType = mLevelSensingMeter;
        // Must choose the channel by the same test as the load, or a record built for a zone meter
        // would carry the input channel.
        sensing.mChannel = byte(mLevelSensingMeter < ZONE_METER_FIRST ? mInputChannel : mZoneChannel);
        sensing.mOnThreshold = SWORD(mLevelSensingOn - LEVEL_SENSING_OFFSET);
        sensing.mOffThreshold = SWORD(mLevelSensingOff - LEVEL_SENSING_OFFSET);
        sensing.mHold = UWORD(mLevelSensingHold);
        record.SetLevelSensing(sensing);
        break;
    }
    case cSCS::PAGING: {
        cSCS::sPagingData paging{};
        paging.mInputChannel = byte(mInputChannel);
        ApplyPagingZonesToSimpleArray(paging.mZones);
        record.SetPaging(paging);
        break;
    }
    case cSCS::STATIC_LED: record.SetStaticLED(mRgbColour); break;
    case cSCS::IP_CONTROL: {
        sCustomIPMessage message{};
        message.mSendType = mCustomIPSendType;
        // One byte less than the field is copied. The message was zeroed when it was created, so
        // the last byte remains 0 and ends the text even when the address is cut.
        QByteArray const address = mCustomIPAddress.toLocal8Bit().left(sCustomIPMessage::kAddressLength - 1);
        memcpy(message.mAddress, address.constData(), size_t(address.size()));
        // The page's port is an int and the record's a 16-bit word. Clamping turns 70000 into
        // 65535, where a plain cast would give 4464.
        message.mPort = UWORD(std::clamp(mCustomIPPortNumber, 0, 65535));
        message.mLength = ExtractMIDI(mMIDI, message.mMessage);
        record.SetCustomIPMessage(message);
        break;
    }
    case cSCS::ZONE_SOURCE_SELECT: {
        cSCS::sZoneControlSourceData source{};
        source.mZone = byte(mZoneChannel);
        source.mRangeMinimum = UWORD(mLevelRangeMin);
        source.mRangeMaximum = UWORD(mLevelRangeMax);
        source.mMinusInfinityMinimum = mMinusInfMin;
        record.SetZoneControlSource(source);
        break;
    }
    case cSCS::PRESET_SELECT: record.SetSceneSelect(UWORD(mSceneIndexLow), UWORD(mSceneIndexHigh)); break;
    default: break;   // the default (Unused) record
    }
    return record;
}

// Copies the list into out and returns the number of bytes written, which is at most
// kMaxMIDIStringLength; out must have room for that many. A longer list is cut and traced. Each
// entry keeps its low eight bits, so 0x1F0 is written as 0xF0.
UBYTE cIPCSoftControlSettingBackend::ExtractMIDI(QList<int> const& list, UBYTE* out)
{
    int const count = std::min<int>(list.size(), cSCS::kMaxMIDIStringLength);
    if (list.size() > count)
        TRACE_ERR("Control string of %d bytes cut to %d", list.size(), count);
    for (int i = 0; i < count; ++i)
        out[i] = UBYTE(list.at(i) & 0xFF);
    return UBYTE(count);
}

// The reverse of ExtractMIDI, giving one list entry from 0 to 255 for each byte. It trusts count,
// so the caller must first limit it to the size of the array.
QList<int> cIPCSoftControlSettingBackend::ConvertMIDIFromSetting(UBYTE const* bytes, UBYTE count)
{
    QList<int> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(bytes[i]);
    return list;
}

// Writes all kZones entries, which out must have room for. The list is only as long as the unit
// has mixes, and the entries beyond it become false: with 8 mixes, entries 0 to 7 come from the
// list and the rest are cleared.
void cIPCSoftControlSettingBackend::ApplyPagingZonesToSimpleArray(bool* out) const
{
    for (int i = 0; i < cSCS::kZones; ++i)
        out[i] = i < mPagingZones.size() && mPagingZones.at(i);
}

// Takes over only as many zones as the unit has mixes, so flags stored for higher zones are not
// kept and are false in the next record built. The clamp to kZones keeps the loop inside the
// record's array, and a negative count gives an empty list.
void cIPCSoftControlSettingBackend::SetPagingZones(bool const* zones)
{
    int const mixes = std::clamp(mSystemManager.unitNumberOfMixes(), 0, int(cSCS::kZones));
    mPagingZones.clear();
    for (int i = 0; i < mixes; ++i)
        mPagingZones.append(zones[i]);
}

// Makes the list as long as the unit's mixes at the time of the call, with all zones off. If that
// number changes, the length follows only at the next reset or load.
void cIPCSoftControlSettingBackend::ResetPagingZones()
{
    int const mixes = std::clamp(mSystemManager.unitNumberOfMixes(), 0, int(cSCS::kZones));
    mPagingZones = QList<bool>();
    for (int i = 0; i < mixes; ++i)
        mPagingZones.append(false);
}

// Names at most four zones, counted from 1, and marks further ones with dots. Zones 0, 2, 3, 5 and
// 6 give "Zn 1,3,4,6...", and zones 0 and 2 give "Zn 1,3". The array is used when both sources are
// given; with neither, or with no zone on, the text says that none are set.
QString cIPCSoftControlSettingBackend::PagingZonesLabel(bool const* zones, QList<bool> const* zoneList)
{
    int const count = zones ? int(cSCS::kZones) : zoneList ? zoneList->size() : 0;
    QString text = QStringLiteral("No Zones Set");
    int set = 0;
    for (int i = 0; i < count; ++i) {
        bool const on = zones ? zones[i] : zoneList->at(i);
        if (!on)
            continue;
        ++set;
        if (set == 1)
            text = QStringLiteral("Zn %1").arg(i + 1);
        else if (set <= 4)
            text += QStringLiteral(",%1").arg(i + 1);
    }
    if (set > 4)
        text += QStringLiteral("...");
    return text;
}

// Changes only which rows are shown, so the page is told but nothing is applied. The next
// ClearUses takes the flag back.
void cIPCSoftControlSettingBackend::setUsesLEDColourChoice(bool uses)
{
    if (uses == mUsesLEDColourChoice)
        return;
    mUsesLEDColourChoice = uses;
    emit coreChanged();
}

void cIPCSoftControlSettingBackend::setUsesIPSetup(bool uses)
{
    if (uses == mUsesIPSetup)
        return;
    mUsesIPSetup = uses;
    emit coreChanged();
}

// Switches to another function and gives its fields starting values, then notifies and applies.
// Choosing the current function again returns at once, so it does not wipe values already set.
// Unlike a load this does not call ResetValues, which is what allows the level functions to keep
// their values.
void cIPCSoftControlSettingBackend::setFunctionIndex(int code)
{
    if (code == mFunctionIndex)
        return;
    // Moving between the level functions keeps channels, range and -inf, except into the
    // level functions whose channels differ (26-28).
    bool const keep = IsLevelCode(mFunctionIndex) && ((code >= 11 && code <= 20) || code == 24 || code == 25);
    // The decision to keep values needs the old code, so the new one is stored only after it.
    // Going from 13 to 14 keeps the range and channel; going from 3 to 13 starts afresh because 3
    // is no level code, and so does going from 13 to 26.
    mFunctionIndex = code;
    // Only the rows are cleared here. Values left over from the previous function stay in their
    // fields but do no harm, since a record is built from the current function's fields alone.
    ClearUses();
    int const inputs = mSystemManager.unitNumberOfInputs();
    int const zones = mSystemManager.numberOfZones();
    if (cSCS::IsMuteFunction(code)) {
        SetMuteUses(code, false);
        // Only the channels the new function uses start again from the first.
        if (mUsesInputChannel)
            mInputChannel = 0;
        if (mUsesZoneChannel)
            mZoneChannel = 0;
        if (mUsesGroupChannel)
            mGroupChannel = 0;
        if (mUsesZoneFromChannel)
            mZoneFromChannel = mZoneToChannel = 0;
        mInvertMute = false;
        mMuteType = 0;
    } else if (IsLevelCode(code)) {
        SetLevelUses(code);
        // When values are not kept, the range opens to its full width with minus infinity as the
        // minimum, and only the channels this function shows go back to the start.
        if (!keep) {
            mLevelRangeMin = LEVEL_RANGE_LIMIT_MIN;
            mLevelRangeMax = LEVEL_RANGE_LIMIT_MAX;
            mMinusInfMin = true;
            if (mUsesInputChannel)
                mInputChannel = 0;
            if (mUsesZoneChannel)
                mZoneChannel = 0;
            if (mUsesGroupChannel)
                mGroupChannel = 0;
            if (IsZoneXPointLevel(code)) {
                mZoneFromChannel = 0;
                mZoneToChannel = 2;
            }
        }
    } else {
        switch (code) {
        case cSCS::PRESET_RECALL:
            mUsesScene = true;
            mMaxScene = SCENE_CHOICES;
            mSceneIndex = 0;
            break;
        case cSCS::EXTERNAL_CONTROL:
            mUsesMIDI = true;
            mMIDI.clear();
            break;
        case cSCS::LAYER_CHANGE: {
            mUsesLayer = true;
            cIPCStatusHub* hub = mSystemManager.ipcHub();
            cIPCUnitManager* shown = hub ? hub->selectedUnitManager() : nullptr;
            // The same choice as on loading: the manager selected in the hub decides the number of
            // layers, and the editor's own is the fallback.
            mMaxLayer = shown ? shown->totalLayers() : mUnitManager.totalLayers();
            mLayerIndex = 0;
            break;
        }
        case cSCS::AUDIO_PLAYBACK: {
            mUsesAudioPlayer = true;
            cAudioPlaybackBackend* playback = mSystemManager.audioPlaybackBackend();
            auto* tracks = playback ? playback->trackList() : nullptr;
            // Stores the first track's unique index, not its place in the list. Without a playback
            // backend, a track list or any tracks the choice falls back to 0.
            mAudioTrackIndex = tracks && tracks->count() > 0 ? tracks->at(0)->uniqueIndex() : 0;
            mAudioTrackMode = 0;
            break;
        }
        case cSCS::LEVEL_SENSING:
            mUsesLevelSensing = mUsesInputChannel = true;
            mMaxInputChannel = inputs;
            // The zone limit is set although the input row is shown first, because a later change
            // to a zone meter only swaps the rows.
            mMaxZoneChannel = zones;
            mLevelSensingMeter = 1;
            mLevelSensingOn = LEVEL_SENSING_LIMIT_MAX;
            mLevelSensingOff = LEVEL_SENSING_LIMIT_MIN;
            mLevelSensingHold = 0;
            mInputChannel = 0;
            break;
        case cSCS::PAGING:
            mUsesInputChannel = mUsesPagingZones = true;
            mMaxInputChannel = inputs;
            // Starting afresh means no zones, and it also brings the list to the unit's present
            // number of mixes.
            ResetPagingZones();
            mInputChannel = 0;
            break;
        case cSCS::STATIC_LED:
            mUsesLEDColourChoice = true;
            mRgbColour = 1;
            break;
        case cSCS::IP_CONTROL:
            mUsesIPSetup = true;
            mCustomIPAddress.clear();
            mCustomIPPortNumber = 0;
            mCustomIPSendType = 0;
            mMIDI.clear();
            break;
        case cSCS::ZONE_SOURCE_SELECT:
            mUsesZoneChannel = true;
            mMaxZoneChannel = zones;
            mZoneChannel = 0;
            mUsesLevelRangeMin = mUsesLevelRangeMax = mUsesMinusInfMin = true;
            mLevelRangeMin = LEVEL_RANGE_LIMIT_MIN;
            mLevelRangeMax = LEVEL_RANGE_LIMIT_MAX;
            mMinusInfMin = true;
            break;
        case cSCS::PRESET_SELECT:
            mUsesSceneRange = true;
            mMaxScene = SCENE_CHOICES;
            mSceneIndexLow = mSceneIndexHigh = 0;
            break;
        default:
            break;
        }
    }
    // The page is told first and the unit manager after it. Both calls come after all the fields
    // are written, so neither of them sees a half-changed function.
    EmitAll();
    Apply();
}

// ---------------------------------------------------------------- setters

#define ZRX_EDITOR_SETTER(Setter, Field, Signal, Type) \
    void cIPCSoftControlSettingBackend::Setter(Type value) \
    { \
        if (Field == value) \
            return; \
        Field = value; \
        emit Signal(); \
        Apply(); \
    }

// Each of these returns early for an unchanged value. That ends the round trip in which a setter
// signals, a control follows the signal and writes the same value back; without the test it could
// go on for ever and would apply the setting each time.
ZRX_EDITOR_SETTER(setLayerIndex, mLayerIndex, layerIndexChanged, int)
ZRX_EDITOR_SETTER(setSceneIndex, mSceneIndex, sceneIndexChanged, int)
ZRX_EDITOR_SETTER(setAudioTrackIndex, mAudioTrackIndex, audioTrackIndexChanged, int)
ZRX_EDITOR_SETTER(setAudioTrackMode, mAudioTrackMode, audioTrackModeChanged, int)
ZRX_EDITOR_SETTER(setInvertMute, mInvertMute, invertMuteChanged, bool)
ZRX_EDITOR_SETTER(setMuteType, mMuteType, muteTypeChanged, int)
ZRX_EDITOR_SETTER(setLevelSensingOn, mLevelSensingOn, levelSensingOnChanged, int)
ZRX_EDITOR_SETTER(setLevelSensingOff, mLevelSensingOff, levelSensingOffChanged, int)
ZRX_EDITOR_SETTER(setLevelRangeMin, mLevelRangeMin, levelRangeMinChanged, int)
ZRX_EDITOR_SETTER(setLevelRangeMax, mLevelRangeMax, levelRangeMaxChanged, int)

#undef ZRX_EDITOR_SETTER

void cIPCSoftControlSettingBackend::setMIDI(QList<int> bytes)
{
    if (bytes.size() > cSCS::kMaxMIDIStringLength) {
        // The page refuses longer strings; one that gets here anyway is cut, never overrun.
        TRACE_ERR("Control string of %d bytes cut to %d", bytes.size(), cSCS::kMaxMIDIStringLength);
        bytes.erase(bytes.begin() + cSCS::kMaxMIDIStringLength, bytes.end());
    }
    // There is no test for an unchanged string here, so each call notifies and applies, even with
    // the same bytes. The list also serves the custom IP message, which has no byte list of its
    // own.
    mMIDI = bytes;
    emit midiChanged();
    Apply();
}

// The value comes as a float but is kept as an int, so a fraction is cut off: 2.9 is stored as 2.
void cIPCSoftControlSettingBackend::setLevelSensingHold(float hold)
{
    if (float(mLevelSensingHold) == hold)
        return;
    mLevelSensingHold = int(hold);
    emit levelSensingHoldChanged();
    Apply();
}

void cIPCSoftControlSettingBackend::setPressSetsLED(bool sets)
{
    if (sets == mPressSetsLED)
        return;
    mPressSetsLED = sets;
    if (sets)
        Apply();
    emit pressSetsLEDChanged();
}

void cIPCSoftControlSettingBackend::setLevelSensingMeter(int code)
{
    if (code == mLevelSensingMeter)
        return;
    bool const wasZone = mLevelSensingMeter >= ZONE_METER_FIRST;
    bool const isZone = code >= ZONE_METER_FIRST;
    // Only a move between input and zone meters changes the rows. The two channels have separate
    // fields, so going to a zone meter and back brings up the input chosen before. The rows change
    // before the meter itself is announced, and the new channel field is the one read once the
    // setting is applied.
    if (wasZone != isZone) {
        mUsesInputChannel = !isZone;
        mUsesZoneChannel = isZone;
        emit coreChanged();
    }
    mLevelSensingMeter = code;
    emit levelSensingMeterChanged();
    Apply();
}

void cIPCSoftControlSettingBackend::setRgbColour(int colour)
{
    if (colour == mRgbColour)
        return;
    mRgbColour = colour;
    Apply();
    emit rgbColourChanged();
}

// Address, port and send type are stored and announced without calling Apply, so entering an
// address does not apply the setting at each change. They go into the record the next time one is
// built, for instance after setMIDI applies the message bytes.
void cIPCSoftControlSettingBackend::setCustomIPAddress(QString address)
{
    if (address == mCustomIPAddress)
        return;
    mCustomIPAddress = address;
    emit customIPAddressChanged();
}

void cIPCSoftControlSettingBackend::setCustomIPPortNumber(int port)
{
    if (port == mCustomIPPortNumber)
        return;
    mCustomIPPortNumber = port;
    emit customIPPortNumberChanged();
}

void cIPCSoftControlSettingBackend::setCustomIPSendType(int type)
{
    if (type == mCustomIPSendType)
        return;
    mCustomIPSendType = type;
    emit customIPSendTypeChanged();
}

// Keeps a Preset Select range within 20 presets: the partner of the end just set follows.
QString cIPCSoftControlSettingBackend::functionLabelForFunctionType(int code) const
{
    // Guards the lookup by code: anything below 0 or from NUMBER_OF_FUNCTIONS upwards gets a fixed
    // text instead.
    if (code < 0 || code >= cSCS::NUMBER_OF_FUNCTIONS)
        return QStringLiteral("Unknown function type");
    // A GPIO output is a state, not a coloured lamp.
    return QString::fromLatin1(cSCS::FunctionLabel(code, !IsGPIOKind(mControllerType)));
}

// ---------------------------------------------------------------- pickers

cGridSelectionTabsBackend* cIPCSoftControlSettingBackend::createInputChannelGridSelection(bool IncludeRHS)
{
    cGridSelectionPicker picker(GRID_INPUT, cGridSelectionTabsBackend::SINGLE_SELECTION,
                                QStringLiteral("Select input channel"), this);
    // The tab has to exist before the cells are added to it.
    nIPCPickers::AddChannelTab(picker);
    int const inputs = mSystemManager.unitNumberOfInputs();
    for (int i = 0; i < inputs; ++i) {
        cInputChannelBackend* input = mSystemManager.inputChannelBackend(i);
        bool const left = input && input->isStereoLHS();
        bool const right = input && input->isStereoRHS();
        // The right half of a stereo pair cannot be chosen by itself unless the caller asks for
        // it. It still gets a cell, with no text, so that the number of cells stays equal to the
        // number of inputs.
        if (right && !IncludeRHS) {
            picker.AddCell(QString(), false, true, false, i, 0, false);
            continue;
        }
        // An input without a backend is still offered, under its number counted from 1. The side
        // is added to the name only when both halves can be chosen, since otherwise the cell
        // stands for the whole pair.
        QString text = input ? input->numberedName() : QString::number(i + 1);
        if (IncludeRHS && left)
            text += QStringLiteral(" Left");
        else if (IncludeRHS && right)
            text += QStringLiteral(" Right");
        cGridSelectionBackendItem* cell = picker.AddCell(text, false, true, i == mInputChannel, i, 0);
        if (cell && input)
            cell->setBorderColour(mSystemManager.colourForIndex(input->colourIndex()));
    }
    return picker.Finish();
}

// Offers the zones with those already chosen marked. Several can be picked at once, so the answer
// comes back through gridItemsChosen and not through gridItemChosen.
cGridSelectionTabsBackend* cIPCSoftControlSettingBackend::createPagingZonesGridSelection()
{
    cGridSelectionPicker picker(GRID_PAGING_ZONES, cGridSelectionTabsBackend::MULTI_SELECTION_SINGLE_PARAM,
                                QStringLiteral("Select Paging Zone Channels"), this);
    nIPCPickers::AddChannelTab(picker);
    int const zones = mSystemManager.numberOfZones();
    for (int i = 0; i < zones; ++i) {
        cZoneChannelBackend* zone = mSystemManager.zoneChannelBackend(i);
        bool const left = zone && zone->isStereoLHS();
        // A right half gets an empty cell, as its zone follows the left one: gridItemsChosen
        // switches both on together.
        if (zone && zone->isStereoRHS()) {
            picker.AddCell(QString(), false, true, false, i, 0, false);
            continue;
        }
        // The zone count and the length of the list come from different sources, so a zone beyond
        // the list is shown as off instead of being read past the end.
        bool const on = i < mPagingZones.size() && mPagingZones.at(i);
        picker.AddCell(cGridSelectionPicker::ChannelLabel(i, zone ? zone->name() : QString(), left), on, true, false,
                       i, 0);
    }
    return picker.Finish();
}

// The picker reports back to this object under GRID_SCENE, the type by which gridItemChosen knows
// that the answer is for the single scene and not for an end of the range.
cGridSelectionTabsBackend* cIPCSoftControlSettingBackend::createSceneGridSelection()
{
    return mSystemManager.createSceneGridSelection(QStringLiteral("Select Preset"), this, GRID_SCENE, mSceneIndex,
                                                   false, false, true, false);
}

QObject* cIPCSoftControlSettingBackend::createTrackGridSelection()
{
    return mSystemManager.createTrackGridSelection(this, GRID_TRACK, mAudioTrackIndex);
}

void cIPCSoftControlSettingBackend::gridItemChosen(int gridType, int param1, int /*param2*/)
{
    // The pickers offer only the unit's channels; an answer outside them would be stored cut
    // to a byte as some other channel, so it is dropped. Zones are bounded by the unit's mixes,
    // known from the connection on, while the zone count follows the mixer configuration.
    int const channels = gridType == GRID_INPUT ? mSystemManager.unitNumberOfInputs()
                         : gridType == GRID_GROUP ? CONTROL_GROUPS
                         : (gridType == GRID_ZONE || gridType == GRID_ZONE_FROM || gridType == GRID_ZONE_TO)
                             ? mSystemManager.unitNumberOfMixes()
                             : -1;
    // For the scene and track pickers channels is -1, so only a negative answer is refused there.
    // With 12 inputs, an input answer of 11 is accepted and 12 is dropped.
    if (param1 < 0 || (channels >= 0 && param1 >= channels)) {
        TRACE_ERR("Soft control editor: choice %d of picker %d outside its %d channels dropped", param1, gridType,
                  channels);
        return;
    }
    // Does for a picker what the setters do for the page: it leaves an unchanged field alone,
    // otherwise stores, sends the signal belonging to that field and applies. Field and signal are
    // passed as a pair and must match, or the page would refresh the wrong row.
    auto store = [this, param1](int& field, void (cIPCSoftControlSettingBackend::*signal)()) {
        if (field == param1)
            return;
        field = param1;
        emit(this->*signal)();
        Apply();
    };
    switch (gridType) {
    case GRID_INPUT: store(mInputChannel, &cIPCSoftControlSettingBackend::inputChannelChanged); break;
    case GRID_ZONE: store(mZoneChannel, &cIPCSoftControlSettingBackend::zoneChannelChanged); break;
    case GRID_GROUP: store(mGroupChannel, &cIPCSoftControlSettingBackend::groupChannelChanged); break;
    case GRID_SCENE: store(mSceneIndex, &cIPCSoftControlSettingBackend::sceneIndexChanged); break;
    case GRID_SCENE_LOW: setSceneIndexLow(param1); break;
    case GRID_SCENE_HIGH: setSceneIndexHigh(param1); break;
    case GRID_ZONE_FROM: store(mZoneFromChannel, &cIPCSoftControlSettingBackend::zoneFromChannelChanged); break;
    case GRID_ZONE_TO: store(mZoneToChannel, &cIPCSoftControlSettingBackend::zoneToChannelChanged); break;
    case GRID_TRACK: store(mAudioTrackIndex, &cIPCSoftControlSettingBackend::audioTrackIndexChanged); break;
    default: TRACE_ERR("Soft control editor: answer of unknown picker %d ignored", gridType); break;
    }
}

// The answer is the complete new selection, not a change to the old one, so a zone missing from it
// ends up off. An empty answer clears all zones.
void cIPCSoftControlSettingBackend::gridItemsChosen(int /*gridType*/, QList<int> chosen)
{
    // The flags are cleared in place, which keeps the length of the list; the check below relies
    // on it as the upper bound.
    for (int i = 0; i < mPagingZones.size(); ++i)
        mPagingZones[i] = false;
    for (int zone : chosen) {
        if (zone < 0 || zone >= mPagingZones.size()) {
            TRACE_ERR("Soft control editor: paging zone %d outside the unit's %d dropped", zone, mPagingZones.size());
            continue;
        }
        mPagingZones[zone] = true;
        cZoneChannelBackend* backend = mSystemManager.zoneChannelBackend(zone);
        // The picker shows a stereo pair as its left half alone, so the right half is switched on
        // with it: choosing zone 2 as a left half also sets zone 3. A left half in the last place
        // has no partner in the list and is set by itself.
        if (backend && backend->isStereoLHS() && zone + 1 < mPagingZones.size())
            mPagingZones[zone + 1] = true;
    }
    // Applied once after the loop, so a choice of many zones makes one change and not one for each
    // zone.
    Apply();
    emit pagingZonesLabelChanged();
}
