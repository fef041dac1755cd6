#pragma once
// The expander link drivers' base: the link status object and the expander inputs' operations.
// stand-in: the full link driver, which talks to the link chip over SPI and finds the devices, replaces it.

#include "UnitFirmware/Core/Expanders/DiscoveredVezirDevice.h"
#include "UnitFirmware/Core/Expanders/TavlexDeviceManager.h"
#include "UnitFirmware/Core/Expanders/TavlexPortSettings.h"
#include "UnitFirmware/Core/Mirobus/VezirProtocol.h"
#include "UnitFirmware/Core/ProcessorConstantTables.h"
#include "UnitFirmware/Core/SPIMasterBase.h"

#include "TWNet/Core/TWNetTypes.h"

#include <mutex>

class cAnalogueInput;
class cNonVolatileStorageManager;
class cSPIMasterBase;
class cStandInNetObject;

class cTavlexDriverBase
{
public:
    static constexpr UWORD STATUS_PARAMETERS = 31;
    static constexpr UWORD START_SENTINEL = 43862;   // 0xAB56
    static constexpr UWORD END_SENTINEL = 6113;      // 0x17E1
    static constexpr UBYTE LINK_PORTS = 5;

    cTavlexDriverBase(cSPIMasterBase* spi, ULONG chipSelect, char const* statusName, cNonVolatileStorageManager& storage);
    virtual ~cTavlexDriverBase();
    cTavlexDriverBase(cTavlexDriverBase const&) = delete;
    cTavlexDriverBase& operator=(cTavlexDriverBase const&) = delete;

    virtual void TickEvent() {}
    virtual bool IsFelcornLinkUp(UBYTE linkPort) const
    {
        (void)linkPort;
        return false;
    }
    virtual bool IsPrellixLinkUp() const { return false; }
    virtual bool IsAnyLinkUp() const { return false; }
    virtual bool IsRedundantMode() const { return false; }
    virtual bool SendsChannelNames() const { return true; }
    virtual bool IsHubMode() const { return false; }
    virtual bool RequestVezirProtocolChange(eVezirProtocol protocol)
    {
        (void)protocol;
        return false;
    }
    virtual bool IsLinkUp(UBYTE linkPort) const { return linkPort < LINK_PORTS && mLinkUpFlags[linkPort]; }
    virtual eVezirProtocol GetProtocol() const { return VEZIR_PROTOCOL_NONE; }
    // What the device manager asks of its driver when a device becomes present and when a
    // slot changes; no expander is ever present here.
    virtual void UpdateMicPreData(eVezirProtocol protocol) { (void)protocol; }
    virtual void MarkDeviceChanged(UBYTE slot) { (void)slot; }
    virtual ULONG GetPrellixConfig24() const { return 0; }
    virtual ULONG GetPrellixConfig0C() const { return 0; }
    virtual void NewDeviceStatus(sDiscoveredVezirDevice& device) { (void)device; }

    // The link FPGA, as the device manager's pump reaches it: one SPI transaction each.
    bool SendTavlexMessage(cTavlexDeviceManager::sTavlexMessage const& message);
    UBYTE CheckForNewMessage();
    UBYTE RecoveryRead();
    bool ReadTavlexMessage(UBYTE waiting, UBYTE out[cTavlexDeviceManager::WIRE_BYTES]);
    void SetWindows(UWORD transmit, UWORD receive)
    {
        mTransmitWindow = transmit;
        mReceiveWindow = receive;
    }
    UWORD GetTransmitWindow() const { return mTransmitWindow; }
    UWORD GetReceiveWindow() const { return mReceiveWindow; }
    // Asked once a second by the pump; the driver reads its link status on its next tick.
    void TriggerGetLocalStatus() { mLocalStatusRequested = true; }
    // A copy of the port settings that the card messages carry, taken under the settings lock.
    sTavlexPortSettings GetPortSettings() const
    {
        std::lock_guard<std::recursive_mutex> lock(mPortMutex);
        return mPorts;
    }

    // The expander mic-pre record for a gain on a device kind (the unit's constant tables).
    static sMicPreLookup GetMicPreLookup(int deviceKind, SWORD gain, bool onInputCardType7 = false);

    // Input-driver operations; no expander input exists, so reads answer off/false.
    cAnalogueInput* GetAnalogueInput(UWORD) const { return nullptr; }
    void SetAnalogueInputRecallFilter(UWORD input, bool protect);
    void SetDigitalInputRecallFilter(UWORD input, bool protect);
    void MIDISetGain(UWORD input, SWORD gain);
    void MIDISetPad(UWORD input, bool on);
    void MIDISetPhPwr(UWORD input, bool on);
    UWORD MIDIGetGain(UWORD input) const;
    bool MIDIGetPad(UWORD input) const;
    bool MIDIGetPhantomPower(UWORD input) const;

    cStandInNetObject* GetStatusObject() const { return mStatus; }

protected:
    sTavlexPortSettings mPorts;
    mutable std::recursive_mutex mPortMutex;
    UWORD mTransmitWindow = 0x1700;
    UWORD mReceiveWindow = 0x1800;
    bool mLocalStatusRequested = false;
    cSPIMasterBase* mSPI;
    ULONG mChipSelect;
    bool mLinkUpFlags[LINK_PORTS] = {};
    cStandInNetObject* mStatus = nullptr;
};
