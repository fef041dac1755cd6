#pragma once
// A system manager connected, as the program connects, to an offline ZRX-64 run in this
// process, for the zone strips' routing: the zone configuration and input pairs set through
// the system manager as the pages set them, a second client of the unit's "Channel Mapper"
// that sees (and makes) patches on the unit without the application, and parameter messages
// sent to unit objects as another client sends them.
#include "AppCoreFixture.h"
#include "BuilderWait.h"
#include "OfflineUnit.h"
#include "RecordingNetObject.h"

#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/MixerPages/MixerPagesBackends.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QCoreApplication>
#include <QList>
#include <memory>
#include <utility>
#include <vector>

class cZoneRoutingUnitFixture : public cAppCoreFixture
{
protected:
    using ePatch = cChannelMapperBase::ePatchType;

    bool WithDiscovery() const override { return false; }

    void SetUp() override
    {
        cAppCoreFixture::SetUp();
        SM().runOfflineBrindlet();
        ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit() && !SM().isBusy(); }, 120000));
        ASSERT_TRUE(WaitForBuilder());
        // No meters: 64 inputs' meter traffic would only keep this thread busy on a loaded
        // machine, and nothing here reads a meter.
        SM().DisableMetering();
        ASSERT_NE(SM().ChannelMapperManager(), nullptr);
        ASSERT_NE(SM().MixerConfigurationHub(), nullptr);
        ASSERT_TRUE(WaitFor([this] { return !SM().ChannelMapperManager()->ChangesPending(); }, 10000));
    }

    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mPeer.reset();
            mSender.reset();
        }
        cAppCoreFixture::TearDown();
    }

    static bool WaitForBuilder()
    {
        return nTestEvents::WaitForBuilder(120000);
    }
    // Lets the message-poll thread deliver what is queued and this thread take its signals.
    static void Settle()
    {
        for (int i = 0; i < 20; ++i) {
            SyscallMessagesPollLock();
            SyscallMessagesPollUnLock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    // The zones as the zone configuration popup sets them; true once the strips show them.
    bool SetZones(int zones, QList<bool> const& stereoPairs, QList<int> const& xOvers)
    {
        QList<bool> pairs = stereoPairs;
        while (pairs.size() < 32)
            pairs << false;
        QList<int> ways = xOvers;
        while (ways.size() < 64)
            ways << 0;
        SM().setZonesConfig(zones, pairs, ways);
        return WaitFor([&] {
            if (SM().numberOfZones() != zones)
                return false;
            for (int z = 0; z < zones; ++z) {
                cZoneChannelBackend const* zone = SM().zoneChannelBackend(z);
                bool const stereo = pairs.value(z / 2);
                if (!zone || zone->numberOfXOvers() != ways.value(z) ||
                    (z % 2 == 0 ? zone->isStereoLHS() : zone->isStereoRHS()) != stereo)
                    return false;
            }
            return true;
        }, 20000) && WaitFor([this] { return nOfflineUnit::SettingsAtRest(SM().OfflineUnit()); }, 60000);
    }

    // Input pairs as the input page joins them; true once the strips show them.
    bool JoinInputs(int left)
    {
        QList<bool> flags = SM().inputsStereoConfig();
        if (flags.size() <= left / 2)
            return false;
        flags[left / 2] = true;
        SM().setInputsStereoConfig(flags);
        return WaitFor([&] {
            cInputChannelBackend const* l = SM().inputChannelBackend(left);
            cInputChannelBackend const* r = SM().inputChannelBackend(left + 1);
            return l && r && l->isStereoLHS() && r->isStereoRHS();
        });
    }

    // ---- the unit's patch bay, seen and changed by another client

    cChannelMapperDiscovery& Peer()
    {
        if (!mPeer) {
            {
                cSyscallMessagesPollLocker lock;
                mPeer = std::make_unique<cChannelMapperDiscovery>("Test Patch Client", CHANNEL_MAPPER_OBJECT_NAME,
                                                                  UBYTE(64), UBYTE(64));
            }
            EXPECT_TRUE(WaitForBuilder());
            Settle();
        }
        return *mPeer;
    }
    sAudioSource OnUnit(ePatch type, int index) { return Peer().GetSourceForPatch(type, UWORD(index)); }
    // Patches on the unit as another client; true once the application's tables show it.
    // The table sent is the application's copy (what the unit holds) with the entries
    // changed: the client's own copy does not hear of what it sent itself.
    bool PatchOnUnit(ePatch type, std::vector<std::pair<int, sAudioSource>> const& entries)
    {
        cChannelMapperDiscovery& peer = Peer();
        UWORD const count = peer.GetNumberOfEntries(type);
        std::vector<sAudioSource> table(count);
        for (UWORD i = 0; i < count; ++i)
            table[i] = Ours(type, i);
        for (auto const& e : entries)
            table[size_t(e.first)] = e.second;
        peer.SendNewPatch(cChannelMapperBase::MethodForPatchType(type), table.data(), count);
        return WaitFor([&] {
            for (auto const& e : entries)
                if (Ours(type, e.first) != e.second)
                    return false;
            return true;
        });
    }
    sAudioSource Ours(ePatch type, int index)
    {
        return SM().ChannelMapperManager()->GetSourceForPatch(type, UWORD(index));
    }
    static sAudioSource Src(int type, int number)
    {
        return sAudioSource(static_cast<eAudioSourceType>(type), UWORD(number));
    }
    static sAudioSource ZoneOut(int zone) { return Src(AUDIO_SOURCE_ZONE_OUTPUT, zone); }
    static sAudioSource WayOut(int zone, int way) { return Src(AUDIO_SOURCE_ZONE_XOVER_OUTPUT, zone * 256 + way); }
    static sAudioSource None() { return Src(AUDIO_SOURCE_NONE, 0); }

    // ---- parameter messages to unit objects, as another client sends them

    bool SendToUnit(char const* object, UWORD method, QByteArray const& data)
    {
        cSyscallMessagesPollLocker lock;
        if (!mSender)
            mSender = std::make_unique<cRecordingNetObject>("Test Unit Sender", 1);
        UWORD const handle = gRegistryRouter ? gRegistryRouter->FindHandle(object) : 0;
        if (handle == 0 || handle == 0xFFFF)
            return false;
        mSender->Send(0, handle, method, data);
        return true;
    }
    template <class tObject> static tObject* UnitObject(char const* name)
    {
        cSyscallMessagesPollLocker lock;
        return gRegistryRouter ? dynamic_cast<tObject*>(gRegistryRouter->GetObject(gRegistryRouter->FindHandle(name)))
                               : nullptr;
    }

    std::unique_ptr<cChannelMapperDiscovery> mPeer;
    std::unique_ptr<cRecordingNetObject> mSender;
};
