#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"

#include "UnitFirmware/Core/Mixing/MixMixer.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/Mixing/SourceSelectorController.h"

char const* MIDIReportName(eMIDIReport report)
{
    switch (report) {
    case MIDI_SEND_INPUT_MAIN_GAIN: return "SendInputMainGain";
    case MIDI_SYNC_INPUT_MAIN_GAIN: return "SyncInputMainGain";
    case MIDI_SEND_INPUT_MUTE: return "SendInputMute";
    case MIDI_SEND_ZONE_MAIN_GAIN: return "SendZoneMainGain";
    case MIDI_SYNC_ZONE_MAIN_GAIN: return "SyncZoneMainGain";
    case MIDI_SEND_ZONE_MUTE: return "SendZoneMute";
    case MIDI_SEND_GROUP_GAIN: return "SendGroupGain";
    case MIDI_SYNC_GROUP_GAIN: return "SyncGroupGain";
    case MIDI_SEND_GROUP_MUTE: return "SendGroupMute";
    case MIDI_SEND_INPUT_SEND_GAIN: return "SendInputSendGain";
    case MIDI_SYNC_INPUT_SEND_GAIN: return "SyncInputSendGain";
    case MIDI_SEND_INPUT_SEND_MUTE: return "SendInputSendMute";
    case MIDI_SEND_MIX_SEND_GAIN: return "SendMixSendGain";
    case MIDI_SYNC_MIX_SEND_GAIN: return "SyncMixSendGain";
    case MIDI_SEND_MIX_SEND_MUTE: return "SendMixSendMute";
    case MIDI_SEND_INPUT_TRIM: return "SendInputTrim";
    case MIDI_SEND_MIC_PRE_GAIN: return "SendMicPreGain";
    case MIDI_SEND_MIC_PRE_PAD: return "SendMicPrePad";
    case MIDI_SEND_MIC_PRE_PP: return "SendMicPrePP";
    case MIDI_NEW_SOURCE: return "NewSource";
    case MIDI_SOURCE_SELECTOR_SETTINGS: return "SourceSelectorSettings";
    }
    return "?";
}

cUnitMIDIManager::cUnitMIDIManager(char const* name, cMixer* mixer, cMixMixer* mixMixer,
                                   cPlaybackManager* playbackManager, cMIDISoftControlManager* softControls,
                                   cMixerConfigurationBase& mixerConfiguration, cAudioCoreDM* audioCore,
                                   UBYTE numberOfInputs)
    : cUnitStandInObject(name, NUMBER_OF_PARAMETERS), mMixer(mixer), mMixMixer(mixMixer),
      mPlaybackManager(playbackManager), mSoftControls(softControls), mMixerConfiguration(mixerConfiguration),
      mAudioCore(audioCore), mNumberOfInputs(numberOfInputs)
{
    if (mMixer)
        mMixer->SetUnitMIDIManager(this);
    if (mMixMixer)
        mMixMixer->SetUnitMIDIManager(this);
}

cUnitMIDIManager::~cUnitMIDIManager()
{
    if (mMixer && mMixer->GetUnitMIDIManager() == this)
        mMixer->SetUnitMIDIManager(nullptr);
    if (mMixMixer && mMixMixer->GetUnitMIDIManager() == this)
        mMixMixer->SetUnitMIDIManager(nullptr);
}

void cUnitMIDIManager::Report(eMIDIReport report, int a, int b, int c, QByteArray const& text)
{
    if (mReports.size() >= MAX_REPORTS) {
        mReports.pop_front();
        ++mDropped;
    }
    mReports.push_back({report, {a, b, c}, text});
}

void cUnitMIDIManager::SendInputMainGain(UBYTE input, UWORD gain) { Report(MIDI_SEND_INPUT_MAIN_GAIN, input, gain); }
void cUnitMIDIManager::SyncInputMainGain(UBYTE input, UWORD gain) { Report(MIDI_SYNC_INPUT_MAIN_GAIN, input, gain); }
void cUnitMIDIManager::SendInputMute(UBYTE input, bool mute) { Report(MIDI_SEND_INPUT_MUTE, input, mute); }
void cUnitMIDIManager::SendZoneMainGain(UBYTE zone, UWORD gain) { Report(MIDI_SEND_ZONE_MAIN_GAIN, zone, gain); }
void cUnitMIDIManager::SyncZoneMainGain(UBYTE zone, UWORD gain) { Report(MIDI_SYNC_ZONE_MAIN_GAIN, zone, gain); }
void cUnitMIDIManager::SendZoneMute(UBYTE zone, bool mute) { Report(MIDI_SEND_ZONE_MUTE, zone, mute); }
void cUnitMIDIManager::SendGroupGain(UBYTE group, UWORD gain) { Report(MIDI_SEND_GROUP_GAIN, group, gain); }
void cUnitMIDIManager::SyncGroupGain(UBYTE group, UWORD gain) { Report(MIDI_SYNC_GROUP_GAIN, group, gain); }
void cUnitMIDIManager::SendGroupMute(UBYTE group, bool mute) { Report(MIDI_SEND_GROUP_MUTE, group, mute); }

void cUnitMIDIManager::SendInputSendGain(UBYTE input, UBYTE zone, UWORD gain)
{
    Report(MIDI_SEND_INPUT_SEND_GAIN, input, zone, gain);
}

void cUnitMIDIManager::SyncInputSendGain(UBYTE input, UBYTE zone, UWORD gain)
{
    Report(MIDI_SYNC_INPUT_SEND_GAIN, input, zone, gain);
}

void cUnitMIDIManager::SendInputSendMute(UBYTE input, UBYTE zone, bool mute)
{
    Report(MIDI_SEND_INPUT_SEND_MUTE, input, zone, mute);
}

void cUnitMIDIManager::SendMixSendGain(UBYTE source, UBYTE destination, UWORD gain)
{
    Report(MIDI_SEND_MIX_SEND_GAIN, source, destination, gain);
}

void cUnitMIDIManager::SyncMixSendGain(UBYTE source, UBYTE destination, UWORD gain)
{
    Report(MIDI_SYNC_MIX_SEND_GAIN, source, destination, gain);
}

void cUnitMIDIManager::SendMixSendMute(UBYTE source, UBYTE destination, bool mute)
{
    Report(MIDI_SEND_MIX_SEND_MUTE, source, destination, mute);
}

void cUnitMIDIManager::SendMicPreGain(UBYTE channel, SWORD gain)
{
    if (channel < MAX_INPUTS)
        mMicPreGain[channel] = gain;
    Report(MIDI_SEND_MIC_PRE_GAIN, channel, gain);
}

void cUnitMIDIManager::SendMicPrePad(UBYTE channel, bool on)
{
    if (channel < MAX_INPUTS)
        mMicPrePad[channel] = on;
    Report(MIDI_SEND_MIC_PRE_PAD, channel, on);
}

void cUnitMIDIManager::SendMicPrePP(UBYTE channel, bool on)
{
    if (channel < MAX_INPUTS)
        mMicPrePP[channel] = on;
    Report(MIDI_SEND_MIC_PRE_PP, channel, on);
}

void cUnitMIDIManager::SendInputTrim(UBYTE channel, UWORD trim)
{
    if (channel < MAX_INPUTS)
        mInputTrim[channel] = trim;
    Report(MIDI_SEND_INPUT_TRIM, channel, trim);
}

void cUnitMIDIManager::NewSource(UBYTE zone, UBYTE source, UBYTE colour, char const* name)
{
    Report(MIDI_NEW_SOURCE, zone, source, colour, QByteArray(name ? name : ""));
}

void cUnitMIDIManager::SourceSelectorSettings(cSourceSelectorController& controller)
{
    Report(MIDI_SOURCE_SELECTOR_SETTINGS, controller.GetZone());
}
