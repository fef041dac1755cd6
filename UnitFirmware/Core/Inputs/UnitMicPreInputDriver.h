#pragma once
// The unit's own analogue inputs: gain-controlled mic preamplifier, pad and phantom power
// per input, sent as one SPI frame to the mic-pre board. Each gain is split into an
// analogue step code and a digital trim (1/256 dB) applied in the router. Without hardware
// the board id comes from the unit type and the frames go to an SPI master that sends
// nothing.
#include "UnitFirmware/Core/Inputs/InputDriverBase.h"

#include "Common/FileLocations.h"
#include "TWNet/Core/TWNetTypes.h"

class cAnalogueInput;
class cAudioCoreDM;
class cChannelMapper;
class cHWGPIODriverBase;
class cNonVolatileStorageManager;
class cSPIMasterBase;

class cUnitMicPreInputDriver : public cInputDriverBase
{
public:
    static constexpr UWORD MAX_INPUTS = 12;
    static constexpr UWORD FRAME_LENGTH = 15;
    static constexpr SWORD MAX_GAIN = 60 * 256;
    static constexpr UWORD GAIN_TABLE_SIZE = 61;
    static constexpr SWORD GAIN_OFF = -32767;

    struct sGainEntry {
        UBYTE mCode;
        SWORD mTrim;
    };
    // Whole-dB entries, 0-60 dB.
    static const sGainEntry GAIN_TABLE[GAIN_TABLE_SIZE];
    // The entry for a gain in 1/256 dB: the gain is clamped to 0-60 dB first, so the
    // index never leaves the table; the fractional dB is dropped.
    static sGainEntry LookUpGain(SWORD gain, SWORD* clamped = nullptr);

    cUnitMicPreInputDriver(cSPIMasterBase* spi, cHWGPIODriverBase* gpio, nZRXUnitType::eZRXUnitType unitType);
    ~cUnitMicPreInputDriver() override;
    cUnitMicPreInputDriver(cUnitMicPreInputDriver const&) = delete;
    cUnitMicPreInputDriver& operator=(cUnitMicPreInputDriver const&) = delete;

    void SetGain(UWORD input, SWORD gain) override;
    void SetPad(UWORD input, bool on) override;
    void SetPhPwr(UWORD input, bool on) override;
    void MuteInput(UWORD input) override;
    void UnMuteInput(UWORD input) override;
    // The MIDI echo of a pad or phantom change made on the unit.
    void SendMIDIPad(UWORD input, bool on) override;
    void SendMIDIPhPwr(UWORD input, bool on) override;
    // "Invalid Port Number %d" and null for an input beyond the count.
    cAnalogueInput* GetAnalogueInput(UWORD input) const override;

    // Keeps the audio core and the router and creates one "Unit Analogue Input, Number %02d"
    // per input (numbers from 1).
    void CreateNetObjects(cNonVolatileStorageManager& storage, cAudioCoreDM* dm, cChannelMapper* mapper);
    void SetRecallFilter(UWORD input, bool filter);
    void TickEvent();
    nZRXUnitType::eZRXUnitType GetZRXUnitType() const;

    UBYTE GetBoardID() const { return mBoardID; }
    UWORD GetInputCount() const { return mInputCount; }
    bool FramePending() const { return mFramePending; }
    UBYTE GetGainCode(UWORD input) const { return input < MAX_INPUTS ? mGainCodes[input] : 0; }
    SWORD GetGainTrim(UWORD input) const { return input < MAX_INPUTS ? mGainTrims[input] : 0; }
    UBYTE GetPadPhantomByte(UWORD index) const { return index < 3 ? mPadPhantom[index] : 0; }
    // The digital gain the router is given for an input: its trim, or off while muted.
    SWORD GetRouterGain(UWORD input) const { return input < MAX_INPUTS ? mRouterGains[input] : 0; }
    // The last gain reported for the MIDI echo (clamped, 1/256 dB).
    SWORD GetEchoedGain(UWORD input) const { return input < MAX_INPUTS ? mEchoedGains[input] : 0; }
    bool HoldReleased() const { return mReleaseDone; }
    cAudioCoreDM* GetAudioCoreDM() const { return mDeviceManager; }
    cChannelMapper* GetChannelMapper() const { return mChannelMapper; }

protected:
    static UBYTE PhantomBit(UWORD input) { return UBYTE(1u << (2 * (input % 4))); }
    static UBYTE PadBit(UWORD input) { return UBYTE(1u << (2 * (input % 4) + 1)); }
    void SetInputCountForBoard();

    cSPIMasterBase* mSPI;
    cHWGPIODriverBase* mGPIO;
    UBYTE mBoardID = 0;
    bool mFramePending = false;
    UBYTE mGainCodes[MAX_INPUTS] = {};
    UBYTE mPadPhantom[3] = {0xAA, 0xAA, 0xAA};
    SWORD mGainTrims[MAX_INPUTS] = {};
    UWORD mInputCount = MAX_INPUTS;
    cChannelMapper* mChannelMapper = nullptr;
    cAudioCoreDM* mDeviceManager = nullptr;
    bool mReleaseHold = false;
    bool mReleaseDone = false;
    SWORD mRouterGains[MAX_INPUTS] = {};
    SWORD mEchoedGains[MAX_INPUTS] = {};
    cAnalogueInput* mAnalogueInputs[MAX_INPUTS] = {};
};

// The 64-channel unit's variant, which also tells the mix FPGA the converter type.
class cBrindletUnitMicPreInputDriver : public cUnitMicPreInputDriver
{
public:
    using cUnitMicPreInputDriver::cUnitMicPreInputDriver;
    void SetADCType();
};
