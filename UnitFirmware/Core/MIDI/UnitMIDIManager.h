#pragma once
// "MIDI Manager": the unit's MIDI mapping.
// stand-in: the full MIDI manager, which maps MIDI messages onto the unit's objects, replaces it.
#include "UnitFirmware/Core/UnitStandInObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cAudioCoreDM;
class cMIDISoftControlManager;
class cMixMixer;
class cMixer;
class cMixerConfigurationBase;
class cPlaybackManager;
class cSourceSelectorController;

// "MIDI Manager" (4 parameters): the unit's MIDI mapping. The reports the audio core asks
// for are kept as the last value sent per input.
class cUnitMIDIManager : public cUnitStandInObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 4;
    static constexpr int MAX_INPUTS = 64;

    cUnitMIDIManager(char const* name, cMixer* mixer, cMixMixer* mixMixer, cPlaybackManager* playbackManager,
                     cMIDISoftControlManager* softControls, cMixerConfigurationBase& mixerConfiguration,
                     cAudioCoreDM* audioCore, UBYTE numberOfInputs);

    void SendMicPreGain(UBYTE channel, SWORD gain);
    void SendMicPrePad(UBYTE channel, bool on);
    void SendMicPrePP(UBYTE channel, bool on);
    void SendInputTrim(UBYTE channel, UWORD trim);
    void SourceSelectorSettings(cSourceSelectorController& controller) { (void)controller; }

    UBYTE GetNumberOfInputs() const { return mNumberOfInputs; }
    SWORD GetLastMicPreGain(UBYTE channel) const { return channel < MAX_INPUTS ? mMicPreGain[channel] : 0; }
    bool GetLastMicPrePad(UBYTE channel) const { return channel < MAX_INPUTS && mMicPrePad[channel]; }
    bool GetLastMicPrePP(UBYTE channel) const { return channel < MAX_INPUTS && mMicPrePP[channel]; }
    UWORD GetLastInputTrim(UBYTE channel) const { return channel < MAX_INPUTS ? mInputTrim[channel] : 0; }
    cMixer* GetMixer() const { return mMixer; }
    cMixMixer* GetMixMixer() const { return mMixMixer; }
    cPlaybackManager* GetPlaybackManager() const { return mPlaybackManager; }
    cMIDISoftControlManager* GetSoftControlManager() const { return mSoftControls; }
    cMixerConfigurationBase& GetMixerConfiguration() const { return mMixerConfiguration; }
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }

private:
    cMixer* mMixer;
    cMixMixer* mMixMixer;
    cPlaybackManager* mPlaybackManager;
    cMIDISoftControlManager* mSoftControls;
    cMixerConfigurationBase& mMixerConfiguration;
    cAudioCoreDM* mAudioCore;
    UBYTE mNumberOfInputs;
    SWORD mMicPreGain[MAX_INPUTS] = {};
    bool mMicPrePad[MAX_INPUTS] = {};
    bool mMicPrePP[MAX_INPUTS] = {};
    UWORD mInputTrim[MAX_INPUTS] = {};
};
