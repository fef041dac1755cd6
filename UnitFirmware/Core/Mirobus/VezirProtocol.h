#pragma once
// The protocols of the expander links.

#include <cstdint>

// Expander link protocol.
enum eVezirProtocol : int32_t {
    VEZIR_PROTOCOL_FELCORN = 0,
    VEZIR_PROTOCOL_TAVLEX = 1,
    VEZIR_PROTOCOL_PRELLIX = 2,
    VEZIR_PROTOCOL_NONE = 3,
};
