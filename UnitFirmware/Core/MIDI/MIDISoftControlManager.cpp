/*
 * Holds one stored record per soft control and a live switch object built from each, which a
 * received MIDI control number then operates. The stored cells are the reference: a change is
 * written there first, and the switch is rebuilt from them. Single parameter messages and whole
 * status records both pass through the same setter, while new links and status requests are
 * answered from the cells.
 */
#include "UnitFirmware/Core/MIDI/MIDISoftControlManager.h"

#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

#include <cstdio>
#include <cstring>
#include <vector>

cMIDISoftControlManager::cMIDISoftControlManager(char const* name, cNonVolatileStorageManager& storage,
                                                 cMixerConfigurationBase& mixerConfiguration)
    : cNetObject(name, SOFT_CONTROLS), mMixerConfiguration(mixerConfiguration),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, name)
{
    for (int k = 0; k < SOFT_CONTROLS; ++k)
        mCells.Take(RECORD_SIZE);
    // When the store cannot be taken over as it stands, each cell is filled with a default setting
    // and the store is sealed afterwards, so the seal covers the filled records.
    if (!mCells.Close()) {
        mFreshStore = true;
        cSoftControlSetting const unused;
        for (int k = 0; k < SOFT_CONTROLS; ++k)
            std::memcpy(mCells.Cell(size_t(k)), static_cast<void const*>(&unused), RECORD_SIZE);
        mCells.Seal();
    }
    // The switches come last because each is built from the record in its cell.
    for (int k = 0; k < SOFT_CONTROLS; ++k)
        CreateSoftSwitch(k);
}

cMIDISoftControlManager::~cMIDISoftControlManager()
{
    for (int k = 0; k < SOFT_CONTROLS; ++k)
        DeleteSoftSwitch(k);
    if (IsRegistered())
        Unregister();
}

// Returns a copy, so changing it does not touch the store. A number out of range gives a default
// record.
cUnitSoftControlSetting cMIDISoftControlManager::GetRecord(int number) const
{
    cUnitSoftControlSetting setting;
    if (number >= 0 && number < SOFT_CONTROLS)
        std::memcpy(static_cast<void*>(&setting), mCells.Cell(size_t(number)), RECORD_SIZE);
    return setting;
}

// Replaces the switch for a control from its stored record. The number must be in range, as it is
// not checked here. The name counts from 1 and includes the function, so number 0 becomes "MIDI
// Soft Control 01" and a changed function gives the object a new name.
void cMIDISoftControlManager::CreateSoftSwitch(int number)
{
    DeleteSoftSwitch(number);
    cUnitSoftControlSetting const record = GetRecord(number);
    char name[64];
    std::snprintf(name, sizeof(name), "MIDI Soft Control %02d - Type = %02d", number + 1, int(record.GetFunction()));
    mSwitches[number] = record.CreateSoftControl(name, true, GetName(), mMixerConfiguration);
}

void cMIDISoftControlManager::DeleteSoftSwitch(int number)
{
    if (!mSwitches[number])
        return;
    delete mSwitches[number];   // it unregisters itself, taking its links with it
    mSwitches[number] = nullptr;
}

// The records stay as they are, but each switch is created against the mixer configuration and so
// has to be built again.
void cMIDISoftControlManager::NewMixerConfiguration()
{
    for (int k = 0; k < SOFT_CONTROLS; ++k)
        CreateSoftSwitch(k);
}

void cMIDISoftControlManager::MIDISoftControlRxed(UBYTE number)
{
    // Numbers beyond the range and empty slots are ignored. Only the pressed state is delivered;
    // no release follows from here.
    if (number < SOFT_CONTROLS && mSwitches[number])
        mSwitches[number]->SwitchStateChanged(true);
}

void cMIDISoftControlManager::NewSoftSwitchPressSetting(UBYTE number, cSoftControlSetting const& setting)
{
    // An equal setting must stop here, because rebuilding deletes the switch together with its
    // links.
    if (number >= SOFT_CONTROLS || GetRecord(number) == setting)
        return;
    // The cell is written before the rebuild, which reads it back. It is stored as
    // cSoftControlSetting but read as cUnitSoftControlSetting, so both must agree over the first
    // RECORD_SIZE bytes.
    std::memcpy(mCells.Cell(number), static_cast<void const*>(&setting), RECORD_SIZE);
    CreateSoftSwitch(number);
}

void cMIDISoftControlManager::InformRecord(int number)
{
    cTWNetMessage m;
    GetRecord(number).SetLengthAndPackMessage(m);
    m.mConnectionId = INVALID_CONNECTION_ID;
    m.mSource = INVALID_HANDLE;
    m.mMethod = UWORD(PARAMETER_BASE + number);
    InformOtherObjects(m);
}

void cMIDISoftControlManager::EntrypointMessage(cTWNetMessage& message)
{
    if (IsParameterMethod(message.mMethod)) {
        int const number = message.mMethod - PARAMETER_BASE;
        cSoftControlSetting setting;
        int offset = 0;
        if (!setting.FromMessage(message, offset)) {
            TRACE_ERR("%s: malformed soft-control record for soft control %d ignored", GetName(), number + 1);
            return;
        }
        NewSoftSwitchPressSetting(UBYTE(number), setting);
        // The received message itself is relayed, even when it changed nothing.
        InformOtherObjects(message);
        return;
    }
    switch (message.mMethod) {
    // Both store commands are handled alike here.
    case M_ALL_SET_CURRENT_STORE:
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED:
        SetStatus(message);
        return;
    case M_ALL_GET_CURRENT_STORE:
        GetStatus(message);
        return;
    default:
        cNetObject::EntrypointMessage(message);
    }
}

void cMIDISoftControlManager::SetStatus(cTWNetMessage& message)
{
    if (!message.HasBytes(0, 1) || message.GetDataBufferUBYTE(0) != CURRENT_VERSION) {
        TRACE_ERR("Version number mismatch, Version  = %d", message.HasBytes(0, 1) ? message.GetDataBufferUBYTE(0) : 0);
        return;
    }
    // The whole record is read first: a short or damaged one changes nothing.
    std::vector<cSoftControlSetting> settings(SOFT_CONTROLS);
    // Byte 0 is the version, so the records start at 1.
    int offset = 1;
    for (int k = 0; k < SOFT_CONTROLS; ++k) {
        if (!settings[size_t(k)].FromMessage(message, offset)) {
            TRACE_ERR("%s: status record cut short after %d records; nothing changed", GetName(), k);
            return;
        }
    }
    for (int k = 0; k < SOFT_CONTROLS; ++k) {
        // Compared before the setter runs, since afterwards the two would be equal; subscribers
        // hear only of records that changed.
        if (GetRecord(k) == settings[size_t(k)])
            continue;
        NewSoftSwitchPressSetting(UBYTE(k), settings[size_t(k)]);
        InformRecord(k);
    }
}

void cMIDISoftControlManager::GetStatus(cTWNetMessage const& request)
{
    // One byte for the version plus the packed length of each record; the loop below must pack the
    // same records for the size to fit.
    int length = 1;
    for (int k = 0; k < SOFT_CONTROLS; ++k)
        length += GetRecord(k).GetMessageLength();
    cTWNetMessage reply{UWORD(length)};
    reply.SetDataBufferUBYTE(CURRENT_VERSION, 0);
    int offset = 1;
    for (int k = 0; k < SOFT_CONTROLS; ++k)
        GetRecord(k).PackMessage(reply, offset);
    reply.mConnectionId = request.mConnectionId;
    reply.mDestination = request.mSource;
    reply.mSource = GetHandle();
    reply.mMethod = M_REPLY_OK;
    SyscallSendMessage(reply);
}

void cMIDISoftControlManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                              UWORD sourceMethod)
{
    if (!IsParameterMethod(sourceMethod)) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    cTWNetMessage m;
    GetRecord(sourceMethod - PARAMETER_BASE).SetLengthAndPackMessage(m);
    m.mConnectionId = connectionId;
    m.mDestination = handle;
    m.mSource = GetHandle();
    m.mMethod = destinationMethod;
    SyscallSendMessage(m);
}
