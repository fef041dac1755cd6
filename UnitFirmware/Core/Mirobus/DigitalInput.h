#pragma once
// One digital input pair of an expander link ("Unit Mirobus Digital Input, Number %02d",
// "Port B Digital Input, Number %02d"): whether the pair's sample-rate converter is bypassed,
// kept in the store and handed to the link driver that owns the pair.
//
// Parameter 0 (4096): SRC bypass (switch). Status record (version 1, 2 bytes): version,
// bypass; a record that changes nothing does not count as a change since tracking.
#include "UnitFirmware/Core/Mirobus/LinkPairSetting.h"

#include "TWNet/Core/TWNetTypes.h"

class cInputDriverBase;
class cNonVolatileStorageManager;

class cDigitalInput : public cLinkPairSetting
{
public:
    static constexpr UWORD SENTINEL_BEGINNING = 4672;   // 0x1240
    static constexpr UWORD SENTINEL_END = 44297;        // 0xAD09
    enum eParameter : UWORD { SRC_BYPASS = 0 };

    cDigitalInput(cNonVolatileStorageManager& storage, cInputDriverBase* driver, UWORD pair, char const* name);
    ~cDigitalInput() override;

    bool GetSRCBypass() const { return Stored() != 0; }

protected:
    ULONG Coded(ULONG value) const override { return value != 0 ? 1 : 0; }
    void Apply() override;

private:
    cInputDriverBase* mDriver;
};
