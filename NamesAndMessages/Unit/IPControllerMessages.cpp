/*
 * Maps a raw connection state number to a string literal, so callers get static text they must not
 * free.
 */
#include "NamesAndMessages/Unit/IPControllerMessages.h"

namespace nIPControllerMessages {

char const* ConnectionStateText(uint32_t state)
{
    switch (state) {
    case IP_NOT_CONNECTED: return "Not Connected";
    case IP_CONNECTING: return "Connecting";
    case IP_UPDATING_FIRMWARE: return "Updating";
    case IP_CONNECTED: return "Connected";
    default: return "";
    }
}

} // namespace nIPControllerMessages
