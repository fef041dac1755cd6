#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"


cUnitMIDIManager::cUnitMIDIManager(char const* name, cMixer* mixer, cMixMixer* mixMixer,
                                   cPlaybackManager* playbackManager, cMIDISoftControlManager* softControls,
                                   cMixerConfigurationBase& mixerConfiguration, cAudioCoreDM* audioCore,
                                   UBYTE numberOfInputs)
    : cUnitStandInObject(name, NUMBER_OF_PARAMETERS), mMixer(mixer), mMixMixer(mixMixer),
      mPlaybackManager(playbackManager), mSoftControls(softControls), mMixerConfiguration(mixerConfiguration),
      mAudioCore(audioCore), mNumberOfInputs(numberOfInputs)
{
}

void cUnitMIDIManager::SendMicPreGain(UBYTE channel, SWORD gain)
{
    if (channel < MAX_INPUTS)
        mMicPreGain[channel] = gain;
}

void cUnitMIDIManager::SendMicPrePad(UBYTE channel, bool on)
{
    if (channel < MAX_INPUTS)
        mMicPrePad[channel] = on;
}

void cUnitMIDIManager::SendMicPrePP(UBYTE channel, bool on)
{
    if (channel < MAX_INPUTS)
        mMicPrePP[channel] = on;
}

void cUnitMIDIManager::SendInputTrim(UBYTE channel, UWORD trim)
{
    if (channel < MAX_INPUTS)
        mInputTrim[channel] = trim;
}
