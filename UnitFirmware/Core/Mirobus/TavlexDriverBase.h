#pragma once
// The common base of the expander-link drivers (the unit's own expander port and the
// Mirobus option card in Port B): the settings of the link's 128 remote input ports and 64
// pairs (gain, pad, phantom power, SRC bypass, output rate) with the mic-pre lookup that
// turns a gain into a device's mic-pre word and a digital trim, the link's device manager
// and status object, both owned, and the SPI frames to the link FPGA.
//
// The answers the device manager asks for (link state, protocol, hub mode) are virtual,
// fixed per driver; a driver without hardware behind it answers from its flags.
#include "UnitFirmware/Core/Expanders/DiscoveredVezirDevice.h"
#include "UnitFirmware/Core/Expanders/TavlexDeviceManager.h"
#include "UnitFirmware/Core/Expanders/TavlexPortSettings.h"
#include "UnitFirmware/Core/Mirobus/OutputDriverBase.h"
#include "UnitFirmware/Core/Mirobus/VezirProtocol.h"
#include "UnitFirmware/Core/ProcessorConstantTables.h"
#include "UnitFirmware/Core/SPIMasterBase.h"

#include "TWNet/Core/TWNetTypes.h"

#include <atomic>
#include <mutex>

class cAudioCoreDM;
class cNonVolatileStorageManager;
class cTavlexNetObject;

class cTavlexDriverBase
{
public:
    static constexpr UBYTE LINK_PORTS = 5;
    static constexpr UWORD INPUT_PORTS = sTavlexPortSettings::INPUT_PORTS;
    static constexpr UWORD PAIRS = sTavlexPortSettings::PAIRS;
    static constexpr UBYTE STEREO_PAIRS = 20;
    static constexpr SWORD MAX_GAIN = 60 * 256;
    static constexpr UBYTE DEVICE_KIND_MIC_IN_DLX = 7;

    cTavlexDriverBase(cSPIMasterBase* spi, eSPIChipSelect chipSelect, char const* name, cAudioCoreDM* audioCore,
                      cNonVolatileStorageManager& storage);
    // Without an audio core (a link driver on its own, as the device manager's tests build it).
    cTavlexDriverBase(cSPIMasterBase* spi, ULONG chipSelect, char const* name, cNonVolatileStorageManager& storage);
    virtual ~cTavlexDriverBase();
    cTavlexDriverBase(cTavlexDriverBase const&) = delete;
    cTavlexDriverBase& operator=(cTavlexDriverBase const&) = delete;

    virtual bool IsFelcornLinkUp(UBYTE linkPort) const
    {
        (void)linkPort;
        return false;
    }
    virtual bool IsRedundantMode() const { return false; }
    virtual bool SendsChannelNames() const { return true; }
    virtual bool IsHubMode() const { return false; }
    virtual bool IsPrellixLinkUp() const { return false; }
    virtual bool IsAnyLinkUp() const { return true; }
    virtual bool RequestVezirProtocolChange(eVezirProtocol protocol)
    {
        (void)protocol;
        return false;
    }
    virtual ULONG GetPrellixConfig24() const { return 0; }
    virtual ULONG GetPrellixConfig0C() const { return 0; }
    virtual void NewDeviceStatus(sDiscoveredVezirDevice& device) { (void)device; }
    virtual bool IsLinkUp(UBYTE linkPort) const { return linkPort < LINK_PORTS && mLinkUpFlags[linkPort]; }
    // The port's trim into the unit's router; each concrete driver has its own.
    virtual void UpdateDigitalGain(UWORD port) { (void)port; }
    virtual void TickEvent() {}
    virtual eVezirProtocol GetProtocol() const { return mProtocol; }

    // Ports 0-127; the gain is held to 0-60 dB.
    void SetGain(UBYTE port, GAIN gain);
    void SetPad(UBYTE port, bool pad);
    void SetPhPwr(UBYTE port, bool on);
    // Pairs 0-63.
    void SetSRCBypass(UBYTE pair, bool bypass);
    void SetSampleRate(UBYTE pair, eDigitalOutputSampleRate rate);
    // The mic-pre message of the device owning the port, by its kind.
    void SendMicPreMessage(UBYTE port);
    // The lookup of a gain for the device owning the port: 0 without one.
    sMicPreLookup GetMicPreLookup(UBYTE port, GAIN gain) const;
    // The lookup of a gain for a device kind, as the unit's constant tables hold it.
    static sMicPreLookup GetMicPreLookup(int deviceKind, SWORD gain, bool onInputCardType7)
    {
        return ::GetMicPreLookup(deviceKind, gain, onInputCardType7);
    }
    static UWORD MicPreWord(sMicPreLookup const& lookup)
    {
        return UWORD(lookup.control[0] | (lookup.control[1] << 8));
    }
    static SWORD MicPreTrim(sMicPreLookup const& lookup) { return lookup.Trim(); }
    // Every port's word again (a device became present, its cards changed).
    virtual void UpdateMicPreData(eVezirProtocol protocol);

    // A copy of the manager's slot record (empty without a manager or for a slot past 9).
    virtual sDiscoveredVezirDevice GetDeviceDetails(UBYTE slot) const;
    bool GetStereoLink(UBYTE pair) const;
    void TriggerGetLocalStatus() { mLocalStatusRequested = true; }
    bool IsLocalStatusRequested() const { return mLocalStatusRequested; }
    // The status object has published a slot's completed update.
    virtual void UpdateCompleteStateSent(UBYTE slot);
    // The device manager's word that a slot record changed.
    virtual void MarkDeviceChanged(UBYTE slot);
    UBYTE GetTavlexPPAndPad(int a, int b, int c, int d) const;

    // The link FPGA, as the device manager's pump reaches it: one SPI transaction each.
    bool SendTavlexMessage(cTavlexDeviceManager::sTavlexMessage const& message);
    UBYTE CheckForNewMessage();
    UBYTE RecoveryRead();
    bool ReadTavlexMessage(UBYTE waiting, UBYTE out[cTavlexDeviceManager::WIRE_BYTES]);
    // n bytes (1-252) read from address into out; zeros without an SPI master.
    void ReadLocalStatus(UWORD address, UBYTE n, UBYTE* out);

    void SetWindows(UWORD transmit, UWORD receive)
    {
        mTransmitWindow = transmit;
        mReceiveWindow = receive;
    }
    UWORD GetTransmitWindow() const { return mTransmitWindow; }
    UWORD GetReceiveWindow() const { return mReceiveWindow; }
    // A copy of the port settings that the card messages carry, taken under the settings lock.
    sTavlexPortSettings GetPortSettings() const
    {
        std::lock_guard<std::recursive_mutex> lock(mPortMutex);
        return mPorts;
    }

    cTavlexDeviceManager* GetDeviceManager() const { return mDeviceManager; }
    cTavlexNetObject* GetTavlexNetObject() const { return mTavlexNetObject; }
    eSPIChipSelect GetChipSelect() const { return mChipSelect; }
    // The link FPGA behind another SPI master. An offline unit's own master reaches nothing;
    // test benches put simulated link hardware here to run the unit's link over it. Swap it
    // between ticks, with the message-poll lock held; the caller keeps the master alive.
    cSPIMasterBase* AttachSPIMaster(cSPIMasterBase* spi)
    {
        cSPIMasterBase* const previous = mSPI;
        mSPI = spi;
        return previous;
    }

protected:
    // The manager's message builders, reached through here so that a driver decides what a
    // port change queues.
    virtual void QueueTavlexMicPreMessage(UBYTE port);
    virtual void QueuePrellixMicPreMessage(UBYTE port);
    virtual void QueueSRCBypassMessage(UBYTE port);
    virtual void QueueDigitalOutputSampleRateMessage(UBYTE port);

    // Frames to the link FPGA: a single register write and a block write.
    void WriteRegister(UWORD address, UBYTE value);
    void WriteBlock(UWORD address, UBYTE const* bytes, UBYTE count);
    cSPIMasterBase::sSPIConfig LinkConfig(bool writeOnly) const;
    static SWORD ClampGain(GAIN gain) { return gain < 0 ? SWORD(0) : (gain > MAX_GAIN ? MAX_GAIN : SWORD(gain)); }

    sTavlexPortSettings mPorts;
    UWORD mTransmitWindow = 0x1700;
    UWORD mReceiveWindow = 0x1800;
    cTavlexDeviceManager* mDeviceManager = nullptr;
    UBYTE mTransferLength = 0;
    bool mLocalStatusRequested = false;
    // Written on the hardware tick, read by the status object on the message thread.
    std::atomic<bool> mLinkUpFlags[LINK_PORTS] = {};
    cTavlexNetObject* mTavlexNetObject = nullptr;
    std::atomic<eVezirProtocol> mProtocol{VEZIR_PROTOCOL_NONE};
    mutable std::recursive_mutex mPortMutex;
    cSPIMasterBase* mSPI;
    eSPIChipSelect mChipSelect;
};
