/*
 * Keeps one stored switch setting and applies it to the Ethernet switch. The constructor restores
 * or defaults the byte and applies it once; after that a parameter message changes the byte and
 * applies it again. Scene status messages are dropped before they reach the base class.
 */
#include "UnitFirmware/Core/PortBPlus/PortBPlusWaves3NetObject.h"

#include "UnitFirmware/Core/BoardSetup.h"

#include "TWNet/Core/ValueConversions.h"

cPortBPlusWaves3NetObject::cPortBPlusWaves3NetObject(char const* name, cNonVolatileStorageManager& storage,
                                                     cEthernetSwitchSetup* ethernetSwitch)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mEthernetSwitch(ethernetSwitch),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mBridge(mCells.Take(1))
{
    // Take must come before Close. When Close does not accept the stored cells, the bridge starts
    // off and Seal marks the new contents as valid for the next start.
    if (!mCells.Close()) {
        *mBridge = 0;
        mCells.Seal();
    }
    ApplyBridge();
}

// Unregistering here happens while this class's overrides are still in force; in a base destructor
// they would be gone.
cPortBPlusWaves3NetObject::~cPortBPlusWaves3NetObject() { Unregister(); }

void cPortBPlusWaves3NetObject::ApplyBridge()
{
    if (mEthernetSwitch)
        mEthernetSwitch->SetPortEnabledState(GetInternalNetworkBridge());
}

bool cPortBPlusWaves3NetObject::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter != INTERNAL_NETWORK_BRIDGE)
        return false;
    // A value that is too short counts as handled but changes neither the byte nor the switch.
    if (IsShortValue(parameter, message, false))
        return true;
    *mBridge = BoolToUBYTE(UBYTEToBool(message.GetDataBufferUBYTE(0)));
    // The byte is written first because ApplyBridge reads it back.
    ApplyBridge();
    return true;
}

bool cPortBPlusWaves3NetObject::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter != INTERNAL_NETWORK_BRIDGE)
        return false;
    value.Byte(*mBridge);
    return true;
}

void cPortBPlusWaves3NetObject::OtherMessage(cTWNetMessage& message)
{
    // The object keeps no status record: a scene's set-status messages have nothing for it.
    if (message.mMethod == M_ALL_SET_CURRENT_STORE || message.mMethod == M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED)
        return;
    cProcessingObject::OtherMessage(message);
}
