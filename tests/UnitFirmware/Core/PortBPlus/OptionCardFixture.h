#pragma once
// What the option-card tests share: a registry and system builder driven by the test, a
// store in a temporary folder, the simulated slot and the board outputs, and a probe object
// to link the card objects' parameters to.
#include "RecordingNetObject.h"
#include "SimulatedOptionCards.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/BoardSetup.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using tBytes = std::vector<UBYTE>;

inline QByteArray Bytes(tBytes const& b) { return QByteArray(reinterpret_cast<char const*>(b.data()), int(b.size())); }
inline QByteArray OneByte(UBYTE b) { return QByteArray(1, char(b)); }
inline QByteArray OneWord(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}

class cOptionCardFixture : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        OpenStore(true);
        mProbe = std::make_unique<cRecordingNetObject>("Card Probe", 512);
    }
    void TearDown() override
    {
        mProbe.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    // A fresh view of the same store file, as after a restart (clear wipes it).
    void OpenStore(bool clear)
    {
        mStore.reset();
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 0x10000, clear, true);
    }
    // Links parameter method of the named object to the probe's probeMethod, with sync.
    void LinkToProbe(char const* object, UWORD method, UWORD probeMethod, bool bidirect = false)
    {
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(object, method, "Card Probe", probeMethod, true),
                                             bidirect);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // Values the probe received for its method, in order.
    std::vector<std::string> Received(UWORD probeMethod) const
    {
        std::vector<std::string> out;
        for (auto const& r : mProbe->ReceivedWithMethod(probeMethod))
            out.push_back(r.data.toHex().toStdString());
        return out;
    }
    // Sends a message from the probe to the named object and delivers it.
    void Send(cNetObject const& to, UWORD method, QByteArray const& data)
    {
        mProbe->Send(LOCAL_CONNECTION_ID, to.GetHandle(), method, data);
        Pump();
    }

    QTemporaryDir mDir;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cRecordingNetObject> mProbe;
    cRecordingSlotGPIO mGPIO;
    cEthernetSwitchSetup mSwitch;
};
