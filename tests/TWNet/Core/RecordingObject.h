/*
 * Incoming messages are copied by value into a list that tests query by method later, so a check
 * never depends on a message outliving its delivery. Parameter messages also update a stored value
 * and travel on to subscribers, while other system messages go through to the base class. Outgoing
 * helpers either queue a message or inform the subscribers directly. Several objects can share one
 * order list, which then shows their ticks and messages as a single timeline.
 */
#pragma once
// A network object for tests: records every message it receives, ticks and tocks, and
// (optionally) passes parameter values on to its own subscribers like a real object.
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/SeekObject.h"
#include "TWNet/Core/Syscall.h"

#include <functional>
#include <string>
#include <vector>

struct sReceived {
    UWORD connectionId, source, method, length;
    std::vector<UBYTE> data;
    // High byte first: data {0x03, 0xE8} gives 1000. There is no length check, so data must hold
    // at least offset + 2 bytes.
    UWORD Word(int offset = 0) const { return static_cast<UWORD>((data[offset] << 8) | data[offset + 1]); }
};

class cRecordingObject : public cNetObject
{
public:
    cRecordingObject(char const* name, UWORD parameters = 4, bool scan = false, bool tock = false,
                     std::vector<std::string>* order = nullptr)
        : cNetObject(name, parameters, scan, tock), mOrder(order)
    {
        mValues.assign(parameters, 0);
    }
    // Unregisters here, while the overrides still exist; after this body a virtual call would
    // reach only the base class.
    ~cRecordingObject() override { Unregister(); }

    void EntrypointMessage(cTWNetMessage& m) override
    {
        if (IsParameterMethod(m.mMethod)) {
            Record(m);
            // A message too short for a word is still recorded and passed on, but leaves the
            // stored value alone.
            if (m.HasBytes(0, 2))
                mValues[m.mMethod - PARAMETER_BASE] = m.GetDataBufferUWORD(0);
            InformOtherObjects(m);
            return;
        }
        if (m.mMethod >= NON_PARAMETER_BASE || m.mMethod == M_REPLY_OK || m.mMethod == M_REPLY_FAIL) {
            Record(m);
            return;
        }
        // Off by default, so tests can expect an empty mReceived after linking.
        if (mRecordSystem)
            Record(m);
        cNetObject::EntrypointMessage(m);
    }
    void ActionTick() override
    {
        ++mTicks;
        if (mOrder)
            mOrder->push_back(std::string("tick ") + GetName());
    }
    void ActionTock() override
    {
        ++mTocks;
        if (mOrder)
            mOrder->push_back(std::string("tock ") + GetName());
    }
    // Answers a sync: sends the current value of sourceMethod to the one new subscriber, not to
    // all of them.
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override
    {
        cTWNetMessage m(2);
        m.mConnectionId = connectionId;
        m.mDestination = handle;
        m.mSource = mHandle;
        m.mMethod = destinationMethod;
        m.SetDataBufferUWORD(mValues[sourceMethod - PARAMETER_BASE], 0);
        SyscallSendMessage(m);
    }
    // Sets parameter p as if its driver changed it, and tells every subscriber.
    void Change(UWORD p, UWORD value)
    {
        // p is a zero-based index, while the message carries PARAMETER_BASE + p.
        mValues[p] = value;
        cTWNetMessage m(2);
        m.mConnectionId = 0;
        m.mSource = mHandle;
        m.mMethod = PARAMETER_BASE + p;
        m.SetDataBufferUWORD(value, 0);
        // Bypasses EntrypointMessage, so an object's own change does not appear in its mReceived.
        InformOtherObjects(m);
    }
    void Send(UWORD connectionId, UWORD destination, UWORD method, std::vector<UBYTE> data = {})
    {
        // The length is exactly that of data, which lets tests send messages that are too short on
        // purpose.
        cTWNetMessage m(static_cast<UWORD>(data.size()));
        for (size_t i = 0; i < data.size(); ++i)
            m.GetDataBuffer()[i] = data[i];
        m.mConnectionId = connectionId;
        m.mDestination = destination;
        m.mSource = mHandle;
        m.mMethod = method;
        SyscallSendMessage(m);
    }
    // The messages received with method, in order.
    std::vector<sReceived> ReceivedWith(UWORD method) const
    {
        std::vector<sReceived> out;
        for (auto const& r : mReceived)
            if (r.method == method)
                out.push_back(r);
        return out;
    }
    int Count(UWORD method) const
    {
        int n = 0;
        for (auto const& r : mReceived)
            n += r.method == method ? 1 : 0;
        return n;
    }

    std::vector<sReceived> mReceived;
    std::vector<UWORD> mValues;
    int mTicks = 0, mTocks = 0;
    bool mRecordSystem = false;

private:
    void Record(cTWNetMessage const& m)
    {
        sReceived r{m.mConnectionId, m.mSource, m.mMethod, m.GetLength(), {}};
        r.data.assign(m.GetDataBuffer(), m.GetDataBuffer() + m.GetLength());
        mReceived.push_back(r);
        if (mOrder)
            mOrder->push_back(std::string("msg ") + GetName());
    }
    // Not owned: it must outlive the object. Null means no timeline is kept.
    std::vector<std::string>* mOrder;
};

// A seek object that records its answers.
class cRecordingSeeker : public cSeekObject
{
public:
    cRecordingSeeker(char const* name, UWORD cacheSize) : cSeekObject(name, 0, false, cacheSize) {}
    ~cRecordingSeeker() override { Unregister(); }
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override
    {
        mFound.push_back({name, connectionId, handle});
    }
    struct sFound {
        std::string name;
        UWORD connectionId, handle;
    };
    std::vector<sFound> mFound;
};
