/*
 * Turns the numeric codes of the expander records into the texts the status page shows. The
 * functions share no state, and a code outside their tables gives a fallback value, in some cases
 * with a trace as well.
 */
#include "SystemManager/StatusPages/TavlexUtils.h"

#include "TWNet/Core/Trace.h"

namespace TavlexUtils
{
QString GetQVUnitTypeString(int productType)
{
    // The product type is the index, so the order is fixed: 3 gives "QV Hub". The bound comes from
    // the array's size, so an entry added at the end is accepted at once.
    static char const* const names[] = {"QV32",   "QV168",  "QV164",  "QV Hub", "RO2412",
                                        "DA84",   "UW168",  "DE4816", "DO012",  "Mirobus Dual Master"};
    if (productType < 0 || productType >= int(sizeof names / sizeof names[0]))
        return QStringLiteral("Unknown");
    return QString::fromLatin1(names[productType]);
}

QString GetTavlexDeviceString(int device)
{
    // Indexed by slot, in pairs: slot 5 is the second of the third pair, "QV 3 Secondary", and 8
    // and 9 are the hubs.
    static char const* const names[] = {"QV 1 Primary", "QV 1 Secondary", "QV 2 Primary", "QV 2 Secondary",
                                        "QV 3 Primary", "QV 3 Secondary", "QV 4 Primary", "QV 4 Secondary",
                                        "Primary Hub",  "Secondary Hub"};
    if (device < 0 || device >= int(sizeof names / sizeof names[0])) {
        TRACE_ERR("Invalid Tavlex Port");
        return QStringLiteral("Unknown");
    }
    return QString::fromLatin1(names[device]);
}

QString GetTavlexCardDescription(UBYTE card)
{
    // Several codes share a text on purpose of display, as 9 and 13 do. Codes with no case, such
    // as 5 or 14, reach the default.
    switch (card) {
    case 0: return QStringLiteral("Not Fitted");
    case 1: return QStringLiteral("J-AIN");
    case 2: return QStringLiteral("J-AOUT");
    case 3: return QStringLiteral("J-DIN");
    case 4: return QStringLiteral("J-DOUT");
    case 6: return QStringLiteral("Solva Line Out");
    case 7: return QStringLiteral("Solva Mic Pre");
    case 9:
    case 13: return QStringLiteral("QV168 IO");
    case 10:
    case 17: return QStringLiteral("QV164 IO");
    case 11:
    case 16: return QStringLiteral("DE4816 IO");
    case 12:
    case 15: return QStringLiteral("DO012 Out");
    case 254: return QStringLiteral("Prellix IO");
    default: return QStringLiteral("Card not recognised");
    }
}

QString GetTavlexLocationString(int location)
{
    switch (location) {
    case 0: return QStringLiteral("Mirobus Port");
    case 1: return QStringLiteral("I/O Port 1");
    case 2: return QStringLiteral("I/O Port 2");
    default:
        TRACE_ERR("Invalid Tavlex Location");
        return QStringLiteral("Unknown");
    }
}

QString GetTavlexPortDescription(int location, int device)
{
    // Each part falls back separately. Location 1 with device 8 gives "I/O Port 1 Primary Hub".
    return QStringLiteral("%1 %2").arg(GetTavlexLocationString(location), GetTavlexDeviceString(device));
}

int GetIOPortNumberForTavlexLocation(int location)
{
    // Port numbers count from 0, so location 2 gives 1. Location 0 is the Mirobus port, no I/O
    // port; like other values it is logged and gives 0.
    if (location == 1 || location == 2)
        return location - 1;
    TRACE_ERR("QV Port is not on an I/O Port");
    return 0;
}

QString GetUpdateStateString(ULONG updateState)
{
    // Codes 1 and 4 read the same to the user. Others, 0 included, give an empty text, leaving
    // nothing to show.
    switch (updateState) {
    case 1:
    case 4: return QStringLiteral("Update Waiting to Start");
    case 2: return QStringLiteral("Update Started");
    case 3: return QStringLiteral("Update Complete");
    default: return QString();
    }
}

QString GetThruModeString(bool thruMode)
{
    return thruMode ? QStringLiteral("Mode: Cascade") : QStringLiteral("Mode: Redundant");
}
} // namespace TavlexUtils
