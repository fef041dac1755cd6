#pragma once
// The digital attenuator of one input channel ("Digital Attenuator Input Channel %02d"): one
// coefficient of the input processor that carries the channel's trim, its polarity and its
// mute, and the driver that owns the object and writes the coefficient.
//
// With pre-amp compensation on, the mic pre's whole-decibel gain steps (its gain-tracking
// delta, method 256) are taken back out of the trim, so the channel's level stays the same;
// the trim then stays within +-24 dB while a running trim keeps what lies beyond, so that an
// opposite step brings the trim back exactly.
//
// Parameters: 0 (4096) trim word; 1 (4097) polarity, non-zero = inverted; 2 (4098) mute;
// 3 (4099) pre-amp compensation. Status record (version 1, 7 bytes): version, trim (SWORD,
// 1/256 dB), polarity, mute, two zero bytes. 18 and 15 serve the scene engine's change
// tracking.
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"

class cFPGAAudioProc;
class cNonVolatileStorageManager;
class cDigitalAttenuatorDriver;

class cDigitalAttenuator : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 4;
    static constexpr UWORD SENTINEL_BEGINNING = 21555;   // 0x5433
    static constexpr UWORD SENTINEL_END = 4386;          // 0x1122
    static constexpr UBYTE DIGITAL_ATTENUATOR_VERSION1 = 1;
    static constexpr UBYTE CURRENT_DIGITAL_ATTENUATOR_VERSION = DIGITAL_ATTENUATOR_VERSION1;
    static constexpr int STATUS_LENGTH = 7;
    static constexpr SWORD COMPENSATION_LIMIT = 6144;   // 24 dB
    static constexpr UWORD M_PRE_AMP_COMPENSATION_DELTA = 256;

    enum eParameter : UWORD { TRIM = 0, POLARITY = 1, MUTE = 2, PRE_AMP_COMPENSATION = 3 };

    cDigitalAttenuator(char const* name, cDigitalAttenuatorDriver* driver, cNonVolatileStorageManager& storage,
                       bool reset);
    ~cDigitalAttenuator() override;

    // Trim 0 dB, polarity and mute off (compensation kept); writes the coefficient and
    // announces all four parameters.
    void LoadDefaults();
    // Compensation off, then the defaults.
    void Reset();
    // Writes the coefficient of the stored settings again.
    void Refresh();
    // A trim from MIDI: applied and announced, but not reported back to MIDI.
    void MIDITrim(UWORD word);

    // The trim as a gain word (0x8000 = 0 dB) and as a gain.
    UWORD GetTrim() const;
    GAIN GetTrimGain() const;
    SWORD GetRunningTrim() const { return mRunningTrim; }
    bool GetPolarity() const { return *mPolarity != 0; }
    bool GetMute() const { return *mMute != 0; }
    bool GetPreAmpCompensation() const { return *mCompensation != 0; }
    cStoredCells const& Cells() const { return mCells; }

    // The coefficient word of a trim, polarity and mute, its four lowest bits cleared: 0 when
    // muted or off; otherwise the gain table's word for the trim less 12.04 dB (unity a
    // factor of 4 below the table's scale), a trim within +-0.2 dB taken as 0 dB.
    static ULONG Coefficient(GAIN trim, bool invert, bool mute);

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;
    void OtherMessage(cTWNetMessage& message) override;

private:
    void StoreTrim(GAIN trim);
    void WriteCoefficient();
    void InformObjectsOfNewSettings();
    void NewPreAmpCompensationDelta(cTWNetMessage const& message);

    cDigitalAttenuatorDriver* mDriver;
    cStoredCells mCells;
    UBYTE* mTrim;
    UBYTE* mPolarity;
    UBYTE* mMute;
    UBYTE* mCompensation;
    SWORD mRunningTrim = 0;   // the trim before the compensation limit
};

class cDigitalAttenuatorDriver : public cAudioDriver
{
public:
    cDigitalAttenuatorDriver(char const* name, cNonVolatileStorageManager& storage, cFPGAAudioProc* processor,
                             UWORD address, bool reset);
    ~cDigitalAttenuatorDriver() override;

    // Called after the trim was set from the network.
    virtual void NewAttenuation() {}
    virtual void MIDITrim(UWORD word);

    void Reset();
    void SetRecallFilter(bool protect);
    UWORD GetTrim() const;
    // Writes the coefficient of a gain and polarity.
    void ChangeDatt(GAIN gain, bool invert) { WriteDatt(gain, invert, false); }
    // Writes the coefficient of a gain, polarity and mute; nothing without a processor.
    void WriteDatt(GAIN gain, bool invert, bool mute);

    cDigitalAttenuator* GetDigitalAttenuator() const { return mAttenuator; }
    cFPGAAudioProc* GetProcessor() const { return mProcessor; }
    UWORD GetAddress() const { return mAddress; }

private:
    cFPGAAudioProc* mProcessor;
    UWORD mAddress;
    cDigitalAttenuator* mAttenuator = nullptr;
};
