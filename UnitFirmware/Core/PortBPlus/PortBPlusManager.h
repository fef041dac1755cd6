#pragma once
// The option-card slot.
// stand-in: the full slot manager, which probes the slot and builds the card's driver, replaces it.

#include "TWNet/Core/TWNetTypes.h"

class cEthernetSwitchSetup;
class cOptionCardDriverBase;
class cHWGPIODriverBase;
class cPortBSocketType;
class cSPIMasterBase;

// The option-card slot: no card is ever found, so there is no card driver, no network
// object and no failure.
class cPortBPlusManager
{
public:
    cPortBPlusManager(cHWGPIODriverBase* gpio, cSPIMasterBase* spi, ULONG backplaneSelect, ULONG cardIdSelect,
                      ULONG cardDataSelect, cPortBSocketType* socketType, cEthernetSwitchSetup* ethernetSwitch);
    ~cPortBPlusManager();
    cPortBPlusManager(cPortBPlusManager const&) = delete;
    cPortBPlusManager& operator=(cPortBPlusManager const&) = delete;

    int GetHardwareFailure() const { return 0; }
    bool IsCardPresent() const { return false; }
    cOptionCardDriverBase* GetCardDriver() const { return nullptr; }
    void CreateNetObjects() {}
    void SetRecallFilter(bool protect) { mRecallProtected = protect; }
    void TickEvent() {}

private:
    bool mRecallProtected = false;
};
