#pragma once
// The Mirobus option card: the expander link's PHY in the I/O port slot.
// stand-in: the full card driver, which programs the card and watches its link, replaces it.

#include "UnitFirmware/Core/Mirobus/VezirProtocol.h"
#include "UnitFirmware/Core/PortBPlus/OptionCardDriverBase.h"

class cPortBPlusTavlexDriverBase;

class cMirobusOptionCardDriver : public cOptionCardDriverBase
{
public:
    cMirobusOptionCardDriver(cSPIMasterBase* spi, ULONG cardDataSelect) : cOptionCardDriverBase(spi, cardDataSelect) {}

    // The slot's expander-link driver gives itself to the card; the card tells it of protocol
    // changes and of a lost link.
    void SetTavlexDriver(cPortBPlusTavlexDriverBase* driver) { mTavlexDriver = driver; }
    cPortBPlusTavlexDriverBase* GetTavlexDriver() const { return mTavlexDriver; }
    bool IsLinkUp() const { return mLinkUp; }
    bool RequestVezirProtocolChange(eVezirProtocol protocol)
    {
        (void)protocol;
        return false;
    }

private:
    cPortBPlusTavlexDriverBase* mTavlexDriver = nullptr;
    bool mLinkUp = false;
};
