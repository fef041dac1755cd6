// The expander device table and the product-type families.
#include "UnitFirmware/Core/Expanders/KelvastorDevice.h"

#include <cstring>

namespace
{
sKelvastorDevice const kDevices[cKelvastorDeviceTable::ROWS] = {
    {0, "QV-32 Proto", 4, 32, 32, KELVASTOR_QV32},
    {1, "QV-32", 4, 32, 32, KELVASTOR_QV32},
    {2, "QV-32 sch 1.1", 4, 32, 32, KELVASTOR_QV32},
    {4, "QV-1608", 2, 16, 8, KELVASTOR_QV1608},
    {44, "QV-1608LE", 2, 16, 8, KELVASTOR_QV1608},
    {12, "QV-1604", 2, 16, 4, KELVASTOR_QV1604},
    {40, "QV-012", 1, 0, 16, KELVASTOR_QV012},
    {8, "QV Hub Proto", 0, 128, 128, KELVASTOR_QV_HUB},
    {9, "QV Hub", 0, 128, 128, KELVASTOR_QV_HUB},
    {0, "PXN-RO2412", 3, 24, 12, KELVASTOR_PXN_RO2412},
    {1, "PXN-DA84", 1, 8, 4, KELVASTOR_PXN_DA84},
    {2, "PXN-UW168", 2, 16, 8, KELVASTOR_PXN_UW168},
    {48, "DE4816", 4, 48, 16, KELVASTOR_DE4816},
    {49, "DE4816", 4, 48, 16, KELVASTOR_DE4816},
    {252, "YK-DualMaster", 4, 128, 128, KELVASTOR_YK_DUAL_MASTER},
    {254, "QV-DualMaster", 4, 32, 32, KELVASTOR_QV_DUAL_MASTER},
    {253, "Prellix-DualMaster", 4, 64, 64, KELVASTOR_PRELLIX_DUAL_MASTER},
};
}

sKelvastorDevice const* cKelvastorDeviceTable::Rows()
{
    return kDevices;
}

sKelvastorDevice const* cKelvastorDeviceTable::FindRow(UBYTE deviceTypeCode, bool tavlex)
{
    sKelvastorDevice const* found = nullptr;
    for (sKelvastorDevice const& row : kDevices)
        if (row.mDeviceTypeCode == deviceTypeCode && IsTavlexDevice(row.mProductType) == tavlex)
            found = &row;
    return found;
}

sKelvastorDevice const* cKelvastorDeviceTable::ForProductType(uint32_t productType)
{
    for (sKelvastorDevice const& row : kDevices)
        if (row.mProductType == productType)
            return &row;
    return nullptr;
}

sKelvastorDevice const* cKelvastorDeviceTable::ForName(char const* name)
{
    for (sKelvastorDevice const& row : kDevices)
        if (std::strncmp(row.mName, name, sizeof(row.mName)) == 0)
            return &row;
    return nullptr;
}

bool cKelvastorDeviceTable::IsTavlexDevice(uint32_t t)
{
    return t == 0 || t == 1 || t == 2 || t == 3 || t == 7 || t == 8 || t == 10;
}

bool cKelvastorDeviceTable::IsPrellixDevice(uint32_t t)
{
    return t == 4 || t == 5 || t == 6 || t == 11;
}

bool cKelvastorDeviceTable::IsHubDevice(uint32_t t)
{
    return t == 3 || t == 7;
}

bool cKelvastorDeviceTable::IsCascadableDevice(uint32_t t)
{
    return t == 1 || t == 2 || t == 5 || t == 6 || t == 8;
}

bool cKelvastorDeviceTable::IsDualMasterDevice(uint32_t t)
{
    return t == 9 || t == 10 || t == 11;
}

bool cKelvastorDeviceTable::HasLocalIO(uint32_t t)
{
    return t <= 11 && t != 3;
}

UBYTE cKelvastorDeviceTable::InputsPerCard(sKelvastorDevice const* row)
{
    return (row != nullptr && row->mCards != 0) ? UBYTE(row->mInputs / row->mCards) : UBYTE(0);
}

UBYTE cKelvastorDeviceTable::OutputsPerCard(sKelvastorDevice const* row)
{
    return (row != nullptr && row->mCards != 0) ? UBYTE(row->mOutputs / row->mCards) : UBYTE(0);
}
