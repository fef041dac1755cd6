#pragma once
// The expander link of a Mirobus option card in Port B. The card's own driver owns the link
// FPGA's PHY: it says whether the link is up, chooses the protocol and tells this driver of
// both (SetProtocol, LinkDown). Without a Mirobus card in the slot the link is never up and
// never pumped.
#include "UnitFirmware/Core/Mirobus/TavlexDriverBase.h"

#include "TWNet/Core/TWNetTypes.h"

class cAudioCoreDM;
class cMirobusOptionCardDriver;
class cNonVolatileStorageManager;
class cOptionCardDriverBase;
class cPortBPlusManager;
class cSPIMasterBase;

class cPortBPlusTavlexDriverBase : public cTavlexDriverBase
{
public:
    static constexpr int MAX_PUMP_ROUNDS = 256;

    cPortBPlusTavlexDriverBase(cSPIMasterBase* spi, ULONG chipSelect, char const* name, cAudioCoreDM* audioCore,
                               cNonVolatileStorageManager& storage, UBYTE socket, cPortBPlusManager* slotManager);
    ~cPortBPlusTavlexDriverBase() override;

    bool IsFelcornLinkUp(UBYTE linkPort) const override { return IsLinkUp(linkPort); }
    bool IsRedundantMode() const override { return false; }
    bool SendsChannelNames() const override { return true; }
    bool IsHubMode() const override { return false; }
    bool IsPrellixLinkUp() const override { return false; }
    bool IsAnyLinkUp() const override { return true; }
    bool RequestVezirProtocolChange(eVezirProtocol protocol) override;
    ULONG GetPrellixConfig24() const override { return 0; }
    ULONG GetPrellixConfig0C() const override { return 0; }
    bool IsLinkUp(UBYTE linkPort) const override;
    void TickEvent() override;

    // The slot's card driver, when it is a Mirobus card; that card is given this driver.
    void AttachCardDriver(cOptionCardDriverBase* card);
    cMirobusOptionCardDriver* GetCardDriver() const { return mCardDriver; }
    UBYTE GetSocket() const { return mSocket; }

    // From the card driver.
    void SetProtocol(eVezirProtocol protocol);
    void LinkDown();

    void Initialised();

protected:
    UBYTE mSocket;
    cMirobusOptionCardDriver* mCardDriver = nullptr;
};
