#pragma once
// One digital output pair of an expander link ("Unit Mirobus Digital Output, Number %02d",
// "Port B Digital Output, Number %02d"): the pair's output sample rate, kept in the store and
// handed to the link driver that owns the pair.
//
// Parameter 0 (4096): the rate (eDigitalOutputSampleRate, kept as sent). Status record
// (version 1, 2 bytes): version, the rate's low byte. 18 and 15 serve the scene engine's
// change tracking.
#include "UnitFirmware/Core/Mirobus/OutputDriverBase.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

class cDigitalOutput : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 1;
    static constexpr UWORD SENTINEL_BEGINNING = 44016;   // 0xABF0
    static constexpr UWORD SENTINEL_END = 47634;         // 0xBA12
    static constexpr UBYTE STATUS_VERSION = 1;
    static constexpr int STATUS_LENGTH = 2;
    static constexpr ULONG DEFAULT_RATE = DIGITAL_OUTPUT_96K;
    enum eParameter : UWORD { SAMPLE_RATE = 0 };

    cDigitalOutput(cNonVolatileStorageManager& storage, cOutputDriverBase* driver, UWORD pair, char const* name);
    ~cDigitalOutput() override;

    ULONG GetSampleRate() const;
    UWORD GetPair() const { return mPair; }
    void ResetStatus();
    cStoredCells const& Cells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;
    void OtherMessage(cTWNetMessage& message) override;

private:
    void Store(ULONG rate);
    void Apply();

    cOutputDriverBase* mDriver;
    UWORD mPair;
    cStoredCells mCells;
    UBYTE* mRate;   // 32-bit in its cell
};
