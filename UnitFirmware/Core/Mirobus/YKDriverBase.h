#pragma once
// The expander link on the unit's own port: a link FPGA on the unit's SPI bus with an
// Ethernet PHY of its own. The driver writes the FPGA's Ethernet headers, pumps the device
// manager on the hardware tick and, once a second, reads the PHY's link state, from which
// it chooses the link protocol: 100 Mbit/s starts in the Prellix protocol, a gigabit link
// runs the Felcorn protocol through a hub.
#include "UnitFirmware/Core/Mirobus/TavlexDriverBase.h"
#include "UnitFirmware/Core/Mirobus/VezirProtocol.h"

#include <cstdint>

class cAudioCoreDM;
class cNonVolatileStorageManager;
class cSPIMasterBase;

class cYKDriverBase : public cTavlexDriverBase
{
public:
    static constexpr uint64_t BROADCAST_MAC = 0xFFFFFFFFFFFFull;
    static constexpr UWORD TAVLEX_HEADER_ADDRESS = 0x1300;
    static constexpr UWORD MARQUELIN_HEADER_ADDRESS = 0x0308;
    static constexpr UWORD PHY_REQUEST_ADDRESS = 0x0400;
    static constexpr UWORD PHY_VALUE_ADDRESS = 0x0404;
    static constexpr UWORD PHY_RELEASE_ADDRESS = 0x0406;
    static constexpr UWORD STATUS_ADDRESS = 0x0800;
    static constexpr UWORD MODE_REGISTER = 0x1900;
    static constexpr UWORD HUB_REGISTER = 0x0202;
    static constexpr UBYTE PHY_STATUS_REGISTER = 17;
    // Polls of the FPGA's ready bit within one tick; a dead FPGA then counts as no link.
    static constexpr int READY_TRIES = 4;
    // Pump rounds within one tick at most, so that a link that never falls silent still lets
    // the tick end.
    static constexpr int MAX_PUMP_ROUNDS = 256;

    enum eSetupMode : ULONG { SETUP_NORMAL = 0, SETUP_READ_LOCAL_STATUS = 1 };

    cYKDriverBase(cSPIMasterBase* spi, char const* name, cAudioCoreDM* audioCore, cNonVolatileStorageManager& storage,
                  uint64_t macAddress);
    ~cYKDriverBase() override;

    bool IsFelcornLinkUp(UBYTE linkPort) const override;
    bool IsRedundantMode() const override { return false; }
    bool SendsChannelNames() const override { return true; }
    bool IsHubMode() const override { return false; }
    bool IsPrellixLinkUp() const override;
    bool IsAnyLinkUp() const override { return mLinkUpFlags[0]; }
    bool RequestVezirProtocolChange(eVezirProtocol protocol) override;
    ULONG GetPrellixConfig24() const override { return 0; }
    ULONG GetPrellixConfig0C() const override { return 0; }
    void TickEvent() override;

    void Initialised();
    void ChangeVezirProtocol();
    void GetLocalStatus();
    void SetTavlexEthernetHeaders();
    void SetMarquelinEthernetHeaders();
    void EnableSandrift() { WriteRegisterValue(MODE_REGISTER, 2); }
    void WriteRegisterValue(UWORD address, UBYTE value) { WriteRegister(address, value); }
    void PHYMDIRequestRead(UBYTE phyRegister);

    uint64_t GetMacAddress() const { return mMacAddress; }
    uint64_t GetDestinationMacAddress() const { return mDestinationMac; }
    ULONG GetSetupMode() const { return mSetupMode; }
    bool IsProtocolChangePending() const { return mProtocolChangePending; }

protected:
    // Polls the FPGA's status until its ready bit is set, a few times at most. False (logged
    // once until the FPGA answers again) when it never was.
    bool WaitForReady();
    void LinkLost();
    // The twelve address bytes both headers start with.
    void HeaderAddressBytes(UBYTE out[12]) const;

    uint64_t mDestinationMac = BROADCAST_MAC;
    uint64_t mMacAddress;
    ULONG mSetupMode = SETUP_NORMAL;
    bool mProtocolChangePending = false;
    bool mReadyTimeOutLogged = false;
};
