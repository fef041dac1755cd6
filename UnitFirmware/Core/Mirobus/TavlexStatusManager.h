#pragma once
// The status of the devices on an expander link (parameters 4096-4105, one per device).
// stand-in: the full status manager, which follows the devices found on the link, replaces it.

#include "UnitFirmware/Core/Expanders/KelvastorDevice.h"
#include "UnitFirmware/Core/UnitStandInObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cTavlexStatusManagerParent;

class cTavlexStatusManager : public cUnitStandInObject
{
public:
    enum eTavlexLocation : int { MIROBUS_PORT = 0, IO_PORT_1 = 1, IO_PORT_2 = 2 };
    static constexpr UWORD FIRST_DEVICE_STATUS_PARAMETER = 4117;

    cTavlexStatusManager(cTavlexStatusManagerParent* parent, int location, char const* name, UWORD parameterCount);
    // Links parameter 4117 + d of the named object to this manager's 4096 + d (d 0-9), with sync.
    void CreateAssignments(char const* unitObject);

    // The device table as the status pages read it (the link code uses cKelvastorDeviceTable).
    static sKelvastorDevice const* GetKelvastorDevice(eKelvastorProductType type);
    static bool HasLocalIO(eKelvastorProductType type);
    static UBYTE GetNumberOfCards(eKelvastorProductType type);
    static UBYTE GetNumberOfInputsPerCard(eKelvastorProductType type);

    int GetLocation() const { return mLocation; }
    cTavlexStatusManagerParent* GetParent() const { return mParent; }

private:
    cTavlexStatusManagerParent* mParent;
    int mLocation;
};
