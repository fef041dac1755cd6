#pragma once
// "MIDI Manager": the unit's MIDI mapping, as far as the unit has one without its control
// surfaces. It gives itself to the zone mixer and the zone send matrix, and takes what the
// unit's objects report to MIDI (levels, mutes, sends, trims, mic pres, source selectors):
// each report is kept, in order, as the call and its arguments; nothing is transmitted, as
// the unit has no MIDI port and no MIDI connection yet. A Send report stands for a value sent
// as MIDI, a Sync report for a value only noted as what MIDI last knew.
// stand-in: the control surfaces' MIDI mapping (MIDI in and out, TCP MIDI relays) replaces it.
#include "UnitFirmware/Core/UnitStandInObject.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <cstddef>
#include <deque>

class cAudioCoreDM;
class cMIDISoftControlManager;
class cMixMixer;
class cMixer;
class cMixerConfigurationBase;
class cPlaybackManager;
class cSourceSelectorController;

enum eMIDIReport : UBYTE {
    MIDI_SEND_INPUT_MAIN_GAIN,
    MIDI_SYNC_INPUT_MAIN_GAIN,
    MIDI_SEND_INPUT_MUTE,
    MIDI_SEND_ZONE_MAIN_GAIN,
    MIDI_SYNC_ZONE_MAIN_GAIN,
    MIDI_SEND_ZONE_MUTE,
    MIDI_SEND_GROUP_GAIN,
    MIDI_SYNC_GROUP_GAIN,
    MIDI_SEND_GROUP_MUTE,
    MIDI_SEND_INPUT_SEND_GAIN,
    MIDI_SYNC_INPUT_SEND_GAIN,
    MIDI_SEND_INPUT_SEND_MUTE,
    MIDI_SEND_MIX_SEND_GAIN,
    MIDI_SYNC_MIX_SEND_GAIN,
    MIDI_SEND_MIX_SEND_MUTE,
    MIDI_SEND_INPUT_TRIM,
    MIDI_SEND_MIC_PRE_GAIN,
    MIDI_SEND_MIC_PRE_PAD,
    MIDI_SEND_MIC_PRE_PP,
    MIDI_NEW_SOURCE,
    MIDI_SOURCE_SELECTOR_SETTINGS,
};

// One report: the call and its arguments in the call's order (channel numbers first, then
// the value: a gain word, a trim word, a GAIN, 0 or 1 for a switch); unused arguments are 0.
struct sMIDIReport {
    eMIDIReport mReport;
    int mArguments[3];
    QByteArray mText;   // a source's name

    bool operator==(sMIDIReport const& other) const
    {
        return mReport == other.mReport && mArguments[0] == other.mArguments[0] &&
               mArguments[1] == other.mArguments[1] && mArguments[2] == other.mArguments[2] &&
               mText == other.mText;
    }
};

char const* MIDIReportName(eMIDIReport report);

class cUnitMIDIManager : public cUnitStandInObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 4;
    static constexpr int MAX_INPUTS = 64;
    // Reports kept; the oldest go first (a full status recall of a 64-channel unit reports
    // a little over four thousand values).
    static constexpr size_t MAX_REPORTS = 16384;

    // Gives itself to the mixer and the mix mixer (which report their present values).
    cUnitMIDIManager(char const* name, cMixer* mixer, cMixMixer* mixMixer, cPlaybackManager* playbackManager,
                     cMIDISoftControlManager* softControls, cMixerConfigurationBase& mixerConfiguration,
                     cAudioCoreDM* audioCore, UBYTE numberOfInputs);
    // The mixer and the mix mixer must still exist: it takes itself back from them.
    ~cUnitMIDIManager() override;

    // The zone mixer's and the zone send matrix's reports (gain words, switches).
    void SendInputMainGain(UBYTE input, UWORD gain);
    void SyncInputMainGain(UBYTE input, UWORD gain);
    void SendInputMute(UBYTE input, bool mute);
    void SendZoneMainGain(UBYTE zone, UWORD gain);
    void SyncZoneMainGain(UBYTE zone, UWORD gain);
    void SendZoneMute(UBYTE zone, bool mute);
    void SendGroupGain(UBYTE group, UWORD gain);
    void SyncGroupGain(UBYTE group, UWORD gain);
    void SendGroupMute(UBYTE group, bool mute);
    void SendInputSendGain(UBYTE input, UBYTE zone, UWORD gain);
    void SyncInputSendGain(UBYTE input, UBYTE zone, UWORD gain);
    void SendInputSendMute(UBYTE input, UBYTE zone, bool mute);
    void SendMixSendGain(UBYTE source, UBYTE destination, UWORD gain);
    void SyncMixSendGain(UBYTE source, UBYTE destination, UWORD gain);
    void SendMixSendMute(UBYTE source, UBYTE destination, bool mute);

    // The input channels' and mic pres' reports.
    void SendMicPreGain(UBYTE channel, SWORD gain);
    void SendMicPrePad(UBYTE channel, bool on);
    void SendMicPrePP(UBYTE channel, bool on);
    void SendInputTrim(UBYTE channel, UWORD trim);
    // The source selectors' reports: a new source of a zone, a selector's settings.
    void NewSource(UBYTE zone, UBYTE source, UBYTE colour, char const* name);
    void SourceSelectorSettings(cSourceSelectorController& controller);

    // What was reported, oldest first.
    std::deque<sMIDIReport> const& GetReports() const { return mReports; }
    void ClearReports() { mReports.clear(); }
    // Reports dropped because the record was full.
    size_t GetDroppedReports() const { return mDropped; }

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
    void Report(eMIDIReport report, int a = 0, int b = 0, int c = 0, QByteArray const& text = QByteArray());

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
    std::deque<sMIDIReport> mReports;
    size_t mDropped = 0;
};
