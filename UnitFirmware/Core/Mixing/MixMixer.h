#pragma once
// "Mix Mixer": the zone send matrix. Besides its inputs, a zone can be fed from other zones
// (zone-to-zone sends), and a zone with a crossover feeds the mixes of its crossover ways.
// Both are mix-to-mix crosspoints of the FPGA mixing engine. The object keeps the sends
// (gain with its crossfade, mute, on switch per source and destination mix), works out the
// result gain of every mix-to-mix crosspoint (the priority ducker's ducking added to sends
// into a zone, each crossover zone routed to its way mixes at 0 dB) and has its driver write
// the coefficients.
//
// Parameters (method 4096 + n, s source and d destination mix): result gains 4096 + 64s + d
// (read-outs), send gains 8192 + 64s + d, fade lengths 12288 + 64s + d, mutes 16384 + 64s + d,
// on switches 20480 + 64s + d. Status version 2: 2, M, then for every source and within it
// every destination the send gain (SWORD), fade length (UWORD), mute and on (a byte each).
#include "UnitFirmware/Core/Mixing/CrosspointMatrix.h"

#include "TWNet/Core/TWNetTypes.h"

class cFPGAMixer;
class cMixMixerDriver;
class cMixerConfigurationBase;
class cMultiPriorityDucker;
class cNonVolatileStorageManager;
class cUnitMIDIManager;

// The send-source index a mix-to-mix crosspoint carries in its word's low four bits.
enum eMixMixSendSourceIndex : UBYTE {
    MIX_MIX_SEND_SOURCE_INDEX = 3,
};

class cMixMixer : public cCrosspointMatrix
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 20480;
    static constexpr UWORD START_SENTINEL = 47793;
    static constexpr UWORD END_SENTINEL = 53681;
    static constexpr SWORD STEREO_INTO_MONO_GAIN = -1536;   // each side of a stereo pair into a mono zone
    // Parameter numbers (method less 4096) of send (0, 0) of each kind.
    enum eParameter : UWORD {
        RESULT_GAIN = 0,
        SEND_GAIN = 4096,
        SEND_FADE_LENGTH = 8192,
        SEND_MUTE = 12288,
        SEND_ON = 16384,
    };

    cMixMixer(cMixMixerDriver* driver, cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
              UBYTE mixes, cMultiPriorityDucker* ducker);
    ~cMixMixer() override;

    // The result gain a crosspoint should have now, and the two cases it is made of.
    GAIN CalculateGain(UBYTE source, UBYTE destination) const override;
    GAIN CalculateZoneToZoneGain(UBYTE source, UBYTE destination) const;
    GAIN CalculateXOverGains(UBYTE source, UBYTE destination) const;
    // Every source's crosspoint into one mix worked out and written.
    void CalculateZoneXpointGains(UBYTE destination);
    void CalculateZoneXOverChannelNumberBases();

    void MixerConfigurationChanged() override;

    // The unit's MIDI mapping.
    void SetUnitMIDIManager(cUnitMIDIManager* manager);
    void SyncMIDIStashes();
    void MIDISetZoneSendGain(UBYTE source, UBYTE destination, UWORD word);
    void MIDISetZoneSendMute(UBYTE source, UBYTE destination, bool mute);
    void MIDIGetZoneSendGain(UBYTE source, UBYTE destination);
    void MIDIGetZoneSendMute(UBYTE source, UBYTE destination);

    // Settings and state as they stand (outside the mixes: an off send, a result of off).
    sGainXFade GetSendGain(UBYTE source, UBYTE destination) const { return GetCrosspointGain(source, destination); }
    bool GetSendMute(UBYTE source, UBYTE destination) const { return GetCrosspointMute(source, destination); }
    bool GetSendOn(UBYTE source, UBYTE destination) const { return GetCrosspointOn(source, destination); }
    GAIN GetResultGain(UBYTE source, UBYTE destination) const { return GetAppliedGain(source, destination); }
    // First way mix of a crossover zone and its way count (0, 0 for a zone without ways).
    UBYTE GetXOverBase(UBYTE zone) const { return zone < GetNumberOfMixes() ? mXOverBase[zone] : 0; }
    UBYTE GetXOverWays(UBYTE zone) const { return zone < GetNumberOfMixes() ? mXOverWays[zone] : 0; }
    cMultiPriorityDucker* GetDucker() const { return mDucker; }
    cUnitMIDIManager* GetUnitMIDIManager() const { return mMIDIManager; }

protected:
    bool IsRecallSafe(eKind kind, UBYTE source, UBYTE destination) const override;
    void SettingTaken(eKind kind, UBYTE source, UBYTE destination, UWORD value) override;
    void StatusTaken() override { SyncMIDIStashes(); }

private:
    // A send gain or mute from MIDI, applied and announced on the send's parameter.
    void MIDISetSend(eKind kind, UBYTE source, UBYTE destination, UWORD value);
    void MIDISendGain(UBYTE source, UBYTE destination, UWORD word);
    void MIDISyncGain(UBYTE source, UBYTE destination, UWORD word);
    void MIDISendMute(UBYTE source, UBYTE destination, bool mute);

    cMultiPriorityDucker* mDucker;
    UBYTE mXOverBase[MAX_MIXES] = {};
    UBYTE mXOverWays[MAX_MIXES] = {};
    cUnitMIDIManager* mMIDIManager = nullptr;
};

class cMixMixerDriver : public cCrosspointMatrixDriver
{
public:
    // Builds the "Mix Mixer" object as well; its results are written at once.
    cMixMixerDriver(cNonVolatileStorageManager& storage, cFPGAMixer* mixer, cMixerConfigurationBase& configuration,
                    UBYTE mixes, cMultiPriorityDucker* ducker);
    ~cMixMixerDriver() override;

    // Writes the coefficient of a result gain to crosspoint (source, destination).
    void SetMatrixGain(UBYTE source, UBYTE destination, GAIN gain) override;
    // The crosspoint word of a gain: the table 1 coefficient with the send-source index in
    // its low four bits; 0 below about -103.9 dB and for off.
    static ULONG CoefficientWord(GAIN gain);

    cMixMixer* GetMixMixer() const;
};
