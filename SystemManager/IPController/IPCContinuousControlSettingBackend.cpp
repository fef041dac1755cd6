/*
 * Translates between a continuous control's record and the flat fields the page edits, with the
 * function code deciding what the record's channel and range words mean. Loading runs
 * setFromContinuousControlSetting, which clears the fields, marks those the function uses, copies
 * them from the record and emits without sending. An edit runs the other way: a setter changes a
 * field and calls Apply, and ContinuousControlSetting builds the record back from the fields.
 * Picker answers enter through gridItemsChosen or gridItemChosen, are checked against the unit's
 * counts and end in the setters. The function switches for loading and building mirror each other
 * and must be changed together.
 */
#include "SystemManager/IPController/IPCContinuousControlSettingBackend.h"

#include "Common/Scene.h"
#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/IPController/IPCPickers.h"
#include "SystemManager/IPController/IPCUnitManager.h"
#include "SystemManager/MixerPages/ChannelStripBackend.h"
#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/GroupBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <algorithm>

using tCCSetting = cIPCtlrContinuousControllerSetting;

namespace
{
// Upper bound for RangeWord, the largest value a 16-bit range word can carry.
constexpr UWORD RANGE_WORD_MAX = 0xFFFF;

// Channel numbers travel as one byte; a picker or a page never offers more, so a larger one
// is a fault upstream and is clipped rather than wrapped onto another channel.
UBYTE ChannelByte(int channel)
{
    // Channel 300 becomes 255, where a bare cast would give 44; -1 becomes 0 instead of 255.
    return UBYTE(std::clamp(channel, 0, 255));
}

// The same clipping for the range words: 70000 becomes 65535, where a bare cast would wrap to
// 4464.
UWORD RangeWord(int value)
{
    return UWORD(std::clamp(value, 0, int(RANGE_WORD_MAX)));
}
} // namespace

// ---- drivers

cSettingBackendAudioRangeMinDriver::cSettingBackendAudioRangeMinDriver(cIPCContinuousControlSettingBackend& editor)
    : cAdaptingCCDriver(cIPCContinuousControlSettingBackend::AUDIO_RANGE_LIMIT_MIN,
                        cIPCContinuousControlSettingBackend::AUDIO_RANGE_LIMIT_MAX, false, &editor),
      mEditor(editor)
{
    // The driver keeps no value of its own, so it has to pass on the editor's signal. This covers
    // changes that do not come through the driver, such as a reloaded record or a new function.
    connect(&editor, &cIPCContinuousControlSettingBackend::audioRangeMinChanged, this,
            &cAdaptingCCDriver::networkValueChanged);
}

int cSettingBackendAudioRangeMinDriver::GetValue() const
{
    // Read from the editor at the time of the call, so the driver and the audioRangeMin property
    // cannot disagree.
    return mEditor.audioRangeMin();
}

void cSettingBackendAudioRangeMinDriver::SetValue(int value)
{
    // Going through the property's setter gives a driver write the same change check, signal and
    // apply as a write from QML.
    mEditor.setAudioRangeMin(value);
}

cSettingBackendAudioRangeMaxDriver::cSettingBackendAudioRangeMaxDriver(cIPCContinuousControlSettingBackend& editor)
    : cAdaptingCCDriver(cIPCContinuousControlSettingBackend::AUDIO_RANGE_LIMIT_MIN,
                        cIPCContinuousControlSettingBackend::AUDIO_RANGE_LIMIT_MAX, false, &editor),
      mEditor(editor)
{
    connect(&editor, &cIPCContinuousControlSettingBackend::audioRangeMaxChanged, this,
            &cAdaptingCCDriver::networkValueChanged);
}

int cSettingBackendAudioRangeMaxDriver::GetValue() const
{
    return mEditor.audioRangeMax();
}

void cSettingBackendAudioRangeMaxDriver::SetValue(int value)
{
    mEditor.setAudioRangeMax(value);
}

// ---- editor

cIPCContinuousControlSettingBackend::cIPCContinuousControlSettingBackend(cSystemManager& systemManager,
                                                                         cIPCUnitManager& unitManager)
    : cIPCControlSettingEditor(systemManager, {GRID_ZONE, GRID_ZONE_FROM, GRID_ZONE_TO, GRID_GROUP, GRID_SCENE_LOW,
                                               GRID_SCENE_HIGH}),
      mUnitManager(unitManager)
{
    // Both drivers keep a reference to this editor and connect to its signals, so they must not be
    // used after it is gone.
    mAudioRangeMinDriver = new cSettingBackendAudioRangeMinDriver(*this);
    mAudioRangeMaxDriver = new cSettingBackendAudioRangeMaxDriver(*this);
}

cIPCContinuousControlSettingBackend::~cIPCContinuousControlSettingBackend() = default;

// Clears the fields silently; the callers emit once the new values are in place. The control's
// index and location, the function and the list of offered functions are left alone, so a caller
// sets those itself.
void cIPCContinuousControlSettingBackend::ResetFields()
{
    mUsesInputChannel = mUsesZoneChannel = mUsesZoneFromChannel = mUsesZoneToChannel = false;
    mUsesGroupChannel = mUsesAudioLevels = mUsesSceneRange = false;
    mMaxInputChannel = mMaxZoneChannel = mMaxGroupChannel = mMaxScene = 0;
    mAudioRangeLimitMin = AUDIO_RANGE_LIMIT_MIN;
    mAudioRangeLimitMax = AUDIO_RANGE_LIMIT_MAX;
    mInputChannel = mZoneChannel = mZoneFromChannel = mZoneToChannel = mGroupChannel = 0;
    mSceneIndexLow = mSceneIndexHigh = 0;
    mAudioTaper = mMinusInfMin = mShowValuesOnDisplay = false;
    // Zero lies below AUDIO_RANGE_LIMIT_MIN and stands until a caller fills the range in. After
    // loading a function without levels, such as Preset Select, both ends read 0.
    mAudioRangeMin = mAudioRangeMax = 0;
}

// Only switches flags on and sets maxima, never clears them. ResetFields must run first, or the
// flags of the previous function would stay set beside the new ones.
void cIPCContinuousControlSettingBackend::SetUsesForFunction(int function)
{
    switch (function) {
    case tCCSetting::CC_INPUT_LEVEL:
        mUsesInputChannel = mUsesAudioLevels = true;
        mMaxInputChannel = mSystemManager.unitNumberOfInputs();
        break;
    case tCCSetting::CC_ZONE_LEVEL:
        mUsesZoneChannel = mUsesAudioLevels = true;
        mMaxZoneChannel = mSystemManager.numberOfZones();
        break;
    case tCCSetting::CC_ZONE_SOURCE_SELECT:
        mUsesZoneChannel = true;
        mMaxZoneChannel = mSystemManager.numberOfZones();
        break;
    case tCCSetting::CC_PRESET_SELECT:
        mUsesSceneRange = true;
        mMaxScene = MAX_PRESET_RANGE_SCENE;
        break;
    case tCCSetting::CC_CONTROL_GROUP_LEVEL:
        mUsesGroupChannel = mUsesAudioLevels = true;
        mMaxGroupChannel = CONTROL_GROUPS;
        break;
    case tCCSetting::CC_INPUT_XPOINT_LEVEL:
        mUsesInputChannel = mUsesZoneChannel = mUsesAudioLevels = true;
        break;
    case tCCSetting::CC_ZONE_XPOINT_LEVEL:
        mUsesZoneFromChannel = mUsesZoneToChannel = mUsesAudioLevels = true;
        break;
    // An unused or unknown function uses no field, so the state left by ResetFields stands.
    default:
        break;
    }
}

// Emits without comparing old and new values, so call it only after the last field is set: a
// handler that reads several properties then sees one consistent state. coreChanged also stands
// for the properties without a signal of their own, such as active and usesAudioLevels.
void cIPCContinuousControlSettingBackend::EmitEverything()
{
    emit coreChanged();
    emit functionIndexChanged();
    EmitSharedFields();
    emit audioTaperChanged();
    emit audioRangeMinChanged();
    emit audioRangeMaxChanged();
    emit showValuesOnDisplayChanged();
}

// No record is handed over, so the fields must be final before this call: the record to store is
// the one ContinuousControlSetting makes from them.
void cIPCContinuousControlSettingBackend::Apply()
{
    mUnitManager.ApplyContinuousControlSettingBeingConfigured();
}

void cIPCContinuousControlSettingBackend::setFromContinuousControlSetting(int ccIndex, int ccLocation,
                                                                         tCCSetting const& record)
{
    // This list is only what the page offers. The record's function is taken as it is, so a level
    // function reported at location 0 is still loaded and shown, though it is not in the list.
    if (ccLocation == 0)
        mAvailableFunctions = {tCCSetting::CC_UNUSED, tCCSetting::CC_ZONE_SOURCE_SELECT, tCCSetting::CC_PRESET_SELECT};
    else
        mAvailableFunctions = {tCCSetting::CC_UNUSED,           tCCSetting::CC_INPUT_LEVEL,
                               tCCSetting::CC_ZONE_LEVEL,       tCCSetting::CC_CONTROL_GROUP_LEVEL,
                               tCCSetting::CC_INPUT_XPOINT_LEVEL, tCCSetting::CC_ZONE_XPOINT_LEVEL};
    mCCIndex = ccIndex;
    mCCLocation = ccLocation;
    // Assigned directly because setFunctionIndex would put defaults in place of the record's
    // values and send them to the unit.
    mFunctionIndex = int(record.mFunction);
    ResetFields();
    SetUsesForFunction(mFunctionIndex);

    bool levels = false;
    switch (mFunctionIndex) {
    case tCCSetting::CC_INPUT_LEVEL:
        mInputChannel = record.mChannel;
        levels = true;
        break;
    case tCCSetting::CC_ZONE_LEVEL:
        mZoneChannel = record.mChannel;
        levels = true;
        break;
    // Source select keeps its zone in mExtraChannel, not in mChannel as the zone level does;
    // ContinuousControlSetting writes it back to the same place.
    case tCCSetting::CC_ZONE_SOURCE_SELECT:
        mZoneChannel = record.mExtraChannel;
        break;
    // Here the range words hold presets, not gains: 700 and 1200 load as 7 and 12. The division
    // drops a remainder, so 750 also loads as 7 and would be written back as 700.
    case tCCSetting::CC_PRESET_SELECT:
        mSceneIndexLow = record.mRangeMinimum / PRESET_RANGE_STEP;
        mSceneIndexHigh = record.mRangeMaximum / PRESET_RANGE_STEP;
        break;
    case tCCSetting::CC_CONTROL_GROUP_LEVEL:
        mGroupChannel = record.mChannel;
        levels = true;
        break;
    // For a crosspoint the first channel is the input and the second the zone; swapping them here
    // or in ContinuousControlSetting alone would address another crosspoint.
    case tCCSetting::CC_INPUT_XPOINT_LEVEL:
        mInputChannel = record.mChannel;
        mZoneChannel = record.mSecondChannel;
        levels = true;
        break;
    case tCCSetting::CC_ZONE_XPOINT_LEVEL:
        mZoneFromChannel = record.mChannel;
        mZoneToChannel = record.mSecondChannel;
        levels = true;
        break;
    default:
        break;
    }
    // Only level functions carry gains in the range words. Without this check the presets of
    // Preset Select, say 700, would show up as a gain.
    if (levels) {
        mAudioRangeMin = record.mRangeMinimum;
        mAudioRangeMax = record.mRangeMaximum;
        mMinusInfMin = record.mMinusInfinityMinimum;
        mAudioTaper = record.mAudioTaper;
        mShowValuesOnDisplay = record.mShowValues;
    }
    EmitEverything();
}

// The index of -1 is what makes active() false. The signals go out although nothing is selected,
// so that the page drops the values of the previous control.
void cIPCContinuousControlSettingBackend::disable()
{
    mAvailableFunctions.clear();
    mCCIndex = mCCLocation = -1;
    mFunctionIndex = 0;
    ResetFields();
    EmitEverything();
}

// The reverse of setFromContinuousControlSetting. It starts from a reset record and fills in only
// what the function uses, so values of other fields cannot leak into it.
tCCSetting cIPCContinuousControlSettingBackend::ContinuousControlSetting() const
{
    tCCSetting record;
    record.Reset();
    // Shared by the level functions; those with a single channel pass 0 as the second.
    auto const levels = [&](int first, int second) {
        record.mChannel = ChannelByte(first);
        record.mSecondChannel = ChannelByte(second);
        record.mRangeMinimum = RangeWord(mAudioRangeMin);
        record.mRangeMaximum = RangeWord(mAudioRangeMax);
        record.mMinusInfinityMinimum = mMinusInfMin;
        record.mAudioTaper = mAudioTaper;
        record.mShowValues = mShowValuesOnDisplay;
    };
    // The code is kept even if no case below knows it, so an unknown function keeps its number
    // while the rest stays as Reset left it.
    record.mFunction = tCCSetting::eIPCtlrContinuousControllerFunction(mFunctionIndex);
    switch (mFunctionIndex) {
    case tCCSetting::CC_INPUT_LEVEL:
        levels(mInputChannel, 0);
        break;
    case tCCSetting::CC_ZONE_LEVEL:
        levels(mZoneChannel, 0);
        break;
    case tCCSetting::CC_CONTROL_GROUP_LEVEL:
        levels(mGroupChannel, 0);
        break;
    case tCCSetting::CC_INPUT_XPOINT_LEVEL:
        levels(mInputChannel, mZoneChannel);
        break;
    case tCCSetting::CC_ZONE_XPOINT_LEVEL:
        levels(mZoneFromChannel, mZoneToChannel);
        break;
    case tCCSetting::CC_ZONE_SOURCE_SELECT:
        record.mExtraChannel = ChannelByte(mZoneChannel);
        break;
    // Preset 7 is stored as 700 and loads as 7 again. The word has room up to preset 655 (65500);
    // 656 would be clipped to 65535 and load as 655.
    case tCCSetting::CC_PRESET_SELECT:
        record.mRangeMinimum = RangeWord(mSceneIndexLow * PRESET_RANGE_STEP);
        record.mRangeMaximum = RangeWord(mSceneIndexHigh * PRESET_RANGE_STEP);
        break;
    default:
        break;
    }
    return record;
}

// The range check comes before the label lookup and relies on these two codes being the ends of
// the function range; a function added after the last one needs the bound moved.
QString cIPCContinuousControlSettingBackend::functionLabelForFunctionType(int function) const
{
    if (function < tCCSetting::CC_UNUSED || function > tCCSetting::CC_ZONE_XPOINT_LEVEL)
        return QStringLiteral("Unknown function type");
    return QString::fromLatin1(tCCSetting::FunctionLabel(function));
}

// The early return matters: choosing the current function again would otherwise wipe its channels
// and range and send the defaults to the unit.
void cIPCContinuousControlSettingBackend::setFunctionIndex(int function)
{
    if (function == mFunctionIndex)
        return;
    mFunctionIndex = function;
    ResetFields();
    // A new function starts from its defaults: nothing of the old one carries over.
    mAudioTaper = true;
    // Replaces the zeros from ResetFields with the full span, 17664 to 35328. This is done for
    // functions without levels too, where ContinuousControlSetting ignores it.
    mAudioRangeMin = AUDIO_RANGE_LIMIT_MIN;
    mAudioRangeMax = AUDIO_RANGE_LIMIT_MAX;
    SetUsesForFunction(function);
    // The reset leaves the source zone at 0, so the pair starts as 0 and 2, two different zones.
    if (function == tCCSetting::CC_ZONE_XPOINT_LEVEL)
        mZoneToChannel = 2;
    EmitEverything();
    Apply();
}

void cIPCContinuousControlSettingBackend::setAudioTaper(bool taper)
{
    if (Store(mAudioTaper, taper, &cIPCContinuousControlSettingBackend::audioTaperChanged))
        Apply();
}

// The two ends are independent: setting one does not move the other. The signal named here is also
// the one the minimum's driver listens to.
void cIPCContinuousControlSettingBackend::setAudioRangeMin(int gain)
{
    if (Store(mAudioRangeMin, gain, &cIPCContinuousControlSettingBackend::audioRangeMinChanged))
        Apply();
}

void cIPCContinuousControlSettingBackend::setAudioRangeMax(int gain)
{
    if (Store(mAudioRangeMax, gain, &cIPCContinuousControlSettingBackend::audioRangeMaxChanged))
        Apply();
}

void cIPCContinuousControlSettingBackend::setShowValuesOnDisplay(bool show)
{
    if (Store(mShowValuesOnDisplay, show, &cIPCContinuousControlSettingBackend::showValuesOnDisplayChanged))
        Apply();
}

// ---- pickers

cGridSelectionTabsBackend* cIPCContinuousControlSettingBackend::createInputChannelGridSelection()
{
    // GRID_INPUT travels with the dialog and comes back as gridType, which is how gridItemChosen
    // knows which field the answer belongs to.
    cGridSelectionPicker picker(GRID_INPUT, cGridSelectionTabsBackend::SINGLE_SELECTION,
                                QStringLiteral("Select input channel"), this);
    nIPCPickers::AddChannelTab(picker);
    nIPCPickers::AddStripCells(picker, mSystemManager.unitNumberOfInputs(), mInputChannel,
                               [this](int i) -> cChannelStripBackend const* {
                                   return mSystemManager.inputChannelBackend(i);
                               });
    return picker.Finish();
}

void cIPCContinuousControlSettingBackend::gridItemChosen(int gridType, int param1, int /*param2*/)
{
    // The popup offers only cells of this unit; anything else would reach the unit as another
    // channel (a byte wraps) and is refused.
    int count = 0;
    // This first switch only finds how many choices the grid has, so that one range check serves
    // all grids; the second one stores the choice. A new grid type needs a case in both.
    switch (gridType) {
    case GRID_INPUT:
        count = mSystemManager.unitNumberOfInputs();
        break;
    case GRID_ZONE:
    case GRID_ZONE_FROM:
    case GRID_ZONE_TO:
        count = mSystemManager.numberOfZones();
        break;
    case GRID_GROUP:
        count = CONTROL_GROUPS;
        break;
    case GRID_SCENE_LOW:
    case GRID_SCENE_HIGH:
        count = NUMBER_OF_USER_SCENES;
        break;
    default:
        return;
    }
    // Choices count from 0: with 64 inputs, 0 to 63 pass and 64 is refused.
    if (param1 < 0 || param1 >= count) {
        TRACE_ERR("Continuous control picker %d: no channel or preset %d (of %d); ignored", gridType, param1, count);
        return;
    }
    switch (gridType) {
    case GRID_INPUT:
        setInputChannel(param1);
        break;
    case GRID_ZONE:
        setZoneChannel(param1);
        break;
    case GRID_GROUP:
        setGroupChannel(param1);
        break;
    case GRID_SCENE_LOW:
        setSceneIndexLow(param1);
        break;
    case GRID_SCENE_HIGH:
        setSceneIndexHigh(param1);
        break;
    case GRID_ZONE_FROM:
        setZoneFromChannel(param1);
        break;
    case GRID_ZONE_TO:
        setZoneToChannel(param1);
        break;
    default:
        break;
    }
}

void cIPCContinuousControlSettingBackend::gridItemsChosen(int gridType, QList<int> chosen)
{
    QList<cGridSelectionPicker::sChoice> choices;
    if (!cGridSelectionPicker::ReadChosen(chosen, 1, choices))
        return;
    // An empty list or several entries give no single value to store, so the field keeps what it
    // had.
    if (choices.size() != 1) {
        TRACE_ERR("Continuous control picker %d: %d choices for a single-choice grid; ignored", gridType,
                  int(choices.size()));
        return;
    }
    // Handing over to gridItemChosen puts the list form through the same range check as a single
    // answer.
    gridItemChosen(gridType, choices.front().param1, 0);
}
