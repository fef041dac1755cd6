#pragma once
// The expander tests' fixture: a device manager under a link driver over the simulated link,
// with the unit's store that the driver's status object takes its cells from.
#include "UnitFirmware/Core/Expanders/TavlexDeviceManager.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "SimulatedExpanderLink.h"
#include "SyscallFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using tMessage = cTavlexDeviceManager::sTavlexMessage;
using tManager = cTavlexDeviceManager;
constexpr qint64 kStoreSize = 0x100000;
constexpr long kSecond = 50;   // hardware ticks

[[maybe_unused]] int Count(std::vector<tMessage> const& messages, UBYTE command, int destination = -1)
{
    int n = 0;
    for (tMessage const& m : messages)
        n += (m.Command() == command && (destination < 0 || m.Destination() == destination)) ? 1 : 0;
    return n;
}
}

class ExpanderLinkTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), kStoreSize, false, true);
        ASSERT_TRUE(mStore->IsValid());
        mDriver = std::make_unique<cSimulatedLinkDriver>(mLink, *mStore);
        Manager().SetFirmwareTable(nullptr, 0);
    }
    void TearDown() override
    {
        mDriver.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    tManager& Manager() { return mDriver->Manager(); }
    bool Present(UBYTE slot) { return Manager().GetDevicePresent(slot); }
    long TickUntil(std::function<bool()> const& done, long limit) { return mDriver->TickUntil(done, limit); }
    // Like ticking, but the condition is looked at after every call of the pump.
    bool StepUntil(std::function<bool()> const& done, long ticks)
    {
        for (long t = 0; t < ticks; ++t)
        {
            bool moved = Manager().SetupUSBMessageIfRequired(true);
            if (done())
                return true;
            while (moved)
            {
                moved = Manager().SetupUSBMessageIfRequired(false);
                if (done())
                    return true;
            }
        }
        return false;
    }
    // Sends a status request to a slot and answers the message id it went with; a simulated
    // device's own answer to it is taken away, so that the test gives the answer.
    UBYTE SendStatusRequest(UBYTE slot)
    {
        tMessage m = tManager::MakeGetDeviceStatus(slot);
        Manager().AddMessageToQueue(m, true);
        size_t const before = mLink.mSent.size();
        for (int t = 0; t < 5; ++t)
        {
            mDriver->Tick();
            for (size_t i = before; i < mLink.mSent.size(); ++i)
                if (mLink.mSent[i].Command() == tManager::CMD_GET_DEVICE_STATUS && mLink.mSent[i].Destination() == slot)
                {
                    UBYTE const id = mLink.mSent[i].MessageID();
                    auto& rx = mLink.mReceive;
                    rx.erase(std::remove_if(rx.begin(), rx.end(), [id](std::vector<UBYTE> const& r) { return r[2] == id; }),
                             rx.end());
                    return id;
                }
        }
        ADD_FAILURE() << "no status request went out";
        return tManager::NO_MESSAGE_ID;
    }
    // A message from the link, read within the poll interval.
    void Receive(std::vector<UBYTE> const& bytes)
    {
        auto& rx = mLink.mReceive;
        rx.push_back(bytes);
        auto waiting = [&] { return std::find(rx.begin(), rx.end(), bytes) != rx.end(); };
        for (int t = 0; t < 5 && waiting(); ++t)
            mDriver->Tick();
        EXPECT_FALSE(waiting());
    }

    QTemporaryDir mDir;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    cSimulatedExpanderLink mLink;
    std::unique_ptr<cSimulatedLinkDriver> mDriver;
};

