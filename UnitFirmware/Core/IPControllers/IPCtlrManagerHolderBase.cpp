/*
 * Turns flat parameter numbers and one fixed-layout status record into calls on the manager of a
 * single slot, found by kind and slot index. Incoming numbers go through SlotOfParameter to
 * GetManager; outgoing reports take the reverse path, adding the slot to the base number of its
 * kind. Scene headers, mixer configuration changes and recall filters are fanned out to the kinds
 * that need them. Parameter numbers and stored cells follow the order of the kind values, but the
 * status record follows RECORD_ORDER, so the two orders must not be mixed.
 */
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"

#include "UnitFirmware/Core/IPControllers/GPIOUnitManager.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManager.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrSarnelSceneHeaderGetter.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstdio>
#include <cstring>

using namespace nIPControllerMessages;

namespace {

// Parameter numbers relative to 0x1000.
constexpr UWORD TargetBase(ULONG type) { return UWORD(HOLDER_TARGET_BASE[type] - PARAMETER_BASE); }
constexpr UWORD StatusBase(ULONG type) { return UWORD(HOLDER_STATUS_BASE[type] - PARAMETER_BASE); }
// Dividing line between the two parameter ranges: targets are looked up below it, statuses from it
// upwards. This relies on RP6 having the lowest status base.
constexpr UWORD FIRST_STATUS_PARAMETER = UWORD(HOLDER_STATUS_BASE[RP6_MANAGER] - PARAMETER_BASE);

// The order of the kinds in the status record.
constexpr ULONG RECORD_ORDER[NUMBER_OF_MANAGER_TYPES] = {RP1_MANAGER, RP6_MANAGER, RP8_MANAGER, RPGPIO_MANAGER};

// Names by kind ("RP6 Manager %02d", slot + 1).
constexpr char const* MANAGER_NAME_FORMATS[NUMBER_OF_MANAGER_TYPES] = {"RP6 Manager %02d", "RP8 Manager %02d",
                                                                       "RP1 Manager %02d", "RPGPIO Manager %02d"};
constexpr char const* KIND_NAMES[NUMBER_OF_MANAGER_TYPES] = {"RP6", "RP8", "RP1", "RPGPIO"};

} // namespace

// Builds all slots whatever the unit type; the type only limits which slots a status record may
// set. Creation order matters, because each manager takes its stored cells from the storage as it
// is constructed, so reordering kinds or slots would attach stored targets to other slots.
cIPCtlrManagerHolderBase::cIPCtlrManagerHolderBase(char const* name, cNonVolatileStorageManager& storage,
                                                   cMixerConfigurationBase& mixerConfiguration,
                                                   nZRXUnitType::eZRXUnitType unitType)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mUnitType(unitType),
      mMixerConfiguration(mixerConfiguration)
{
    // Made before the managers, since the remote controller managers are handed its raw pointer in
    // their constructors.
    mSceneHeaderGetter = std::make_unique<cIPCtlrSarnelSceneHeaderGetter>(SCENE_HEADER_GETTER_NAME, "", this);
    static constexpr UWORD PARAMETERS[NUMBER_OF_MANAGER_TYPES] = {RP6_PARAMETERS, RP8_PARAMETERS, RP1_PARAMETERS,
                                                                  RPGPIO_PARAMETERS};
    // The managers' cells lie in this order: RP6, RP8, RP1, RPGPIO.
    for (ULONG type = 0; type < NUMBER_OF_MANAGER_TYPES; ++type)
        for (int slot = 0; slot < NumberOfSlots(type); ++slot) {
            char managerName[32];
            std::snprintf(managerName, sizeof managerName, MANAGER_NAME_FORMATS[type], slot + 1);
            cIPCtlrManagerBase* manager =
                CreateManager(eIPControllerManagerType(type), UBYTE(slot), managerName, PARAMETERS[type], storage);
            // The slot is filled only once the manager is fully constructed; until then GetManager
            // returns null for it.
            switch (type) {
            case RP6_MANAGER: mRP6Managers[slot] = manager; break;
            case RP8_MANAGER: mRP8Managers[slot] = manager; break;
            case RP1_MANAGER: mRP1Managers[slot] = manager; break;
            default: mRPGPIOManagers[slot] = manager; break;
            }
            // Passed on after the slot is filled, so a status report the manager might make from
            // this call already finds it through GetManager.
            manager->SetInhibitConnection(mInhibited);
        }
}

// Returns a raw pointer that the holder owns and deletes in its destructor. Only the three remote
// controller kinds receive the shared scene header getter; a GPIO box manager is made without it.
cIPCtlrManagerBase* cIPCtlrManagerHolderBase::CreateManager(eIPControllerManagerType managerType, UBYTE slot,
                                                            char const* name, UWORD numberOfParameters,
                                                            cNonVolatileStorageManager& storage)
{
    // The remote controllers' and the GPIO boxes' own managers derive from the connection
    // half and are made here in its place.
    if (managerType == RPGPIO_MANAGER)
        return new cGPIOUnitManager(this, name, managerType, slot, storage, numberOfParameters, mMixerConfiguration);
    if (managerType == RP6_MANAGER || managerType == RP8_MANAGER || managerType == RP1_MANAGER)
        return new cIPCtlrManager(this, name, managerType, slot, storage, numberOfParameters, mMixerConfiguration,
                                  mSceneHeaderGetter.get());
    return new cIPCtlrManagerBase(this, name, managerType, slot, storage, numberOfParameters, mMixerConfiguration);
}

// Tears down in reverse of construction: the managers go first because those of the remote
// controllers were given a pointer to the getter, which therefore has to outlive them.
cIPCtlrManagerHolderBase::~cIPCtlrManagerHolderBase()
{
    Unregister();
    for (ULONG type = 0; type < NUMBER_OF_MANAGER_TYPES; ++type)
        for (int slot = 0; slot < NumberOfSlots(type); ++slot)
            delete GetManager(type, slot);
    mSceneHeaderGetter.reset();
}

int cIPCtlrManagerHolderBase::NumberOfSlots(ULONG managerType)
{
    return managerType < NUMBER_OF_MANAGER_TYPES ? SLOTS_PER_TYPE[managerType] : 0;
}

// Checks the slot against the count of its kind before any array is indexed. An unknown kind
// counts 0 slots, so even slot 0 is rejected there.
cIPCtlrManagerBase* cIPCtlrManagerHolderBase::GetManager(ULONG managerType, int slot) const
{
    if (slot < 0 || slot >= NumberOfSlots(managerType))
        return nullptr;
    switch (managerType) {
    case RP6_MANAGER: return mRP6Managers[slot];
    case RP8_MANAGER: return mRP8Managers[slot];
    case RP1_MANAGER: return mRP1Managers[slot];
    case RPGPIO_MANAGER: return mRPGPIOManagers[slot];
    default: return nullptr;
    }
}

cSarnelSceneHeaderGetter* cIPCtlrManagerHolderBase::GetSceneHeaderGetter() const { return mSceneHeaderGetter.get(); }

// Limits only what SetStatus restores. A ZRX_16_DUNMOLE takes 2 RP6 targets from a record and
// leaves RP6 slots 3 to 16 as they were, while any type not named here gets the full counts.
void cIPCtlrManagerHolderBase::SlotsUsed(nZRXUnitType::eZRXUnitType type, int& rp6, int& rp8, int& rp1, int& rpgpio)
{
    rpgpio = 8;
    switch (type) {
    case nZRXUnitType::ZRX_16_DUNMOLE: rp6 = 2; rp8 = 2; rp1 = 8; break;
    case nZRXUnitType::ZRX_32_TOVEMARK: rp6 = 8; rp8 = 8; rp1 = 32; break;
    default: rp6 = 16; rp8 = 16; rp1 = 64; break;
    }
}

void cIPCtlrManagerHolderBase::SetInhibit()
{
    for (ULONG type = 0; type < NUMBER_OF_MANAGER_TYPES; ++type)
        for (int slot = 0; slot < NumberOfSlots(type); ++slot)
            GetManager(type, slot)->SetInhibitConnection(mInhibited);
}

void cIPCtlrManagerHolderBase::SetInhibited(bool inhibited)
{
    // Stored first, because SetInhibit hands out the member and not the argument.
    mInhibited = inhibited;
    SetInhibit();
}

// Walks the kinds in order of their values, treating their numbers as consecutive blocks starting
// at firstOfKind. With firstOfKind 0, parameter 20 lies past the 16 RP6 numbers and falls into the
// RP8 block from 16 to 31, giving RP8 slot index 4. The outputs are written only when it returns
// true.
bool cIPCtlrManagerHolderBase::SlotOfParameter(UWORD parameter, UWORD firstOfKind, ULONG& managerType, UBYTE& slot)
{
    UWORD first = firstOfKind;
    for (ULONG type = 0; type < NUMBER_OF_MANAGER_TYPES; ++type) {
        if (parameter >= first && parameter < first + SLOTS_PER_TYPE[type]) {
            managerType = type;
            slot = UBYTE(parameter - first);
            return true;
        }
        first = UWORD(first + SLOTS_PER_TYPE[type]);
    }
    return false;
}

// Sends two bytes, connection state then error flag, in the same layout ParameterValue gives for a
// read; the two must be changed together.
void cIPCtlrManagerHolderBase::SendSlotStatus(ULONG managerType, UBYTE slot)
{
    cIPCtlrManagerBase const* manager = GetManager(managerType, slot);
    if (!manager)
        return;
    QByteArray status(2, '\0');
    status[0] = char(manager->GetIPConnectionState());
    status[1] = char(BoolToUBYTE(manager->GetErrorState()));
    Inform(UWORD(StatusBase(managerType) + slot), status);
}

void cIPCtlrManagerHolderBase::SendTarget(ULONG managerType, UBYTE slot)
{
    cIPCtlrManagerBase const* manager = GetManager(managerType, slot);
    if (!manager)
        return;
    // The text goes out with its terminating NUL, matching what a read of the parameter returns.
    Inform(UWORD(TargetBase(managerType) + slot), QByteArray(manager->GetTargetHostName()).append('\0'));
}

void cIPCtlrManagerHolderBase::SendStatusUpdateForManager(ULONG managerType, UBYTE slot)
{
    // A bad kind is logged here before it can index the base tables; a slot beyond its kind's
    // count is dropped silently by the null check in SendSlotStatus.
    if (managerType >= NUMBER_OF_MANAGER_TYPES) {
        TRACE_ERR("Invalid manager type");
        return;
    }
    SendSlotStatus(managerType, slot);
}

void cIPCtlrManagerHolderBase::UnitNameChanged(ULONG managerType, UBYTE slot)
{
    if (managerType >= NUMBER_OF_MANAGER_TYPES) {
        TRACE_ERR("Invalid manager type");
        return;
    }
    SendTarget(managerType, slot);
}

void cIPCtlrManagerHolderBase::NewSceneHeader(UWORD scene)
{
    ++mNewSceneHeaderCount;
    mLastNewSceneHeader = scene;
    // Only the RP6 and RP8 keys show scene names.
    for (int slot = 0; slot < NUMBER_OF_RP6; ++slot)
        mRP6Managers[slot]->NewSceneHeader(scene);
    for (int slot = 0; slot < NUMBER_OF_RP8; ++slot)
        mRP8Managers[slot]->NewSceneHeader(scene);
}

void cIPCtlrManagerHolderBase::NewMixerConfiguration()
{
    // An RP1 has no keys of its own to rebuild.
    for (int slot = 0; slot < NUMBER_OF_RP6; ++slot)
        mRP6Managers[slot]->NewMixerConfiguration();
    for (int slot = 0; slot < NUMBER_OF_RP8; ++slot)
        mRP8Managers[slot]->NewMixerConfiguration();
    for (int slot = 0; slot < NUMBER_OF_RPGPIO; ++slot)
        mRPGPIOManagers[slot]->NewMixerConfiguration();
}

// The flags of the three remote controller kinds share one array, each kind starting at its own
// offset; any nonzero flag makes the slot recall safe. GPIO boxes have a filter structure each and
// use the other overload.
void cIPCtlrManagerHolderBase::SetRecallFilters(sIPControllersSceneSafeRecallFilter const& filter)
{
    for (int slot = 0; slot < NUMBER_OF_RP6; ++slot)
        mRP6Managers[slot]->SetRecallSafe(filter.mFlags[sIPControllersSceneSafeRecallFilter::RP6 + slot] != 0);
    for (int slot = 0; slot < NUMBER_OF_RP8; ++slot)
        mRP8Managers[slot]->SetRecallSafe(filter.mFlags[sIPControllersSceneSafeRecallFilter::RP8 + slot] != 0);
    for (int slot = 0; slot < NUMBER_OF_RP1; ++slot)
        mRP1Managers[slot]->SetRecallSafe(filter.mFlags[sIPControllersSceneSafeRecallFilter::RP1 + slot] != 0);
}

void cIPCtlrManagerHolderBase::SetRecallFilters(UBYTE box, sGPIOControllerSceneSafeRecallFilter const& filter)
{
    if (box >= NUMBER_OF_RPGPIO) {
        TRACE_ERR("%s: recall filter for GPIO box %d of %d ignored", GetName(), int(box) + 1, NUMBER_OF_RPGPIO);
        return;
    }
    mRPGPIOManagers[box]->SetGPIORecallFilter(filter);
}

bool cIPCtlrManagerHolderBase::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    // Returning true means the message has been dealt with, including when it is dropped for lack
    // of data; false leaves the parameter unhandled.
    if (parameter == INHIBIT_PARAMETER) {
        DoNotEcho();
        if (!HasByte(message)) {
            TRACE_ERR("%s: inhibit without a value; dropped", GetName());
            return true;
        }
        SetInhibited(UBYTEToBool(message.GetDataBufferUBYTE(0)));
        return true;
    }
    ULONG type;
    UBYTE slot;
    if (parameter < FIRST_STATUS_PARAMETER && SlotOfParameter(parameter, 0, type, slot)) {
        // Only a message of no bytes is refused. One holding a single NUL passes and gives an
        // empty name, which is how a slot's target is cleared.
        if (message.GetLength() == 0) {
            TRACE_ERR("%s: target host name of %s slot %d without text; dropped", GetName(),
                      KIND_NAMES[type], int(slot) + 1);
            DoNotEcho();
            return true;
        }
        // At most the field's 16 characters are read, up to a NUL or the end of the message.
        char name[TARGET_FIELD] = {};
        // One byte of the zeroed buffer is always left over, so the name stays terminated: of a
        // 20-byte text without a NUL, the first 16 characters are kept.
        int const n = qMin<int>(message.GetLength(), TARGET_FIELD - 1);
        for (int i = 0; i < n && message.GetDataBuffer()[i] != 0; ++i)
            name[i] = char(message.GetDataBuffer()[i]);
        GetManager(type, slot)->SetTargetHostName(name);
        return true;
    }
    // Slot statuses are the managers' to report.
    return false;
}

bool cIPCtlrManagerHolderBase::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter == INHIBIT_PARAMETER) {
        value.Byte(BoolToUBYTE(mInhibited));
        return true;
    }
    ULONG type;
    UBYTE slot;
    if (parameter < FIRST_STATUS_PARAMETER && SlotOfParameter(parameter, 0, type, slot)) {
        // The manager needs no null check, since SlotOfParameter has just confirmed that kind and
        // slot are in range.
        for (char const* c = GetManager(type, slot)->GetTargetHostName(); *c; ++c)
            value.Byte(UBYTE(*c));
        value.Byte(0);
        return true;
    }
    if (SlotOfParameter(parameter, FIRST_STATUS_PARAMETER, type, slot)) {
        cIPCtlrManagerBase const* manager = GetManager(type, slot);
        value.Byte(UBYTE(manager->GetIPConnectionState()));
        value.Byte(BoolToUBYTE(manager->GetErrorState()));
        return true;
    }
    return false;
}

// Writes the version byte and then a 17-byte field for every slot, used on this unit type or not:
// 1 + 104 * 17 = 1769 bytes. SetStatus reads by position, so both must keep the same order and
// field size.
bool cIPCtlrManagerHolderBase::GetStatusRecord(cRecordWriter& record) const
{
    record.Reserve(STATUS_LENGTH);
    record.Byte(HOLDER_STATUS_VERSION);
    for (ULONG type : RECORD_ORDER)
        for (int slot = 0; slot < NumberOfSlots(type); ++slot) {
            char const* target = GetManager(type, slot)->GetTargetHostName();
            size_t const length = strnlen(target, TARGET_FIELD - 1);
            // Shorter names are padded with zeros to the full field, keeping each later slot at
            // its fixed offset.
            for (int i = 0; i < TARGET_FIELD; ++i)
                record.Byte(size_t(i) < length ? UBYTE(target[i]) : 0);
        }
    return true;
}

bool cIPCtlrManagerHolderBase::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    // The targets are not a scene's to change: a recall leaves them.
    if (!ignoreFilter)
        return true;
    // The version is tested before the length, so a record of another version is reported as such
    // even if its size differs too. Both tests come before the loop, so a refused record changes
    // no slot.
    if (!message.HasBytes(0, 1) || message.GetDataBufferUBYTE(0) != HOLDER_STATUS_VERSION) {
        TRACE_ERR("Mismatch version numbers");
        return true;
    }
    if (!message.HasBytes(0, STATUS_LENGTH)) {
        TRACE_ERR("%s: status record of %d bytes, %d expected; nothing changed", GetName(), int(message.GetLength()),
                  STATUS_LENGTH);
        return true;
    }
    int used[NUMBER_OF_MANAGER_TYPES];
    SlotsUsed(mUnitType, used[RP6_MANAGER], used[RP8_MANAGER], used[RP1_MANAGER], used[RPGPIO_MANAGER]);
    int offset = 1;
    // The offset advances in the loop header so that slots skipped by the continue still consume
    // their field. The 64 RP1 fields come first, which puts RP6 slot index 0 at 1 + 64 * 17 =
    // 1089.
    for (ULONG type : RECORD_ORDER)
        for (int slot = 0; slot < NumberOfSlots(type); ++slot, offset += TARGET_FIELD) {
            if (slot >= used[type])
                continue;
            char name[TARGET_FIELD];
            std::memcpy(name, message.GetDataBuffer() + offset, TARGET_FIELD);
            // The record's field may lack a terminator, so the last byte is forced to NUL.
            name[TARGET_FIELD - 1] = '\0';
            GetManager(type, slot)->SetTargetHostName(name);
            // Sent after the manager has taken the name, so the application sees the target as
            // kept; it goes out even when the target did not change.
            SendTarget(type, UBYTE(slot));
        }
    return true;
}
