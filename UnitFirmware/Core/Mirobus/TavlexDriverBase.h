#pragma once
// The expander link drivers' base: the link status object and the expander inputs' operations.
// stand-in: the full link driver, which talks to the link chip over SPI and finds the devices, replaces it.

#include "UnitFirmware/Core/Mirobus/VezirProtocol.h"
#include "UnitFirmware/Core/ProcessorConstantTables.h"

#include "TWNet/Core/TWNetTypes.h"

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
    cSPIMasterBase* mSPI;
    ULONG mChipSelect;
    bool mLinkUpFlags[LINK_PORTS] = {};
    cStandInNetObject* mStatus = nullptr;
};
