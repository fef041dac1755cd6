/*
 * Turns the card kinds in a device record into input socket types for the slot. A new record
 * enters through NewDeviceStatus, SocketTypesFor works out a list of socket and type pairs from
 * it, and UpdatePortBSocketTypes writes those pairs to the socket-type object. The list is built
 * by a static function with no side effects beyond tracing, so the numbering can be checked
 * without a driver.
 */
#include "UnitFirmware/Core/PortBPlus/PortBPlusTavlexDriver.h"

#include "UnitFirmware/Core/Mirobus/TavlexStatusManager.h"
#include "UnitFirmware/Core/PortBPlus/PortBSocketType.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include "TWNet/Core/Trace.h"

cPortBPlusTavlexDriver::cPortBPlusTavlexDriver(cSPIMasterBase* spi, ULONG chipSelect,
                                               cNonVolatileStorageManager& storage, cChannelMapper* mapper,
                                               cAudioCoreDM* audioCore, UBYTE socket, char const* name,
                                               char const* analogueInputFormat, char const* digitalInputFormat,
                                               char const* digitalOutputFormat, cPortBPlusManager* slotManager,
                                               cPortBSocketType* socketType)
    : cTavlexLinkDriver(mapper, audioCore, spi, chipSelect, name, audioCore, storage, socket, slotManager),
      mSocketType(socketType)
{
    BuildPorts(storage, analogueInputFormat, digitalInputFormat, digitalOutputFormat);
    // Comes last because it makes this driver the device manager's parent: the ports and
    // mSocketType must be in place before device records can arrive.
    Initialised();
}

cPortBPlusTavlexDriver::~cPortBPlusTavlexDriver() = default;

void cPortBPlusTavlexDriver::SetRouterInputGain(UBYTE port, SWORD gain)
{
    mChannelMapper->SetPortBTavlexInputGain(port, gain);
}

void cPortBPlusTavlexDriver::NewDeviceStatus(sDiscoveredVezirDevice& device)
{
    UpdatePortBSocketTypes(device);
}

void cPortBPlusTavlexDriver::UpdatePortBSocketTypes(sDiscoveredVezirDevice const& device)
{
    if (mSocketType == nullptr)
        return;
    // Sockets missing from the list keep the type they had, so an empty list changes nothing.
    for (sSocketType const& s : SocketTypesFor(device))
        mSocketType->SetInputSocketType(s.mSocket, s.mType);
}

std::vector<cPortBPlusTavlexDriver::sSocketType> cPortBPlusTavlexDriver::SocketTypesFor(
    sDiscoveredVezirDevice const& device)
{
    std::vector<sSocketType> out;
    auto const type = eKelvastorProductType(device.ProductType());
    if (!cTavlexStatusManager::HasLocalIO(type))
        return out;
    UBYTE const cards = cTavlexStatusManager::GetNumberOfCards(type);
    if (cards == 0)
        return out;

    // Sixteen sockets per device id is the general rule, so device 2 starts at socket 32. The two
    // exceptions start at a fixed socket: 0 whatever the id, or 24 instead of 16 for id 1.
    int socket = device.mDeviceID * 16;
    if (type == KELVASTOR_DE4816)
        socket = 0;
    else if ((type == KELVASTOR_PXN_DA84 || type == KELVASTOR_PXN_UW168) && device.mDeviceID == 1)
        socket = 24;

    // The socket-type object has 128 sockets; a card reaching past them sets only those inside.
    auto set = [&](int count, UBYTE socketType) {
        // The running socket number advances even past the end. Device 7 with two 12-input cards
        // covers 112-123, then keeps just 124-127 of the second card.
        for (int k = 0; k < count; ++k, ++socket)
            if (socket >= 0 && socket < SOCKETS)
                out.push_back({UWORD(socket), socketType});
    };
    for (UBYTE card = 0; card < cards && card < 4; ++card) {
        UBYTE const kind = device.mCardKind[card];
        // The kind decides how many sockets the card takes. With device 1 and kinds 3, 12 and 7,
        // sockets 16-23 get type 1, kind 12 takes none, and 24-31 get type 3.
        switch (kind) {
        case 0: set(cTavlexStatusManager::GetNumberOfInputsPerCard(type), 0); break;
        case 3: set(8, 1); break;
        case 7: set(8, 3); break;
        case 11: case 16: set(12, 2); break;
        case 12: case 15: break;
        case 0xFD: case 2: case 4: case 6: set(8, 0); break;
        case 0xFE: case 1: case 9: case 10: case 13: case 17: set(8, 2); break;
        default: TRACE_ERR("Unknown Card ID = 0x%X", kind); break;
        }
    }
    return out;
}
