// An offline ZRX-16 whose mixer configuration is changed over and over, as a page or a peer
// may, or which is restarted under a watcher that stays: the objects that go take back what
// their links counted in the delete lists of the objects that subscribe to them (the remote
// controllers' managers among them), so no delete list grows with the number of changes,
// and a link asked for again of the restarted unit is synced.
#include "OfflineUnitFixture.h"
#include "RecordingNetObject.h"

#include "UnitFirmware/Core/Mixing/MixerConfigurationNonVolatile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace test_rebuilds_and_subscribers {

namespace {

class RebuildsAndSubscribers : public cOfflineUnitFixture
{
protected:
    RebuildsAndSubscribers() : cOfflineUnitFixture(nZRXUnitType::ZRX_16_DUNMOLE) {}

    void SetUp() override
    {
        cOfflineUnitFixture::SetUp();
        ASSERT_TRUE(RebuildUnit());
        auto* configuration = FindRegistered<cMixerConfigurationNonVolatile>(MIXER_CONFIGURATION_OBJECT_NAME);
        ASSERT_NE(configuration, nullptr);
        mMixes = configuration->GetMaxMixes();
        // Room for the crossover's two mixes.
        mZones = std::min(int(configuration->GetNumberOfZones()), mMixes - 2);
        cSyscallMessagesPollLocker lock;
        mPage = std::make_unique<cRecordingNetObject>("Test Configuration Page", 1);
    }
    // Zone 1 with two crossover ways or none, applied at once (the zone page's message): the
    // zone side's channels and their intermediates are built anew.
    bool ChangeWays(bool twoWays)
    {
        int const pairs = mMixes / 2;
        QByteArray zones(1 + mMixes + pairs + 1, '\0');
        zones[0] = char(mZones);
        zones[1] = char(twoWays ? 2 : 0);
        zones[1 + mMixes + pairs] = 1;
        {
            cSyscallMessagesPollLocker lock;
            mPage->Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle(MIXER_CONFIGURATION_OBJECT_NAME),
                        PARAMETER_BASE, zones);
        }
        Tick();
        return PumpUntilLinked(100000);
    }
    // The delete-list length of every registered object, by name.
    static std::map<std::string, size_t> DeleteLists()
    {
        std::map<std::string, size_t> lengths;
        cSyscallMessagesPollLocker lock;
        for (u32 handle = 1; handle <= MAX_HANDLES; ++handle)
            if (cNetObject* object = gRegistryRouter->GetObject(UWORD(handle)))
                lengths[object->GetName()] = object->GetDeleteListLength();
        return lengths;
    }
    // The inform-list entries of every registered object, all its parameters together, by name.
    static std::map<std::string, size_t> InformLists()
    {
        std::map<std::string, size_t> entries;
        cSyscallMessagesPollLocker lock;
        for (u32 handle = 1; handle <= MAX_HANDLES; ++handle) {
            cNetObject* object = gRegistryRouter->GetObject(UWORD(handle));
            if (!object)
                continue;
            size_t n = 0;
            for (UWORD p = 0; p < object->GetNumberOfParameters() && p < MAX_PARAMETERS; ++p)
                if (object->HasSubscribers(UWORD(PARAMETER_BASE + p)))
                    n += object->GetNumberOfInformListItems(UWORD(PARAMETER_BASE + p));
            entries[object->GetName()] = n;
        }
        return entries;
    }
    static int WaysOfZoneOne()
    {
        auto* configuration = FindRegistered<cMixerConfigurationNonVolatile>(MIXER_CONFIGURATION_OBJECT_NAME);
        return configuration ? configuration->GetXOverWays(0) : -1;
    }

    int mMixes = 0;
    int mZones = 0;
};

// Objects whose count grew from the first reading to the last, with both counts, by name.
std::vector<std::string> Grown(std::map<std::string, size_t> const& first, std::map<std::string, size_t> const& last)
{
    std::vector<std::string> grown;
    for (auto const& [name, n] : last) {
        auto const it = first.find(name);
        if (it != first.end() && n > it->second)
            grown.push_back("\"" + name + "\": " + std::to_string(it->second) + " -> " + std::to_string(n));
    }
    return grown;
}

// One change made 500 times (the zone's crossover put in and taken out again; 100 times where
// threads are checked): every delete list is as long as after the first round, the remote
// controllers' managers' among them, where each change used to leave an entry for every object
// it retired; and no inform list keeps a subscriber that went.
TEST_F(RebuildsAndSubscribers, NoDeleteListGrowsWithTheNumberOfChanges)
{
    ASSERT_TRUE(ChangeWays(true));
    ASSERT_EQ(WaysOfZoneOne(), 2);
    ASSERT_TRUE(ChangeWays(false));
    ASSERT_EQ(WaysOfZoneOne(), 0);
    std::map<std::string, size_t> const deletes = DeleteLists();
    std::map<std::string, size_t> const informs = InformLists();
    ASSERT_GT(deletes.at("RP6 Manager 01"), 0u) << "the manager subscribes to the unit's objects";

    // Each change used to leave an entry behind, so any count shows the growth: the thread
    // checker, which makes each change some ten times slower, takes 100 of them.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZRX_THREAD_CHECKED 1
#endif
#endif
#if defined(ZRX_THREAD_CHECKED) || defined(__SANITIZE_THREAD__)
    constexpr int CHANGES = 100;
#else
    constexpr int CHANGES = 500;
#endif
    for (int n = 0; n < CHANGES; ++n)
        ASSERT_TRUE(ChangeWays(n % 2 == 0)) << "change " << n;
    EXPECT_EQ(WaysOfZoneOne(), 0);
    auto describe = [](std::vector<std::string> const& grown) {
        std::string text;
        for (size_t i = 0; i < grown.size() && i < 10; ++i)
            text += "\n  " + grown[i];
        return text;
    };
    std::map<std::string, size_t> const deletesAfter = DeleteLists();
    std::vector<std::string> const grownDeletes = Grown(deletes, deletesAfter);
    EXPECT_TRUE(grownDeletes.empty()) << grownDeletes.size() << " delete lists grew in " << CHANGES << " changes:"
                                      << describe(grownDeletes);
    EXPECT_EQ(deletesAfter.at("RP6 Manager 01"), deletes.at("RP6 Manager 01"));
    std::vector<std::string> const grownInforms = Grown(informs, InformLists());
    EXPECT_TRUE(grownInforms.empty()) << grownInforms.size() << " objects' inform lists grew:" << describe(grownInforms);
}

// A watcher of this program kept over a restart of the unit inside it, linked one way as a
// page's hub is (the unit's object tells it, it tells nothing back): the unit's objects
// that go take back their counts, so the watcher holds no entry for them, and the same
// link asked for of the restarted unit is synced like any new one.
TEST_F(RebuildsAndSubscribers, AWatcherKeptOverARestartHoldsNoOldEntryAndIsSyncedAgain)
{
    auto watcher = std::make_unique<cRecordingNetObject>("Test Configuration Watcher", 1);
    auto link = [&] {
        {
            cSyscallMessagesPollLocker lock;
            watcher->ClearReceived();
            gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(MIXER_CONFIGURATION_OBJECT_NAME, PARAMETER_BASE,
                                                                          "Test Configuration Watcher", PARAMETER_BASE,
                                                                          true),
                                                 false);
        }
        EXPECT_TRUE(PumpUntilLinked(100000));
        cSyscallMessagesPollLocker lock;
        return watcher->ReceivedWithMethod(PARAMETER_BASE).size();
    };
    auto configuration = [] {
        cSyscallMessagesPollLocker lock;
        return gRegistryRouter->FindHandle(MIXER_CONFIGURATION_OBJECT_NAME);
    };
    auto entries = [&](UWORD handle) {
        cSyscallMessagesPollLocker lock;
        return watcher->GetDeleteListRefCount(LOCAL_CONNECTION_ID, handle);
    };
    EXPECT_EQ(link(), 1u);
    UWORD const before = configuration();
    EXPECT_EQ(entries(before), 1);
    EXPECT_EQ(link(), 0u) << "the same link again is the link there is";

    ASSERT_TRUE(RebuildUnit());
    UWORD const after = configuration();
    ASSERT_NE(after, before);
    EXPECT_EQ(entries(before), 0);
    EXPECT_EQ(link(), 1u) << "the restarted unit syncs the link";
    EXPECT_EQ(entries(after), 1);
    {
        cSyscallMessagesPollLocker lock;
        EXPECT_EQ(watcher->GetDeleteListLength(), 1u);
        watcher.reset();
    }
}

} // namespace

}  // namespace test_rebuilds_and_subscribers
