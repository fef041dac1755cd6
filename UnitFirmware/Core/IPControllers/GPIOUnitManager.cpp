// A networked GPIO box slot: stored key records, the soft controls made from them, the
// links to the box's inputs and outputs, and the status record.
#include "UnitFirmware/Core/IPControllers/GPIOUnitManager.h"

#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstdio>
#include <cstring>

namespace {

// The store holds raw memory images of the struct, not its packed message form, so a change to the
// struct's layout also changes what stored bytes mean.
constexpr size_t RECORD_SIZE = sizeof(cSoftControlSetting);
constexpr UWORD BOX_OBJECT_PARAMETER = PARAMETER_BASE;

// A record from the front of a message; false (the record untouched) when it does not fit.
bool ReadRecord(cTWNetMessage& message, int& offset, cSoftControlSetting& setting)
{
    // Read into a local first, so a failure part way leaves the caller's record alone. The offset
    // moves on with the reading, which lets SetStatus take records back to back.
    cSoftControlSetting read;
    if (!message.HasBytes(offset, 1) || !read.FromMessage(message, offset))
        return false;
    setting = read;
    return true;
}

} // namespace

// The order matters: the soft controls take their names from mNamePrefix and their functions from
// the stored records, so both must be ready before the Create calls. Slot number 0 gives the
// prefix "GPIO - 1".
cGPIOUnitManager::cGPIOUnitManager(cIPCtlrManagerHolderBase* holder, char const* name,
                                   eIPControllerManagerType managerType, UBYTE slotNumber,
                                   cNonVolatileStorageManager& storage, UWORD numberOfParameters,
                                   cMixerConfigurationBase& mixerConfiguration)
    : cIPCtlrManagerBase(holder, name, managerType, slotNumber, storage, numberOfParameters, mixerConfiguration),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, name)
{
    mRecallFilter.Reset();
    snprintf(mNamePrefix, sizeof(mNamePrefix), "%s %d", "GPIO -", slotNumber + 1);
    LoadFromNonVolatileStorage(storage);
    CreateSoftSwitches();
    CreateSoftLEDs();
}

cGPIOUnitManager::~cGPIOUnitManager()
{
    for (int c = 0; c < NUMBER_OF_CHANNELS; ++c) {
        delete mPressSwitches[c];
        delete mReleaseSwitches[c];
        delete mSoftLEDs[c];
        mPressSwitches[c] = mReleaseSwitches[c] = nullptr;
        mSoftLEDs[c] = nullptr;
    }
}

// Three blocks are taken in the order press, release, LED, each with one record per channel, and
// that order is the layout of the store. The release record of channel 2, for example, lies at
// release + 2 * RECORD_SIZE. When Close returns false, each record is set to an unused setting and
// the store is sealed again.
void cGPIOUnitManager::LoadFromNonVolatileStorage(cNonVolatileStorageManager&)
{
    UBYTE* press = mCells.Take(NUMBER_OF_CHANNELS * RECORD_SIZE);
    UBYTE* release = mCells.Take(NUMBER_OF_CHANNELS * RECORD_SIZE);
    UBYTE* led = mCells.Take(NUMBER_OF_CHANNELS * RECORD_SIZE);
    for (int c = 0; c < NUMBER_OF_CHANNELS; ++c) {
        mPress[c] = press + c * RECORD_SIZE;
        mRelease[c] = release + c * RECORD_SIZE;
        mLED[c] = led + c * RECORD_SIZE;
    }
    if (mCells.Close())
        return;
    mFreshStore = true;
    cSoftControlSetting const unused;
    for (int c = 0; c < NUMBER_OF_CHANNELS; ++c) {
        StoreRecord(mPress, c, unused);
        StoreRecord(mRelease, c, unused);
        StoreRecord(mLED, c, unused);
    }
    mCells.Seal();
}

// Returns a copy; a channel out of range gives a default setting. Copying by bytes means a cell
// need not be aligned for the struct.
cSoftControlSetting cGPIOUnitManager::Record(UBYTE* const* cells, int channel)
{
    cSoftControlSetting setting;
    if (InRange(channel))
        memcpy(static_cast<void*>(&setting), cells[channel], RECORD_SIZE);
    return setting;
}

// Does not check the channel: callers must pass one in range, as NewSetting and the loading loop
// do.
void cGPIOUnitManager::StoreRecord(UBYTE** cells, int channel, cSoftControlSetting const& setting)
{
    memcpy(cells[channel], static_cast<void const*>(&setting), RECORD_SIZE);
}

// Soft controls

void cGPIOUnitManager::SwitchName(int channel, bool press, char* name, size_t size) const
{
    // The function number is part of the name, so a new function also renames the object. For slot
    // 0, channel 0 and function 5 the press switch is "GPIO - 1 Soft Switch Press 01 - Type = 05".
    cSoftControlSetting const setting = press ? GetPressSetting(channel) : GetReleaseSetting(channel);
    snprintf(name, size, press ? "%s Soft Switch Press %02d - Type = %02d" : "%s Soft Switch Release %02d - Type = %02d",
             mNamePrefix, channel + 1, int(setting.GetFunction()));
}

void cGPIOUnitManager::CreateSoftSwitch(int channel, bool press)
{
    cSoftSwitchControl*& object = press ? mPressSwitches[channel] : mReleaseSwitches[channel];
    // The old object goes first because its successor has the same name when the function is
    // unchanged, and the two must not exist side by side. The pointer is a reference into the
    // array, so the new object lands in the right slot.
    delete object;
    object = nullptr;
    char name[MAX_OBJECT_NAME_LENGTH + 1];
    SwitchName(channel, press, name, sizeof(name));
    cUnitSoftControlSetting const setting(press ? GetPressSetting(channel) : GetReleaseSetting(channel));
    object = setting.CreateSoftControl(name, press, GetName(), GetMixerConfiguration(), nullptr, nullptr,
                                       cUnitSoftControlSetting::NO_FRONT_PANEL_SLOT);
}

void cGPIOUnitManager::CreateSoftSwitches()
{
    for (int c = 0; c < NUMBER_OF_CHANNELS; ++c) {
        CreateSoftSwitch(c, true);
        CreateSoftSwitch(c, false);
    }
}

// The light reports to this manager's own output state parameter, from where ParameterMessage
// passes it to the box. Like the switches, it is remade from the stored record, so that record
// must be written first.
void cGPIOUnitManager::CreateSoftLED(int channel)
{
    delete mSoftLEDs[channel];
    mSoftLEDs[channel] = nullptr;
    char name[MAX_OBJECT_NAME_LENGTH + 1];
    cUnitSoftControlSetting const setting(GetLEDSetting(channel));
    snprintf(name, sizeof(name), "%s Soft LED %02d - Type = %02d", mNamePrefix, channel + 1,
             int(setting.GetFunction()));
    // Built from the same stored press record as the switch itself, so both names agree.
    char pressName[MAX_OBJECT_NAME_LENGTH + 1];
    SwitchName(channel, true, pressName, sizeof(pressName));
    mSoftLEDs[channel] = setting.CreateSoftLED(name, pressName, GetName(),
                                               UWORD(PARAMETER_BASE + OUTPUT_STATE_PARAMETER + channel),
                                               GetMixerConfiguration());
}

void cGPIOUnitManager::CreateSoftLEDs()
{
    for (int c = 0; c < NUMBER_OF_CHANNELS; ++c)
        CreateSoftLED(c);
}

// The controls are given the mixer configuration when they are made, so a new one means making
// them all again. The stored records stay as they are.
void cGPIOUnitManager::NewMixerConfiguration()
{
    CreateSoftSwitches();
    CreateSoftLEDs();
}

// Only kept here; SetStatus consults it when a status record is applied.
void cGPIOUnitManager::SetGPIORecallFilter(sGPIOControllerSceneSafeRecallFilter const& filter)
{
    mRecallFilter = filter;
}

// The box's inputs come to the input states, the output states go to the box's outputs; no
// sync either way, so a box that links while a light is on learns it at the light's next change.
void cGPIOUnitManager::CreateAssignments()
{
    if (!gSystemBuilder)
        return;
    char path[MAX_PATH_LENGTH + 1];
    char object[MAX_OBJECT_NAME_LENGTH + 1];
    for (int c = 0; c < NUMBER_OF_CHANNELS; ++c) {
        snprintf(object, sizeof(object), nIPControllerMessages::SOFT_SWITCH_OBJECT_FORMAT, c + 1);
        snprintf(path, sizeof(path), "%s/%s", GetTargetHostName(), object);
        // The box's object is the source here and this manager the destination; the output link
        // below swaps the two ends. Box objects count from 1, so channel 0 pairs with object
        // number 1.
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(path, BOX_OBJECT_PARAMETER, GetName(),
                                     UWORD(PARAMETER_BASE + INPUT_STATE_PARAMETER + c), false),
            false);
        snprintf(object, sizeof(object), nIPControllerMessages::SOFT_LED_OBJECT_FORMAT, c + 1);
        snprintf(path, sizeof(path), "%s/%s", GetTargetHostName(), object);
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(GetName(), UWORD(PARAMETER_BASE + OUTPUT_STATE_PARAMETER + c), path,
                                     BOX_OBJECT_PARAMETER, false),
            false);
    }
}

// Settings

bool cGPIOUnitManager::NewSetting(eKind kind, int channel, cSoftControlSetting const& setting)
{
    if (!InRange(channel))
        return false;
    UBYTE** cells = kind == PRESS ? mPress : kind == RELEASE ? mRelease : mLED;
    // An equal record leaves the running control untouched and returns false, which SetStatus uses
    // to announce changes only.
    if (Record(cells, channel) == setting)
        return false;
    // Stored before the control is remade, because the Create calls read the setting back from the
    // store.
    StoreRecord(cells, channel, setting);
    if (kind == LED)
        CreateSoftLED(channel);
    else
        CreateSoftSwitch(channel, kind == PRESS);
    return true;
}

bool cGPIOUnitManager::NewSoftSwitchPressSetting(int channel, cSoftControlSetting const& setting)
{
    return NewSetting(PRESS, channel, setting);
}

bool cGPIOUnitManager::NewSoftSwitchReleaseSetting(int channel, cSoftControlSetting const& setting)
{
    return NewSetting(RELEASE, channel, setting);
}

bool cGPIOUnitManager::NewSoftLEDSetting(int channel, cSoftControlSetting const& setting)
{
    return NewSetting(LED, channel, setting);
}

// Writes the packed message form, the one ReadRecord takes apart, through a scratch message.
void cGPIOUnitManager::PackRecord(cSoftControlSetting const& setting, cRecordWriter& record)
{
    cTWNetMessage packed;
    setting.SetLengthAndPackMessage(packed);
    for (int i = 0; i < packed.GetLength(); ++i)
        record.Byte(packed.GetDataBufferUBYTE(i));
}

// The parameter is given without PARAMETER_BASE, as ParameterMessage also receives it; the links
// in CreateAssignments add the base.
void cGPIOUnitManager::InformSetting(UWORD parameter, cSoftControlSetting const& setting)
{
    cRecordWriter record;
    PackRecord(setting, record);
    Inform(parameter, record.Bytes());
}

void cGPIOUnitManager::SendOutputState(int channel, UBYTE value)
{
    InformByte(UWORD(OUTPUT_STATE_PARAMETER + channel), value);
}

// Messages

bool cGPIOUnitManager::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= INPUT_STATE_PARAMETER && parameter < INPUT_STATE_PARAMETER + NUMBER_OF_CHANNELS) {
        int const c = parameter - INPUT_STATE_PARAMETER;
        // A value too short to read counts as handled, so it goes no further.
        if (IsShortValue(parameter, message, false))
            return true;
        bool const closed = UBYTEToBool(message.GetDataBufferUBYTE(0));
        // Both switches get each change, closing and opening alike; the press flag given at their
        // creation tells them apart. Either may be null.
        if (mPressSwitches[c])
            mPressSwitches[c]->SwitchStateChanged(closed);
        if (mReleaseSwitches[c])
            mReleaseSwitches[c]->SwitchStateChanged(closed);
        return true;
    }
    if (parameter >= OUTPUT_STATE_PARAMETER && parameter < OUTPUT_STATE_PARAMETER + NUMBER_OF_CHANNELS) {
        if (IsShortValue(parameter, message, false))
            return true;
        // A box output is on or off: it gets 0 or 1, never the light's colour code.
        DoNotEcho();
        // A light value of 6, for instance, goes out as 1.
        SendOutputState(parameter - OUTPUT_STATE_PARAMETER, message.GetDataBufferUBYTE(0) ? 1 : 0);
        return true;
    }
    // One range covers three adjoining blocks of NUMBER_OF_CHANNELS parameters. An offset of
    // NUMBER_OF_CHANNELS + 2 gives block 1 and channel 2. The block number is cast straight to
    // eKind, so the parameter blocks must keep the order of that enum.
    if (parameter >= PRESS_SETTING_PARAMETER && parameter < LED_SETTING_PARAMETER + NUMBER_OF_CHANNELS) {
        int const block = (parameter - PRESS_SETTING_PARAMETER) / NUMBER_OF_CHANNELS;
        int const c = (parameter - PRESS_SETTING_PARAMETER) % NUMBER_OF_CHANNELS;
        // Reading a record needs a message that is not const.
        cTWNetMessage copy(message);
        int offset = 0;
        cSoftControlSetting setting;
        if (!ReadRecord(copy, offset, setting)) {
            TRACE_ERR("%s: record for parameter %d not readable (length %d); dropped", GetName(), int(parameter),
                      int(message.GetLength()));
            DoNotEcho();
            return true;
        }
        NewSetting(eKind(block), c, setting);
        return true;
    }
    return cIPCtlrManagerBase::ParameterMessage(parameter, message);
}

bool cGPIOUnitManager::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter >= OUTPUT_STATE_PARAMETER && parameter < OUTPUT_STATE_PARAMETER + NUMBER_OF_CHANNELS) {
        // Answers from the light as it is now, reduced to 0 or 1 like the value sent to the box; a
        // channel without a light answers 0.
        cSoftLEDControl const* led = mSoftLEDs[parameter - OUTPUT_STATE_PARAMETER];
        value.Byte(led && led->CurrentLEDValue() ? 1 : 0);
        return true;
    }
    if (parameter >= PRESS_SETTING_PARAMETER && parameter < LED_SETTING_PARAMETER + NUMBER_OF_CHANNELS) {
        int const block = (parameter - PRESS_SETTING_PARAMETER) / NUMBER_OF_CHANNELS;
        int const c = (parameter - PRESS_SETTING_PARAMETER) % NUMBER_OF_CHANNELS;
        PackRecord(block == PRESS ? GetPressSetting(c) : block == RELEASE ? GetReleaseSetting(c) : GetLEDSetting(c),
                   value);
        return true;
    }
    return cIPCtlrManagerBase::ParameterValue(parameter, value);
}

// After the version byte come press and release in pairs per channel, then the LED records. This
// differs from the block order of the parameters and the store, and SetStatus must read in exactly
// this order.
bool cGPIOUnitManager::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(CURRENT_VERSION);
    for (int c = 0; c < NUMBER_OF_CHANNELS; ++c) {
        PackRecord(GetPressSetting(c), record);
        PackRecord(GetReleaseSetting(c), record);
    }
    for (int c = 0; c < NUMBER_OF_CHANNELS; ++c)
        PackRecord(GetLEDSetting(c), record);
    return true;
}

// The whole record is read before anything is applied, so a broken one changes nothing.
bool cGPIOUnitManager::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("%s: empty status record; nothing applied", GetName());
        return true;
    }
    UBYTE const version = message.GetDataBufferUBYTE(0);
    // Only the current version is accepted; older and newer records alike are dropped whole.
    if (version != CURRENT_VERSION) {
        TRACE_ERR("Version number mismatch, Version  = %d", version);
        return true;
    }
    cTWNetMessage copy(message);
    // Starts past the version byte.
    int offset = 1;
    cSoftControlSetting press[NUMBER_OF_CHANNELS];
    cSoftControlSetting release[NUMBER_OF_CHANNELS];
    cSoftControlSetting led[NUMBER_OF_CHANNELS];
    bool whole = true;
    // The loop ends at the first record that fails, so the offset in the trace below shows where
    // reading stopped.
    for (int c = 0; c < NUMBER_OF_CHANNELS && whole; ++c)
        whole = ReadRecord(copy, offset, press[c]) && ReadRecord(copy, offset, release[c]);
    for (int c = 0; c < NUMBER_OF_CHANNELS && whole; ++c)
        whole = ReadRecord(copy, offset, led[c]);
    if (!whole) {
        TRACE_ERR("%s: status record broken at offset %d of %d; nothing applied", GetName(), offset,
                  int(message.GetLength()));
        return true;
    }
    for (int c = 0; c < NUMBER_OF_CHANNELS; ++c) {
        // One GPI flag holds back both the press and the release record of its channel; the LED
        // record has its own GPO flag below. With only GPI flag 0 set, channel 0 keeps its
        // switches but still takes its new light.
        if (!ignoreFilter && mRecallFilter.mFlags[sGPIOControllerSceneSafeRecallFilter::GPI + c])
            continue;
        // Applying the same status twice therefore remakes nothing and sends nothing the second
        // time.
        if (NewSetting(PRESS, c, press[c]))
            InformSetting(UWORD(PRESS_SETTING_PARAMETER + c), press[c]);
        if (NewSetting(RELEASE, c, release[c]))
            InformSetting(UWORD(RELEASE_SETTING_PARAMETER + c), release[c]);
    }
    for (int c = 0; c < NUMBER_OF_CHANNELS; ++c) {
        if (!ignoreFilter && mRecallFilter.mFlags[sGPIOControllerSceneSafeRecallFilter::GPO + c])
            continue;
        if (NewSetting(LED, c, led[c]))
            InformSetting(UWORD(LED_SETTING_PARAMETER + c), led[c]);
    }
    return true;
}
