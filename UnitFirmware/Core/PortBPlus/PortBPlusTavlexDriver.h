#pragma once
// The expander link of Port B with its devices' audio objects: 128 analogue inputs ("Port B
// Analogue Input, Number %02d"), 64 digital inputs and 64 digital outputs, whose input and
// output driver it is, and the input socket types of "Port B Socket Type", which follow the
// cards of the devices found on the link.
#include "UnitFirmware/Core/Inputs/InputDriverBase.h"
#include "UnitFirmware/Core/Mirobus/OutputDriverBase.h"
#include "UnitFirmware/Core/Mirobus/TavlexLinkPorts.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusTavlexDriverBase.h"

#include "TWNet/Core/TWNetTypes.h"

#include <vector>

class cAudioCoreDM;
class cChannelMapper;
class cNonVolatileStorageManager;
class cPortBPlusManager;
class cPortBSocketType;
class cSPIMasterBase;

class cPortBPlusTavlexDriver : public cInputDriverBase, public cOutputDriverBase, public cPortBPlusTavlexDriverBase
{
public:
    static constexpr UWORD SOCKETS = 128;

    cPortBPlusTavlexDriver(cSPIMasterBase* spi, ULONG chipSelect, cNonVolatileStorageManager& storage,
                           cChannelMapper* mapper, cAudioCoreDM* audioCore, UBYTE socket, char const* name,
                           char const* analogueInputFormat, char const* digitalInputFormat,
                           char const* digitalOutputFormat, cPortBPlusManager* slotManager,
                           cPortBSocketType* socketType);
    ~cPortBPlusTavlexDriver() override;

    // Input driver.
    void SetGain(UWORD port, SWORD gain) override;
    void SetPad(UWORD port, bool on) override;
    void SetPhPwr(UWORD port, bool on) override;
    void MuteInput(UWORD port) override;
    void UnMuteInput(UWORD port) override;
    void SendMIDIPad(UWORD port, bool on) override;
    void SendMIDIPhPwr(UWORD port, bool on) override;
    void SetSRCBypass(UWORD pair, bool on) override;
    cAnalogueInput* GetAnalogueInput(UWORD port) const override { return mPortObjects.GetAnalogueInput(port); }
    cDigitalInput* GetDigitalInput(UWORD pair) const override { return mPortObjects.GetDigitalInput(pair); }
    void SetDigitalInputRecallFilter(UWORD pair, bool protect);

    // Output driver.
    void SetSampleRate(UWORD pair, eDigitalOutputSampleRate rate) override;
    cDigitalOutput* GetDigitalOutput(UWORD pair) const override { return mPortObjects.GetDigitalOutput(pair); }

    void UpdateDigitalGain(UWORD port) override;
    void DeviceStatusChanged();
    // A slot's new record: the input socket types of its device's cards.
    void NewDeviceStatus(sDiscoveredVezirDevice& device) override;
    void UpdatePortBSocketTypes(sDiscoveredVezirDevice const& device);
    // The input sockets a device's cards give, with their types, in order (sockets 0-127 only).
    struct sSocketType {
        UWORD mSocket;
        UBYTE mType;
    };
    static std::vector<sSocketType> SocketTypesFor(sDiscoveredVezirDevice const& device);

    SWORD GetDigitalTrim(UWORD port) const { return mPortObjects.GetTrim(port); }
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }
    cChannelMapper* GetChannelMapper() const { return mChannelMapper; }
    cPortBSocketType* GetSocketType() const { return mSocketType; }

private:
    cChannelMapper* mChannelMapper;
    cAudioCoreDM* mAudioCore;
    cPortBSocketType* mSocketType;
    cTavlexLinkPorts mPortObjects;
};
