// The port-B backend of a system manager connected to an offline unit: the unit's empty slot
// arrives through the real link; every card id the slot can report is named and brings up its
// card backends once; malformed records are dropped with a log entry.
#include "AppCoreFixture.h"
#include "LogCapture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/StatusPages/PortBBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/BoardSetup.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusDante.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusDanteNetObject.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusWaves3NetObject.h"
#include "UnitFirmware/Core/SPIMasterBase.h"

#include "RecordingNetObject.h"
#include "PortBCardReports.h"
#include "SimulatedOptionCards.h"

#include <QTemporaryDir>
#include <memory>

#include <QSignalSpy>
#include <cstring>

namespace test_port_b_backend {

namespace {

// What the card objects hold is written on the message-poll thread.
template <class tRead> auto UnderPollLock(tRead read)
{
    cSyscallMessagesPollLocker lock;
    return read();
}

class PortBBackendTest : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }

    void SetUp() override
    {
        cAppCoreFixture::SetUp();
        SM().runOfflineDunmole();
        ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit() && !SM().isBusy(); }, 120000));
        ASSERT_TRUE(WaitFor([] { return !gSystemBuilder || !gSystemBuilder->IsBusy(); }, 120000));
        ASSERT_NE(SM().portBBackend(), nullptr);
    }

    cPortBBackend& PortB() { return *SM().portBBackend(); }

    // A record as the message-poll thread hands it over.
    void Deliver(UWORD parameter, QByteArray const& bytes)
    {
        cTWNetMessage message(UWORD(qMax(1, bytes.size())));
        message.SetLength(UWORD(bytes.size()));
        if (!bytes.isEmpty())
            std::memcpy(message.GetDataBuffer(), bytes.constData(), size_t(bytes.size()));
        message.mMethod = parameter;
        cSyscallMessagesPollLocker lock;
        PortB().EntrypointMessage(message);
    }
    bool CardIdBecomes(int id)
    {
        QSignalSpy spy(&PortB(), &cPortBBackend::channelStatusChanged);
        Deliver(cPortBBackend::CARD_ID, QByteArray(1, char(id)));
        return WaitFor([&] { return spy.count() > 0; }, 10000) && PortB().optionCardID() == id;
    }
};

TEST_F(PortBBackendTest, TheUnitsEmptySlotShowsNoCard)
{
    // The offline unit has no card: the synced link reports 0.
    EXPECT_FALSE(PortB().optionCardPresent());
    EXPECT_EQ(PortB().optionCardText(), QStringLiteral("Unknown"));
    EXPECT_EQ(PortB().madiBackendObject(), nullptr);
    EXPECT_EQ(PortB().tavlexStatusBackendObject(), nullptr);
    EXPECT_FALSE(PortB().IsInputConnected(0));
}

// Each id's name and flags, and which of the port's channels exist: none without a card or
// with one the unit does not support, the first 64 on the cards limited to them (33, 35, 36,
// 42), all on the others; a Mirobus card that has no expander status behind it (only the first
// card of a connection gets its backends) has none. Only a Mirobus card's outputs convert.
TEST_F(PortBBackendTest, EachCardIdIsNamedAndFlagged)
{
    struct sCase {
        int id;
        char const* text;
        bool present, dante, waves, mirobus, madi;
        bool channel10, channel64, channel127;
    };
    sCase const cases[] = {
        {63, "Unknown", false, false, false, false, false, false, false, false},
        {32, "Dante 64x64 (Not supported)", true, false, false, false, false, false, false, false},
        {33, "Waves", true, false, true, false, false, true, false, false},
        {34, "Dante Brooklyn II (Not supported)", true, false, false, false, false, false, false, false},
        {35, "Waves V2", true, false, true, false, false, true, false, false},
        {36, "Dante 64x64 V2", true, true, false, false, false, true, false, false},
        {37, "Dante 128x128 V2", true, true, false, false, false, true, true, true},
        {38, "Dante 64x64 V3", true, true, false, false, false, true, true, true},
        {39, "Dante 32x32 V3", true, true, false, false, false, true, true, true},
        {40, "Mirobus", true, false, false, true, false, false, false, false},
        {41, "Mirobus", true, false, false, true, false, false, false, false},
        {42, "MADI", true, false, false, false, true, true, false, false},
        {50, "Unknown", true, false, false, false, false, true, true, true},
        {0, "Unknown", false, false, false, false, false, false, false, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(CardIdBecomes(c.id));
        EXPECT_EQ(PortB().optionCardText(), QString::fromLatin1(c.text));
        EXPECT_EQ(PortB().optionCardPresent(), c.present);
        EXPECT_EQ(PortB().danteCardPresent(), c.dante);
        EXPECT_EQ(PortB().waves3CardPresent(), c.waves);
        EXPECT_EQ(PortB().mirobusCardPresent(), c.mirobus);
        EXPECT_EQ(PortB().madiCardPresent(), c.madi);
        struct sChannel {
            UBYTE channel;
            bool present;
        } const channels[] = {{0, c.channel10}, {10, c.channel10}, {63, c.channel10},
                              {64, c.channel64}, {127, c.channel127}};
        for (sChannel const& ch : channels) {
            EXPECT_EQ(PortB().IsInputConnected(ch.channel), ch.present) << int(ch.channel);
            EXPECT_EQ(PortB().IsOutputConnected(ch.channel), ch.present) << int(ch.channel);
            EXPECT_FALSE(PortB().OutputSupportsSRC(ch.channel)) << int(ch.channel);
        }
    }
}

// A Mirobus card: its channels are those of the devices on the expander link behind it, a
// connected digital output has a converter, and the link's changes come out as the port's
// channel status changes.
TEST_F(PortBBackendTest, AMirobusCardsChannelsAreThoseOfTheDevicesBehindIt)
{
    ASSERT_TRUE(CardIdBecomes(41));
    ASSERT_NE(PortB().TavlexStatusBackend(), nullptr);
    EXPECT_FALSE(PortB().IsInputConnected(0)) << "no device yet";
    EXPECT_FALSE(PortB().IsOutputConnected(8));

    QSignalSpy changed(&PortB(), &cPortBBackend::channelStatusChanged);
    ASSERT_TRUE(nPortBCardReports::CardExpanderReports(SM(), 0, true, {1, 4, 0, 0}));
    EXPECT_GT(changed.count(), 0);
    struct sChannel {
        UBYTE channel;
        bool input, output, src;
    } const channels[] = {{0, true, false, false}, {7, true, false, false},   {8, false, true, true},
                          {9, false, true, true},  {15, false, true, true},   {16, false, false, false},
                          {64, false, false, false}, {127, false, false, false}};
    for (sChannel const& ch : channels) {
        SCOPED_TRACE(int(ch.channel));
        EXPECT_EQ(PortB().IsInputConnected(ch.channel), ch.input);
        EXPECT_EQ(PortB().IsOutputConnected(ch.channel), ch.output);
        EXPECT_EQ(PortB().OutputSupportsSRC(ch.channel), ch.src);
    }

    // The device goes: its channels with it.
    changed.clear();
    ASSERT_TRUE(nPortBCardReports::CardExpanderReports(SM(), 0, false, {1, 4, 0, 0}));
    EXPECT_GT(changed.count(), 0);
    EXPECT_FALSE(PortB().IsInputConnected(0));
    EXPECT_FALSE(PortB().IsOutputConnected(8));
    EXPECT_FALSE(PortB().OutputSupportsSRC(8));
}

TEST_F(PortBBackendTest, AMADICardGetsItsBackendOnceWithBothLinks)
{
    QSignalSpy made(&PortB(), &cPortBBackend::madiBackendChanged);
    ASSERT_TRUE(CardIdBecomes(42));
    cMADIBackend* madi = PortB().MADIBackend();
    ASSERT_NE(madi, nullptr);
    ASSERT_NE(madi->Hub(), nullptr);
    EXPECT_STREQ(madi->Hub()->GetName(), cMADIBackend::HUB_NAME);
    for (int n = 0; n < cMADIBackend::LINKS; ++n) {
        ASSERT_NE(madi->Link(n), nullptr);
        EXPECT_EQ(madi->Link(n)->linkNumber(), n);
        // Hub indices count from parameter 0x1000.
        EXPECT_EQ(madi->Link(n)->ChannelCount()->index(), n);
        EXPECT_EQ(madi->Link(n)->Flag(cMADILinkBackend::IGNORE_ACTIVE)->index(), 0x22 + n);
        EXPECT_EQ(madi->Link(n)->Flag(cMADILinkBackend::SIGNAL)->index(), 0x02 + n);
    }
    EXPECT_EQ(madi->SyncSourceDriver()->index(), 0x19);
    EXPECT_EQ(madi->RedundantDriver()->index(), 0x1B);
    // The id again: the hub of a fixed name is not made twice.
    ASSERT_TRUE(CardIdBecomes(42));
    EXPECT_EQ(PortB().MADIBackend(), madi);
    EXPECT_EQ(made.count(), 1);
}

TEST_F(PortBBackendTest, MalformedRecordsAreDroppedAndLogged)
{
    cLogCapture log;
    QSignalSpy version(&PortB(), &cPortBBackend::optionCardVersionChanged);
    QSignalSpy cards(&PortB(), &cPortBBackend::optionCardIDChanged);
    Deliver(cPortBBackend::CARD_ID, QByteArray());
    Deliver(cPortBBackend::VERSION, QByteArray("V4.2", 4));   // no end inside the record
    // A text that ends, longer than the page shows, is cut; the bridge follows its byte.
    Deliver(cPortBBackend::VERSION, QByteArray(100, 'x') + QByteArray(1, '\0'));
    ASSERT_TRUE(WaitFor([&] { return version.count() > 0; }, 10000));
    EXPECT_EQ(version.count(), 1);
    EXPECT_EQ(PortB().optionCardVersion(), QString(cPortBBackend::MAX_VERSION_LENGTH, QLatin1Char('x')));
    EXPECT_EQ(cards.count(), 0);
    EXPECT_TRUE(log.HasError(QStringLiteral("empty record for parameter 0x1000 dropped"))) << log.Errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.HasError(QStringLiteral("card version text of 4 bytes without its end dropped")));
    QSignalSpy bridge(&PortB(), &cPortBBackend::bridgingActiveChanged);
    Deliver(cPortBBackend::BRIDGE, QByteArray(1, char(1)));
    ASSERT_TRUE(WaitFor([&] { return bridge.count() > 0; }, 10000));
    EXPECT_TRUE(PortB().bridgingActive());
}

// A Waves card's object beside the offline unit, as the unit builds it with the card fitted:
// its stored bridge reaches the backend through the synced link, and the page's switch reaches
// the card and its Ethernet port.
TEST_F(PortBBackendTest, AWavesCardsBridgeFollowsTheCardAndTheSwitchReachesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    cNonVolatileStorageManager store(dir.filePath(QStringLiteral("waves.bin")), 0x10000, true, true);
    cEthernetSwitchSetup ethernetSwitch;
    std::unique_ptr<cPortBPlusWaves3NetObject> card;
    {
        cSyscallMessagesPollLocker lock;
        card = std::make_unique<cPortBPlusWaves3NetObject>(cPortBBackend::WAVES_OBJECT, store, &ethernetSwitch);
        cTWNetMessage on(1);
        on.SetLength(1);
        on.SetDataBufferUBYTE(1, 0);
        on.mMethod = PARAMETER_BASE;
        card->EntrypointMessage(on);
    }
    ASSERT_TRUE(UnderPollLock([&] { return card->GetInternalNetworkBridge(); }));
    ASSERT_TRUE(CardIdBecomes(35));
    EXPECT_TRUE(WaitFor([this] { return PortB().bridgingActive(); }, 10000));
    ASSERT_TRUE(WaitFor([] { return !gSystemBuilder || !gSystemBuilder->IsBusy(); }, 30000));

    auto bridge = [&] { return UnderPollLock([&] { return card->GetInternalNetworkBridge(); }); };
    auto portEnabled = [&] { return UnderPollLock([&] { return ethernetSwitch.GetPortEnabled(); }); };
    PortB().setBridgingActive(false);
    EXPECT_TRUE(WaitFor([&] { return !bridge(); }, 10000));
    EXPECT_FALSE(portEnabled());
    PortB().setBridgingActive(true);
    EXPECT_TRUE(WaitFor([&] { return bridge(); }, 10000));
    EXPECT_TRUE(portEnabled());
    cSyscallMessagesPollLocker lock;
    card.reset();
}

// A Dante card beside the offline unit, its driver over the simulated slot as the unit builds
// it with the card fitted: the module's version reaches the page's text; the page's bridge
// switch reaches the card's stored bridge, and a change made on the card (by another client)
// moves the switch back.
TEST_F(PortBBackendTest, ADanteCardsVersionAndBridgeTravelBetweenTheCardAndThePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    cNonVolatileStorageManager store(dir.filePath(QStringLiteral("dante.bin")), 0x10000, true, true);
    cEthernetSwitchSetup ethernetSwitch;
    cSimulatedOptionCardSlot slot(36);
    std::unique_ptr<cPortBPlusDante> card;
    {
        cSyscallMessagesPollLocker lock;
        card = std::make_unique<cPortBPlusDante>(&slot, SPI_CS_6, SPI_CS_7, &ethernetSwitch, nullptr, UBYTE(36));
        card->SetupCard();
        card->CreateNetObjects(store);
    }
    cPortBPlusDanteNetObject* object = card->GetDanteNetObject();
    ASSERT_NE(object, nullptr);
    auto bridge = [object] { return UnderPollLock([object] { return object->GetInternalNetworkBridge(); }); };
    ASSERT_FALSE(bridge());
    ASSERT_TRUE(CardIdBecomes(36));
    EXPECT_TRUE(WaitFor([this] { return PortB().optionCardVersion() == QLatin1String("Version Unknown"); }, 30000))
        << PortB().optionCardVersion().toStdString();
    ASSERT_TRUE(WaitFor([] { return !gSystemBuilder || !gSystemBuilder->IsBusy(); }, 60000));

    // The module tells its version on the next hardware tick; the unit's action tick sends it.
    {
        cSyscallMessagesPollLocker lock;
        slot.QueueDanteFrame(3, {4, 2});
        card->TickEvent();
    }
    EXPECT_TRUE(WaitFor([this] { return PortB().optionCardVersion() == QLatin1String("UF V4.2"); }, 10000))
        << PortB().optionCardVersion().toStdString();

    PortB().setBridgingActive(true);
    EXPECT_TRUE(WaitFor(bridge, 10000));
    EXPECT_TRUE(UnderPollLock([&] { return ethernetSwitch.GetPortEnabled(); }));

    std::unique_ptr<cRecordingNetObject> other;
    {
        cSyscallMessagesPollLocker lock;
        other = std::make_unique<cRecordingNetObject>("Test Other Client", 1);
        other->Send(0, object->GetHandle(), cPortBBackend::DANTE_BRIDGE, QByteArray(1, '\0'));
    }
    EXPECT_TRUE(WaitFor([this] { return !PortB().bridgingActive(); }, 10000));
    EXPECT_FALSE(bridge());
    cSyscallMessagesPollLocker lock;
    other.reset();
    card.reset();
}

} // namespace
} // namespace test_port_b_backend
