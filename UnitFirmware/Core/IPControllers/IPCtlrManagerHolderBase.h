#pragma once
// "IP Controller Holder" (209 parameters): the target host name of every controller slot,
// the slots' states and the inhibit flag. The controller managers are not part of this
// build: no controller is sought and the targets are kept in memory only.
// stand-in: the full holder, with the controller managers that find and serve the controllers, replaces it.

#include "UnitFirmware/Core/UnitStandInObject.h"

#include "Common/FileLocations.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>

class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cTWNetMessage;

class cIPCtlrManagerHolderBase : public cUnitStandInObject
{
public:
    static constexpr char const* OBJECT_NAME = "IP Controller Holder";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 209;
    static constexpr UWORD INHIBIT_PARAMETER = 0xD0;

    cIPCtlrManagerHolderBase(char const* name, cNonVolatileStorageManager& storage,
                             cMixerConfigurationBase& mixerConfiguration, nZRXUnitType::eZRXUnitType unitType);

    void NewMixerConfiguration() { ++mNewMixerConfigurationCount; }
    // Told by a manager when its slot's state or its target changed; no manager is built yet.
    void SendStatusUpdateForManager(ULONG, UBYTE) {}
    void UnitNameChanged(ULONG, UBYTE) {}
    // A scene header arrived or changed; no key screen shows scenes in this build.
    void NewSceneHeader(UWORD scene)
    {
        ++mNewSceneHeaderCount;
        mLastNewSceneHeader = scene;
    }
    int GetNewSceneHeaderCount() const { return mNewSceneHeaderCount; }
    UWORD GetLastNewSceneHeader() const { return mLastNewSceneHeader; }
    void SetRecallFilters(sIPControllersSceneSafeRecallFilter const& filter);
    void SetRecallFilters(int box, sGPIOControllerSceneSafeRecallFilter const& filter);

    bool IsInhibited() const { return mInhibited; }
    nZRXUnitType::eZRXUnitType GetUnitType() const { return mUnitType; }
    int GetNewMixerConfigurationCount() const { return mNewMixerConfigurationCount; }
    bool IsControllerRecallSafe(int slot) const { return slot >= 0 && slot < 96 && mControllerFilter.mFlags[slot]; }
    bool IsGPIOBoxFlagSet(int box, int flag) const
    {
        return box >= 0 && box < 8 && flag >= 0 && flag < 16 && mGPIOFilters[box].mFlags[flag];
    }
    cMixerConfigurationBase& GetMixerConfiguration() const { return mMixerConfiguration; }
    // The 1,769-byte status record: version, then the targets of RP1, RP6, RP8 and RPGPIO slots.
    static constexpr int STATUS_LENGTH = 1769;
    static constexpr int TARGET_FIELD = 17;

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

protected:
    bool TakeParameter(UWORD parameter, cTWNetMessage const& message) override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;

private:
    static void SlotsUsed(nZRXUnitType::eZRXUnitType type, int& rp6, int& rp8, int& rp1, int& rpgpio);
    QByteArray Target(UWORD parameter) const;

    cMixerConfigurationBase& mMixerConfiguration;
    nZRXUnitType::eZRXUnitType mUnitType;
    bool mInhibited = true;
    int mNewMixerConfigurationCount = 0;
    int mNewSceneHeaderCount = 0;
    UWORD mLastNewSceneHeader = 0xFFFF;
    sIPControllersSceneSafeRecallFilter mControllerFilter;
    sGPIOControllerSceneSafeRecallFilter mGPIOFilters[8];
};
