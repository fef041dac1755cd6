#pragma once
// "Digital Attenuator Input Channel %02d": trim, polarity, mute, pre-amp compensation, and
// its driver.
// stand-in: the full attenuator, which writes the trim into the input processor, replaces it.
#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"

class cFPGAAudioProc;
class cNonVolatileStorageManager;
class cDigitalAttenuatorDriver;

class cDigitalAttenuator : public cStandInNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 4;
    static constexpr UWORD START_SENTINEL = 21555;   // 0x5433
    static constexpr UWORD END_SENTINEL = 4386;      // 0x1122

    cDigitalAttenuator(char const* name, cDigitalAttenuatorDriver* driver, cNonVolatileStorageManager& storage, bool reset);
    ~cDigitalAttenuator() override;

    // Trim 0 dB, polarity and mute off (compensation kept); every parameter is announced.
    void LoadDefaults();
    // Trim as a gain word (0x8000 = 0 dB).
    UWORD GetTrim() const { return GetParameterWord(0); }
    void MIDITrim(UWORD word);

protected:
    void ParameterChanged(UWORD parameter) override;
    // Status record (version 1, 7 bytes: version, trim as GAIN, polarity, mute, two zeros).
    void GetStatus(cTWNetMessage const& request) override;
    void TakeStatus(cTWNetMessage const& message) override;
    // Method 12 and the compensation step (256).
    void OtherMessage(cTWNetMessage& message) override;

private:
    cDigitalAttenuatorDriver* mDriver;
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
    cDigitalAttenuator* GetDigitalAttenuator() const { return mAttenuator; }
    cFPGAAudioProc* GetProcessor() const { return mProcessor; }
    UWORD GetAddress() const { return mAddress; }

private:
    cFPGAAudioProc* mProcessor;
    UWORD mAddress;
    cDigitalAttenuator* mAttenuator = nullptr;
};
