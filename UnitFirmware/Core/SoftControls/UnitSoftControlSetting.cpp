#include "UnitFirmware/Core/SoftControls/UnitSoftControlSetting.h"

#include "UnitFirmware/Core/SoftControls/CustomIPMessageSoftSwitch.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelLevelSoftControl.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelSoftControlFactory.h"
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

constexpr int CONTROL_GROUPS = 32;

bool IsRightHalf(UBYTE channel, bool pairIsStereo) { return (channel & 1) && pairIsStereo; }

bool InputExists(cMixerConfigurationBase const& c, UBYTE input)
{
    return input < c.GetMaxInputs() && !IsRightHalf(input, c.IsInputStereoPair(input / 2));
}

bool ZoneExists(cMixerConfigurationBase const& c, UBYTE zone)
{
    return !IsRightHalf(zone, c.IsZoneStereoPair(zone / 2)) && zone < c.GetNumberOfZones();
}

bool IsPlaybackChannel(SLONG channel) { return channel == cPlayback::Mono1 || channel == cPlayback::Mono2; }

// Whether the record's channels are on the unit; logged when they are not. what: "control" or "LED".
bool OnThisUnit(cUnitSoftControlSetting const& record, char const* what, char const* name,
                cMixerConfigurationBase& configuration, UBYTE a, UBYTE b)
{
    if (record.ValidateSoftControl(configuration, a, b))
        return true;
    if (record.GetFunction() == S::PAGING)
        TRACE_ERR("Soft %s \"%s\": paging input %d or its zones are not on this unit", what, name, int(a));
    else
        TRACE_ERR("Soft %s \"%s\": function %d on channels %d, %d is not on this unit", what, name,
                  int(record.GetFunction()), int(a), int(b));
    return false;
}

bool PlaybackChannelOK(SLONG channel, char const* what, char const* name)
{
    if (IsPlaybackChannel(channel))
        return true;
    TRACE_ERR("Soft %s \"%s\": no playback channel %d", what, name, int(channel));
    return false;
}

} // namespace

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
        for (int z = 0; z < S::kZones; ++z)
            if (paging.mZones[z] && z >= configuration.GetNumberOfZones())
                return false;
        return true;
    }
    default:
        return true;
    }
}

cSoftSwitchControl* cUnitSoftControlSetting::CreateSoftControl(char const* name, bool activationState,
                                                               char const* ownerName,
                                                               cMixerConfigurationBase& configuration,
                                                               cFrontPanel* frontPanel,
                                                               cSarnelSceneHeaderGetter* sceneHeaderGetter,
                                                               UBYTE frontPanelSlot) const
{
    S::eSoftControlFunction const function = GetFunction();
    if (nFrontPanelSoftControls::IsFrontPanelFunction(function, frontPanel))
        return nFrontPanelSoftControls::Create(*this, name, activationState, configuration, frontPanel,
                                               sceneHeaderGetter, frontPanelSlot);
    if (S::IsMuteFunction(function)) {
        S::sMuteData const mute = GetMuteData();
        if (!OnThisUnit(*this, "control", name, configuration, mute.mChannel, mute.mSecondChannel))
            return nullptr;
        return new cMuteSoftControl(name, activationState, function, mute.mMuteType, mute.mChannel,
                                    mute.mSecondChannel);
    }
    if (S::IsLevelFunction(function)) {
        S::sLevelData const level = GetLevelData();
        if (!OnThisUnit(*this, "control", name, configuration, level.mChannel, level.mSecondChannel))
            return nullptr;
        if (frontPanel)
            return new cFrontPanelLevelSoftControl(name, activationState, function, level.mChannel,
                                                   level.mSecondChannel, level.mRangeMinimum, level.mRangeMaximum,
                                                   level.mMinusInfinityMinimum, frontPanel, frontPanelSlot,
                                                   configuration);
        return new cLevelSoftControl(name, activationState, function, level.mChannel, level.mSecondChannel,
                                     level.mRangeMinimum, level.mRangeMaximum, level.mMinusInfinityMinimum, 1);
    }
    switch (function) {
    case S::UNUSED:
    case S::STATIC_LED:
        return nullptr;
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
        if (!PlaybackChannelOK(playback.mChannel, "control", name))
            return nullptr;
        return new cPlaybackSoftControl(name, playback.mTrack, cPlayback::eChannel(playback.mChannel),
                                        activationState);
    }
    case S::PAGING: {
        S::sPagingData const paging = GetPagingData();
        if (!OnThisUnit(*this, "control", name, configuration, paging.mInputChannel, 0))
            return nullptr;
        return new cPagingSoftControl(name, activationState, paging.mInputChannel, paging.mZones);
    }
    case S::IP_CONTROL:
        return new cCustomIPMessageSoftSwitch(name, activationState, GetCustomIPMessage());
    default:
        TRACE_ERR("Invalid Soft Control Function = %d", int(function));
        return nullptr;
    }
}

cSoftLEDControl* cUnitSoftControlSetting::CreateSoftLED(char const* name, char const* pairedSwitchName,
                                                        char const* ledOwnerName, UWORD ledParameter,
                                                        cMixerConfigurationBase& configuration) const
{
    S::eSoftControlFunction const function = GetFunction();
    if (S::IsMuteFunction(function)) {
        S::sMuteData const mute = GetMuteData();
        if (!OnThisUnit(*this, "LED", name, configuration, mute.mChannel, mute.mSecondChannel))
            return new cUnusedSoftLED(name, ledOwnerName, ledParameter);
        UBYTE const unmuted = mute.mInvert ? RGB_LED_GREEN : RGB_LED_OFF;
        UBYTE const muted = mute.mInvert ? RGB_LED_OFF : RGB_LED_RED;
        return new cMuteSoftLED(name, ledOwnerName, ledParameter, unmuted, muted, function, mute.mChannel,
                                mute.mSecondChannel);
    }
    switch (function) {
    case S::UNUSED:
    case S::EXTERNAL_CONTROL:
    case S::IP_CONTROL:
        return new cUnusedSoftLED(name, ledOwnerName, ledParameter);
    case S::PRESET_RECALL:
        return new cSceneSoftLED(name, ledOwnerName, ledParameter, GetSceneRecallData(), RGB_LED_OFF, RGB_LED_GREEN);
    case S::LAYER_CHANGE:
        return new cLayerSoftLED(name, ledOwnerName, ledParameter, ledOwnerName, GetLayerData());
    case S::AUDIO_PLAYBACK: {
        S::sAudioPlaybackData const playback = GetAudioPlaybackData();
        if (!PlaybackChannelOK(playback.mChannel, "LED", name))
            return new cUnusedSoftLED(name, ledOwnerName, ledParameter);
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
        if (!OnThisUnit(*this, "LED", name, configuration, paging.mInputChannel, 0))
            return new cUnusedSoftLED(name, ledOwnerName, ledParameter);
        return new cPagingSoftLED(name, pairedSwitchName, ledOwnerName, ledParameter);
    }
    case S::STATIC_LED: {
        SLONG const colour = GetStaticLEDData();
        if (colour < RGB_LED_OFF || colour > RGB_LED_WHITE) {
            TRACE_ERR("Soft LED \"%s\": no LED colour %d", name, int(colour));
            return new cUnusedSoftLED(name, ledOwnerName, ledParameter);
        }
        return new cStaticSoftLED(name, ledOwnerName, ledParameter, UBYTE(colour));
    }
    default:
        TRACE_ERR("Invalid Soft LED Function = %d", int(function));
        return nullptr;
    }
}
