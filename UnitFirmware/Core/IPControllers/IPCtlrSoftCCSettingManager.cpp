// A remote controller's continuous control on the unit: the links of its setting, rotary
// moves turned into level, source and scene changes, and its share of the strip's screen.
#include "UnitFirmware/Core/IPControllers/IPCtlrSoftCCSettingManager.h"

#include "UnitFirmware/Core/IPControllers/IPCtlrLCDScreenManager.h"
#include "UnitFirmware/Core/IPControllers/SarnelSceneHeaderGetter.h"

#include "Common/Misc/NonLinearLookup.h"
#include "Common/MixerConfiguration.h"
#include "Common/Scene.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Link commands find the other objects by these names, so a changed spelling compiles and shows up
// only as a link that cannot be made.
constexpr char const* MIXER = "Mixer";
constexpr char const* MIX_MIXER = "Mix Mixer";
constexpr char const* ZERO_DB = "Zero dB Mic-Pre";
constexpr char const* SCENE_MANAGER = cSarnelSceneHeaderGetter::SCENE_MANAGER_NAME;
constexpr char const* METERING_REPEATER = "Metering Repeater";
constexpr char const* INPUT_NAMES = "Input Channel Name Colour Manager";
constexpr char const* ZONE_NAMES = "Zone Channel Name Colour Manager";
constexpr char const* GROUP_NAMES = "Group Channel Name Colour Manager";

// Parameter numbers on the objects named above. Those used per channel, per crosspoint or per
// source are bases, and ConfigureFromSetting and the link methods add the index to them.
constexpr UWORD ZERO_DB_VALUE = 0x1004;
constexpr UWORD INPUT_LEVEL = 0x7000;
constexpr UWORD ZONE_LEVEL = 0x7100;
constexpr UWORD GROUP_LEVEL = 0x7280;
constexpr UWORD XPOINT_LEVEL = 0x2000;
constexpr UWORD SCENE_RECALL = 0x1000;
constexpr UWORD INPUT_METER = 0x1008;
constexpr UWORD ZONE_METER = 0x13C8;
constexpr UWORD SELECTOR_NUMBER_OF_SOURCES = 0x103F;
constexpr UWORD SELECTOR_CURRENT_SOURCE = 0x1040;
// Twenty names run from 0x1015 to 0x1028 and the colours start at 0x1029. A source index of 20 or
// more would therefore link a colour as a name, which is one reason the count is held to
// MAX_SOURCES.
constexpr UWORD SELECTOR_SOURCE_NAME = 0x1015;
constexpr UWORD SELECTOR_SOURCE_COLOUR = 0x1029;
constexpr UWORD CHANNEL_NAME = 0x1000;
// The colours follow the names, so the offset is the number of names: 64 for inputs and zones, 32
// for control groups. Input 3 has its name at 0x1003 and its colour at 0x1043, group 3 has its
// colour at 0x1023.
constexpr UWORD CHANNEL_COLOUR_64 = 0x1040;   // inputs and zones
constexpr UWORD CHANNEL_COLOUR_32 = 0x1020;   // control groups
constexpr int CONTROL_GROUPS = 32;

// The fader bar's scale: -59 dB at the bottom, +10 dB at full scale.
constexpr UWORD FADER_BOTTOM = 17664;
// The meter bar's scale: -80 dB at the bottom, 0 dB at full scale.
constexpr int METER_BOTTOM = -20480;


cFaderLookup const& FaderLookup()
{
    // Built on the first call and then shared by every control, as the table is constant.
    static cFaderLookup const lookup(255);
    return lookup;
}

// The selector of a zone, named from 1.
void SelectorName(UBYTE zone, char* name, size_t size) { snprintf(name, size, "Source Select Controller %02d", zone + 1); }

bool InputUsable(UBYTE input, cMixerConfigurationBase const& configuration)
{
    // Channels count from 0 and pair as 0/1, 2/3 and so on. If pair 2 is stereo, input 4 stands
    // for both halves and input 5 is refused; if it is not, both are usable.
    return input < configuration.GetMaxInputs() && !((input & 1) && configuration.IsInputStereoPair(input / 2));
}

bool ZoneUsable(UBYTE zone, cMixerConfigurationBase const& configuration)
{
    return zone < configuration.GetNumberOfZones() && !((zone & 1) && configuration.IsZoneStereoPair(zone / 2));
}

// Copies at most limit characters of a peer's text, never reading past the message.
void TakeText(cTWNetMessage const& message, int offset, char* text, int limit)
{
    // The buffer needs limit + 1 bytes, as the terminator is written after the last character
    // copied. Copying stops at the limit, at a zero byte or at the end of the message, so an empty
    // message gives an empty text.
    int n = 0;
    for (; n < limit && offset + n < message.GetLength(); ++n) {
        char const c = static_cast<char>(message.GetDataBufferUBYTE(offset + n));
        if (!c)
            break;
        text[n] = c;
    }
    text[n] = 0;
}

} // namespace

cIPCtlrSoftCCSettingManager::cIPCtlrSoftCCSettingManager(
    char const* name, cIPCtlrContinuousControllerSetting const& setting, char const* managerName,
    char const* namePrefix, cIPCtlrSoftCCSettingOwner& manager, UBYTE managerType, UBYTE slotNumber, UBYTE ccNumber,
    cIPCtlrLCDScreenManager* screen, cSarnelSceneHeaderGetter* sceneHeaderGetter,
    cMixerConfigurationBase& mixerConfiguration, bool secondRow)
    : cNetObject(name, NUMBER_OF_PARAMETERS, false, false), mSetting(setting), mManager(manager),
      mManagerType(managerType), mSlotNumber(slotNumber), mCCNumber(ccNumber), mScreen(screen),
      mSceneHeaderGetter(sceneHeaderGetter), mSecondRow(secondRow)
{
    // A null name becomes an empty one, since printing a null string with %s is undefined. Longer
    // names are cut to the buffer and stay terminated.
    snprintf(mManagerName, sizeof(mManagerName), "%s", managerName ? managerName : "");
    snprintf(mNamePrefix, sizeof(mNamePrefix), "%s", namePrefix ? namePrefix : "");
    // This comes last because it queues links under this object's name and already calls the
    // manager with a range. The manager must accept that call before it has the pointer to the new
    // control.
    ApplySetting(mixerConfiguration);
}

cIPCtlrSoftCCSettingManager::~cIPCtlrSoftCCSettingManager() { Unregister(); }

bool cIPCtlrSoftCCSettingManager::IsValid(cIPCtlrContinuousControllerSetting const& setting,
                                          cMixerConfigurationBase const& configuration)
{
    switch (setting.mFunction) {
    case cIPCtlrContinuousControllerSetting::CC_INPUT_LEVEL: return InputUsable(setting.mChannel, configuration);
    case cIPCtlrContinuousControllerSetting::CC_ZONE_LEVEL: return ZoneUsable(setting.mChannel, configuration);
    case cIPCtlrContinuousControllerSetting::CC_ZONE_SOURCE_SELECT:
        // The zone of a source selector is held in mExtraChannel, not in mChannel. Only its range
        // is checked here, so either half of a stereo pair is accepted.
        return setting.mExtraChannel < configuration.GetNumberOfZones();
    // A group past the last one would address the mixer's group mutes.
    case cIPCtlrContinuousControllerSetting::CC_CONTROL_GROUP_LEVEL: return setting.mChannel < CONTROL_GROUPS;
    case cIPCtlrContinuousControllerSetting::CC_INPUT_XPOINT_LEVEL:
        return InputUsable(setting.mChannel, configuration) && ZoneUsable(setting.mSecondChannel, configuration);
    case cIPCtlrContinuousControllerSetting::CC_ZONE_XPOINT_LEVEL:
        return ZoneUsable(setting.mChannel, configuration) && ZoneUsable(setting.mSecondChannel, configuration);
    // Unknown function values pass too. ConfigureFromSetting then returns without making a link
    // for them.
    default: return true;
    }
}

// mConfigured notes that a setting was put in force, so that NewSetting knows whether there is
// something to undo. A second-row control with an invalid setting leaves the screen alone, because
// it shares the strip with the first-row control.
void cIPCtlrSoftCCSettingManager::ApplySetting(cMixerConfigurationBase& configuration)
{
    if (IsValid(configuration)) {
        ConfigureFromSetting(false);
        mConfigured = true;
    } else if (!mSecondRow) {
        ShowUnconfigured();
    }
}

void cIPCtlrSoftCCSettingManager::NewSetting(cIPCtlrContinuousControllerSetting const& setting,
                                             cMixerConfigurationBase& configuration)
{
    // The links are undone while mSetting still holds the old setting, as the removal commands are
    // rebuilt from it. The test is mConfigured and not IsValid, because the configuration may have
    // changed since the links were made.
    if (mConfigured)
        ConfigureFromSetting(true);
    mSetting = setting;
    // Cleared only after the removal above. The scene manager link and its flag are left as they
    // are, so a later preset setting does not link a second time.
    mCurrentSource = 0;
    mSelectedSource = 0;
    mNumberOfSources = 0;
    mConfigured = false;
    ApplySetting(configuration);
}

// For these two functions turning the rotary only browses; the choice is sent when the controller
// reports the release. All other functions send each move at once.
bool cIPCtlrSoftCCSettingManager::IsSelectionFunction() const
{
    return mSetting.mFunction == cIPCtlrContinuousControllerSetting::CC_ZONE_SOURCE_SELECT ||
           mSetting.mFunction == cIPCtlrContinuousControllerSetting::CC_PRESET_SELECT;
}

void cIPCtlrSoftCCSettingManager::ShowUnconfigured()
{
    ScreenColour(0);
    ScreenEastType(LCD_EAST_NONE);
    ScreenMid2("");
}

// Makes the links of the current setting or, with remove, undoes them. Both directions run through
// the same code, so a removal names the same source and destination as the link it takes away. The
// first switch handles the screen and the special cases, the second one builds the main link.
void cIPCtlrSoftCCSettingManager::ConfigureFromSetting(bool remove)
{
    bool const firstRow = !mSecondRow;
    switch (mSetting.mFunction) {
    case cIPCtlrContinuousControllerSetting::CC_UNUSED:
        if (!remove && firstRow)
            ShowUnconfigured();
        break;
    case cIPCtlrContinuousControllerSetting::CC_INPUT_LEVEL:
    case cIPCtlrContinuousControllerSetting::CC_ZONE_LEVEL:
        if (!remove && firstRow)
            ScreenEastType(LCD_EAST_FADER_AND_METER);
        break;
    case cIPCtlrContinuousControllerSetting::CC_ZONE_SOURCE_SELECT:
        // Nothing is linked here when the setting is made, as the number of sources is not known
        // yet. ZoneNumberOfSources links the names and colours once the selector has reported its
        // count.
        if (remove)
            LinkSourceSelectorSourceNamesAndColours(true);
        break;
    case cIPCtlrContinuousControllerSetting::CC_PRESET_SELECT:
        // The scene manager link is made once and kept: the parameter carries nothing unless
        // the control selects presets.
        if (!remove) {
            // The rotary carries scene times 100, so a range minimum of 1200 starts the selection
            // at scene 12.
            mSelectedScene = mSetting.mRangeMinimum / 100;
            StoreAndSendRange(mSetting.mRangeMinimum, mSetting.mRangeMaximum, mSetting.mMinusInfinityMinimum);
            LinkToSceneManager();
        }
        // Returning here skips the level link, the channel name and the meter, none of which a
        // preset control has.
        return;
    case cIPCtlrContinuousControllerSetting::CC_CONTROL_GROUP_LEVEL:
    case cIPCtlrContinuousControllerSetting::CC_INPUT_XPOINT_LEVEL:
    case cIPCtlrContinuousControllerSetting::CC_ZONE_XPOINT_LEVEL:
        if (!remove && firstRow)
            ScreenEastType(LCD_EAST_FADER);
        break;
    default: return;
    }

    if (!remove) {
        // With audio taper the rotary carries fader positions 0 to 255 instead of level words, so
        // the setting's own range does not apply. SoftCCParameter and
        // ContinuousControllerValueChanged convert between the two.
        if (mSetting.mAudioTaper)
            StoreAndSendRange(0, 255, false);
        else
            StoreAndSendRange(mSetting.mRangeMinimum, mSetting.mRangeMaximum, mSetting.mMinusInfinityMinimum);
    }

    char selector[MAX_OBJECT_NAME_LENGTH + 1];
    sParameterLinkingCommand link;
    link.SetDestinationPath(GetName());
    link.DestParam = VALUE_PARAMETER;
    link.Sync = true;
    link.Remove = remove;
    link.FailureCallback = LinkFailedCallback;
    bool bothWays = true;
    UBYTE const a = mSetting.mChannel;
    UBYTE const b = mSetting.mSecondChannel;
    switch (mSetting.mFunction) {
    case cIPCtlrContinuousControllerSetting::CC_UNUSED:
        link.SetSourcePath(ZERO_DB);
        link.SourceParam = ZERO_DB_VALUE;
        // The link runs one way into the control, so turning an unused rotary writes nothing back
        // to the object it listens to.
        bothWays = false;
        break;
    case cIPCtlrContinuousControllerSetting::CC_INPUT_LEVEL:
        link.SetSourcePath(MIXER);
        link.SourceParam = UWORD(INPUT_LEVEL + a);
        break;
    case cIPCtlrContinuousControllerSetting::CC_ZONE_LEVEL:
        link.SetSourcePath(MIXER);
        link.SourceParam = UWORD(ZONE_LEVEL + a);
        break;
    case cIPCtlrContinuousControllerSetting::CC_ZONE_SOURCE_SELECT:
        SelectorName(mSetting.mExtraChannel, selector, sizeof(selector));
        link.SetSourcePath(selector);
        link.SourceParam = SELECTOR_NUMBER_OF_SOURCES;
        // The count goes to a method of its own instead of the value parameter. Its arrival starts
        // the rest of the selector's set-up in ZoneNumberOfSources.
        link.DestParam = NUMBER_OF_SOURCES_METHOD;
        bothWays = false;
        break;
    case cIPCtlrContinuousControllerSetting::CC_CONTROL_GROUP_LEVEL:
        link.SetSourcePath(MIXER);
        link.SourceParam = UWORD(GROUP_LEVEL + a);
        break;
    case cIPCtlrContinuousControllerSetting::CC_INPUT_XPOINT_LEVEL:
        link.SetSourcePath(MIXER);
        // Crosspoints lie in rows of 64, one row per first channel. Channel 3 to zone 5 gives
        // 0x2000 + 3 * 64 + 5 = 0x20C5. A second channel of 64 or more would land in the next row.
        link.SourceParam = UWORD(XPOINT_LEVEL + a * 64 + b);
        break;
    case cIPCtlrContinuousControllerSetting::CC_ZONE_XPOINT_LEVEL:
        link.SetSourcePath(MIX_MIXER);
        link.SourceParam = UWORD(XPOINT_LEVEL + a * 64 + b);
        break;
    default: return;
    }
    link.Bidirect = bothWays;
    if (gSystemBuilder)
        gSystemBuilder->AddLinkCommandToList(link, bothWays);

    // At this point bothWays is true for the five level functions only, so it also tells whether
    // there is a channel to name. The strip shows the name of its first-row control.
    if (bothWays && !mSecondRow)
        LinkToChannelNameColourManager(remove);
    if (mSetting.mFunction == cIPCtlrContinuousControllerSetting::CC_INPUT_LEVEL)
        LinkToMeteringPoint(UWORD(INPUT_METER + a), remove);
    else if (mSetting.mFunction == cIPCtlrContinuousControllerSetting::CC_ZONE_LEVEL)
        LinkToMeteringPoint(UWORD(ZONE_METER + a), remove);
}

void cIPCtlrSoftCCSettingManager::LinkSourceSelectorSourceNamesAndColours(bool remove)
{
    if (!gSystemBuilder)
        return;
    char selector[MAX_OBJECT_NAME_LENGTH + 1];
    SelectorName(mSetting.mExtraChannel, selector, sizeof(selector));
    // Sync and undo are separate arguments because a new name or colour link is made with sync,
    // while a removal is queued without it. The current source link alone runs both ways: the
    // selector reports on it and a release sends the choice back.
    auto queue = [&](UWORD from, UWORD to, bool sync, bool undo, bool bothWays) {
        sParameterLinkingCommand link(selector, from, GetName(), to, sync, undo);
        link.Bidirect = bothWays;
        link.FailureCallback = LinkFailedCallback;
        gSystemBuilder->AddLinkCommandToList(link, bothWays);
    };
    // Only the sources that differ between what is linked and what should be are touched.
    int const wanted = remove ? 0 : mNumberOfSources;
    // If 8 sources are linked and 5 are wanted, this loop removes 5, 6 and 7 and the next one does
    // nothing. Going from 5 to 8, only the next loop runs and adds the same three.
    for (int i = wanted; i < mLinkedSources; ++i) {
        queue(UWORD(SELECTOR_SOURCE_NAME + i), UWORD(SOURCE_NAME_PARAMETER + i), false, true, false);
        queue(UWORD(SELECTOR_SOURCE_COLOUR + i), UWORD(SOURCE_COLOUR_PARAMETER + i), false, true, false);
    }
    for (int i = mLinkedSources; i < wanted; ++i) {
        queue(UWORD(SELECTOR_SOURCE_NAME + i), UWORD(SOURCE_NAME_PARAMETER + i), true, false, false);
        queue(UWORD(SELECTOR_SOURCE_COLOUR + i), UWORD(SOURCE_COLOUR_PARAMETER + i), true, false, false);
    }
    if (remove || !mCurrentSourceLinked)
        queue(SELECTOR_CURRENT_SOURCE, CURRENT_SOURCE_PARAMETER, !remove, remove, true);
    // These record what has been queued, and the next call works out its differences from them.
    // They must change together with the commands above.
    mCurrentSourceLinked = !remove;
    mLinkedSources = UBYTE(wanted);
}

void cIPCtlrSoftCCSettingManager::LinkToSceneManager()
{
    // Without a system builder the flag stays false, so a later preset setting tries again.
    if (mSceneManagerLinked || !gSystemBuilder)
        return;
    sParameterLinkingCommand link(GetName(), SCENE_RECALL_PARAMETER, SCENE_MANAGER, SCENE_RECALL, false, false);
    link.FailureCallback = LinkFailedCallback;
    gSystemBuilder->AddLinkCommandToList(link, false);
    mSceneManagerLinked = true;
}

void cIPCtlrSoftCCSettingManager::LinkToChannelNameColourManager(bool remove)
{
    if (!gSystemBuilder)
        return;
    char const* names = nullptr;
    UWORD colourBase = CHANNEL_COLOUR_64;
    switch (mSetting.mFunction) {
    case cIPCtlrContinuousControllerSetting::CC_INPUT_LEVEL:
    // A crosspoint shows the name and colour of its first channel, the one in mChannel; the second
    // channel is not shown.
    case cIPCtlrContinuousControllerSetting::CC_INPUT_XPOINT_LEVEL: names = INPUT_NAMES; break;
    case cIPCtlrContinuousControllerSetting::CC_ZONE_LEVEL:
    case cIPCtlrContinuousControllerSetting::CC_ZONE_XPOINT_LEVEL: names = ZONE_NAMES; break;
    case cIPCtlrContinuousControllerSetting::CC_CONTROL_GROUP_LEVEL:
        names = GROUP_NAMES;
        colourBase = CHANNEL_COLOUR_32;
        break;
    default: return;
    }
    UBYTE const a = mSetting.mChannel;
    sParameterLinkingCommand name(names, UWORD(CHANNEL_NAME + a), GetName(), CHANNEL_NAME_PARAMETER, true, remove);
    name.FailureCallback = LinkFailedCallback;
    gSystemBuilder->AddLinkCommandToList(name, false);
    sParameterLinkingCommand colour(names, UWORD(colourBase + a), GetName(), CHANNEL_COLOUR_PARAMETER, true, remove);
    colour.FailureCallback = LinkFailedCallback;
    gSystemBuilder->AddLinkCommandToList(colour, false);
}

void cIPCtlrSoftCCSettingManager::LinkToMeteringPoint(UWORD meterParameter, bool remove)
{
    if (!gSystemBuilder)
        return;
    sParameterLinkingCommand link(METERING_REPEATER, meterParameter, GetName(), CHANNEL_METER_PARAMETER, false, remove);
    link.FailureCallback = LinkFailedCallback;
    gSystemBuilder->AddLinkCommandToList(link, false);
}

void cIPCtlrSoftCCSettingManager::LinkFailedCallback(sParameterLinkingCommand*)
{
    // The system builder has reported the missing object; the control then drives nothing.
}

void cIPCtlrSoftCCSettingManager::StoreAndSendRange(UWORD minimum, UWORD maximum, bool minusInfinity)
{
    mManager.SetContinuousControllerRange(mCCNumber, minimum, maximum, minusInfinity);
}

void cIPCtlrSoftCCSettingManager::StoreAndSendValue(UWORD value) { mManager.SetContinuousControllerValue(mCCNumber, value); }

// The payload width must suit the parameter: level words and scene numbers go as two bytes, the
// current source as one. The member message is filled anew for each send, so nothing in it
// outlasts the next call.
void cIPCtlrSoftCCSettingManager::SendParameter(UWORD method, UWORD value, bool word)
{
    mMessage.SetLength(word ? 2 : 1);
    if (word)
        mMessage.SetDataBufferUWORD(value, 0);
    else
        mMessage.SetDataBufferUBYTE(UBYTE(value), 0);
    mMessage.mConnectionId = LOCAL_CONNECTION_ID;
    mMessage.mSource = GetHandle();
    mMessage.mDestination = GetHandle();
    mMessage.mMethod = method;
    InformOtherObjects(mMessage);
}

void cIPCtlrSoftCCSettingManager::SetEastFader(UWORD value)
{
    if (mSecondRow)
        return;
    // Words above +10 dB are held at full scale.
    int position = 0;
    // Level words count 1/256 dB, and the bar spans 69 dB, which is 69 * 256 = 17664. That equals
    // the bottom word itself, so FADER_BOTTOM serves as both offset and span. 0 dB, word 32768,
    // gives 15104 / 17664 * 255 = 218. Lower words, including 0 for minus infinity, leave the bar
    // empty.
    if (value > FADER_BOTTOM)
        position = static_cast<int>(static_cast<float>(value - FADER_BOTTOM) / static_cast<float>(FADER_BOTTOM) * 255.0f);
    // Limited before the cast, as a byte would wrap: word 36000 gives 264, which would be drawn as
    // 8.
    ScreenEastFader(UBYTE(position > 255 ? 255 : position));
}

// Messages

void cIPCtlrSoftCCSettingManager::EntrypointMessage(cTWNetMessage& message)
{
    UWORD const method = message.mMethod;
    if (method == NUMBER_OF_SOURCES_METHOD) {
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("%s: number of sources message too short, length %d", GetName(), message.GetLength());
            return;
        }
        ZoneNumberOfSources(message.GetDataBufferUBYTE(0));
        return;
    }
    if (method == VALUE_PARAMETER) {
        SoftCCParameter(message);
        return;
    }
    if (method == CURRENT_SOURCE_PARAMETER) {
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("%s: current source message too short, length %d", GetName(), message.GetLength());
            return;
        }
        ZoneCurrentSource(message.GetDataBufferUBYTE(0));
        return;
    }
    // The range test bounds the index handed on, so SourceName and SourceColour use it on their
    // arrays without a check of their own. Method 0x1005 is the name of source 3, and 0x1016 is
    // already the first colour.
    if (method >= SOURCE_NAME_PARAMETER && method < SOURCE_NAME_PARAMETER + MAX_SOURCES) {
        SourceName(method - SOURCE_NAME_PARAMETER, message);
        return;
    }
    if (method >= SOURCE_COLOUR_PARAMETER && method < SOURCE_COLOUR_PARAMETER + MAX_SOURCES) {
        SourceColour(method - SOURCE_COLOUR_PARAMETER, message);
        return;
    }
    switch (method) {
    case CHANNEL_NAME_PARAMETER: ChannelName(message); return;
    case CHANNEL_COLOUR_PARAMETER: ChannelColour(message); return;
    case CHANNEL_METER_PARAMETER: ChannelMeter(message); return;
    // Anything else goes to the base class. That includes the scene recall parameter, which this
    // object only sends.
    default: cNetObject::EntrypointMessage(message); return;
    }
}

void cIPCtlrSoftCCSettingManager::SoftCCParameter(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 2)) {
        TRACE_ERR("%s: value message too short, length %d", GetName(), message.GetLength());
        return;
    }
    UWORD value = message.GetDataBufferUWORD(0);
    // The bar needs the level word, so it is drawn before the taper turns the value into a rotary
    // position.
    SetEastFader(value);
    if (mSetting.mAudioTaper)
        value = FaderLookup().GetIndex(value);
    // The new level goes to the rotary only. It is not sent on the value parameter, so a change
    // made at the target is not echoed back to it.
    StoreAndSendValue(value);
}

void cIPCtlrSoftCCSettingManager::ContinuousControllerValueChanged(UWORD value)
{
    switch (mSetting.mFunction) {
    case cIPCtlrContinuousControllerSetting::CC_PRESET_SELECT:
        mSelectedScene = value / 100;
        // From 50000 on the scene is noted but not drawn. The release checks it again before any
        // recall.
        if (value < PRESET_VALUE_LIMIT)
            DisplaySceneSelection(mSelectedScene);
        // Each move starts the 10 s afresh, so a selection closes only after the rotary has been
        // left alone.
        mSelectionCountdown = SELECTION_TICKS;
        CountdownStarted();
        return;
    case cIPCtlrContinuousControllerSetting::CC_ZONE_SOURCE_SELECT:
        // Each source takes 256 rotary steps, and the high byte is the source: 0x0340 is source 3.
        mSelectedSource = UBYTE(value >> 8);
        // Tested here as well as in DisplaySourceSelection, which would log an error for a source
        // past the end.
        if (mSelectedSource < mNumberOfSources)
            DisplaySourceSelection(mSelectedSource);
        mSelectionCountdown = SELECTION_TICKS;
        CountdownStarted();
        return;
    default: break;
    }
    if (mSetting.mAudioTaper)
        value = cFaderLookup::PositionToGain(value & 0xFF);
    SendParameter(VALUE_PARAMETER, value, true);
    if (mSetting.mShowValues) {
        ShowValueOnScreen(value);
        mReadoutCountdown = READOUT_TICKS;
        CountdownStarted();
    }
    SetEastFader(value);
}

void cIPCtlrSoftCCSettingManager::RotarySwitchStateChanged(bool pushed, bool fromUnit)
{
    // Repeated states are dropped, and the selections depend on it. After a time-out the unit has
    // already released the rotary, so the controller's own release of that push finds no change
    // and cannot commit the abandoned choice.
    if (pushed == mRotaryHeld)
        return;
    mRotaryHeld = pushed;
    switch (mSetting.mFunction) {
    case cIPCtlrContinuousControllerSetting::CC_UNUSED:
        // The second row's control shows on a push, the first row's on a release: either way
        // the text of the other one goes.
        if (mSecondRow == pushed)
            ScreenMid2("");
        return;
    case cIPCtlrContinuousControllerSetting::CC_PRESET_SELECT:
        if (pushed) {
            mSelectionCountdown = SELECTION_TICKS;
            CountdownStarted();
        } else if (!fromUnit) {
            // Only a release reported by the controller recalls the scene. One that comes from the
            // unit just closes the selection.
            if (mSelectedScene < NUMBER_OF_USER_SCENES)
                SendParameter(SCENE_RECALL_PARAMETER, mSelectedScene, true);
            else
                TRACE_ERR("%s: no scene %d to recall", GetName(), mSelectedScene);
        }
        // mRotaryHeld has already changed, so this draws the list after a push and clears it after
        // a release.
        DisplaySceneSelection(mSelectedScene);
        return;
    case cIPCtlrContinuousControllerSetting::CC_ZONE_SOURCE_SELECT:
        if (pushed) {
            // Every push starts from the source in use, not from one browsed earlier and given up.
            mSelectedSource = mCurrentSource;
            mSelectionCountdown = SELECTION_TICKS;
            CountdownStarted();
        } else if (fromUnit) {
            // The selection was given up, so the rotary goes back to the first step of the current
            // source.
            StoreAndSendValue(UWORD(mCurrentSource << 8));
        } else if (mSelectedSource < mNumberOfSources) {
            // Set before the display call below, so the screen shows the new source without
            // waiting for the selector to report it.
            mCurrentSource = mSelectedSource;
            SendParameter(CURRENT_SOURCE_PARAMETER, mCurrentSource, false);
        } else {
            // The rotary went past the zone's sources: nothing to select, back to the current one.
            StoreAndSendValue(UWORD(mCurrentSource << 8));
        }
        DisplaySourceSelection(mCurrentSource);
        return;
    default:
        // A push does not change a level. Both push and release put the channel's name and colour
        // back, in place of a value readout.
        ScreenMid2(mChannelName);
        ScreenColour(mChannelColour);
        return;
    }
}

// mRotaryHeld is not changed here. The manager hands the new state back through
// RotarySwitchStateChanged with fromUnit set, which closes the selection without committing it.
void cIPCtlrSoftCCSettingManager::ReleaseFromUnit() { mManager.SetCCSwitchState(mCCNumber, false); }

void cIPCtlrSoftCCSettingManager::ActionTick()
{
    if (mRotaryHeld && IsSelectionFunction()) {
        // The decrement reaches zero once, so the release is requested once per time-out.
        if (mSelectionCountdown > 0 && --mSelectionCountdown == 0)
            ReleaseFromUnit();
    } else if (mReadoutCountdown > 0 && --mReadoutCountdown == 0 && !mRotaryHeld) {
        ScreenMid2(mChannelName);
    }
    if (mSelectionCountdown == 0 && mReadoutCountdown == 0)
        mTicks.Stop(*this);
}

void cIPCtlrSoftCCSettingManager::ZoneNumberOfSources(UBYTE count)
{
    if (count > MAX_SOURCES) {
        TRACE_ERR("%s: %d sources reported, at most %d are shown", GetName(), count, MAX_SOURCES);
        // The name and colour arrays and their parameter ranges hold 20 entries; a larger count
        // would index past them.
        count = MAX_SOURCES;
    }
    mNumberOfSources = count;
    // An open selection refers to the old list, so it is closed first. The new count is already
    // stored, so the redraw caused by the release uses it.
    if (mRotaryHeld)
        ReleaseFromUnit();
    if (mSetting.mFunction != cIPCtlrContinuousControllerSetting::CC_ZONE_SOURCE_SELECT)
        return;
    LinkSourceSelectorSourceNamesAndColours(false);
    // Four sources give 0 to 1023, which is 256 steps each. With no sources the maximum would be
    // -1, or 65535 as a word, so no range is sent.
    if (count)
        StoreAndSendRange(0, UWORD(count * 256 - 1), false);
}

void cIPCtlrSoftCCSettingManager::ZoneCurrentSource(UBYTE source)
{
    mCurrentSource = source;
    // A change reported by the selector also moves a selection that is open, so the list on the
    // screen follows it.
    mSelectedSource = source;
    DisplaySourceSelection(source);
    StoreAndSendValue(UWORD(source << 8));
}

void cIPCtlrSoftCCSettingManager::SourceName(int source, cTWNetMessage const& message)
{
    TakeText(message, 0, mSourceNames[source], SOURCE_NAME_LENGTH);
    // The selected source is redrawn whichever name arrived, because the open list also shows the
    // names before and after it.
    DisplaySourceSelection(mSelectedSource);
}

void cIPCtlrSoftCCSettingManager::SourceColour(int source, cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("%s: source colour message too short, length %d", GetName(), message.GetLength());
        return;
    }
    mSourceColours[source] = message.GetDataBufferUBYTE(0);
    if (source == mCurrentSource)
        ScreenColour(mSourceColours[source]);
}

void cIPCtlrSoftCCSettingManager::ChannelName(cTWNetMessage const& message)
{
    TakeText(message, 0, mChannelName, CHANNEL_NAME_LENGTH);
    ScreenMid2(mChannelName);
}

void cIPCtlrSoftCCSettingManager::ChannelColour(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("%s: channel colour message too short, length %d", GetName(), message.GetLength());
        return;
    }
    mChannelColour = message.GetDataBufferUBYTE(0);
    ScreenColour(mChannelColour);
}

void cIPCtlrSoftCCSettingManager::ChannelMeter(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 2)) {
        TRACE_ERR("%s: meter message too short, length %d", GetName(), message.GetLength());
        return;
    }
    int const level = message.GetDataBufferSWORD(0);
    // Levels above 0 dB are held at full scale.
    int value = level < METER_BOTTOM ? 0 : (level - METER_BOTTOM) * 255 / -METER_BOTTOM;
    // The int arithmetic keeps the sign and the product: -40 dB is -10240 and gives 10240 * 255 /
    // 20480 = 127. +6 dB gives 274, which must be limited before the cast to a byte.
    ScreenEastMeter(UBYTE(value > 255 ? 255 : value));
}

// Screen content

void cIPCtlrSoftCCSettingManager::FormatValue(UWORD value, char* text, int size)
{
    if (size <= 0)
        return;
    // Word 0 stands for minus infinity and is not a gain. The text is five characters wide, like
    // the "%5.1f" used for the numbers.
    if (value == 0) {
        snprintf(text, size_t(size), "-Inf ");
        return;
    }
    // Tenths of a dB rounded half away from zero, as the application's pages show the same
    // level (cut toward zero, -28.08 dB read -28.0 here and -28.1 there); a level that rounds
    // to zero reads 0.0, never -0.0.
    long const scaled = long(UWORDToGain(value)) * 10;   // tenths of a dB, times 256
    // Integer division cuts toward zero, so half a step, 128, is added to the magnitude on either
    // side of zero. A gain of -7188 (-28.08 dB) gives -71880, then (71880 + 128) / 256 = 281,
    // shown as -28.1.
    long const tenths = scaled >= 0 ? (scaled + 128) / 256 : -((-scaled + 128) / 256);
    snprintf(text, size_t(size), "%5.1f", tenths == 0 ? 0.0 : double(tenths) / 10.0);
}

void cIPCtlrSoftCCSettingManager::ShowValueOnScreen(UWORD value)
{
    char text[16];
    FormatValue(value, text, sizeof(text));
    ScreenMid2(text);
}

void cIPCtlrSoftCCSettingManager::DisplaySourceSelection(UBYTE source)
{
    if (source >= mNumberOfSources) {
        // No sources yet is normal before the selector has reported its count, so only an index
        // past a known count is logged.
        if (mNumberOfSources)
            TRACE_ERR("Invalid Source, Source = %d, mNumberOfSources = %d", source, mNumberOfSources);
        return;
    }
    if (mRotaryHeld) {
        ScreenNorthText("Source Sel");
        // The held screen is a list of three with the selected source in the middle. The first
        // source has a blank above it and the last one a blank below, which also keeps the index
        // inside the array.
        ScreenMid1(source ? mSourceNames[source - 1] : "");
        ScreenSouthText(source + 1 < mNumberOfSources ? mSourceNames[source + 1] : "");
    } else {
        ScreenNorthText("");
        ScreenSouthText("");
        // Called after the north and south texts are blanked, so the button labels are drawn last.
        mManager.ShowWidgets(mCCNumber);
        ScreenMid1("");
    }
    ScreenMid2(mSourceNames[source]);
    ScreenColour(mSourceColours[source]);
}

void cIPCtlrSoftCCSettingManager::SceneName(UWORD scene, char* text, int size) const
{
    // Cleared first, so the caller gets a valid empty text when the scene is out of range or there
    // is no header getter. The buffer must hold at least one byte.
    text[0] = 0;
    if (scene >= NUMBER_OF_USER_SCENES || !mSceneHeaderGetter)
        return;
    snprintf(text, size_t(size), "%s", mSceneHeaderGetter->GetSceneHeader(scene).GetName().toUtf8().constData());
}

void cIPCtlrSoftCCSettingManager::DisplaySceneSelection(UWORD scene)
{
    if (!mRotaryHeld) {
        ScreenNorthText("");
        ScreenSouthText("");
        ScreenMid1("");
        mManager.ShowWidgets(mCCNumber);
        return;
    }
    // UTF-8 needs up to four bytes for a character, plus the terminator.
    char name[cSceneHeader::kMaxNameLength * 4 + 1];
    ScreenNorthText("Preset Sel");
    // The neighbours stop at the setting's range: with 1200 to 2000 the scenes are 12 to 20, and
    // 12 has a blank above it. Should scene 0 get past this test, scene - 1 wraps to 65535, which
    // SceneName answers with an empty text.
    if (scene == mSetting.mRangeMinimum / 100)
        name[0] = 0;
    else
        SceneName(UWORD(scene - 1), name, sizeof(name));
    ScreenMid1(name);
    if (scene == mSetting.mRangeMaximum / 100)
        name[0] = 0;
    else
        SceneName(UWORD(scene + 1), name, sizeof(name));
    ScreenSouthText(name);
    SceneName(scene, name, sizeof(name));
    ScreenMid2(name);
}

// The strip's screen; without one nothing is drawn.

void cIPCtlrSoftCCSettingManager::ScreenColour(ULONG colour)
{
    if (mScreen)
        mScreen->SetLCDChannelColour(colour);
}

void cIPCtlrSoftCCSettingManager::ScreenEastType(ULONG type)
{
    if (mScreen)
        mScreen->SetEastWidgetType(type);
}

void cIPCtlrSoftCCSettingManager::ScreenEastFader(UBYTE value)
{
    if (mScreen)
        mScreen->SetEastWidgetFaderValue(value);
}

void cIPCtlrSoftCCSettingManager::ScreenEastMeter(UBYTE value)
{
    if (mScreen)
        mScreen->SetEastWidgetMeterUpdate(value);
}

void cIPCtlrSoftCCSettingManager::ScreenMid1(char const* text)
{
    if (mScreen)
        mScreen->SetMidAreaText1(text);
}

void cIPCtlrSoftCCSettingManager::ScreenMid2(char const* text)
{
    if (mScreen)
        mScreen->SetMidAreaText2(text);
}

void cIPCtlrSoftCCSettingManager::ScreenNorthText(char const* text)
{
    if (mScreen)
        mScreen->SetNorthWidget(LCD_NORTH_TEXT, text, LCD_BUTTON_IMAGE_0, 0);
}

void cIPCtlrSoftCCSettingManager::ScreenSouthText(char const* text)
{
    if (mScreen)
        mScreen->SetSouthWidget(LCD_SOUTH_TEXT, TEXT_HALIGN_LEFT, text, LCD_BUTTON_IMAGE_0, 0);
}


void cIPCtlrSoftCCSettingManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                                  UWORD sourceMethod)
{
    cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}
