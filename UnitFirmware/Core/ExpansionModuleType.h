#pragma once
// The expansion module fitted to the unit, as the board setup probes it.
#include <cstdint>

// Expansion module fitted to the unit (the probed module id).
enum eExpansionModuleType : int32_t {
    EXPANSION_MODULE_AEC = 1,
    EXPANSION_MODULE_NONE = 63,
};
