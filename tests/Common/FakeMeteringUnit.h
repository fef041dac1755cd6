#pragma once
// Small stand-ins for the two unit objects a metering repeater listens to:
//  - "Metering Sources": sends its blocks as parameters 1, 2, 3, 7 and 8 (methods 4097, 4098,
//    4099, 4103, 4104) to every linked object: input block 1 with five levels per input at a
//    stride of 10 bytes in a message of 12 bytes per input, input block 2 with four per input,
//    the zone block with ten per zone, the monitor block (8 utility levels, 2 x 31 bands) and
//    the echo-canceller block (48 levels);
//  - "Mixer": its input levels as parameters 0x70C0 + i (UWORD gains), sent to a new sync link.
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/ValueConversions.h"

#include <array>
#include <cstring>
#include <vector>

class cFakeMeteringSources : public cNetObject
{
public:
    cFakeMeteringSources() : cNetObject("Metering Sources", 9) {}
    ~cFakeMeteringSources() override { Unregister(); }

    void SendInputBlock1(std::vector<std::array<SWORD, 5>> const& inputs)
    {
        cTWNetMessage m(static_cast<UWORD>(12 * inputs.size()));
        memset(m.GetDataBuffer(), 0xEE, m.GetLength());   // the bytes past 10 per input stay unwritten
        for (size_t i = 0; i < inputs.size(); ++i)
            for (int v = 0; v < 5; ++v)
                m.SetDataBufferSWORD(inputs[i][size_t(v)], int(10 * i + 2 * v));
        Send(m, 4097);
    }
    void SendInputBlock2(std::vector<std::array<SWORD, 4>> const& inputs) { SendValues(Flatten(inputs), 4098); }
    void SendZoneBlock(std::vector<std::array<SWORD, 10>> const& zones) { SendValues(Flatten(zones), 4099); }
    // 8 utility levels, 31 bands of set 1, 31 of set 2.
    void SendMonitorBlock(std::vector<SWORD> const& values) { SendValues(values, 4103); }
    void SendAECBlock(std::vector<SWORD> const& values) { SendValues(values, 4104); }
    void SendRaw(UWORD method, QByteArray const& data)
    {
        cTWNetMessage m(static_cast<UWORD>(data.size()));
        if (!data.isEmpty())
            memcpy(m.GetDataBuffer(), data.constData(), size_t(data.size()));
        Send(m, method);
    }

private:
    template <size_t N>
    static std::vector<SWORD> Flatten(std::vector<std::array<SWORD, N>> const& rows)
    {
        std::vector<SWORD> all;
        for (auto const& r : rows)
            all.insert(all.end(), r.begin(), r.end());
        return all;
    }
    void SendValues(std::vector<SWORD> const& values, UWORD method)
    {
        cTWNetMessage m(static_cast<UWORD>(2 * values.size()));
        for (size_t k = 0; k < values.size(); ++k)
            m.SetDataBufferSWORD(values[k], int(2 * k));
        Send(m, method);
    }
    void Send(cTWNetMessage& m, UWORD method)
    {
        m.mConnectionId = LOCAL_CONNECTION_ID;
        m.mSource = GetHandle();
        m.mMethod = method;
        InformOtherObjects(m);
    }
};

class cFakeUnitMixer : public cNetObject
{
public:
    static constexpr UWORD LEVEL_BASE = 0x70C0;
    explicit cFakeUnitMixer(int inputs) : cNetObject("Mixer", static_cast<UWORD>(LEVEL_BASE - PARAMETER_BASE + inputs))
    {
        mLevels.assign(size_t(inputs), 0x8000);   // 0 dB
    }
    ~cFakeUnitMixer() override { Unregister(); }

    void SetLevel(int input, SWORD gain)
    {
        mLevels[size_t(input)] = GainToUWORD(gain);
        cTWNetMessage m(2);
        m.mConnectionId = LOCAL_CONNECTION_ID;
        m.mSource = GetHandle();
        m.mMethod = static_cast<UWORD>(LEVEL_BASE + input);
        m.SetDataBufferUWORD(mLevels[size_t(input)], 0);
        InformOtherObjects(m);
    }
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override
    {
        cTWNetMessage m(2);
        m.mConnectionId = connectionId;
        m.mDestination = handle;
        m.mSource = GetHandle();
        m.mMethod = destinationMethod;
        m.SetDataBufferUWORD(mLevels[size_t(sourceMethod - LEVEL_BASE)], 0);
        SyscallSendMessage(m);
    }

private:
    std::vector<UWORD> mLevels;
};
