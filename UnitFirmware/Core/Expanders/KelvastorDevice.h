#pragma once
// The expander device table: every kind of device an expander link can meet, with its card
// and port counts, and the product-type families the link code sorts devices into.

#include "TWNet/Core/TWNetTypes.h"

#include <cstdint>

enum eKelvastorProductType : uint32_t {
    KELVASTOR_QV32 = 0,
    KELVASTOR_QV1608 = 1,
    KELVASTOR_QV1604 = 2,
    KELVASTOR_QV_HUB = 3,
    KELVASTOR_PXN_RO2412 = 4,
    KELVASTOR_PXN_DA84 = 5,
    KELVASTOR_PXN_UW168 = 6,
    KELVASTOR_DE4816 = 7,
    KELVASTOR_QV012 = 8,
    KELVASTOR_YK_DUAL_MASTER = 9,
    KELVASTOR_QV_DUAL_MASTER = 10,
    KELVASTOR_PRELLIX_DUAL_MASTER = 11,
    KELVASTOR_NONE = 12,
};

// One row, 40 bytes as the unit has always laid it out.
struct sKelvastorDevice
{
    UBYTE mDeviceTypeCode;
    char mName[32];
    UBYTE mCards;
    UBYTE mInputs;
    UBYTE mOutputs;
    eKelvastorProductType mProductType;
};
static_assert(sizeof(sKelvastorDevice) == 40, "device table row is 40 bytes");

class cKelvastorDeviceTable
{
public:
    static constexpr int ROWS = 17;
    static sKelvastorDevice const* Rows();

    // The last row with this code whose product type is of the Tavlex family exactly when
    // tavlex is set; none when there is no such row.
    static sKelvastorDevice const* FindRow(UBYTE deviceTypeCode, bool tavlex);
    // The first row of a product type; none for KELVASTOR_NONE or any value outside the table.
    static sKelvastorDevice const* ForProductType(uint32_t productType);
    // The row named so (the dual masters are found by name).
    static sKelvastorDevice const* ForName(char const* name);

    static bool IsTavlexDevice(uint32_t productType);
    static bool IsPrellixDevice(uint32_t productType);
    static bool IsHubDevice(uint32_t productType);
    static bool IsCascadableDevice(uint32_t productType);
    static bool IsDualMasterDevice(uint32_t productType);
    static bool HasLocalIO(uint32_t productType);

    // Row inputs (outputs) divided by its cards; 0 for a row without cards or without a row.
    static UBYTE InputsPerCard(sKelvastorDevice const* row);
    static UBYTE OutputsPerCard(sKelvastorDevice const* row);
};
