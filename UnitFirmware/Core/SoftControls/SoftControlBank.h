#pragma once
// The keys of a unit surface whose every slot has a press record, a release record and an LED
// record (the unit's GPIO, the level-sensing channels): the records in the owner's cells of
// the battery-backed store (begin sentinel, press records, release records, LED records, end
// sentinel), the soft controls the factory makes of them, and the owner's status record
// (version 1: press and release of each slot in turn, then the LEDs). A control is remade
// only when its record really changes or the mixer configuration does.
#include "UnitFirmware/Core/SoftControls/UnitSoftControlSetting.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

#include <vector>

class cMixerConfigurationBase;
class cNetObject;
class cNonVolatileStorageManager;
class cSoftLEDControl;
class cSoftSwitchControl;
class cTWNetMessage;

class cSoftControlBank
{
public:
    enum eKind { PRESS = 0, RELEASE = 1, LED = 2 };
    static constexpr int KINDS = 3;
    static constexpr UBYTE STATUS_VERSION = 1;
    static constexpr size_t RECORD_SIZE = 80;

    struct sLayout {
        int slotCount;
        UWORD beginSentinel;
        UWORD endSentinel;
        // printf patterns taking the slot number (from 1) and the record's function code.
        char const* pressName;
        char const* releaseName;
        char const* ledName;
        // The owner's parameter index (0-based) that slot 0's LED drives; slot n drives the next ones.
        UWORD firstLEDParameter;
        // Whether an LED is told the name of its slot's press switch.
        bool pairLEDWithPress;
        // The record a new store gives a slot's LED (null: unused).
        cSoftControlSetting (*defaultLED)(int slot);
    };

    // Takes the cells from the store at once, in the order above.
    cSoftControlBank(cNetObject& owner, sLayout const& layout, cNonVolatileStorageManager& storage,
                     cMixerConfigurationBase& mixerConfiguration);
    // Destroys the controls slot by slot: press, release, LED.
    ~cSoftControlBank();
    cSoftControlBank(cSoftControlBank const&) = delete;
    cSoftControlBank& operator=(cSoftControlBank const&) = delete;

    int Slots() const { return mLayout.slotCount; }
    // True when the store was new or damaged and the defaults were written.
    bool WasFreshStore() const { return mFreshStore; }

    cUnitSoftControlSetting GetRecord(eKind kind, int slot) const;
    // Stores the record and remakes its control; false (nothing done) when it equals the stored one.
    bool SetRecord(eKind kind, int slot, cSoftControlSetting const& record);

    void CreateSoftSwitches();
    void CreateSoftLEDs();

    // A key of the slot went down (true) or up: both its switches hear it.
    void SwitchStateChanged(int slot, bool state);
    UBYTE CurrentLEDValue(int slot) const;
    // For surfaces whose LED stands for the key: true when the LED's state differs from the
    // last one taken (a remade LED starts dark), which it then becomes.
    bool TakeLEDState(int slot, bool lit);
    cSoftSwitchControl* GetSwitch(eKind kind, int slot) const;
    cSoftLEDControl* GetLED(int slot) const;

    int StatusLength() const;
    void PackStatus(cTWNetMessage& message, int offset) const;
    // Answers a status request (11) with the status record.
    void ReplyStatus(cTWNetMessage const& request) const;

    // Applies a status record. isSafe(kind, slot) tells which records a scene recall leaves;
    // informMethod(kind, slot) is the owner's parameter method a changed record is told on.
    // A wrong version or a record that does not read changes nothing (reported).
    template <typename Safe, typename Method>
    void SetStatus(cTWNetMessage const& message, bool fromSetCurrentStore, Safe isSafe, Method informMethod);

    // Reads one record at offset 0 of a parameter message; false (reported) when it does not read.
    bool ReadRecord(cTWNetMessage const& message, cSoftControlSetting& record) const;
    // Sends the stored record to one subscriber of a new link.
    void SendRecord(eKind kind, int slot, UWORD connectionId, UWORD handle, UWORD destinationMethod) const;

private:
    struct sStatusItem {
        eKind kind;
        int slot;
    };
    std::vector<sStatusItem> StatusOrder() const;
    bool ReadStatus(cTWNetMessage const& message, std::vector<cSoftControlSetting>& records) const;
    void InformRecord(cSoftControlSetting const& record, UWORD method) const;
    UBYTE* Cell(eKind kind, int slot) const;
    void CreateSwitch(eKind kind, int slot);
    void CreateLED(int slot);
    void Name(char* buffer, size_t size, eKind kind, int slot) const;

    cNetObject& mOwner;
    sLayout mLayout;
    cMixerConfigurationBase& mMixerConfiguration;
    cStoredCells mCells;
    bool mFreshStore = false;
    std::vector<cSoftSwitchControl*> mPress;
    std::vector<cSoftSwitchControl*> mRelease;
    std::vector<cSoftLEDControl*> mLEDs;
    std::vector<bool> mLEDStates;
};

template <typename Safe, typename Method>
void cSoftControlBank::SetStatus(cTWNetMessage const& message, bool fromSetCurrentStore, Safe isSafe,
                                 Method informMethod)
{
    std::vector<cSoftControlSetting> records;
    if (!ReadStatus(message, records))
        return;
    std::vector<sStatusItem> const order = StatusOrder();
    for (size_t i = 0; i < order.size(); ++i) {
        sStatusItem const& item = order[i];
        if (!fromSetCurrentStore && isSafe(item.kind, item.slot))
            continue;
        if (SetRecord(item.kind, item.slot, records[i]))
            InformRecord(records[i], informMethod(item.kind, item.slot));
    }
}
