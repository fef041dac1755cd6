#pragma once
// The expander link of Port B with its devices' audio objects: 128 analogue inputs ("Port B
// Analogue Input, Number %02d"), 64 digital inputs and 64 digital outputs, whose input and
// output driver it is, and the input socket types of "Port B Socket Type", which follow the
// cards of the devices found on the link.
#include "UnitFirmware/Core/Mirobus/TavlexLinkDriver.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusTavlexDriverBase.h"

#include "TWNet/Core/TWNetTypes.h"

#include <vector>

class cAudioCoreDM;
class cChannelMapper;
class cNonVolatileStorageManager;
class cPortBPlusManager;
class cPortBSocketType;
class cSPIMasterBase;

class cPortBPlusTavlexDriver : public cTavlexLinkDriver<cPortBPlusTavlexDriverBase>
{
public:
    static constexpr UWORD SOCKETS = 128;

    cPortBPlusTavlexDriver(cSPIMasterBase* spi, ULONG chipSelect, cNonVolatileStorageManager& storage,
                           cChannelMapper* mapper, cAudioCoreDM* audioCore, UBYTE socket, char const* name,
                           char const* analogueInputFormat, char const* digitalInputFormat,
                           char const* digitalOutputFormat, cPortBPlusManager* slotManager,
                           cPortBSocketType* socketType);
    ~cPortBPlusTavlexDriver() override;

    // A slot's new record: the input socket types of its device's cards.
    void NewDeviceStatus(sDiscoveredVezirDevice& device) override;
    void UpdatePortBSocketTypes(sDiscoveredVezirDevice const& device);
    // The input sockets a device's cards give, with their types, in order (sockets 0-127 only).
    struct sSocketType {
        UWORD mSocket;
        UBYTE mType;
    };
    static std::vector<sSocketType> SocketTypesFor(sDiscoveredVezirDevice const& device);

    cPortBSocketType* GetSocketType() const { return mSocketType; }

protected:
    eAudioSourceType InputSourceType() const override { return AUDIO_SOURCE_IO_PORT_INPUT; }
    void SetRouterInputGain(UBYTE port, SWORD gain) override;

private:
    cPortBSocketType* mSocketType;
};
