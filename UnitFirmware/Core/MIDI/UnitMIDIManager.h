#pragma once
// "MIDI Manager": the unit's MIDI control surface. MIDI reaches it as off-node MIDI on its
// parameter 4096 (from the TCP MIDI connections, and the MIDI strings of keys and scenes); it
// maps notes, NRPN controller messages, program changes and system exclusive commands onto
// mutes, levels, sends, trims, mic pres, scene recall, source selectors, playback and the MIDI
// soft controls, and reports the same things as MIDI to every linked object when they change
// or are asked for. Values received are kept per target and applied together on the next
// action tick, so several values for one target between two ticks reach the unit once.
//
// Channels count from the base channel b: b addresses the inputs, b + 1 the zones, b + 2 the
// control groups.
#include "UnitFirmware/Core/MIDI/MIDIManager.h"

#include "TWNet/Core/TWNetTypes.h"

class cAudioCoreDM;
class cMIDISoftControlManager;
class cMixMixer;
class cMixer;
class cMixerConfigurationBase;
class cPlaybackManager;
class cSourceSelectorController;

class cUnitMIDIManager : public cMIDIManager
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 4;
    static constexpr UWORD SCENE_PARAMETER = 2;        // 4098: scene number to and from the scene engine
    static constexpr UWORD LAST_SCENE_PARAMETER = 3;   // 4099: last recalled scene
    static constexpr UWORD LAST_SCENE_ENGINE_PARAMETER = 5;   // "Unit Scene Manager" 4101
    static constexpr int MAX_INPUTS = 64;
    static constexpr int MAX_ZONES = 64;
    static constexpr int MAX_GROUPS = 32;
    static constexpr int MAX_NUMBER_BANK_SELECTS = 4;
    static constexpr UWORD MAX_SCENE = 500;
    static constexpr int MAX_SOURCES = 20;
    // The NRPN parameters (CC 98) of the mapping.
    enum eNRPN : UBYTE { NRPN_LEVEL = 23, NRPN_TRIM = 24, NRPN_PREAMP_GAIN = 25, NRPN_PAD = 26, NRPN_PHANTOM = 27,
                         NRPN_LEVEL_STEP = 32 };
    // System exclusive commands.
    enum eCommand : UBYTE { SYSEX_REQUEST = 1, SYSEX_SEND_LEVEL = 2, SYSEX_SEND_MUTE = 3, SYSEX_SEND_STEP = 4,
                            SYSEX_PLAY = 6, SYSEX_SOFT_CONTROL = 7, SYSEX_SOURCE_SELECT = 8, SYSEX_NAME_REQUEST = 9,
                            SYSEX_NAME = 10, SYSEX_COLOUR_REQUEST = 11, SYSEX_COLOUR = 12 };
    static constexpr int SYSEX_HEADER = 9;   // F0, identifier, 50 12 01 00, then the channel byte

    // Gives itself to the mixer and the mix mixer (which bring its levels up to date).
    cUnitMIDIManager(char const* name, cMixer* mixer, cMixMixer* mixMixer, cPlaybackManager* playbackManager,
                     cMIDISoftControlManager* softControls, cMixerConfigurationBase& mixerConfiguration,
                     cAudioCoreDM* audioCore, UBYTE numberOfInputs);
    // The mixer and the mix mixer must still exist: it takes itself back from them.
    ~cUnitMIDIManager() override;

    // Links it to "Unit Scene Manager"; the unit calls it once the scene engine exists.
    void LinkSceneEngine();

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;

    bool ProcessNoteOn(UBYTE channel, UBYTE note, UBYTE velocity) override;
    bool ProcessControlChange(UBYTE channel, UBYTE controller, UBYTE value, bool fromNetwork) override;
    bool ProcessProgramChange(UBYTE program) override;
    bool ProcessSysex() override;
    bool MIDIChannelIsValid(UBYTE status) override;

    // Reports: the unit's objects call them when a value changes and when MIDI asks for it.
    void SendInputMute(UBYTE input, bool mute);
    void SendZoneMute(UBYTE zone, bool mute);
    void SendGroupMute(UBYTE group, bool mute);
    void SendInputMainGain(UBYTE input, UWORD gain);
    void SendZoneMainGain(UBYTE zone, UWORD gain);
    void SendGroupGain(UBYTE group, UWORD gain);
    void SendInputTrim(UBYTE input, UWORD trim);
    void SendMicPreGain(UBYTE input, SWORD gain);
    void SendMicPrePad(UBYTE input, bool on);
    void SendMicPrePP(UBYTE input, bool on);
    void SendInputSendMute(UBYTE input, UBYTE zone, bool mute);
    void SendInputSendGain(UBYTE input, UBYTE zone, UWORD gain);
    void SendMixSendMute(UBYTE source, UBYTE destination, bool mute);
    void SendMixSendGain(UBYTE source, UBYTE destination, UWORD gain);
    void SendSceneNumber();
    void SourceSelectorSettings(cSourceSelectorController& controller);
    // Note the value a Send would have sent, sending nothing.
    void SyncInputMainGain(UBYTE input, UWORD gain);
    void SyncZoneMainGain(UBYTE zone, UWORD gain);
    void SyncGroupGain(UBYTE group, UWORD gain);
    void SyncInputSendGain(UBYTE input, UBYTE zone, UWORD gain);
    void SyncMixSendGain(UBYTE source, UBYTE destination, UWORD gain);

    // Applies every value received since the last tick.
    void UpdateSettingsFromMIDI();
    void LastSceneNumber(UWORD scene);

    static UWORD MIDIByteToCCValue(UBYTE value);
    static UBYTE CCValueToMIDIByte(UWORD gain);
    static UWORD MIDIByteToTrim(UBYTE value);
    static UBYTE CCTrimValueToMIDIByte(UWORD trim);
    static SWORD MIDIByteToMicPreGain(UBYTE value);
    static UBYTE MicPreGainToMIDIByte(SWORD gain);
    static bool MIDIByteToBool(UBYTE value) { return value > 63; }
    static UBYTE BoolToMIDIByte(bool on) { return on ? 127 : 63; }

    // The values kept (7-bit MIDI values; switches 0 or 1): what was received, or last sent.
    UBYTE GetInputLevel(UBYTE input) const { return input < MAX_INPUTS ? mInputLevel[input].value : 0; }
    UBYTE GetZoneLevel(UBYTE zone) const { return zone < MAX_ZONES ? mZoneLevel[zone].value : 0; }
    UBYTE GetGroupLevel(UBYTE group) const { return group < MAX_GROUPS ? mGroupLevel[group].value : 0; }
    UBYTE GetInputSendLevel(UBYTE input, UBYTE zone) const
    {
        return input < MAX_INPUTS && zone < MAX_ZONES ? mInputSendLevel[input][zone].value : 0;
    }
    UBYTE GetMixSendLevel(UBYTE source, UBYTE destination) const
    {
        return source < MAX_ZONES && destination < MAX_ZONES ? mMixSendLevel[source][destination].value : 0;
    }
    UBYTE GetInputTrim(UBYTE input) const { return input < MAX_INPUTS ? mTrim[input].value : 0; }
    UBYTE GetMicPreGain(UBYTE input) const { return input < MAX_INPUTS ? mPreampGain[input].value : 0; }
    bool GetMicPrePad(UBYTE input) const { return input < MAX_INPUTS && mPad[input].value; }
    bool GetMicPrePP(UBYTE input) const { return input < MAX_INPUTS && mPhantom[input].value; }
    UBYTE GetBank() const { return mBank; }
    UWORD GetLastScene() const { return mLastScene; }

    UBYTE GetNumberOfInputs() const { return mNumberOfInputs; }
    cMixer* GetMixer() const { return mMixer; }
    cMixMixer* GetMixMixer() const { return mMixMixer; }
    cPlaybackManager* GetPlaybackManager() const { return mPlaybackManager; }
    cMIDISoftControlManager* GetSoftControlManager() const { return mSoftControls; }
    cMixerConfigurationBase& GetMixerConfiguration() const { return mMixerConfiguration; }
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }

private:
    struct sKept {
        UBYTE value = 0;
        bool pending = false;
    };
    struct sControllerState {
        UBYTE parameter = 0;
        UBYTE index = 0;
    };

    UBYTE NumberOfZones() const;
    bool IsInput(UBYTE item) const { return item < mNumberOfInputs && item < MAX_INPUTS; }
    bool IsZone(UBYTE item) const { return item < NumberOfZones() && item < MAX_ZONES; }
    static bool IsGroup(UBYTE item) { return item < MAX_GROUPS; }
    // Whether channel and item name an existing input, zone or group.
    bool IsItem(UBYTE channel, UBYTE item) const;
    // A stereo pair is addressed through its first channel.
    UBYTE LeftInput(UBYTE input) const;
    UBYTE LeftZone(UBYTE zone) const;
    void Keep(sKept& kept, UBYTE value);
    static void Step(sKept& kept, UBYTE value);
    bool NewParameterValueMSB(UBYTE value, UBYTE parameter, UBYTE channel, UBYTE index);
    // Commands 2-4: source and destination named by channel bytes; false when either is
    // outside the configuration.
    bool SendTarget(UBYTE sourceChannel, UBYTE source, UBYTE destinationChannel, UBYTE destination,
                    bool& fromZone) const;
    bool SetSend(UBYTE command, UBYTE const* s);
    bool Request(UBYTE const* s, int dataLength);
    bool NameOrColour(UBYTE command, UBYTE channel, UBYTE index);
    // Sends a report: out of the port (where there is one) and to every linked object.
    void Report(UBYTE const* bytes, int length);
    int SysexHeader(UBYTE* out, UBYTE channel, UBYTE command) const;
    void SendSysexSend(UBYTE command, UBYTE sourceChannel, UBYTE source, UBYTE destination, UBYTE value);
    void SendNoteMute(UBYTE channel, UBYTE item, bool mute);
    void SendNRPN(UBYTE channel, UBYTE item, UBYTE parameter, UBYTE value);

    cMixer* mMixer;
    cMixMixer* mMixMixer;
    cPlaybackManager* mPlaybackManager;
    cMIDISoftControlManager* mSoftControls;
    cMixerConfigurationBase& mMixerConfiguration;
    cAudioCoreDM* mAudioCore;
    UBYTE mNumberOfInputs;
    sControllerState mControllerState[2];   // port MIDI, network MIDI
    bool mAnythingPending = false;
    sKept mInputMute[MAX_INPUTS];
    sKept mInputLevel[MAX_INPUTS];
    sKept mInputSendMute[MAX_INPUTS][MAX_ZONES];
    sKept mInputSendLevel[MAX_INPUTS][MAX_ZONES];
    sKept mZoneMute[MAX_ZONES];
    sKept mZoneLevel[MAX_ZONES];
    sKept mMixSendMute[MAX_ZONES][MAX_ZONES];
    sKept mMixSendLevel[MAX_ZONES][MAX_ZONES];
    sKept mGroupMute[MAX_GROUPS];
    sKept mGroupLevel[MAX_GROUPS];
    sKept mPreampGain[MAX_INPUTS];
    sKept mPad[MAX_INPUTS];
    sKept mPhantom[MAX_INPUTS];
    sKept mTrim[MAX_INPUTS];
    UBYTE mBank = 0;
    UWORD mLastScene = 0;
};
