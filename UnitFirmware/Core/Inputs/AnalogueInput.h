#pragma once
// One analogue input socket with a mic pre ("Unit Analogue Input, Number %02d" and the
// expanders' inputs): gain, pad and phantom power kept in non-volatile storage and driven
// through the input driver that owns the socket. A pad or phantom switch runs inside a short
// mute so that it is not heard; whole-decibel gain steps are reported as a gain-tracking
// delta (parameter 5) so that the channel's digital trim can keep the level.
//
// Parameters: 1 (4097) gain word, tracked; 2 (4098) gain word, not tracked; 3 (4099) phantom
// power; 4 (4100) pad; 5 (4101) gain-tracking delta (sent only). Status record (version 1,
// 5 bytes): version, gain (SWORD, 1/256 dB), pad, phantom power. The scene engine's change
// tracking is answered too: 18 switches it, 15 asks for the status, 19 for a relative one.
// The input takes the action tick only while a switching cycle runs.
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TickWhileBusy.h"

class cInputDriverBase;
class cNonVolatileStorageManager;

class cAnalogueInput : public cNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 6;
    static constexpr UWORD SENTINEL_BEGINNING = 4900;   // 0x1324
    static constexpr UWORD SENTINEL_END = 10280;        // 0x2828
    static constexpr SWORD DEFAULT_GAIN = 6912;         // 27 dB
    static constexpr UBYTE ANALOGUE_INPUT_VERSION1 = 1;
    static constexpr int STATUS_LENGTH = 5;
    static constexpr UBYTE NUMBER_OF_FRAMES_FOR_MUTING_PHASE = 5;
    static constexpr UBYTE NUMBER_OF_FRAMES_FOR_HOLD_PHASE = 20;
    static constexpr SWORD RELATIVE_GAIN_MIN = 1280;    // 5 dB
    static constexpr SWORD RELATIVE_GAIN_MAX = 15360;   // 60 dB
    static constexpr SWORD MAX_TRACKING_DELTA = 32512;  // 127 dB

    enum eMethod : UWORD {
        M_GAIN_TRACKED = PARAMETER_BASE + 1,
        M_GAIN = PARAMETER_BASE + 2,
        M_PHANTOM_POWER = PARAMETER_BASE + 3,
        M_PAD = PARAMETER_BASE + 4,
        M_GAIN_TRACKING_DELTA = PARAMETER_BASE + 5,
        M_SET_STATUS_WITH_DELTA = 256,
    };
    enum eSwitchingState : UBYTE { SWITCH_IDLE = 0, SWITCH_MUTING = 1, SWITCH_SWITCHING = 2, SWITCH_HOLDING = 3 };

    cAnalogueInput(cNonVolatileStorageManager& storage, cInputDriverBase* driver, UWORD port, const char* name);
    ~cAnalogueInput() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    void SetGain(UWORD word, bool untracked);
    void SetRecallFilter(bool filter) { mRecallFilter = filter; }
    // MIDI control: applied and announced, never echoed back to MIDI, no tracking delta.
    void MIDISetGain(SWORD gain);
    void MIDISetPad(bool on);
    void MIDISetPhPwr(bool on);
    void ResetStatus();

    SWORD GetGain() const;
    bool GetPad() const { return *mPad != 0; }
    bool GetPhantomPower() const { return *mPhantomPower != 0; }
    UWORD GetPort() const { return mPort; }
    bool GetRecallFilter() const { return mRecallFilter; }
    UBYTE GetSwitchingState() const { return mSwitchingState; }
    SWORD GetTrackedGain() const { return mTrackedGain; }
    bool IsTrackingChanges() const { return mTracking; }
    bool HasChangedSinceTracking() const { return mChanged; }
    cStoredCells const& Cells() const { return mCells; }

    // current + new - old, held within 5-60 dB.
    static SWORD AddRelativeGain(SWORD oldGain, SWORD newGain, SWORD current);
    static SWORD WholeDecibels(SWORD gain) { return SWORD(gain & ~0xFF); }

private:
    struct sStatus {
        SWORD mGain = 0;
        bool mPad = false;
        bool mPhantom = false;
    };
    // Reads the status record at position. False (logged, nothing read) when the record is
    // short or of another version.
    bool ReadStatus(cTWNetMessage const& message, int position, sStatus& status);
    // Takes a record's values: each that differs is stored, applied and announced.
    void ApplyStatus(sStatus const& status);
    void SetStatusFromMessage(cTWNetMessage const& message, bool withDelta);
    void WriteStatus(cTWNetMessage& out, SWORD gain) const;
    void ReplyStatus(cTWNetMessage const& request, SWORD gain);
    void UpdateAbsoluteStatus(cTWNetMessage const& request);
    void UpdateRelativeStatus(cTWNetMessage const& request);
    void SetTrackingChanges(cTWNetMessage const& request);
    void SetPhantomOrPad(cTWNetMessage& message, bool pad);
    void StoreGain(SWORD gain);
    void StartSwitchingCycle();
    void DoGainTrackingDelta();
    void InformOtherObjectsOfGainChange();
    void InformOtherObjectsOfPadChange();
    void InformOtherObjectsOfPhantomPowerChange();
    void SendNewGainDeltaForGainCompensation(SWORD delta);
    void SendWord(UWORD method, UWORD word);
    void SendByte(UWORD method, UBYTE byte);
    // Sends the outgoing message as method to every linked object.
    void InformLinked(UWORD method);
    void Reply(cTWNetMessage const& request, UWORD method);
    // While changes are tracked and none came since, answers M_REPLY_FAIL and returns true.
    bool RefusedUnchanged(cTWNetMessage const& request);

    cInputDriverBase* mDriver;
    UWORD mPort;
    cStoredCells mCells;
    UBYTE* mGain;
    UBYTE* mPad;
    UBYTE* mPhantomPower;
    cTWNetMessage mOutgoing;

    UBYTE mSwitchingState = SWITCH_IDLE;
    UBYTE mFrameCounter = 0;
    // Ticked only while a switching cycle runs.
    cTickWhileBusy mTicks;
    SWORD mTrackedGain = 0;
    bool mRecallFilter = false;
    bool mTracking = false;
    bool mChanged = false;
};
