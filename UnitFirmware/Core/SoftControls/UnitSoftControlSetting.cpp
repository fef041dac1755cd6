/*
 * Turns a soft-control record into the switch or LED object of its function. Both factories switch
 * on the function, read the record through the getter that belongs to it, and check the channels
 * against the mixer configuration before anything is made. They differ in how they refuse: a
 * switch record that does not fit gives null, while an LED record that does not fit gives a dark
 * LED, so the key's light is still driven. No state is kept here; a changed record or
 * configuration needs a new call.
 */
#include "UnitFirmware/Core/SoftControls/UnitSoftControlSetting.h"

#include "UnitFirmware/Core/SoftControls/CustomMIDISoftControl.h"
#include "UnitFirmware/Core/SoftControls/LayerSoftControl.h"
#include "UnitFirmware/Core/SoftControls/LayerSoftLED.h"
#include "UnitFirmware/Core/SoftControls/LevelSensingSoftLED.h"
#include "UnitFirmware/Core/SoftControls/LevelSoftControl.h"
#include "UnitFirmware/Core/SoftControls/MuteSoftControl.h"
#include "UnitFirmware/Core/SoftControls/MuteSoftLED.h"
#include "UnitFirmware/Core/SoftControls/PagingSoftControl.h"
#include "UnitFirmware/Core/SoftControls/PagingSoftLED.h"
#include "UnitFirmware/Core/SoftControls/PlaybackSoftControl.h"
#include "UnitFirmware/Core/SoftControls/PlaybackSoftLED.h"
#include "UnitFirmware/Core/SoftControls/SceneRecallSoftControl.h"
#include "UnitFirmware/Core/SoftControls/SceneSoftLED.h"
#include "UnitFirmware/Core/SoftControls/StaticSoftLED.h"
#include "UnitFirmware/Core/SoftControls/UnusedSoftLED.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/Trace.h"

namespace {

using S = cSoftControlSetting;

// Valid group numbers run from 0 to 31.
constexpr int CONTROL_GROUPS = 32;

// An odd channel is the right half of its pair. With pair 2 in stereo, channel 5 is refused and
// channel 4 stands for both; with the pair in mono, both count.
bool IsRightHalf(UBYTE channel, bool pairIsStereo) { return (channel & 1) && pairIsStereo; }

bool InputExists(cMixerConfigurationBase const& c, UBYTE input)
{
    // The range test comes first, so the configuration is asked about a pair only for an input
    // that exists. Input 7 belongs to pair 3.
    return input < c.GetMaxInputs() && !IsRightHalf(input, c.IsInputStereoPair(input / 2));
}

bool ZoneExists(cMixerConfigurationBase const& c, UBYTE zone)
{
    return !IsRightHalf(zone, c.IsZoneStereoPair(zone / 2)) && zone < c.GetNumberOfZones();
}

// The record holds the channel as a plain number. Both factories test it here before casting it to
// cPlayback::eChannel, so the cast yields one of the two mono channels.
bool IsPlaybackChannel(SLONG channel) { return channel == cPlayback::Mono1 || channel == cPlayback::Mono2; }

} // namespace

// What a and b mean depends on the function: for an input crosspoint a is the input and b the
// zone, for a zone crosspoint both are zones. Functions with a single channel ignore b, so callers
// may pass whatever the record holds there.
bool cUnitSoftControlSetting::ValidateSoftControl(cMixerConfigurationBase& configuration, UBYTE a, UBYTE b) const
{
    switch (GetFunction()) {
    case S::UNUSED:
    case S::INPUT_MUTE:
    case S::INPUT_LEVEL_UP:
    case S::INPUT_LEVEL_DOWN:
    case S::INPUT_LEVEL:
        return InputExists(configuration, a);
    case S::ZONE_MUTE:
    case S::ZONE_LEVEL_UP:
    case S::ZONE_LEVEL_DOWN:
    case S::ZONE_LEVEL:
        return ZoneExists(configuration, a);
    case S::INPUT_XPOINT_MUTE:
    case S::INPUT_XPOINT_UP:
    case S::INPUT_XPOINT_DOWN:
    case S::INPUT_XPOINT_LEVEL:
        return InputExists(configuration, a) && ZoneExists(configuration, b);
    case S::ZONE_XPOINT_MUTE:
    case S::ZONE_XPOINT_UP:
    case S::ZONE_XPOINT_DOWN:
    case S::ZONE_XPOINT_LEVEL:
        return ZoneExists(configuration, a) && ZoneExists(configuration, b);
    // A group past the last would address the mixer's parameters that follow the groups.
    case S::CONTROL_GROUP_MUTE:
    case S::CONTROL_GROUP_LEVEL_UP:
    case S::CONTROL_GROUP_LEVEL_DOWN:
    case S::CONTROL_GROUP_LEVEL:
        return a < CONTROL_GROUPS;
    case S::PAGING: {
        // The input is a; every zone paged to must be one of the unit's zones.
        if (!InputExists(configuration, a))
            return false;
        S::sPagingData const paging = GetPagingData();
        // Only flags that are set count. On a unit with 8 zones a set mZones[8] refuses the whole
        // record, while clear flags past the last zone do no harm. A record with no zone set
        // passes.
        for (int z = 0; z < S::kZones; ++z)
            if (paging.mZones[z] && z >= configuration.GetNumberOfZones())
                return false;
        return true;
    }
    // Functions with no channel rule here pass. Playback channels are among them; the factories
    // test those with IsPlaybackChannel.
    default:
        return true;
    }
}

// Each case reads only the data that belongs to its function, since the getter has to match the
// function of the record. Null comes back both for functions that have no switch, without a trace,
// and for records that do not fit, with one; the caller has to handle null in either case.
cSoftSwitchControl* cUnitSoftControlSetting::CreateSoftControl(char const* name, bool activationState,
                                                               char const* ownerName,
                                                               cMixerConfigurationBase& configuration,
                                                               cFrontPanel* frontPanel, cSarnelSceneHeaderGetter*,
                                                               UBYTE) const
{
    S::eSoftControlFunction const function = GetFunction();
    switch (function) {
    // A static LED record describes a light only, so asking for its switch is no error and is not
    // traced.
    case S::UNUSED:
    case S::STATIC_LED:
        return nullptr;
    case S::INPUT_MUTE:
    case S::ZONE_MUTE:
    case S::CONTROL_GROUP_MUTE:
    case S::INPUT_XPOINT_MUTE:
    case S::ZONE_XPOINT_MUTE: {
        // The mute functions share one data layout. mSecondChannel matters for the crosspoint
        // functions only, and the check ignores it for the others.
        S::sMuteData const mute = GetMuteData();
        if (!ValidateSoftControl(configuration, mute.mChannel, mute.mSecondChannel)) {
            TRACE_ERR("Soft control \"%s\": function %d on channels %d, %d is not on this unit", name, int(function),
                      int(mute.mChannel), int(mute.mSecondChannel));
            return nullptr;
        }
        return new cMuteSoftControl(name, activationState, function, mute.mMuteType, mute.mChannel,
                                    mute.mSecondChannel);
    }
    case S::PRESET_RECALL:
        return new cSceneRecallSoftControl(name, activationState, GetSceneRecallData());
    case S::EXTERNAL_CONTROL: {
        S::sMIDIStringData const midi = GetSoftSwitchMIDIStringData();
        return new cCustomMIDISoftControl(name, activationState, midi.mLength, midi.mBytes);
    }
    case S::LAYER_CHANGE:
        return new cLayerSoftControl(name, activationState, ownerName, GetLayerData());
    case S::AUDIO_PLAYBACK: {
        S::sAudioPlaybackData const playback = GetAudioPlaybackData();
        if (!IsPlaybackChannel(playback.mChannel)) {
            TRACE_ERR("Soft control \"%s\": no playback channel %d", name, int(playback.mChannel));
            return nullptr;
        }
        return new cPlaybackSoftControl(name, playback.mTrack, cPlayback::eChannel(playback.mChannel),
                                        activationState);
    }
    case S::INPUT_LEVEL_UP:
    case S::INPUT_LEVEL_DOWN:
    case S::ZONE_LEVEL_UP:
    case S::ZONE_LEVEL_DOWN:
    case S::CONTROL_GROUP_LEVEL_UP:
    case S::CONTROL_GROUP_LEVEL_DOWN:
    case S::INPUT_XPOINT_UP:
    case S::INPUT_XPOINT_DOWN:
    case S::ZONE_XPOINT_UP:
    case S::ZONE_XPOINT_DOWN:
    case S::INPUT_LEVEL:
    case S::ZONE_LEVEL:
    case S::CONTROL_GROUP_LEVEL:
    case S::INPUT_XPOINT_LEVEL:
    case S::ZONE_XPOINT_LEVEL: {
        // One class serves the up, down and plain level functions. The function is passed on with
        // the channels and the range, so the control can tell the direction and the kind of
        // channel.
        S::sLevelData const level = GetLevelData();
        if (!ValidateSoftControl(configuration, level.mChannel, level.mSecondChannel)) {
            TRACE_ERR("Soft control \"%s\": function %d on channels %d, %d is not on this unit", name, int(function),
                      int(level.mChannel), int(level.mSecondChannel));
            return nullptr;
        }
        (void)frontPanel;   // the front panel's own level control with its display comes with the front panel
        return new cLevelSoftControl(name, activationState, function, level.mChannel, level.mSecondChannel,
                                     level.mRangeMinimum, level.mRangeMaximum, level.mMinusInfinityMinimum, 1);
    }
    case S::PAGING: {
        S::sPagingData const paging = GetPagingData();
        // The 0 fills the place of b, which the paging check does not use; the zones are read from
        // the record itself.
        if (!ValidateSoftControl(configuration, paging.mInputChannel, 0)) {
            TRACE_ERR("Soft control \"%s\": paging input %d or its zones are not on this unit", name,
                      int(paging.mInputChannel));
            return nullptr;
        }
        return new cPagingSoftControl(name, activationState, paging.mInputChannel, paging.mZones);
    }
    case S::IP_CONTROL:
        return nullptr;   // the IP message key comes with the custom IP message sender
    case S::ZONE_SOURCE_SELECT:
    case S::PRESET_SELECT:
        return nullptr;   // the front panel's source and preset select keys come with the front panel
    // LEVEL_SENSING ends up here too: it has an LED but no switch, so such a record used for a key
    // press or release is traced as invalid.
    default:
        TRACE_ERR("Invalid Soft Control Function = %d", int(function));
        return nullptr;
    }
}

// A record that names something the unit lacks yields a cUnusedSoftLED instead of null, so the
// owner's LED parameter is still linked and is set dark. Null comes back only for a function
// without an LED case.
cSoftLEDControl* cUnitSoftControlSetting::CreateSoftLED(char const* name, char const* pairedSwitchName,
                                                        char const* ledOwnerName, UWORD ledParameter,
                                                        cMixerConfigurationBase& configuration) const
{
    S::eSoftControlFunction const function = GetFunction();
    switch (function) {
    // These functions give the light no state to follow, so it stays dark.
    case S::UNUSED:
    case S::EXTERNAL_CONTROL:
    case S::IP_CONTROL:
        return new cUnusedSoftLED(name, ledOwnerName, ledParameter);
    case S::INPUT_MUTE:
    case S::ZONE_MUTE:
    case S::CONTROL_GROUP_MUTE:
    case S::INPUT_XPOINT_MUTE:
    case S::ZONE_XPOINT_MUTE: {
        S::sMuteData const mute = GetMuteData();
        if (!ValidateSoftControl(configuration, mute.mChannel, mute.mSecondChannel)) {
            TRACE_ERR("Soft LED \"%s\": function %d on channels %d, %d is not on this unit", name, int(function),
                      int(mute.mChannel), int(mute.mSecondChannel));
            return new cUnusedSoftLED(name, ledOwnerName, ledParameter);
        }
        // A normal mute light is off while unmuted and red while muted. With mInvert it is green
        // while unmuted and off while muted, so it shows that the channel is open.
        UBYTE const unmuted = mute.mInvert ? RGB_LED_GREEN : RGB_LED_OFF;
        UBYTE const muted = mute.mInvert ? RGB_LED_OFF : RGB_LED_RED;
        return new cMuteSoftLED(name, ledOwnerName, ledParameter, unmuted, muted, function, mute.mChannel,
                                mute.mSecondChannel);
    }
    case S::PRESET_RECALL:
        return new cSceneSoftLED(name, ledOwnerName, ledParameter, GetSceneRecallData(), RGB_LED_OFF, RGB_LED_GREEN);
    case S::LAYER_CHANGE:
        return new cLayerSoftLED(name, ledOwnerName, ledParameter, ledOwnerName, GetLayerData());
    case S::AUDIO_PLAYBACK: {
        S::sAudioPlaybackData const playback = GetAudioPlaybackData();
        if (!IsPlaybackChannel(playback.mChannel)) {
            TRACE_ERR("Soft LED \"%s\": no playback channel %d", name, int(playback.mChannel));
            return new cUnusedSoftLED(name, ledOwnerName, ledParameter);
        }
        return new cPlaybackSoftLED(name, ledOwnerName, ledParameter, playback.mTrack,
                                    cPlayback::eChannel(playback.mChannel));
    }
    case S::LEVEL_SENSING: {
        S::sLevelSensingData const sensing = GetLevelSensingData();
        return new cLevelSensingSoftLED(name, ledOwnerName, ledParameter, eMeterType(sensing.mMeterType),
                                        sensing.mChannel, sensing.mOnThreshold, sensing.mOffThreshold, sensing.mHold,
                                        configuration.GetNumberOfZones());
    }
    case S::PAGING: {
        S::sPagingData const paging = GetPagingData();
        if (!ValidateSoftControl(configuration, paging.mInputChannel, 0)) {
            TRACE_ERR("Soft LED \"%s\": paging input %d or its zones are not on this unit", name,
                      int(paging.mInputChannel));
            return new cUnusedSoftLED(name, ledOwnerName, ledParameter);
        }
        return new cPagingSoftLED(name, pairedSwitchName, ledOwnerName, ledParameter);
    }
    case S::STATIC_LED: {
        SLONG const colour = GetStaticLEDData();
        // The range is tested on the wide value, before it is narrowed to UBYTE. A stored 257
        // would otherwise become 1 and light the key red.
        if (colour < RGB_LED_OFF || colour > RGB_LED_WHITE) {
            TRACE_ERR("Soft LED \"%s\": no LED colour %d", name, int(colour));
            return new cUnusedSoftLED(name, ledOwnerName, ledParameter);
        }
        return new cStaticSoftLED(name, ledOwnerName, ledParameter, UBYTE(colour));
    }
    // The level, source select and preset select functions have no LED case, so an LED record with
    // one of them is traced and gives null.
    default:
        TRACE_ERR("Invalid Soft LED Function = %d", int(function));
        return nullptr;
    }
}
