/*
 * Keeps a local copy of a unit's patch tables and reports what changes in them. Construction
 * allocates one table per patch type and asks the system builder to link the parameters that carry
 * them. An incoming message enters at EntrypointMessage, which turns its method into a patch type,
 * checks its length and calls that type's handler; the handlers end in NewPatch, which stores the
 * entries that differ and calls SourceChanged. Reading a source and sending a table both take the
 * message-poll lock, as other threads may call them.
 */
#include "ChannelMapperDiscovery.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

cChannelMapperBase::cChannelMapperBase(char const* name, UWORD parameters, UBYTE inputs, UBYTE zones)
    : cNetObject(name, parameters), mNumberOfInputs(inputs), mNumberOfZones(zones)
{
}

cChannelMapperBase::~cChannelMapperBase() = default;

// Array allocation, message length checks and index checks all take their size from here, so a new
// patch type needs its own case; without one it counts as having no entries.
UWORD cChannelMapperBase::GetNumberOfEntries(int type) const
{
    switch (type) {
    case INPUT_CHANNEL_PATCH:
    case INPUT_INSERT_RETURN_A_PATCH:
    case INPUT_INSERT_RETURN_B_PATCH:
        return mNumberOfInputs;
    case ZONE_INSERT_RETURN_PATCH:
        return mNumberOfZones;
    case LOCAL_OUTPUT_PATCH:
        return LOCAL_OUTPUT_ENTRIES;
    case IMX6_INPUT_PATCH:
        return IMX6_INPUT_ENTRIES;
    case MIROBUS_OUTPUT_PATCH:
        return MIROBUS_OUTPUT_ENTRIES;
    case IO_PORT_OUTPUT_PATCH:
        return IO_PORT_OUTPUT_ENTRIES;
    case AEC_CHANNEL_PATCH:
        return AEC_CHANNEL_ENTRIES;
    default:
        return 0;
    }
}

// With PARAMETER_BASE at 4096, type 6 gives 4103 and type 7 gives 4102, while type 8 gives 4104 by
// plain addition.
UWORD cChannelMapperBase::MethodForPatchType(int type)
{
    switch (type) {
    case MIROBUS_OUTPUT_PATCH:
        return PARAMETER_BASE + 7;
    case IO_PORT_OUTPUT_PATCH:
        return PARAMETER_BASE + 6;
    default:
        return (type >= 0 && type < NUMBER_OF_PATCH_TYPES) ? static_cast<UWORD>(PARAMETER_BASE + type) : 0;
    }
}

// Inverts MethodForPatchType by trying each type, so the crossing of 6 and 7 is written down in
// one place. Method 4103 matches at type 6; a method without a match gives 9, which is not a valid
// table index.
int cChannelMapperBase::PatchTypeForMethod(UWORD method)
{
    for (int type = 0; type < NUMBER_OF_PATCH_TYPES; ++type)
        if (MethodForPatchType(type) == method)
            return type;
    return NUMBER_OF_PATCH_TYPES;
}

sAudioSource* cChannelMapperBase::Table(int type) const
{
    return (type >= 0 && type < NUMBER_OF_PATCH_TYPES) ? mTables[type] : nullptr;
}

sAudioSource cChannelMapperBase::GetInputChannelSource(UBYTE channel) const
{
    sAudioSource const* table = mTables[INPUT_CHANNEL_PATCH];
    if (!table || channel >= mNumberOfInputs)
        return sAudioSource::Empty();
    return table[channel];
}

// ---------------------------------------------------------------------------------------

cChannelMapperDiscovery::cChannelMapperDiscovery(char const* name, char const* unitObjectPath, UBYTE inputs,
                                                 UBYTE zones)
    : cChannelMapperBase(name, NUMBER_OF_PATCH_TYPES, inputs, zones)
{
    // A patch type with no entries, such as the zone returns of a unit with 0 zones, still gets
    // one element. Its pointer is then not null, and NewPatch accepts its message without an
    // error.
    for (int type = 0; type < NUMBER_OF_PATCH_TYPES; ++type)
        mTables[type] = new sAudioSource[GetNumberOfEntries(type) ? GetNumberOfEntries(type) : 1];
    CreateAssignments(unitObjectPath);
}

cChannelMapperDiscovery::~cChannelMapperDiscovery()
{
    // Unregister comes first, because a patch message handled after the delete would write into
    // freed tables.
    Unregister();
    for (auto& table : mTables) {
        delete[] table;
        table = nullptr;
    }
}

void cChannelMapperDiscovery::CreateAssignments(char const* unitObjectPath)
{
    if (!gSystemBuilder) {
        TRACE_ERR("No system builder to link \"%s\"", GetName());
        return;
    }
    // n counts parameters, not patch types: both ends of a link use the same number, so the
    // crossing of types 6 and 7 plays no part here.
    for (UWORD n = 0; n < NUMBER_OF_PATCH_TYPES; ++n) {
        sParameterLinkingCommand command(unitObjectPath, static_cast<UWORD>(PARAMETER_BASE + n), GetName(),
                                         static_cast<UWORD>(PARAMETER_BASE + n), true, false, false);
        gSystemBuilder->AddLinkCommandToList(command, true);
    }
}

void cChannelMapperDiscovery::EntrypointMessage(cTWNetMessage& message)
{
    int const type = PatchTypeForMethod(message.mMethod);
    if (type == NUMBER_OF_PATCH_TYPES) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    // The check runs before the virtual handlers, so an override gets a message that holds its
    // whole table. For 64 inputs the input patch needs 3 * 64 = 192 bytes; a shorter one changes
    // nothing and is not passed on.
    int const needed = PATCH_ENTRY_BYTES * GetNumberOfEntries(type);
    if (!message.HasBytes(0, needed)) {
        TRACE_ERR("\"%s\": patch message %d of %d bytes is shorter than its table (%d bytes); ignored", GetName(),
                  message.mMethod, message.GetLength(), needed);
        return;
    }
    switch (message.mMethod) {
    case PARAMETER_BASE + 0:
        NewInputChannelPatch(message);
        break;
    case PARAMETER_BASE + 1:
        NewInputInsertReturn1Patch(message);
        break;
    case PARAMETER_BASE + 2:
        NewInputInsertReturn2Patch(message);
        break;
    case PARAMETER_BASE + 3:
        NewZoneInsertReturnPatch(message);
        break;
    case PARAMETER_BASE + 4:
        NewLocalOutputPatch(message);
        break;
    case PARAMETER_BASE + 5:
        NewiMX6Patch(message);
        break;
    case PARAMETER_BASE + 6:
        NewIOModulePortPatch(message);
        break;
    case PARAMETER_BASE + 7:
        NewYKOutputPatch(message);
        break;
    case PARAMETER_BASE + 8:
        NewExpnaderModulePatch(message);
        break;
    default:
        break;
    }
    // Passed on after the handler, so an object informed here that asks this mirror finds the new
    // entries.
    InformOtherObjects(message);
}

void cChannelMapperDiscovery::NewInputChannelPatch(cTWNetMessage& message)
{
    NewPatch(INPUT_CHANNEL_PATCH, message, mTables[INPUT_CHANNEL_PATCH], GetNumberOfEntries(INPUT_CHANNEL_PATCH));
}

void cChannelMapperDiscovery::NewInputInsertReturn1Patch(cTWNetMessage& message)
{
    NewPatch(INPUT_INSERT_RETURN_A_PATCH, message, mTables[INPUT_INSERT_RETURN_A_PATCH],
             GetNumberOfEntries(INPUT_INSERT_RETURN_A_PATCH));
}

void cChannelMapperDiscovery::NewInputInsertReturn2Patch(cTWNetMessage& message)
{
    NewPatch(INPUT_INSERT_RETURN_B_PATCH, message, mTables[INPUT_INSERT_RETURN_B_PATCH],
             GetNumberOfEntries(INPUT_INSERT_RETURN_B_PATCH));
}

void cChannelMapperDiscovery::NewZoneInsertReturnPatch(cTWNetMessage& message)
{
    NewPatch(ZONE_INSERT_RETURN_PATCH, message, mTables[ZONE_INSERT_RETURN_PATCH],
             GetNumberOfEntries(ZONE_INSERT_RETURN_PATCH));
}

void cChannelMapperDiscovery::NewLocalOutputPatch(cTWNetMessage& message)
{
    NewPatch(LOCAL_OUTPUT_PATCH, message, mTables[LOCAL_OUTPUT_PATCH], GetNumberOfEntries(LOCAL_OUTPUT_PATCH));
}

void cChannelMapperDiscovery::NewiMX6Patch(cTWNetMessage& message)
{
    NewPatch(IMX6_INPUT_PATCH, message, mTables[IMX6_INPUT_PATCH], GetNumberOfEntries(IMX6_INPUT_PATCH));
}

void cChannelMapperDiscovery::NewIOModulePortPatch(cTWNetMessage& message)
{
    NewPatch(IO_PORT_OUTPUT_PATCH, message, mTables[IO_PORT_OUTPUT_PATCH], GetNumberOfEntries(IO_PORT_OUTPUT_PATCH));
}

void cChannelMapperDiscovery::NewYKOutputPatch(cTWNetMessage& message)
{
    NewPatch(MIROBUS_OUTPUT_PATCH, message, mTables[MIROBUS_OUTPUT_PATCH], GetNumberOfEntries(MIROBUS_OUTPUT_PATCH));
}

void cChannelMapperDiscovery::NewExpnaderModulePatch(cTWNetMessage& message)
{
    NewPatch(AEC_CHANNEL_PATCH, message, mTables[AEC_CHANNEL_PATCH], GetNumberOfEntries(AEC_CHANNEL_PATCH));
}

bool cChannelMapperDiscovery::NewPatch(ePatchType type, cTWNetMessage& message, sAudioSource* table, UWORD entries)
{
    // Tested again here because a subclass can call NewPatch directly with its own table and
    // count.
    if (!table || !message.HasBytes(0, PATCH_ENTRY_BYTES * entries)) {
        TRACE_ERR("\"%s\": patch message of %d bytes for %d entries of type %d ignored", GetName(),
                  message.GetLength(), entries, type);
        return false;
    }
    for (UWORD i = 0; i < entries; ++i) {
        // Entry i starts at byte 3 * i: entry 2 has its type in byte 6 and its number in bytes 7
        // and 8.
        sAudioSource const next(static_cast<eAudioSourceType>(message.GetDataBufferUBYTE(PATCH_ENTRY_BYTES * i)),
                                message.GetDataBufferUWORD(PATCH_ENTRY_BYTES * i + 1));
        if (next != table[i]) {
            sAudioSource const previous = table[i];
            // Stored before SourceChanged is called, so a callback that reads this entry sees the
            // new source; entries after i still hold their old ones.
            table[i] = next;
            SourceChanged(type, i, next, previous);
        }
    }
    return true;
}

void cChannelMapperDiscovery::SendNewPatch(UWORD method, sAudioSource const* table, UWORD entries)
{
    // The lock guards mPatchMessage, the one buffer that each send reuses. The mirror's own tables
    // are not touched here.
    cSyscallMessagesPollLocker lock;
    if (!table || !IsParameterMethod(method)) {
        TRACE_ERR("\"%s\": no table to send with method %d", GetName(), method);
        return;
    }
    mPatchMessage.mConnectionId = LOCAL_CONNECTION_ID;
    mPatchMessage.mDestination = INVALID_HANDLE;
    mPatchMessage.mSource = GetHandle();
    mPatchMessage.mMethod = method;
    mPatchMessage.SetLength(static_cast<UWORD>(PATCH_ENTRY_BYTES * entries));
    for (UWORD i = 0; i < entries; ++i) {
        mPatchMessage.SetDataBufferUBYTE(static_cast<UBYTE>(table[i].mSourceType), PATCH_ENTRY_BYTES * i);
        mPatchMessage.SetDataBufferUWORD(table[i].mSourceNumber, PATCH_ENTRY_BYTES * i + 1);
    }
    InformOtherObjects(mPatchMessage);
}

sAudioSource cChannelMapperDiscovery::GetSourceForPatch(ePatchType type, UWORD index)
{
    // Handlers change the tables on the message-poll thread; the lock keeps a source from being
    // read half updated, and the result is a copy.
    cSyscallMessagesPollLocker lock;
    // Indexed by patch type, so the order must follow ePatchType.
    static char const* const kInvalid[NUMBER_OF_PATCH_TYPES] = {
        "Requested audio source for invalid input channel",
        "Requested audio source for invalid input channel insert return 1",
        "Requested audio source for invalid input channel insert return 2",
        "Requested audio source for invalid zone insert return",
        "Requested audio source for invalid local output channel",
        "Requested audio source for invalid imx6 channel",
        "Requested audio source for invalid Mirobus Output channel",
        "Requested audio source for invalid IO Port channel",
        "Requested audio source for invalid AEC Output channel",
    };
    int const t = static_cast<int>(type);
    if (t < 0 || t >= NUMBER_OF_PATCH_TYPES) {
        TRACE_ERR("Requested audio source for invalid patch type PatchType = %d", t);
        return sAudioSource::Empty();
    }
    sAudioSource const* table = Table(t);
    if (!table || index >= GetNumberOfEntries(t)) {
        TRACE_ERR("%s", kInvalid[t]);
        return sAudioSource::Empty();
    }
    return table[index];
}
