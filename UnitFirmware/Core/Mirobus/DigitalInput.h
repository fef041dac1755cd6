#pragma once
// One digital input pair of an expander link ("Unit Mirobus Digital Input, Number %02d",
// "Port B Digital Input, Number %02d"): whether the pair's sample-rate converter is bypassed,
// kept in the store and handed to the link driver that owns the pair.
//
// Parameter 0 (4096): SRC bypass (switch). Status record (version 1, 2 bytes): version,
// bypass. 18 and 15 serve the scene engine's change tracking.
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

class cInputDriverBase;
class cNonVolatileStorageManager;

class cDigitalInput : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 1;
    static constexpr UWORD SENTINEL_BEGINNING = 4672;   // 0x1240
    static constexpr UWORD SENTINEL_END = 44297;        // 0xAD09
    static constexpr UBYTE STATUS_VERSION = 1;
    static constexpr int STATUS_LENGTH = 2;
    enum eParameter : UWORD { SRC_BYPASS = 0 };

    cDigitalInput(cNonVolatileStorageManager& storage, cInputDriverBase* driver, UWORD pair, char const* name);
    ~cDigitalInput() override;

    bool GetSRCBypass() const { return *mSRCBypass != 0; }
    UWORD GetPair() const { return mPair; }
    // Default stored and applied, the change announced.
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
    void Apply();

    cInputDriverBase* mDriver;
    UWORD mPair;
    cStoredCells mCells;
    UBYTE* mSRCBypass;
};
