#pragma once
// The texts the expander status page shows for products, positions on the link, cards,
// locations, firmware update states and link modes.
#include "UnitFirmware/Core/Expanders/KelvastorDevice.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QString>

namespace TavlexUtils
{
QString GetQVUnitTypeString(int productType);
// The position of a device slot on the link; an invalid slot logs and reads "Unknown".
QString GetTavlexDeviceString(int device);
QString GetTavlexCardDescription(UBYTE card);
QString GetTavlexLocationString(int location);
QString GetTavlexPortDescription(int location, int device);
// Location 1 is I/O port 0, location 2 port 1; others log and give 0.
int GetIOPortNumberForTavlexLocation(int location);
// Empty for a state without a text.
QString GetUpdateStateString(ULONG updateState);
QString GetThruModeString(bool thruMode);
} // namespace TavlexUtils
