// Where a zone's outputs go, on a system manager connected to an offline ZRX-64 in this
// process: the output picker's titles, tabs and socket cells, its report patching the unit's
// "Channel Mapper" (switching a socket off empties it only while it still carries this
// output), the warning before sockets are taken from others or are missing, the live cell
// refresh, and the socket lists of the outputs page and the strip following the unit.
#include "ZoneRoutingUnitFixture.h"

#include "LogCapture.h"
#include "PortBCardReports.h"

#include "SystemManager/MixerPages/ZoneOutputRouting.h"

#include <QSignalSpy>
#include <memory>

#include <gtest/gtest.h>

namespace test_zone_output_routing {


namespace
{

constexpr int ZONES = 8;
constexpr int WAYS_ZONE = 0;   // zone 1: three ways
constexpr int MONO = 2;        // zone 3: no crossover
constexpr int LEFT = 4;        // zones 5/6: a pair, two ways each

constexpr auto LOCAL = cChannelMapperBase::LOCAL_OUTPUT_PATCH;
constexpr auto MIROBUS = cChannelMapperBase::MIROBUS_OUTPUT_PATCH;
constexpr auto IO_PORT = cChannelMapperBase::IO_PORT_OUTPUT_PATCH;
constexpr auto AEC = cChannelMapperBase::AEC_CHANNEL_PATCH;

// Lists and texts compared as plain strings, so that a failure shows them.
std::string S(QString const& text) { return text.toStdString(); }
std::string S(QStringList const& texts) { return texts.join(QStringLiteral(" | ")).toStdString(); }

class cZoneOutputRoutingTest : public cZoneRoutingUnitFixture
{
protected:
    void SetUp() override
    {
        cZoneRoutingUnitFixture::SetUp();
        ASSERT_TRUE(SetZones(ZONES, {false, false, true}, {3, 0, 0, 0, 2, 2}));
        // The unit starts with zones on its local outputs: every test starts from none.
        std::vector<std::pair<int, sAudioSource>> none;
        for (int n = 0; n < 12; ++n)
            none.push_back({n, None()});
        ASSERT_TRUE(PatchOnUnit(LOCAL, none));
        // A card with all 128 channels in I/O port B.
        ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 37));
        Settle();
    }
    cZoneChannelBackend& Zone(int z) { return *SM().zoneChannelBackend(z); }
    std::unique_ptr<cGridSelectionTabsBackend> Picker(int zone, int output)
    {
        return std::unique_ptr<cGridSelectionTabsBackend>(Zone(zone).createZoneOutputRoutingGridSelection(output));
    }
    static cGridSelectionBackendItem* Cell(cGridSelectionTabsBackend& picker, int tab, int socket)
    {
        return picker.grids()->at(tab)->items()->at(socket);
    }
    // The zone's socket report, and the wait until the unit's patch bay shows what it asked.
    bool Route(int zone, int output, QList<int> const& params, QList<bool> const& states,
               std::vector<std::pair<int, sAudioSource>> const& expectOnUnit, ePatch type)
    {
        Zone(zone).gridItemsChanged(4 + output, params, states);
        return WaitFor([&] {
            for (auto const& e : expectOnUnit)
                if (OnUnit(type, e.first) != e.second || Ours(type, e.first) != e.second)
                    return false;
            return true;
        });
    }
};

TEST_F(cZoneOutputRoutingTest, TitlesAndOutputsFollowTheZoneConfiguration)
{
    struct sCase {
        int zone;
        int output;
        QString title;
    };
    QString const note = QStringLiteral("\n(*: currently assigned elsewhere)");
    sCase const cases[] = {
        {MONO, 0, QStringLiteral("Outputs for Zone 3") + note},
        {WAYS_ZONE, 2, QStringLiteral("Outputs for Zone 1 Mid") + note},
        {LEFT, 0, QStringLiteral("Outputs for Zone 5/6 Full Range Left") + note},
        {LEFT + 1, 1, QStringLiteral("Outputs for Zone 5/6 Low Right") + note},
    };
    for (sCase const& c : cases) {
        auto picker = Picker(c.zone, c.output);
        ASSERT_NE(picker, nullptr) << c.zone;
        EXPECT_EQ(S(picker->title()), S(c.title));
        EXPECT_EQ(picker->gridType(), 4 + c.output);
        EXPECT_TRUE(picker->isChangedOnlyMode());
        EXPECT_FALSE(picker->isSingleParamMode());
        EXPECT_TRUE(picker->mayNeedConfirm());
        EXPECT_FALSE(picker->hasTopLevelChoice());
    }
    EXPECT_EQ(Zone(MONO).zoneOutputs(), QStringList{QStringLiteral("Output")});
    EXPECT_EQ(Zone(WAYS_ZONE).zoneOutputs(),
              (QStringList{QStringLiteral("Full Range"), QStringLiteral("Low"), QStringLiteral("Mid"),
                           QStringLiteral("High")}));
    EXPECT_EQ(Zone(WAYS_ZONE).zoneOutputTargets().size(), 4);
    EXPECT_EQ(Zone(MONO).zoneOutputPolarityDrivers().size(), 1);

    // An output the zone does not have gets no picker.
    cLogCapture log;
    EXPECT_EQ(Picker(MONO, 1), nullptr);
    EXPECT_EQ(Picker(WAYS_ZONE, 4), nullptr);
    EXPECT_EQ(Picker(WAYS_ZONE, -1), nullptr);
    EXPECT_EQ(log.Errors().size(), 3);
}

TEST_F(cZoneOutputRoutingTest, ThePickersCellsShowTheUnitsPatchBay)
{
    ASSERT_TRUE(PatchOnUnit(LOCAL, {{0, ZoneOut(MONO)},
                                    {3, Src(AUDIO_SOURCE_PLAYBACK, 0)},
                                    {5, WayOut(MONO, 1)},     // a way the zone does not have
                                    {6, ZoneOut(20)},         // a zone beyond the configuration
                                    {7, WayOut(WAYS_ZONE, 2)}}));
    ASSERT_TRUE(PatchOnUnit(IO_PORT, {{4, ZoneOut(MONO)}}));
    ASSERT_TRUE(SM().connectedUnitSupportsMirobus());

    auto picker = Picker(MONO, 0);
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->grids()->count(), 3);
    struct sTab {
        char const* title;
        int columns, width, height, cells, rows;
    };
    sTab const tabs[] = {{"Local Outputs", 4, 100, 30, 12, 3},
                         {"Mirobus Outputs", 16, 37, 25, 128, 8},
                         {"I/O Port Outputs", 16, 37, 25, 128, 8}};
    for (int t = 0; t < 3; ++t) {
        cGridSelectionBackend* grid = picker->grids()->at(t);
        EXPECT_EQ(grid->title(), QString::fromLatin1(tabs[t].title));
        EXPECT_EQ(grid->columns(), tabs[t].columns);
        EXPECT_EQ(grid->itemWidth(), tabs[t].width);
        EXPECT_EQ(grid->itemHeight(), tabs[t].height);
        EXPECT_EQ(grid->items()->count(), tabs[t].cells);
        EXPECT_EQ(grid->rows(), tabs[t].rows);
    }
    struct sCell {
        int tab, socket;
        QString text;
        bool selected;
        QString hover;
    };
    sCell const cells[] = {
        {0, 0, QStringLiteral("1"), true, QString()},
        {0, 1, QStringLiteral("2"), false, QString()},
        {0, 3, QStringLiteral("4*"), false, QStringLiteral("Local Output 4 currently assigned to Playback 1")},
        {0, 5, QStringLiteral("6"), false, QString()},
        {0, 6, QStringLiteral("7"), false, QString()},
        {0, 7, QStringLiteral("8*"), false,
         QStringLiteral("Local Output 8 currently assigned to ") +
             SM().ChannelMapperManager()->assignmentForPatch(LOCAL, 7)},
        {2, 4, QStringLiteral("5"), true, QString()},
    };
    for (sCell const& c : cells) {
        cGridSelectionBackendItem* cell = Cell(*picker, c.tab, c.socket);
        EXPECT_EQ(S(cell->text()), S(c.text)) << c.tab << "/" << c.socket;
        EXPECT_EQ(cell->selected(), c.selected) << c.tab << "/" << c.socket;
        EXPECT_EQ(cell->initialSelected(), c.selected) << c.tab << "/" << c.socket;
        EXPECT_EQ(S(cell->hoveredInfoString()), S(c.hover)) << c.tab << "/" << c.socket;
        EXPECT_FALSE(cell->dimmedText());
        EXPECT_TRUE(cell->selectable());
    }
    EXPECT_EQ(Cell(*picker, 1, 9)->param1(), int(MIROBUS));
    EXPECT_EQ(Cell(*picker, 1, 9)->param2(), 9);
}

TEST_F(cZoneOutputRoutingTest, TheReportPatchesTheUnitAndAnOffKeepsAnotherSourcesSocket)
{
    // The Low way of zone 1 onto local outputs 2 and 3 and I/O port output 10.
    ASSERT_TRUE(Route(WAYS_ZONE, 1, {4, 1, 4, 2}, {true, true}, {{1, WayOut(WAYS_ZONE, 0)}, {2, WayOut(WAYS_ZONE, 0)}},
                      LOCAL));
    ASSERT_TRUE(Route(WAYS_ZONE, 1, {7, 9}, {true}, {{9, WayOut(WAYS_ZONE, 0)}}, IO_PORT));

    // Meanwhile another client patches playback 2 onto local output 3.
    ASSERT_TRUE(PatchOnUnit(LOCAL, {{2, Src(AUDIO_SOURCE_PLAYBACK, 1)}}));
    // The picker opened before that reports both local sockets off: only ours is emptied.
    ASSERT_TRUE(Route(WAYS_ZONE, 1, {4, 1, 4, 2}, {false, false}, {{1, None()}}, LOCAL));
    EXPECT_EQ(OnUnit(LOCAL, 2), Src(AUDIO_SOURCE_PLAYBACK, 1));
    EXPECT_EQ(Ours(LOCAL, 2), Src(AUDIO_SOURCE_PLAYBACK, 1));
    EXPECT_EQ(OnUnit(IO_PORT, 9), WayOut(WAYS_ZONE, 0));

    // Switching on takes a socket from whatever fed it.
    ASSERT_TRUE(Route(MONO, 0, {4, 2}, {true}, {{2, ZoneOut(MONO)}}, LOCAL));

    // Reports no output picker makes: another kind of patch point, a socket past the table,
    // lengths that do not match, an output the zone lacks.
    sAudioSource const input0 = Ours(cChannelMapperBase::INPUT_CHANNEL_PATCH, 0);
    cLogCapture log;
    Zone(MONO).gridItemsChanged(4, {0, 0}, {true});
    Zone(MONO).gridItemsChanged(4, {4, 12, 7, 128}, {true, true});
    Zone(MONO).gridItemsChanged(4, {4, 5, 4}, {true, true});
    Zone(MONO).gridItemsChanged(5, {4, 6}, {true});
    EXPECT_GE(log.Errors().size(), 4);
    // A good one after them: once it is on the unit, so would they be.
    ASSERT_TRUE(Route(MONO, 0, {4, 8}, {true}, {{8, ZoneOut(MONO)}}, LOCAL));
    EXPECT_EQ(Ours(cChannelMapperBase::INPUT_CHANNEL_PATCH, 0), input0);
    EXPECT_NE(OnUnit(LOCAL, 5), ZoneOut(MONO));
    EXPECT_NE(OnUnit(LOCAL, 6), ZoneOut(MONO));
}

TEST_F(cZoneOutputRoutingTest, TheWarningNamesTakenAndMissingSocketsSwitchedOn)
{
    ASSERT_TRUE(PatchOnUnit(LOCAL, {{0, Src(AUDIO_SOURCE_PLAYBACK, 0)},
                                    {1, Src(AUDIO_SOURCE_PLAYBACK, 1)},
                                    {2, Src(AUDIO_SOURCE_PLAYBACK, 2)},
                                    {3, Src(AUDIO_SOURCE_PLAYBACK, 3)},
                                    {4, Src(AUDIO_SOURCE_SIGNAL_GENERATOR, 0)},
                                    {5, WayOut(WAYS_ZONE, 2)},    // the third way: still there
                                    {6, WayOut(MONO, 0)}}));      // a way zone 3 does not have
    // A MADI card in the slot: the port's outputs from 65 on are missing.
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 42));
    ASSERT_FALSE(SM().ChannelStatusBackend()->OutputChannelPresent(IO_PORT, 70));

    cZoneChannelBackend& zone = Zone(MONO);
    struct sCase {
        char const* what;
        int gridType;
        QList<int> params;
        QList<bool> states;
        QString text;
    };
    QString const head = QStringLiteral("\nWARNING!\n\n");
    QString const tail = QStringLiteral("\n\nApply changes anyway?");
    auto taken = [](int socket, QString const& source) {
        return QStringLiteral("\nLocal Output %1 currently assigned to %2").arg(socket).arg(source);
    };
    QString const third = SM().ChannelMapperManager()->assignmentForPatch(LOCAL, 5);
    sCase const cases[] = {
        {"free sockets", 4, {4, 8, 7, 3}, {true, true}, QString()},
        {"a stale way", 4, {4, 6}, {true}, QString()},
        {"off, even when taken or missing", 4, {4, 0, 7, 70}, {false, false}, QString()},
        {"five taken",
         4,
         {4, 0, 4, 1, 4, 2, 4, 3, 4, 4},
         {true, true, true, true, true},
         head + QStringLiteral("This will remove existing assignments!\n") + taken(1, "Playback 1") +
             taken(2, "Playback 2") + taken(3, "Playback 3") + QStringLiteral("\n(... 2 more)\n") + tail},
        {"one taken by a way, one missing",
         4,
         {4, 5, 7, 70},
         {true, true},
         head + QStringLiteral("This will remove existing assignments!\n") + taken(6, third) +
             QStringLiteral("\n\nChannels unavailable:\n\nI/O Port Output 71\n") + tail},
        {"a grid type of no output picker", 2, {4, 0}, {true}, QString()},
        {"lengths that do not match", 4, {4, 0, 4}, {true, true}, QString()},
    };
    for (sCase const& c : cases)
        EXPECT_EQ(S(zone.shouldConfirmGridItemsChanged(c.gridType, c.params, c.states)), S(c.text)) << c.what;
}

TEST_F(cZoneOutputRoutingTest, AnOpenPickersCellsFollowSocketsAndPatchesButKeepTheChoice)
{
    auto picker = Picker(MONO, 0);
    ASSERT_NE(picker, nullptr);
    QSignalSpy refresh(picker.get(), &cGridSelectionTabsBackend::updateGridItems);
    cGridSelectionBackendItem* port = Cell(*picker, 2, 2);
    cGridSelectionBackendItem* local = Cell(*picker, 0, 1);
    ASSERT_TRUE(port && local);
    EXPECT_FALSE(port->dimmedText());
    port->setSelected(true);   // the user's pending toggle

    // The card goes, and another client patches a socket.
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 0));
    ASSERT_TRUE(PatchOnUnit(LOCAL, {{1, Src(AUDIO_SOURCE_PLAYBACK, 3)}}));
    ASSERT_TRUE(WaitFor([&] { return refresh.count() >= 2; }));
    // What the popup does on the signal, for every cell position.
    auto updateAll = [&] {
        for (int t = 0; t < picker->grids()->count(); ++t)
            for (int n = 0; n < picker->grids()->at(t)->items()->count(); ++n)
                Zone(MONO).updateGridItem(Cell(*picker, t, n), picker->gridType());
    };
    updateAll();
    Zone(MONO).updateGridItem(nullptr, picker->gridType());
    Zone(MONO).updateGridItem(picker.get(), picker->gridType());

    EXPECT_TRUE(port->dimmedText());
    EXPECT_EQ(S(port->hoveredInfoString()), "I/O Port Output 3: Unavailable");
    EXPECT_TRUE(port->selected());
    EXPECT_EQ(S(local->text()), "2*");
    EXPECT_EQ(S(local->hoveredInfoString()), "Local Output 2 currently assigned to Playback 4");
    EXPECT_FALSE(local->selected());
    // Both at once: unavailable first, then who has it.
    int const before = refresh.count();
    ASSERT_TRUE(PatchOnUnit(IO_PORT, {{2, Src(AUDIO_SOURCE_PLAYBACK, 3)}}));
    ASSERT_TRUE(WaitFor([&] { return refresh.count() > before; }));
    Zone(MONO).updateGridItem(port, picker->gridType());
    EXPECT_EQ(S(port->hoveredInfoString()), "I/O Port Output 3: Unavailable\nI/O Port Output 3 currently assigned to Playback 4");
    EXPECT_TRUE(port->selected());
}

TEST_F(cZoneOutputRoutingTest, ThePageAndStripListsFollowTheUnitsPatches)
{
    QSignalSpy monoChanged(&Zone(MONO), &cZoneChannelBackend::outputChangedSignal);
    ASSERT_TRUE(PatchOnUnit(LOCAL, {{0, ZoneOut(MONO)}, {1, ZoneOut(MONO)}, {3, WayOut(WAYS_ZONE, 0)}}));
    ASSERT_TRUE(PatchOnUnit(IO_PORT, {{4, ZoneOut(MONO)}}));
    ASSERT_TRUE(PatchOnUnit(AEC, {{0, WayOut(WAYS_ZONE, 1)}}));
    ASSERT_TRUE(WaitFor([&] { return monoChanged.count() > 0; }));

    EXPECT_EQ(S(Zone(MONO).zoneOutputTargets()), "Local Output 1, Local Output 2... (3 Total)");
    EXPECT_EQ(S(Zone(MONO).stripOutputs()), "Local Output 1...");
    EXPECT_EQ(Zone(MONO).zoneOutputPolarityDrivers(), QList<QObject*>{nullptr});

    EXPECT_EQ(S(Zone(WAYS_ZONE).zoneOutputTargets()), "Unassigned | Local Output 4 | AEC 1 | Unassigned");
    EXPECT_EQ(S(Zone(WAYS_ZONE).stripOutputs()), "Local Output 4 | AEC 1");
    QList<QObject*> const polarity = Zone(WAYS_ZONE).zoneOutputPolarityDrivers();
    ASSERT_EQ(polarity.size(), 4);
    EXPECT_EQ(polarity.at(0), nullptr);
    EXPECT_NE(polarity.at(1), nullptr);
    EXPECT_EQ(polarity.at(1), SM().OutputPolarityDriver(LOCAL, 3));
    EXPECT_EQ(polarity.at(2), nullptr);   // an AEC input has no polarity

    // A pair's left strip lists both halves' sockets, left first.
    ASSERT_TRUE(PatchOnUnit(LOCAL, {{7, ZoneOut(LEFT + 1)}, {6, ZoneOut(LEFT)}}));
    EXPECT_TRUE(WaitFor([&] { return S(Zone(LEFT).stripOutputs()) == "Local Output 7 | Local Output 8"; }))
        << S(Zone(LEFT).stripOutputs()) << " / right: " << S(Zone(LEFT + 1).stripOutputs());

    // One socket moved from zone 3's output to zone 1's Low way: both zones hear of it.
    QSignalSpy ways(&Zone(WAYS_ZONE), &cZoneChannelBackend::outputChangedSignal);
    monoChanged.clear();
    ASSERT_TRUE(PatchOnUnit(LOCAL, {{0, WayOut(WAYS_ZONE, 0)}}));
    ASSERT_TRUE(WaitFor([&] { return ways.count() > 0 && monoChanged.count() > 0; }));
    EXPECT_EQ(S(Zone(MONO).stripOutputs()), "Local Output 2...");
    EXPECT_EQ(S(Zone(WAYS_ZONE).stripOutputs()), "Local Output 1... | AEC 1");
}

} // namespace

}  // namespace test_zone_output_routing
