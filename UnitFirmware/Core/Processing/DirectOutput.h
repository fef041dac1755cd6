#pragma once
// The direct output of an input channel ("Direct Output, Input Channel %02d"): a tap of the
// input chain, picked by a source point, sent out with its own trim and, on request,
// following the channel's fader, its mute or its total main gain. The source point and the
// follow options come from "Global Direct Outputs", which links them to every input's
// direct output; fader, mute and total gain come from "Mixer" (the left input's, for a
// stereo pair). The output stays silent until the global settings have arrived.
//
// Parameters: 0 (4096) source point, 1 (4097) trim (gain word, stored), 2-4 (4098-4100)
// follow fader, follow mute, follow all, 5 (4101) the channel's total main gain; methods 256
// and 257 take the channel fader gain and mute. Status record (version 1, 3 bytes):
// version, trim (SWORD, 1/256 dB).
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

class cDirectOutputDriver;
class cFPGAInputProc;
class cNonVolatileStorageManager;

// Where a direct output taps its input channel.
enum eInputChannelSourcePoint : UBYTE {
    INPUT_SOURCE_POST_PREAMP = 0,
    INPUT_SOURCE_POST_GATE = 2,
    INPUT_SOURCE_POST_INSERT_A_RETURN = 3,
    INPUT_SOURCE_POST_PEQ = 4,
    INPUT_SOURCE_POST_COMPRESSOR = 5,
    INPUT_SOURCE_POST_INSERT_B_RETURN = 6,
    INPUT_SOURCE_POST_DELAY = 7,
};

class cDirectOutput : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 6;
    static constexpr UWORD SENTINEL_BEGINNING = 55709;   // 0xD99D
    static constexpr UWORD SENTINEL_END = 47685;         // 0xBA45
    static constexpr UBYTE DIRECT_OUTPUT_VERSION = 1;
    static constexpr int STATUS_LENGTH = 3;
    static constexpr UWORD M_CHANNEL_FADER_GAIN = 256;
    static constexpr UWORD M_CHANNEL_MUTE = 257;
    // "Mixer" parameters of input c: gain, mute, total main gain.
    static constexpr UWORD MIXER_INPUT_GAIN = 28672;
    static constexpr UWORD MIXER_INPUT_MUTE = 28800;
    static constexpr UWORD MIXER_TOTAL_INPUT_MAIN_GAIN = 28864;
    // A result this close to 0 dB is written as 0 dB (about 0.2 dB).
    static constexpr SWORD UNITY_WINDOW = 51;

    enum eParameter : UWORD {
        SOURCE_POINT = 0,
        TRIM = 1,
        FOLLOW_FADER = 2,
        FOLLOW_MUTE = 3,
        FOLLOW_ALL = 4,
        TOTAL_MAIN_GAIN = 5,
    };

    cDirectOutput(char const* name, cDirectOutputDriver* driver, cNonVolatileStorageManager* storage, UBYTE channel,
                  bool stereo, bool forceDefaults);
    ~cDirectOutput() override;

    // Trim 0 dB, applied and sent.
    void LoadDefaults();
    void Reset() { LoadDefaults(); }
    void SetSource(eInputChannelSourcePoint point);
    void UpdateDriverSource();
    void SetTrim(SWORD trim);
    // Takes the links to "Mixer" down and up again for the new pairing.
    void SetStereo(bool stereo);
    // Links (or, with remove, unlinks) the channel's fader, mute and total gain from "Mixer".
    void CreateAssignments(bool remove);

    // The gain the output is at for the settings given, 1/256 dB, -32767 off.
    static SWORD OutputGain(SWORD trim, bool followFader, bool followMute, bool followAll, SWORD fader, bool mute,
                            SWORD total);

    UBYTE GetSource() const { return mSource; }
    SWORD GetTrim() const;
    bool GetFollowFader() const { return mFollowFader; }
    bool GetFollowMute() const { return mFollowMute; }
    bool GetFollowAll() const { return mFollowAll; }
    bool GetSettingsReceived() const { return mSettingsReceived; }
    bool IsStereo() const { return mStereo; }
    UBYTE GetChannel() const { return mChannel; }
    // The "Mixer" input whose fader, mute and total gain the output follows.
    UBYTE GetMixerInput() const;
    cStoredCells const& Cells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;
    void OtherMessage(cTWNetMessage& message) override;

private:
    void StoreTrim(SWORD trim);
    void UpdateDriverTrim();

    cDirectOutputDriver* mDriver;
    UBYTE mChannel;
    bool mStereo;
    cStoredCells mCells;
    UBYTE* mTrim;
    // Until the global settings arrive, the global object's default point.
    UBYTE mSource = INPUT_SOURCE_POST_GATE;
    bool mFollowFader = false;
    bool mFollowMute = false;
    bool mFollowAll = false;
    bool mMute = true;
    SWORD mFaderGain = -32767;
    SWORD mTotalGain = -32767;
    bool mSettingsReceived = false;
};

class cDirectOutputDriver : public cSingleObjectBlock<cDirectOutput>
{
public:
    cDirectOutputDriver(char const* name, UBYTE channel, bool stereo, cNonVolatileStorageManager* storage,
                        cFPGAInputProc* processor, ULONG address, bool forceDefaults = false);

    // Writes a source point.
    void SetSource(eInputChannelSourcePoint point);
    // Writes the coefficient of a gain, a gain within about 0.2 dB of 0 dB as 0 dB.
    void SetTrim(SWORD gain);

    cDirectOutput* GetDirectOutput() const { return mObject; }
    ULONG GetAddress() const { return mAddress; }

private:
    cFPGAInputProc* mProcessor;
    ULONG mAddress;
};
