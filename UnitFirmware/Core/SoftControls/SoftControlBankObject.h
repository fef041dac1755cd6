#pragma once
// A network object whose soft switches and LEDs are one soft-control bank: what the GPIO
// manager and the level-sensing switches share. The bank's records, their store requests and
// its remaking after a mixer configuration change live here; which slots are recall-safe and
// which parameter carries which record is the owner's.
#include "UnitFirmware/Core/SoftControls/SoftControlBank.h"

#include "TWNet/Core/NetObject.h"

class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cTWNetMessage;

class cSoftControlBankObject : public cNetObject
{
public:
    cSoftControlBankObject(char const* name, UWORD parameters, cSoftControlBank::sLayout const& layout,
                           cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration);

    // Remakes every soft switch, then every soft LED: the configuration decides which are valid.
    void NewMixerConfiguration();

    void NewSoftSwitchPressSetting(int index, cSoftControlSetting const& setting);
    void NewSoftSwitchReleaseSetting(int index, cSoftControlSetting const& setting);
    void NewSoftLEDSetting(int index, cSoftControlSetting const& setting);

    cUnitSoftControlSetting GetPressSetting(int index) const { return mBank.GetRecord(cSoftControlBank::PRESS, index); }
    cUnitSoftControlSetting GetReleaseSetting(int index) const
    {
        return mBank.GetRecord(cSoftControlBank::RELEASE, index);
    }
    cUnitSoftControlSetting GetLEDSetting(int index) const { return mBank.GetRecord(cSoftControlBank::LED, index); }
    cSoftControlBank const& Controls() const { return mBank; }
    bool WasFreshStore() const { return mBank.WasFreshStore(); }
    int GetNewMixerConfigurationCount() const { return mNewMixerConfigurationCount; }

protected:
    // Makes every soft switch, then every soft LED (the owner does so once its own set-up is done).
    void CreateControls();
    // The scene engine's store requests (set, set unless safe, get): true when the message was one.
    bool TakeStoreMessage(cTWNetMessage& message);
    // A scene's records arrive: the owner applies those of slots that are not recall-safe.
    virtual void SetStatus(cTWNetMessage const& message, bool fromSetCurrentStore) = 0;

    cSoftControlBank mBank;

private:
    int mNewMixerConfigurationCount = 0;
};
