// The preset crossfades backend and its crosspoint grid on an offline ZRX-64 run in this
// process the way the program runs one (its whole connection, its mixer configuration): a
// time given to an input, zone, group or crosspoint reaches the unit's mixer objects and is
// still there after the unit has been taken down and run again; a time changed on the unit
// shows in the open grid; the item grids and the crosspoint grid keep the picks, follow the
// stereo pairs and the configured zones; and what is out of range is logged and ignored.
#include "AppCoreFixture.h"
#include "BuilderWait.h"
#include "OfflineUnit.h"
#include "LogCapture.h"
#include "RecordingNetObject.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/MixerPages/CrossfadeGridBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/SceneCrossfadeBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/Mixing/ExpanderReturnMixer.h"
#include "UnitFirmware/Core/Mixing/MixMixer.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"

#include <QCoreApplication>
#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace test_scene_crossfade {

namespace
{

constexpr int ZONES = 8;

enum eKind { INPUT, ZONE, GROUP, INPUT_ZONE, ZONE_ZONE, EXPANDER_ZONE };

template <class tObject> tObject* UnitObject(char const* name)
{
    if (!gRegistryRouter)
        return nullptr;
    UWORD const handle = gRegistryRouter->FindHandle(name);
    return handle == INVALID_HANDLE ? nullptr : dynamic_cast<tObject*>(gRegistryRouter->GetObject(handle));
}

// The crossfade time the unit's mixer objects hold for an item (-1 when there is no such
// object or item).
int UnitTime(eKind kind, int row, int column = 0)
{
    cSyscallMessagesPollLocker lock;
    cMixer* mixer = UnitObject<cMixer>("Mixer");
    cMixMixer* mixMixer = UnitObject<cMixMixer>("Mix Mixer");
    cExpanderReturnMixer* returns = UnitObject<cExpanderReturnMixer>("Expander Return Mixer");
    if (!mixer || !mixMixer || !returns)
        return -1;
    switch (kind) {
    case INPUT: return mixer->GetInput(UBYTE(row)) ? mixer->GetInput(UBYTE(row))->mGain.mFadeLength : -1;
    case ZONE: return mixer->GetZone(UBYTE(row)) ? mixer->GetZone(UBYTE(row))->mGain.mFadeLength : -1;
    case GROUP: return mixer->GetGroupGain(UBYTE(row)).mFadeLength;
    case INPUT_ZONE:
        return mixer->GetInput(UBYTE(row)) ? mixer->GetInput(UBYTE(row))->mXPointGain[column].mFadeLength : -1;
    case ZONE_ZONE: return mixMixer->GetSendGain(UBYTE(row), UBYTE(column)).mFadeLength;
    case EXPANDER_ZONE: return returns->GetGain(UBYTE(row), UBYTE(column)).mFadeLength;
    }
    return -1;
}

class cSceneCrossfadeTest : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }

    void SetUp() override
    {
        cAppCoreFixture::SetUp();
        ASSERT_TRUE(RunUnit());
    }

    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mPeer.reset();
        }
        cAppCoreFixture::TearDown();
    }

    // Runs the offline ZRX-64 as the connect page does; true once its backends are linked.
    bool RunUnit()
    {
        SM().runOfflineBrindlet();
        return WaitFor([this] { return SM().connectedToUnit(); }, 120000) && WaitForBuilder() &&
               WaitFor([this] { return SM().numberOfZones() > 0; }, 10000) && Backend() != nullptr;
    }
    // Takes the unit down as a disconnection does and runs it again from what it stored.
    bool RestartUnit()
    {
        {
            cSyscallMessagesPollLocker lock;
            mPeer.reset();
        }
        SM().disconnectFromUnit();
        if (!WaitFor([this] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 30000))
            return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return RunUnit();
    }

    // Until every queued link is made (the builder is idle between being asked and starting).
    static bool WaitForBuilder()
    {
        return nTestEvents::WaitForBuilder(60000);
    }

    // Until the unit's answers to new links have reached the drivers on this thread.
    static bool Settle()
    {
        if (!WaitForBuilder())
            return false;
        for (int i = 0; i < 20; ++i) {
            SyscallMessagesPollLock();
            SyscallMessagesPollUnLock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    cSceneCrossfadeBackend* Backend() { return SM().sceneCrossfadeBackend(); }

    // A parameter word sent to a unit object by another client.
    bool SendToUnit(char const* object, UWORD method, UWORD value)
    {
        cSyscallMessagesPollLocker lock;
        if (!mPeer)
            mPeer = std::make_unique<cRecordingNetObject>("Test Crossfade Peer", 1);
        UWORD const handle = gRegistryRouter ? gRegistryRouter->FindHandle(object) : INVALID_HANDLE;
        if (handle == INVALID_HANDLE || handle == 0)
            return false;
        mPeer->Send(0, handle, method, QByteArray(1, char(value >> 8)) + QByteArray(1, char(value & 0xFF)));
        return true;
    }

    // Joins input pair `pair` on the unit, as the input page does.
    bool JoinInputPair(int pair)
    {
        cSystemManagerMixerConfigurationDiscovery* configuration = SM().MixerConfigurationHub();
        if (!configuration)
            return false;
        QList<bool> pairs = configuration->GetInputsStereoConfig();
        if (pairs.size() <= pair)
            return false;
        pairs[pair] = true;
        configuration->SetInputsStereoConfig(pairs);
        return WaitFor([this, pair] { return SM().inputChannelBackend(2 * pair + 1)->isStereoRHS(); }, 10000);
    }

    // A mixer configuration of that many mono zones without crossovers.
    bool ConfigureZones(int zones)
    {
        QList<bool> pairs = SM().zonesStereoConfig();
        QList<int> ways = SM().zonesXOverConfig();
        std::fill(pairs.begin(), pairs.end(), false);
        std::fill(ways.begin(), ways.end(), 0);
        SM().setZonesConfig(zones, pairs, ways);
        return nOfflineUnit::SettledAfter(WaitFor([this, zones] { return SM().numberOfZones() == zones; }, 10000), SM().OfflineUnit());
    }

    static cGridSelectionBackendItem* Cell(cGridSelectionBackend* grid, int k) { return grid->items()->at(k); }

    std::unique_ptr<cRecordingNetObject> mPeer;
};

// One time per kind of item, given singly (item grids) or to picked cells (crosspoint
// grids): each reaches its own place in the unit's mixer objects and no other, and after the
// unit has run again from its store the times are still there, in the unit and in the new
// backend's drivers.
TEST_F(cSceneCrossfadeTest, TimesSetInTheBackendAreStoredInTheUnitAndSurviveItsRestart)
{
    struct sCase {
        eKind kind;
        int row;
        int column;
        int frames;
    };
    std::vector<sCase> const cases = {
        {INPUT, 6, 0, 125},     {ZONE, 3, 0, 1000},      {GROUP, 31, 0, 3},
        {INPUT_ZONE, 9, 2, 50}, {ZONE_ZONE, 1, 4, 400}, {EXPANDER_ZONE, 11, 0, 20},
    };
    auto apply = [this](sCase const& c) {
        cSceneCrossfadeBackend* backend = Backend();
        switch (c.kind) {
        case INPUT: backend->createInputGrid(); break;
        case ZONE: backend->createZoneGrid(); break;
        case GROUP: backend->createGroupGrid(); break;
        default: {
            cCrossfadeGridBackend* grid = c.kind == INPUT_ZONE  ? backend->createInputZoneGrid()
                                          : c.kind == ZONE_ZONE ? backend->createZoneZoneGrid()
                                                                : backend->createExpanderZoneGrid();
            // The first grid of a kind links its drivers; the unit answers each new link with
            // its value, which would overwrite a time set before the answer came.
            ASSERT_TRUE(Settle());
            ASSERT_FALSE(grid->valueAt(grid->RowOf(c.row), grid->ColumnOf(c.column)));
            EXPECT_FALSE(grid->clicked(grid->RowOf(c.row), grid->ColumnOf(c.column)));
            ASSERT_TRUE(grid->valueAt(grid->RowOf(c.row), grid->ColumnOf(c.column)));
            grid->setCrossfades(c.frames);
            return;
        }
        }
        backend->setCrossFadeTimeForItem(c.frames, c.row);
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " item " << c.row << "/" << c.column);
        int const neighbour = c.kind >= INPUT_ZONE ? UnitTime(c.kind, c.row, c.column + 1) : UnitTime(c.kind, c.row - 1);
        apply(c);
        EXPECT_TRUE(WaitFor([&] { return UnitTime(c.kind, c.row, c.column) == c.frames; }, 5000))
            << UnitTime(c.kind, c.row, c.column);
        EXPECT_EQ(c.kind >= INPUT_ZONE ? UnitTime(c.kind, c.row, c.column + 1) : UnitTime(c.kind, c.row - 1), neighbour);
    }

    ASSERT_TRUE(RestartUnit());
    cSceneCrossfadeBackend* backend = Backend();
    backend->createInputZoneGrid();
    backend->createZoneZoneGrid();
    backend->createExpanderZoneGrid();
    ASSERT_TRUE(WaitForBuilder());
    for (sCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << "after the restart: kind " << c.kind);
        EXPECT_EQ(UnitTime(c.kind, c.row, c.column), c.frames);
        eCrossfadeSelectionType const category = c.kind == INPUT        ? CROSSFADE_INPUTS
                                                 : c.kind == ZONE       ? CROSSFADE_ZONES
                                                 : c.kind == GROUP      ? CROSSFADE_GROUPS
                                                 : c.kind == INPUT_ZONE ? CROSSFADE_INPUT_ZONE
                                                 : c.kind == ZONE_ZONE  ? CROSSFADE_ZONE_ZONE
                                                                        : CROSSFADE_EXPANDER_ZONE;
        int const entry = c.kind >= INPUT_ZONE ? c.row * SM().unitNumberOfMixes() + c.column : c.row;
        ASSERT_LT(entry, backend->Drivers(category).size());
        cParamHubCCDriver* driver = backend->Drivers(category).at(entry);
        EXPECT_TRUE(WaitFor([&] { return driver->networkValue() == c.frames; }, 5000)) << driver->networkValue();
    }
}

// Times changed on the unit by another client show at once in the grid that is open.
TEST_F(cSceneCrossfadeTest, AChangeOnTheUnitShowsInTheOpenGrid)
{
    cSceneCrossfadeBackend* backend = Backend();
    SM().inputChannelBackend(4)->setName(QStringLiteral("Vox"));
    cGridSelectionBackend* inputs = backend->createInputGrid();
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(cSceneCrossfadeBackend::INPUT_TIME_BASE + 4), 125));
    EXPECT_TRUE(WaitFor([&] { return Cell(inputs, 4)->text() == QStringLiteral("5: Vox 2.5s"); }, 5000))
        << Cell(inputs, 4)->text().toStdString();

    cGridSelectionBackend* groups = backend->createGroupGrid();
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(cSceneCrossfadeBackend::GROUP_TIME_BASE + 7), 1000));
    EXPECT_TRUE(WaitFor([&] { return Cell(groups, 7)->text().endsWith(QStringLiteral(" 20.0s")); }, 5000))
        << Cell(groups, 7)->text().toStdString();
    EXPECT_TRUE(Cell(groups, 7)->text().startsWith(QStringLiteral("8: ")));

    // On the crosspoint grid a time makes an unpicked crosspoint's cell show, off, with its time.
    cCrossfadeGridBackend* grid = backend->createZoneZoneGrid();
    ASSERT_TRUE(Settle());
    int const row = grid->RowOf(2), column = grid->ColumnOf(5);
    cIOGridCellBackend* cell = grid->CellAt(row, column);
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->displayed());
    // Picked and unpicked again first: the cell goes out of view with the colours of a cell
    // that is on, and must not come back with them.
    grid->clicked(row, column);
    EXPECT_EQ(cell->colour(), cGridPageBackend::OnColour());
    grid->clicked(row, column);
    EXPECT_FALSE(cell->displayed());
    ASSERT_TRUE(SendToUnit("Mix Mixer", UWORD(cSceneCrossfadeBackend::ZONE_ZONE_TIME_BASE + 64 * 2 + 5), 3));
    EXPECT_TRUE(WaitFor([&] { return cell->displayed() && cell->text() == QStringLiteral("0.1s"); }, 5000))
        << cell->text().toStdString();
    EXPECT_FALSE(cell->active());
    EXPECT_EQ(cell->colour(), cGridPageBackend::OffColour());
    EXPECT_EQ(cell->textColour(), cGridPageBackend::OnColour());
    EXPECT_EQ(grid->textAt(row, column), QStringLiteral("0.1s"));
    // A time of 0 leaves an unpicked cell undrawn again.
    ASSERT_TRUE(SendToUnit("Mix Mixer", UWORD(cSceneCrossfadeBackend::ZONE_ZONE_TIME_BASE + 64 * 2 + 5), 0));
    EXPECT_TRUE(WaitFor([&] { return !cell->displayed(); }, 5000));
}

// The item grids: cell k is item k, a stereo pair's right half an invisible, unpicked cell
// and its left half labelled with both numbers; the zone grid has the configured zones while
// the backend keeps a driver per mix; picks survive switching kinds until clearAllGrids; a
// time goes only to the picked items.
TEST_F(cSceneCrossfadeTest, ItemGridsKeepPicksFollowPairsAndTheConfiguredZones)
{
    ASSERT_TRUE(JoinInputPair(1));   // inputs 3 and 4
    ASSERT_TRUE(ConfigureZones(ZONES));
    cSceneCrossfadeBackend* backend = Backend();
    SM().inputChannelBackend(2)->setName(QStringLiteral("Lectern"));
    int const inputs = SM().unitNumberOfInputs();

    cGridSelectionBackend* grid = backend->createInputGrid();
    ASSERT_EQ(grid->items()->count(), inputs);
    EXPECT_EQ(grid->columns(), 6);
    EXPECT_EQ(grid->itemWidth(), 135);
    EXPECT_EQ(grid->itemHeight(), 30);
    EXPECT_EQ(backend->CurrentCategory(), CROSSFADE_INPUTS);
    EXPECT_EQ(Cell(grid, 2)->text(), QStringLiteral("3/4: Lectern "));
    EXPECT_FALSE(Cell(grid, 3)->visible());
    EXPECT_FALSE(Cell(grid, 3)->selected());
    EXPECT_TRUE(Cell(grid, 2)->hasBorderColour());
    EXPECT_EQ(Cell(grid, 2)->borderColour(), SM().inputChannelBackend(2)->colour());
    for (int k = 0; k < inputs; ++k)
        ASSERT_EQ(Cell(grid, k)->param1(), k);

    // The time texts: seconds with one decimal, nothing for 0.
    struct sText {
        int frames;
        QString text;
    };
    for (sText const& t : std::vector<sText>{{0, "3/4: Lectern "}, {2, "3/4: Lectern 0.0s"},
                                             {3, "3/4: Lectern 0.1s"}, {125, "3/4: Lectern 2.5s"},
                                             {1000, "3/4: Lectern 20.0s"}}) {
        backend->setCrossFadeTimeForItem(t.frames, 2);
        EXPECT_EQ(Cell(grid, 2)->text(), t.text);
    }

    // Picks: inputs 1 and 5, kept across a switch to the zones and back.
    Cell(grid, 0)->setSelected(true);
    Cell(grid, 4)->setSelected(true);
    cGridSelectionBackend* zones = backend->createZoneGrid();
    EXPECT_EQ(zones->items()->count(), SM().numberOfZones());
    EXPECT_EQ(backend->Drivers(CROSSFADE_ZONES).size(), SM().unitNumberOfMixes());
    EXPECT_LT(SM().numberOfZones(), SM().unitNumberOfMixes());
    Cell(zones, 1)->setSelected(true);
    grid = backend->createInputGrid();
    for (int k = 0; k < inputs; ++k)
        EXPECT_EQ(Cell(grid, k)->selected(), k == 0 || k == 4) << k;
    EXPECT_TRUE(Cell(grid, 4)->initialSelected());

    // Apply as the page does: every picked cell of the grid.
    for (int k = 0; k < grid->items()->count(); ++k)
        if (Cell(grid, k)->selected())
            backend->setCrossFadeTimeForItem(250, Cell(grid, k)->param1());
    EXPECT_TRUE(WaitFor([] { return UnitTime(INPUT, 0) == 250 && UnitTime(INPUT, 4) == 250; }, 5000));
    EXPECT_NE(UnitTime(INPUT, 1), 250);
    EXPECT_NE(UnitTime(INPUT, 5), 250);

    // A time for a zone beyond the configured ones changes no cell.
    zones = backend->createZoneGrid();
    EXPECT_TRUE(Cell(zones, 1)->selected());
    int const beyond = SM().numberOfZones();
    QString const last = Cell(zones, beyond - 1)->text();
    backend->setCrossFadeTimeForItem(40, beyond);
    EXPECT_EQ(backend->Drivers(CROSSFADE_ZONES).at(beyond)->networkValue(), 40);
    EXPECT_EQ(Cell(zones, beyond - 1)->text(), last);

    backend->clearAllGrids();
    EXPECT_EQ(backend->ItemGrid(), nullptr);
    for (eCrossfadeSelectionType c : {CROSSFADE_INPUTS, CROSSFADE_ZONES})
        for (bool picked : backend->Selection(c))
            EXPECT_FALSE(picked);
    grid = backend->createInputGrid();
    EXPECT_FALSE(Cell(grid, 0)->selected());
    EXPECT_EQ(Cell(grid, 2)->text(), QStringLiteral("3/4: Lectern 20.0s"));   // times stay
}

// The crosspoint grid: rows and columns follow the pairs, picks are the backend's lists,
// lines and boxes follow the common rule, a time goes only to drawn picked cells, and the
// expander grid of a unit without returns is empty.
TEST_F(cSceneCrossfadeTest, TheCrosspointGridPicksInPlaceAndTimesOnlyItsDrawnPickedCells)
{
    ASSERT_TRUE(JoinInputPair(1));   // inputs 3 and 4
    cSceneCrossfadeBackend* backend = Backend();
    int const mixes = SM().unitNumberOfMixes();
    int const zones = SM().numberOfZones();
    cCrossfadeGridBackend* grid = backend->createInputZoneGrid();
    int const drivers = backend->Drivers(CROSSFADE_INPUT_ZONE).size();
    EXPECT_EQ(drivers, SM().unitNumberOfInputs() * mixes);
    ASSERT_TRUE(Settle());

    EXPECT_EQ(grid->Rows(), SM().unitNumberOfInputs() - 1);
    EXPECT_EQ(grid->Columns(), zones);
    EXPECT_EQ(grid->RowOf(3), -1);
    EXPECT_EQ(grid->LeftAxis()->at(grid->RowOf(2))->label(), QStringLiteral("3/4"));
    EXPECT_EQ(grid->LeftAxis()->at(grid->RowOf(4))->label(), QStringLiteral("5"));
    EXPECT_EQ(grid->cells().size(), grid->Rows() * grid->Columns());
    EXPECT_TRUE(grid->property("showText").toBool());
    EXPECT_FALSE(grid->property("allowControls").toBool());
    EXPECT_TRUE(grid->shiftBoxPermitted());

    // A line of three picked cells and one unpicked picks the one; four picked unpick all.
    int const row = grid->RowOf(0);
    for (int c = 0; c < 3; ++c)
        grid->clicked(row, c);
    QVector<int> const rows(4, row), columns{0, 1, 2, 3};
    EXPECT_EQ(grid->getLineColour(rows, columns), 1);
    grid->shiftLineClick(rows, columns);
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(grid->valueAt(row, c)) << c;
    EXPECT_TRUE(backend->Selection(CROSSFADE_INPUT_ZONE).at(0 * mixes + 3));
    EXPECT_EQ(grid->getLineColour(rows, columns), 0);
    grid->shiftLineClick(rows, columns);
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(grid->valueAt(row, c)) << c;
    // Unpicking a crosspoint without a time hides its cell.
    EXPECT_FALSE(grid->CellAt(row, 0)->displayed());

    // A box of five cells, then a time: the five crosspoints get it and read 1.0s.
    grid->shiftBoxClick(grid->RowOf(4), 1, 1, 5);
    int const before = UnitTime(INPUT_ZONE, 4, 6);
    grid->setCrossfades(50);
    for (int z = 1; z <= 5; ++z)
        EXPECT_TRUE(WaitFor([z] { return UnitTime(INPUT_ZONE, 4, z) == 50; }, 5000)) << z;
    EXPECT_EQ(UnitTime(INPUT_ZONE, 4, 6), before);
    EXPECT_TRUE(WaitFor([&] { return grid->textAt(grid->RowOf(4), 5) == QStringLiteral("1.0s"); }, 5000));

    // Select all also picks the pair's right half, which has no cell and gets no time.
    grid->selectAll();
    EXPECT_TRUE(backend->Selection(CROSSFADE_INPUT_ZONE).at(3 * mixes + 0));
    grid->setCrossfades(7);
    EXPECT_TRUE(WaitFor([] { return UnitTime(INPUT_ZONE, 2, 0) == 7; }, 5000));
    grid->deselectAll();
    EXPECT_FALSE(grid->valueAt(grid->RowOf(2), 0));
    EXPECT_TRUE(grid->CellAt(grid->RowOf(2), 0)->displayed());   // a time, not picked: drawn off

    // Picks stay with the backend: switch away and back, with no new drivers.
    grid->clicked(grid->RowOf(5), 2);
    backend->createZoneGrid();
    grid = backend->createInputZoneGrid();
    EXPECT_TRUE(grid->valueAt(grid->RowOf(5), 2));
    EXPECT_EQ(backend->Drivers(CROSSFADE_INPUT_ZONE).size(), drivers);

    // The echo canceller's returns: a row each, labelled by number, without name or colour.
    cCrossfadeGridBackend* expanders = backend->createExpanderZoneGrid();
    EXPECT_EQ(backend->CrosspointGrid(), expanders);
    ASSERT_EQ(expanders->Rows(), SM().unitNumberOfExpanderReturns());
    EXPECT_EQ(expanders->Columns(), zones);
    EXPECT_EQ(expanders->LeftAxis()->at(11)->label(), QStringLiteral("12"));
    EXPECT_TRUE(expanders->LeftAxis()->at(11)->name().isEmpty());
    EXPECT_FALSE(expanders->LeftAxis()->at(11)->hasColour());
    EXPECT_EQ(backend->Drivers(CROSSFADE_EXPANDER_ZONE).size(), SM().unitNumberOfExpanderReturns() * mixes);
}

// Indices and times from outside: each is logged and changes nothing.
TEST_F(cSceneCrossfadeTest, InvalidIndicesAndTimesAreLoggedAndIgnored)
{
    cSceneCrossfadeBackend* backend = Backend();
    cLogCapture log;
    backend->setCrossFadeTimeForItem(10, 0);   // no kind shown yet
    EXPECT_TRUE(log.HasError("no kind of item shown"));

    backend->createInputGrid();
    QList<cParamHubCCDriver*> const& inputs = backend->Drivers(CROSSFADE_INPUTS);
    QList<int> before;
    for (cParamHubCCDriver* d : inputs)
        before << d->networkValue();
    struct sCall {
        int time;
        int index;
        char const* error;
    };
    for (sCall const& c : std::vector<sCall>{{10, -1, "no item -1"},
                                             {10, int(inputs.size()), "no item 64"},
                                             {-1, 0, "a time of -1 frames refused"},
                                             {1001, 0, "a time of 1001 frames refused"},
                                             {65536, 0, "a time of 65536 frames refused"}}) {
        log.Clear();
        backend->setCrossFadeTimeForItem(c.time, c.index);
        EXPECT_TRUE(log.HasError(c.error)) << c.error << ": " << log.Errors().join('|').toStdString();
    }
    backend->CrossfadeTimeNotificationSlot(-3);
    backend->CrossfadeTimeNotificationSlot(100000);
    for (int k = 0; k < inputs.size(); ++k)
        EXPECT_EQ(inputs.at(k)->networkValue(), before.at(k)) << k;

    cCrossfadeGridBackend* grid = backend->createZoneZoneGrid();
    log.Clear();
    EXPECT_FALSE(grid->valueAt(-1, 0));
    EXPECT_FALSE(grid->clicked(grid->Rows(), 0));
    EXPECT_TRUE(grid->textAt(0, grid->Columns()).isEmpty());
    grid->shiftLineClick({0, 1}, {0});
    grid->CrossfadeTimeNotificationSlot(-1);
    grid->CrossfadeTimeNotificationSlot(64 * 64 + 5);
    grid->setCrossfades(-5);
    EXPECT_TRUE(log.HasError("a time of -5 frames refused"));
    EXPECT_GE(log.Errors().size(), 4);
    for (bool picked : backend->Selection(CROSSFADE_ZONE_ZONE))
        EXPECT_FALSE(picked);

    // A grid of no known kind is empty and says so.
    QList<bool> picks{true};
    QList<cParamHubCCDriver*> none;
    log.Clear();
    cCrossfadeGridBackend wrong(SM(), CROSSFADE_GROUPS, picks, none);
    EXPECT_TRUE(log.HasError("INVALID GRID MODE in cCrossfadeGridBackend::SetForMode"));
    EXPECT_EQ(wrong.Rows(), 0);
    EXPECT_TRUE(wrong.cells().isEmpty());
}

} // namespace

}  // namespace test_scene_crossfade
