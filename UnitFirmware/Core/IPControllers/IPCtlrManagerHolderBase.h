#pragma once
// "IP Controller Holder": owns the manager of every controller slot (16 RP6, 16 RP8 and 64 RP1
// remote controllers and 8 networked GPIO boxes, on every model) and the scene header getter
// they share. Towards the application it is where each slot's target host name is set and
// read, where each slot's connection and error state is published, and where all controller
// connections are inhibited or allowed; it starts inhibited on every start, so no controller
// is sought until the application allows it. Its status record holds every slot's target.
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerBase.h"
#include "UnitFirmware/Core/ProcessingObject.h"

#include "Common/FileLocations.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "NamesAndMessages/Unit/IPControllerMessages.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <memory>

class cIPCtlrSarnelSceneHeaderGetter;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cSarnelSceneHeaderGetter;
class cTWNetMessage;

class cIPCtlrManagerHolderBase : public cProcessingObject
{
public:
    static constexpr char const* OBJECT_NAME = nIPControllerMessages::HOLDER_OBJECT_NAME;
    static constexpr char const* SCENE_HEADER_GETTER_NAME = "IP Controller Scene Header Getter";
    static constexpr UWORD NUMBER_OF_PARAMETERS = nIPControllerMessages::HOLDER_PARAMETERS;
    static constexpr UWORD INHIBIT_PARAMETER = nIPControllerMessages::HOLDER_INHIBIT - PARAMETER_BASE;
    static constexpr int STATUS_LENGTH = nIPControllerMessages::HOLDER_STATUS_LENGTH;
    static constexpr int TARGET_FIELD = nIPControllerMessages::HOLDER_TARGET_FIELD;
    static constexpr int NUMBER_OF_RP6 = 16;
    static constexpr int NUMBER_OF_RP8 = 16;
    static constexpr int NUMBER_OF_RP1 = 64;
    static constexpr int NUMBER_OF_RPGPIO = 8;
    // Parameters of each kind of manager.
    static constexpr UWORD RP6_PARAMETERS = 507;
    static constexpr UWORD RP8_PARAMETERS = 539;
    static constexpr UWORD RP1_PARAMETERS = 17;
    static constexpr UWORD RPGPIO_PARAMETERS = 42;

    // Builds the scene header getter and the 104 managers, inhibited.
    cIPCtlrManagerHolderBase(char const* name, cNonVolatileStorageManager& storage,
                             cMixerConfigurationBase& mixerConfiguration, nZRXUnitType::eZRXUnitType unitType);
    ~cIPCtlrManagerHolderBase() override;

    // Gives every manager the current inhibit flag: inhibited, each disconnects and is reset.
    void SetInhibit();
    // Takes the flag and gives it to every manager, as a message on the inhibit parameter does.
    void SetInhibited(bool inhibited);
    bool IsInhibited() const { return mInhibited; }

    // A manager's state or error flag changed: its slot status parameter is sent.
    void SendStatusUpdateForManager(ULONG managerType, UBYTE slot);
    void ConnectionStateChanged(ULONG managerType, UBYTE slot) { SendStatusUpdateForManager(managerType, slot); }
    void ErrorStateChanged(ULONG managerType, UBYTE slot) { SendStatusUpdateForManager(managerType, slot); }
    // A manager took a new target itself (a rename of a controller sought by name).
    void UnitNameChanged(ULONG managerType, UBYTE slot);

    void NewSceneHeader(UWORD scene);
    void NewMixerConfiguration();
    void SetRecallFilters(sIPControllersSceneSafeRecallFilter const& filter);
    void SetRecallFilters(UBYTE box, sGPIOControllerSceneSafeRecallFilter const& filter);

    // The manager of a slot, null for a type above 3 or a slot beyond its type's count.
    cIPCtlrManagerBase* GetManager(ULONG managerType, int slot) const;
    static int NumberOfSlots(ULONG managerType);
    // The slots a status record sets on a unit type (RP6, RP8, RP1, RPGPIO).
    static void SlotsUsed(nZRXUnitType::eZRXUnitType type, int& rp6, int& rp8, int& rp1, int& rpgpio);
    cSarnelSceneHeaderGetter* GetSceneHeaderGetter() const;
    nZRXUnitType::eZRXUnitType GetUnitType() const { return mUnitType; }
    cMixerConfigurationBase& GetMixerConfiguration() const { return mMixerConfiguration; }
    int GetNewSceneHeaderCount() const { return mNewSceneHeaderCount; }
    UWORD GetLastNewSceneHeader() const { return mLastNewSceneHeader; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;

    // Makes the manager of one slot; the managers' cells are taken in the order of the calls.
    cIPCtlrManagerBase* CreateManager(eIPControllerManagerType managerType, UBYTE slot, char const* name,
                                      UWORD numberOfParameters, cNonVolatileStorageManager& storage);

private:
    void SendSlotStatus(ULONG managerType, UBYTE slot);
    void SendTarget(ULONG managerType, UBYTE slot);
    // The manager type and slot of a target or status parameter; false for any other.
    static bool SlotOfParameter(UWORD parameter, UWORD firstOfKind, ULONG& managerType, UBYTE& slot);

    std::unique_ptr<cIPCtlrSarnelSceneHeaderGetter> mSceneHeaderGetter;
    cIPCtlrManagerBase* mRP6Managers[NUMBER_OF_RP6] = {};
    cIPCtlrManagerBase* mRP8Managers[NUMBER_OF_RP8] = {};
    cIPCtlrManagerBase* mRP1Managers[NUMBER_OF_RP1] = {};
    cIPCtlrManagerBase* mRPGPIOManagers[NUMBER_OF_RPGPIO] = {};
    bool mInhibited = true;
    nZRXUnitType::eZRXUnitType mUnitType;
    cMixerConfigurationBase& mMixerConfiguration;
    int mNewSceneHeaderCount = 0;
    UWORD mLastNewSceneHeader = 0xFFFF;
};
