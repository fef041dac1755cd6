/*
 * Holds one byte in non-volatile cells and keeps the switch port in step with it, since both the
 * constructor and a parameter message end in ApplyBridge.
 */
#pragma once
// "Port B Waves3": the Waves3 card's internal network bridge (parameter 0x1000, stored), which
// enables the Ethernet switch port that the card's network shares.

#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

class cEthernetSwitchSetup;
class cNonVolatileStorageManager;

class cPortBPlusWaves3NetObject : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 1;
    static constexpr UWORD SENTINEL_BEGINNING = 61935;   // 0xF1EF
    static constexpr UWORD SENTINEL_END = 41459;         // 0xA1F3
    enum eParameter : UWORD { INTERNAL_NETWORK_BRIDGE = 0 };

    cPortBPlusWaves3NetObject(char const* name, cNonVolatileStorageManager& storage,
                              cEthernetSwitchSetup* ethernetSwitch);
    ~cPortBPlusWaves3NetObject() override;

    // Any non-zero stored byte counts as on.
    bool GetInternalNetworkBridge() const { return *mBridge != 0; }
    cStoredCells const& GetCells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    // Goes together with OtherMessage, which drops the set-status messages that would need such a
    // record.
    bool HasStatusRecord() const override { return false; }
    void OtherMessage(cTWNetMessage& message) override;

private:
    void ApplyBridge();

    // May be null; the setting is then stored and reported but applied to nothing.
    cEthernetSwitchSetup* mEthernetSwitch;
    // Must stay declared before mBridge: members are built in declaration order, and mBridge is
    // initialised from mCells.Take(1).
    cStoredCells mCells;
    // Points at the byte taken from mCells and is not owned.
    UBYTE* mBridge;
};
