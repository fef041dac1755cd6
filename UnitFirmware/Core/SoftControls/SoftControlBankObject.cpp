/*
 * Passes an owner's calls on to its soft-control bank, which holds the records and the controls.
 * Construction only builds the bank; the controls come with CreateControls, which each mixer
 * configuration change runs again. Store requests are sorted out here, but a status record goes to
 * the owner's SetStatus, as the owner knows which slots are recall-safe.
 */
#include "UnitFirmware/Core/SoftControls/SoftControlBankObject.h"

#include "TWNet/Core/TWNetMessage.h"

cSoftControlBankObject::cSoftControlBankObject(char const* name, UWORD parameters,
                                               cSoftControlBank::sLayout const& layout,
                                               cNonVolatileStorageManager& storage,
                                               cMixerConfigurationBase& mixerConfiguration)
    : cNetObject(name, parameters), mBank(*this, layout, storage, mixerConfiguration)
{
}

void cSoftControlBankObject::CreateControls()
{
    mBank.CreateSoftSwitches();
    mBank.CreateSoftLEDs();
}

void cSoftControlBankObject::NewMixerConfiguration()
{
    ++mNewMixerConfigurationCount;
    CreateControls();
}

void cSoftControlBankObject::NewSoftSwitchPressSetting(int index, cSoftControlSetting const& setting)
{
    mBank.SetRecord(cSoftControlBank::PRESS, index, setting);
}

void cSoftControlBankObject::NewSoftSwitchReleaseSetting(int index, cSoftControlSetting const& setting)
{
    mBank.SetRecord(cSoftControlBank::RELEASE, index, setting);
}

void cSoftControlBankObject::NewSoftLEDSetting(int index, cSoftControlSetting const& setting)
{
    mBank.SetRecord(cSoftControlBank::LED, index, setting);
}

bool cSoftControlBankObject::TakeStoreMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_ALL_SET_CURRENT_STORE:
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED:
        // The flag is true for the plain set, which applies recall-safe slots too; the other
        // request passes false, so those slots keep their records.
        SetStatus(message, message.mMethod == M_ALL_SET_CURRENT_STORE);
        return true;
    case M_ALL_GET_CURRENT_STORE:
        mBank.ReplyStatus(message);
        return true;
    default:
        return false;
    }
}
