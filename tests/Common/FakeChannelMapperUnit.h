#pragma once
// A small stand-in for the unit's "Channel Mapper": it owns its nine tables, publishes a whole
// table to every linked object when an entry changes and to a newly linked object, and takes
// a patch message of the same form from a linked object as its new table.
#include "Common/ChannelMapperDiscovery.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"

class cFakeChannelMapperUnit : public cChannelMapperBase
{
public:
    cFakeChannelMapperUnit(UBYTE inputs, UBYTE zones)
        : cChannelMapperBase(CHANNEL_MAPPER_OBJECT_NAME, NUMBER_OF_PATCH_TYPES, inputs, zones)
    {
        for (int type = 0; type < NUMBER_OF_PATCH_TYPES; ++type)
            mTables[type] = new sAudioSource[GetNumberOfEntries(type) ? GetNumberOfEntries(type) : 1];
    }
    ~cFakeChannelMapperUnit() override
    {
        Unregister();
        for (auto& table : mTables)
            delete[] table;
    }

    sAudioSource Entry(int type, UWORD index) const { return mTables[type][index]; }
    // Changes one patch here (without telling anyone).
    void Set(int type, UWORD index, sAudioSource source) { mTables[type][index] = source; }
    // Tells every linked object the whole table (as after a change).
    void Publish(int type)
    {
        cTWNetMessage m;
        Fill(m, type);
        m.mConnectionId = LOCAL_CONNECTION_ID;
        m.mSource = GetHandle();
        InformOtherObjects(m);
    }
    int mTablesTaken = 0;

    void EntrypointMessage(cTWNetMessage& message) override
    {
        int const type = PatchTypeForMethod(message.mMethod);
        if (type == NUMBER_OF_PATCH_TYPES) {
            cNetObject::EntrypointMessage(message);
            return;
        }
        if (!message.HasBytes(0, PATCH_ENTRY_BYTES * GetNumberOfEntries(type)))
            return;
        for (UWORD i = 0; i < GetNumberOfEntries(type); ++i)
            mTables[type][i] = sAudioSource(static_cast<eAudioSourceType>(message.GetDataBufferUBYTE(3 * i)),
                                            message.GetDataBufferUWORD(3 * i + 1));
        ++mTablesTaken;
        Publish(type);
    }
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override
    {
        cTWNetMessage m;
        Fill(m, PatchTypeForMethod(sourceMethod));
        m.mConnectionId = connectionId;
        m.mDestination = handle;
        m.mSource = GetHandle();
        m.mMethod = destinationMethod;
        SyscallSendMessage(m);
    }

private:
    void Fill(cTWNetMessage& m, int type)
    {
        UWORD const entries = GetNumberOfEntries(type);
        m.mMethod = MethodForPatchType(type);
        m.SetLength(static_cast<UWORD>(3 * entries));
        for (UWORD i = 0; i < entries; ++i) {
            m.SetDataBufferUBYTE(static_cast<UBYTE>(mTables[type][i].mSourceType), 3 * i);
            m.SetDataBufferUWORD(mTables[type][i].mSourceNumber, 3 * i + 1);
        }
    }
};
