// The channel status of a system manager connected to an offline unit: Mirobus channels follow
// the devices on the 64-channel unit's own expander link (simulated link hardware behind the
// unit's port driver), I/O-port channels follow the card id the unit's option-card slot
// reports, input types follow the unit's port-B socket types; each change is told at once and
// once more, coalesced, 500 ms after the first change of a burst.
#include "ConnectedUnitFixture.h"
#include "PortBCardReports.h"
#include "UnitExpanderLink.h"

#include "SystemManager/StatusPages/ChannelStatusBackend.h"
#include "SystemManager/StatusPages/PortBBackend.h"
#include "SystemManager/SystemManager.h"
#include "UnitFirmware/Core/PortBPlus/PortBSocketType.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace test_channel_status_backend {

namespace {

using ePatch = cChannelMapperDiscovery::ePatchType;
constexpr ePatch MIROBUS_OUT = cChannelMapperDiscovery::MIROBUS_OUTPUT_PATCH;
constexpr ePatch IO_PORT_OUT = cChannelMapperDiscovery::IO_PORT_OUTPUT_PATCH;
constexpr ePatch LOCAL_OUT = cChannelMapperDiscovery::LOCAL_OUTPUT_PATCH;

sAudioSource Src(eAudioSourceType type, int channel) { return sAudioSource(type, UWORD(channel)); }

// Counts of the four signals.
struct sSpies
{
    explicit sSpies(cChannelStatusBackend* status)
        : sources(status, &cChannelStatusBackend::audioSourcePresencesChanged),
          types(status, &cChannelStatusBackend::audioSourceInputTypesChanged),
          outputs(status, &cChannelStatusBackend::outputChannelPresencesChanged),
          combined(status, &cChannelStatusBackend::combinedStatusChanged)
    {
    }
    QSignalSpy sources, types, outputs, combined;
};

class ChannelStatusTest : public cConnectedUnitFixture<>
{
protected:
    void ReleaseTestObjects() override { mLink.Detach(); }

    bool Connect(nZRXUnitType::eZRXUnitType type, int channels)
    {
        if (!BuildUnit(type))
            return false;
        TSM().PretendConnecting(mUnit, type, channels, channels, 0, 0);
        SM().CreateStripsAndBanks();
        return WaitForBuilder() && SM().ChannelStatusBackend() && SM().portBBackend();
    }
    cChannelStatusBackend& Status() { return *SM().ChannelStatusBackend(); }

    bool SlotReports(int id) { return nPortBCardReports::SlotReportsCard(SM(), id); }

    // Sets socket types on the unit's "Port B Socket Type" object, as its card driver does.
    void UnitSetsSocketTypes(std::vector<std::pair<UWORD, ULONG>> const& types)
    {
        cSyscallMessagesPollLocker lock;
        auto* object = dynamic_cast<cPortBSocketType*>(gRegistryRouter->GetObject(nOfflineUnit::HandleOf("Port B Socket Type")));
        ASSERT_NE(object, nullptr);
        for (auto const& t : types)
            object->SetInputSocketType(t.first, t.second);
    }

    cUnitExpanderLink mLink;
};

// A QV32 (analogue inputs on card 0, digital inputs on card 1, digital outputs on card 2,
// analogue outputs on card 3) arrives on the link, then leaves.
TEST_F(ChannelStatusTest, MirobusChannelsFollowTheDevicesOnTheUnitsExpanderLink)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_64_BRINDLET, 64));
    ASSERT_TRUE(mLink.Attach(mUnit));
    EXPECT_FALSE(Status().AudioSourcePresent(Src(AUDIO_SOURCE_MIROBUS_INPUT, 0)));
    EXPECT_FALSE(Status().OutputChannelPresent(MIROBUS_OUT, 16));
    EXPECT_EQ(Status().AudioSourceInputType(Src(AUDIO_SOURCE_MIROBUS_INPUT, 0)), 0);
    EXPECT_TRUE(Status().AudioSourcePresent(Src(AUDIO_SOURCE_LOCAL_INPUT, 3)));
    EXPECT_EQ(Status().AudioSourceInputType(Src(AUDIO_SOURCE_LOCAL_INPUT, 3)), 2);

    // The connection's own first reports settle before the device comes.
    ASSERT_TRUE(WaitFor([&] { return !Status().CoalescingPending(); }));
    sSpies spies(&Status());
    QElapsedTimer sinceFirstChange;
    qint64 firstCombinedAfter = -1;
    QObject scope;   // the connections below end with this case's locals
    QObject::connect(&Status(), &cChannelStatusBackend::audioSourcePresencesChanged, &scope, [&] {
        if (!sinceFirstChange.isValid())
            sinceFirstChange.start();
    });
    QObject::connect(&Status(), &cChannelStatusBackend::combinedStatusChanged, &scope, [&] {
        if (firstCombinedAfter < 0)
            firstCombinedAfter = sinceFirstChange.isValid() ? sinceFirstChange.elapsed() : 0;
    });
    mLink.Plug(0x01, 1, {1, 3, 4, 2});
    // The records change on the message-poll thread; the pages hear of it on this one.
    ASSERT_TRUE(mLink.TickUntil([&] {
        return Status().AudioSourcePresent(Src(AUDIO_SOURCE_MIROBUS_INPUT, 0)) && spies.sources.count() > 0;
    }));
    EXPECT_EQ(spies.sources.count(), spies.types.count());
    EXPECT_EQ(spies.sources.count(), spies.outputs.count());
    // The coalesced signal comes no sooner than 500 ms after the burst's first change.
    ASSERT_TRUE(spies.combined.count() > 0 || spies.combined.wait(5000));
    EXPECT_GE(firstCombinedAfter, cChannelStatusBackend::COALESCE_MS - 10);
    EXPECT_LT(spies.combined.count(), spies.sources.count() + 1);

    EXPECT_EQ(Status().AudioSourceInputType(Src(AUDIO_SOURCE_MIROBUS_INPUT, 0)), 2);
    EXPECT_TRUE(Status().AudioSourcePresent(Src(AUDIO_SOURCE_MIROBUS_INPUT, 8)));
    EXPECT_EQ(Status().AudioSourceInputType(Src(AUDIO_SOURCE_MIROBUS_INPUT, 8)), 1);
    EXPECT_FALSE(Status().AudioSourcePresent(Src(AUDIO_SOURCE_MIROBUS_INPUT, 16))) << "an output card";
    EXPECT_FALSE(Status().AudioSourcePresent(Src(AUDIO_SOURCE_MIROBUS_INPUT, 32))) << "no second device";
    // Digital outputs have a converter shared with the pair, never with the whole port.
    EXPECT_TRUE(Status().OutputChannelPresent(MIROBUS_OUT, 16));
    EXPECT_TRUE(Status().OutputChannelSupportsSRC(MIROBUS_OUT, 16));
    EXPECT_TRUE(Status().OutputChannelSRCSharedPair(MIROBUS_OUT, 16));
    EXPECT_FALSE(Status().OutputChannelSRCSharedPort(MIROBUS_OUT, 16));
    EXPECT_TRUE(Status().OutputChannelPresent(MIROBUS_OUT, 24));
    EXPECT_FALSE(Status().OutputChannelSupportsSRC(MIROBUS_OUT, 24)) << "analogue outputs";
    EXPECT_FALSE(Status().OutputChannelPresent(MIROBUS_OUT, 32));
    // Channels are taken by their low byte.
    EXPECT_TRUE(Status().AudioSourcePresent(Src(AUDIO_SOURCE_MIROBUS_INPUT, 0x0100)));
    EXPECT_TRUE(Status().OutputChannelPresent(MIROBUS_OUT, 0x0110));

    ASSERT_TRUE(WaitFor([&] { return !Status().CoalescingPending(); }));
    spies.combined.clear();
    mLink.Unplug();
    ASSERT_TRUE(mLink.TickUntil([&] { return !Status().AudioSourcePresent(Src(AUDIO_SOURCE_MIROBUS_INPUT, 0)); }));
    ASSERT_TRUE(spies.combined.count() > 0 || spies.combined.wait(5000));
    EXPECT_FALSE(Status().OutputChannelPresent(MIROBUS_OUT, 16));
    EXPECT_FALSE(Status().OutputChannelSupportsSRC(MIROBUS_OUT, 16));
    EXPECT_EQ(Status().AudioSourceInputType(Src(AUDIO_SOURCE_MIROBUS_INPUT, 0)), 0);
}

// Each group of card ids on the unit's I/O port, on a model without an expander port of its own.
TEST_F(ChannelStatusTest, IOPortChannelsFollowTheCardInTheSlot)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE, 16));
    EXPECT_EQ(SM().tavlexStatusBackendUnit(), nullptr);
    EXPECT_FALSE(Status().AudioSourcePresent(Src(AUDIO_SOURCE_MIROBUS_INPUT, 0)));
    EXPECT_FALSE(Status().OutputChannelPresent(MIROBUS_OUT, 0));
    EXPECT_FALSE(Status().OutputChannelSupportsSRC(MIROBUS_OUT, 0));
    EXPECT_EQ(Status().AudioSourceInputType(Src(AUDIO_SOURCE_MIROBUS_INPUT, 0)), 0);
    EXPECT_TRUE(Status().OutputChannelPresent(LOCAL_OUT, 3));
    EXPECT_TRUE(Status().AudioSourcePresent(Src(AUDIO_SOURCE_ZONE_OUTPUT, 3)));
    // The unit's empty slot.
    EXPECT_FALSE(Status().AudioSourcePresent(Src(AUDIO_SOURCE_IO_PORT_INPUT, 0)));
    EXPECT_FALSE(Status().OutputChannelPresent(IO_PORT_OUT, 0));

    struct sCase {
        int id;
        bool first, above64;   // channels 0-63 and 64-127
    };
    sCase const cases[] = {
        {37, true, true},   {42, true, false},  {33, true, false}, {35, true, false},
        {36, true, false},  {32, false, false}, {34, false, false}, {1, true, true},
        {43, true, true},   {63, false, false}, {40, false, false}, {39, true, true},
    };
    sSpies spies(&Status());
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.id);
        int const before = spies.sources.count();
        ASSERT_TRUE(SlotReports(c.id));
        EXPECT_GT(spies.sources.count(), before);
        EXPECT_EQ(spies.outputs.count(), spies.sources.count());
        EXPECT_EQ(Status().AudioSourcePresent(Src(AUDIO_SOURCE_IO_PORT_INPUT, 0)), c.first);
        EXPECT_EQ(Status().AudioSourcePresent(Src(AUDIO_SOURCE_IO_PORT_INPUT, 63)), c.first);
        EXPECT_EQ(Status().AudioSourcePresent(Src(AUDIO_SOURCE_IO_PORT_INPUT, 64)), c.above64);
        EXPECT_EQ(Status().AudioSourcePresent(Src(AUDIO_SOURCE_IO_PORT_INPUT, 127)), c.above64);
        EXPECT_EQ(Status().OutputChannelPresent(IO_PORT_OUT, 63), c.first);
        EXPECT_EQ(Status().OutputChannelPresent(IO_PORT_OUT, 64), c.above64);
        EXPECT_FALSE(Status().OutputChannelSupportsSRC(IO_PORT_OUT, 0));
        EXPECT_FALSE(Status().OutputChannelSRCSharedPair(IO_PORT_OUT, 0));
        EXPECT_FALSE(Status().OutputChannelSRCSharedPort(IO_PORT_OUT, 0));
    }
    // A whole burst of card reports: one coalesced signal.
    ASSERT_TRUE(spies.combined.count() > 0 || spies.combined.wait(5000));
    EXPECT_EQ(spies.combined.count(), 1);
}

// A Mirobus card's channels are those of the devices behind it; its digital outputs have a
// converter that the pair shares.
TEST_F(ChannelStatusTest, AMirobusCardsChannelsAreThoseOfItsDevices)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE, 16));
    ASSERT_TRUE(SlotReports(41));
    ASSERT_NE(SM().portBBackend()->TavlexStatusBackend(), nullptr);
    EXPECT_FALSE(Status().AudioSourcePresent(Src(AUDIO_SOURCE_IO_PORT_INPUT, 0))) << "no device yet";
    EXPECT_FALSE(Status().OutputChannelPresent(IO_PORT_OUT, 0));

    sSpies spies(&Status());
    ASSERT_TRUE(nPortBCardReports::CardExpanderReports(SM(), 0, true, {1, 4, 0, 0}));
    EXPECT_GT(spies.sources.count(), 0) << "the card's link changes reach the pages at once";
    EXPECT_TRUE(Status().AudioSourcePresent(Src(AUDIO_SOURCE_IO_PORT_INPUT, 0)));
    EXPECT_FALSE(Status().AudioSourcePresent(Src(AUDIO_SOURCE_IO_PORT_INPUT, 8)));
    EXPECT_TRUE(Status().OutputChannelPresent(IO_PORT_OUT, 8));
    EXPECT_TRUE(Status().OutputChannelSupportsSRC(IO_PORT_OUT, 8));
    EXPECT_TRUE(Status().OutputChannelSRCSharedPair(IO_PORT_OUT, 9));
    EXPECT_FALSE(Status().OutputChannelSRCSharedPort(IO_PORT_OUT, 8));
    EXPECT_FALSE(Status().OutputChannelSupportsSRC(IO_PORT_OUT, 16)) << "no card there";
    ASSERT_TRUE(spies.combined.wait(5000));

    // The card goes: its channels with it.
    ASSERT_TRUE(SlotReports(0));
    EXPECT_FALSE(Status().AudioSourcePresent(Src(AUDIO_SOURCE_IO_PORT_INPUT, 0)));
    EXPECT_FALSE(Status().OutputChannelSupportsSRC(IO_PORT_OUT, 8));
}

// The unit's socket types are the I/O-port inputs' types; ten changes within the coalescing
// time give ten of each immediate signal and one coalesced one.
TEST_F(ChannelStatusTest, SocketTypesAreTheIOPortInputTypesAndABurstCoalesces)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE, 16));
    EXPECT_EQ(Status().AudioSourceInputType(Src(AUDIO_SOURCE_IO_PORT_INPUT, 5)), 0);
    sSpies spies(&Status());
    std::vector<std::pair<UWORD, ULONG>> types;
    for (UWORD n = 0; n < 10; ++n)
        types.push_back({UWORD(n * 12), n % 2 ? 1u : 2u});
    UnitSetsSocketTypes(types);
    ASSERT_TRUE(WaitFor([&] { return spies.types.count() >= 10; }));
    EXPECT_EQ(Status().AudioSourceInputType(Src(AUDIO_SOURCE_IO_PORT_INPUT, 0)), 2);
    EXPECT_EQ(Status().AudioSourceInputType(Src(AUDIO_SOURCE_IO_PORT_INPUT, 12)), 1);
    EXPECT_EQ(Status().AudioSourceInputType(Src(AUDIO_SOURCE_IO_PORT_INPUT, 108)), 1);
    EXPECT_EQ(Status().AudioSourceInputType(Src(AUDIO_SOURCE_IO_PORT_INPUT, 5)), 0);
    ASSERT_TRUE(spies.combined.count() > 0 || spies.combined.wait(5000));
    EXPECT_EQ(spies.types.count(), 10);
    EXPECT_EQ(spies.sources.count(), 10);
    EXPECT_EQ(spies.outputs.count(), 10);
    EXPECT_EQ(spies.combined.count(), 1);
    EXPECT_FALSE(Status().CoalescingPending());
}

} // namespace

} // namespace test_channel_status_backend
