// The assign grid of a system manager connected to an offline ZRX-64 in this process: a cell
// of each matrix switches its relation on the unit's mixers, lines and boxes follow the
// common on/off rule, the combined crosspoint-group view hands its choices to the unit
// through pickers, the right-click actions reach the crosspoint's fader and mute on the unit,
// what the unit reports shows in the cells, and places or choices that do not exist are
// ignored and reported.
#include "InputStripUnitFixture.h"
#include "OfflineUnit.h"
#include "LogCapture.h"

#include "SystemManager/MixerPages/AssignGridBackend.h"
#include "SystemManager/MixerPages/AssignsHub.h"
#include "UnitFirmware/Core/Mixing/ExpanderReturnMixer.h"
#include "UnitFirmware/Core/Mixing/MixMixer.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"

#include <QSignalSpy>
#include <functional>

#include <gtest/gtest.h>

namespace test_assign_grid_backend {

namespace
{

constexpr int INPUTS = 64;
constexpr int MIXES = 64;
constexpr int RETURNS = 12;   // the offline unit's expansion module
constexpr int ZONES = 8;

class cAssignGridTest : public cInputStripUnitFixture
{
public:
    // An offline ZRX-64 run and connected as the program connects to it, with eight mono
    // zones and, when asked, inputs 3 and 4 as a stereo pair.
    void ConnectUnit(bool pairInputs3And4 = false)
    {
        SM().runOfflineBrindlet();
        ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit() && !SM().isBusy(); }, 120000));
        ASSERT_TRUE(WaitForBuilder());
        ASSERT_EQ(SM().unitNumberOfInputs(), INPUTS);
        ASSERT_EQ(SM().unitNumberOfMixes(), MIXES);
        ASSERT_EQ(SM().unitNumberOfExpanderReturns(), RETURNS);
        if (SM().numberOfZones() != ZONES) {
            QList<bool> stereo;
            QList<int> ways;
            for (int m = 0; m < MIXES; ++m) {
                stereo << false;
                ways << 0;
            }
            SM().setZonesConfig(ZONES, stereo.mid(0, MIXES / 2), ways);
            ASSERT_TRUE(WaitFor([this] { return SM().numberOfZones() == ZONES && !SM().isBusy(); }, 60000));
            EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
        }
        if (pairInputs3And4) {
            QList<bool> pairs;
            for (int k = 0; k < INPUTS / 2; ++k)
                pairs << (k == 1);
            SM().setInputsStereoConfig(pairs);
            ASSERT_TRUE(WaitFor([this] { return SM().inputChannelBackend(3)->isStereoRHS() && !SM().isBusy(); }, 60000));
        }
        ASSERT_TRUE(WaitForBuilder());
        ASSERT_NE(SM().assignGrid(), nullptr);
        mMixer = UnitObject<cMixer>("Mixer");
        mMixMixer = UnitObject<cMixMixer>("Mix Mixer");
        mReturns = UnitObject<cExpanderReturnMixer>("Expander Return Mixer");
        ASSERT_NE(mMixer, nullptr);
        ASSERT_NE(mMixMixer, nullptr);
        ASSERT_NE(mReturns, nullptr);
    }

    cAssignGridBackend& Grid() { return *SM().assignGrid(); }

    // The grid showing a mode, built.
    cAssignGridBackend& Show(void (cAssignGridBackend::*setMode)())
    {
        cAssignGridBackend& grid = Grid();
        (grid.*setMode)();
        grid.setShowing(true);
        return grid;
    }

    template <class tObject> static tObject* UnitObject(char const* name)
    {
        cSyscallMessagesPollLocker lock;
        return dynamic_cast<tObject*>(gRegistryRouter->GetObject(gRegistryRouter->FindHandle(name)));
    }
    static bool OnUnit(std::function<bool()> const& read)
    {
        cSyscallMessagesPollLocker lock;
        return read();
    }
    // Long enough for a loaded machine: a burst of new links holds the action tick back.
    bool UnitWaits(std::function<bool()> const& read) { return WaitFor([&] { return OnUnit(read); }, 60000); }

    static QByteArray Flags(std::initializer_list<int> groups)
    {
        QByteArray bytes(cAssignsHub::GROUPS, '\0');
        for (int g : groups)
            bytes[g] = 1;
        return bytes;
    }
    bool UnitXPointGroups(int input, int zone, QList<int> const& groups) const
    {
        return OnUnit([&] {
            for (int g = 0; g < cAssignsHub::GROUPS; ++g)
                if ((mMixer->GetInput(UBYTE(input))->mXPointGroups[zone][g] != 0) != groups.contains(g))
                    return false;
            return true;
        });
    }

public:
    // The unit's mixers, for the cases' tables.
    cMixer* mMixer = nullptr;
    cMixMixer* mMixMixer = nullptr;
    cExpanderReturnMixer* mReturns = nullptr;
};

// ---- edits reach the unit

// A cell of a matrix: how big the matrix is, and where the relation shows on the unit.
struct sCellCase {
    char const* what;
    void (cAssignGridBackend::*setMode)();
    int rows, columns;
    int row, column;   // the channels are the same numbers: every channel is mono
    std::function<bool(cAssignGridTest&, int a, int b)> onUnit;
};

// Clicking an off cell switches its relation on at once and on the unit; clicking it again
// switches it off.
void ClickEachCell(cAssignGridTest& t, std::vector<sCellCase> const& cases)
{
    for (sCellCase const& c : cases) {
        cAssignGridBackend& grid = t.Show(c.setMode);
        ASSERT_EQ(grid.Rows(), c.rows) << c.what;
        ASSERT_EQ(grid.Columns(), c.columns) << c.what;
        ASSERT_EQ(grid.Cells().size(), c.rows * c.columns) << c.what;
        EXPECT_FALSE(grid.valueAt(c.row, c.column)) << c.what;
        QSignalSpy active(grid.CellAt(c.row, c.column), &cIOGridCellBackend::activeChanged);

        // The driver's own change reaches the cell at once; the unit takes it on the next tick.
        EXPECT_FALSE(grid.clicked(c.row, c.column)) << c.what;
        EXPECT_TRUE(grid.valueAt(c.row, c.column)) << c.what;
        EXPECT_EQ(active.count(), 1) << c.what;
        EXPECT_TRUE(grid.CellAt(c.row, c.column)->displayed()) << c.what;
        EXPECT_EQ(grid.CellAt(c.row, c.column)->colour(), QColor(221, 221, 221)) << c.what;
        EXPECT_TRUE(t.UnitWaits([&] { return c.onUnit(t, c.row, c.column); })) << c.what;
        EXPECT_FALSE(t.OnUnit([&] { return c.onUnit(t, c.column, c.row); })) << c.what;

        grid.clicked(c.row, c.column);
        EXPECT_FALSE(grid.valueAt(c.row, c.column)) << c.what;
        EXPECT_FALSE(grid.CellAt(c.row, c.column)->displayed()) << c.what;
        EXPECT_TRUE(t.UnitWaits([&] { return !c.onUnit(t, c.row, c.column); })) << c.what;
    }
}

TEST_F(cAssignGridTest, ACellOfEachGroupMatrixSwitchesItsRelationOnTheUnit)
{
    ASSERT_NO_FATAL_FAILURE(ConnectUnit());
    ClickEachCell(*this, {
        {"input in group", &cAssignGridBackend::setForInputToGroup, INPUTS, 32, 5, 17,
         [](cAssignGridTest& t, int a, int b) { return t.mMixer->GetInput(UBYTE(a))->mGroups[b] != 0; }},
        {"zone in group", &cAssignGridBackend::setForZoneToGroup, ZONES, 32, 3, 30,
         [](cAssignGridTest& t, int a, int b) { return t.mMixer->GetZone(UBYTE(a))->mGroups[b] != 0; }},
    });

    // One control group shown: a cell switches that group of its crosspoint, sent at once.
    cAssignGridBackend& grid = Show(&cAssignGridBackend::setForCrosspointGroup);
    QSignalSpy groupChanged(&grid, &cAssignGridBackend::crosspointGroupChanged);
    grid.gridItemChosen(0, 6, 0);
    EXPECT_EQ(grid.crosspointGroup(), 6);
    EXPECT_EQ(groupChanged.count(), 1);
    EXPECT_FALSE(grid.allowControls());
    EXPECT_TRUE(grid.showText());
    EXPECT_FALSE(grid.clicked(9, 2));
    EXPECT_TRUE(grid.valueAt(9, 2));
    EXPECT_TRUE(UnitWaits([&] { return UnitXPointGroups(9, 2, {6}); }));
}

TEST_F(cAssignGridTest, ACellOfEachRoutingMatrixSwitchesItsRelationOnTheUnit)
{
    ASSERT_NO_FATAL_FAILURE(ConnectUnit());
    ClickEachCell(*this, {
        {"input to zone", &cAssignGridBackend::setForInputToZone, INPUTS, ZONES, 40, 6,
         [](cAssignGridTest& t, int a, int b) { return t.mMixer->GetInput(UBYTE(a))->mXPointOn[b] != 0; }},
        {"zone to zone", &cAssignGridBackend::setForZoneToZone, ZONES, ZONES, 1, 4,
         [](cAssignGridTest& t, int a, int b) { return t.mMixMixer->GetSendOn(UBYTE(a), UBYTE(b)); }},
        {"return to zone", &cAssignGridBackend::setForExpanderToZone, RETURNS, ZONES, 2, 7,
         [](cAssignGridTest& t, int a, int b) { return t.mReturns->GetOn(UBYTE(a), UBYTE(b)); }},
    });
}

TEST_F(cAssignGridTest, LinesAndBoxesSwitchOnWhatIsOffOrSwitchOffWhatIsAllOn)
{
    ASSERT_NO_FATAL_FAILURE(ConnectUnit());
    cAssignGridBackend& grid = Show(&cAssignGridBackend::setForInputToZone);
    grid.clicked(3, 1);
    QVector<int> const row3 = {3, 3, 3, 3};
    QVector<int> const zones = {0, 1, 2, 3};

    // One cell of four off: the rest go on, the one on stays on.
    EXPECT_EQ(grid.getLineColour(row3, zones), 1);
    EXPECT_EQ(grid.shiftLineClick(row3, zones), nullptr);
    auto row3On = [&](bool on) {
        return [&, on] {
            for (int z : zones)
                if ((mMixer->GetInput(3)->mXPointOn[z] != 0) != on)
                    return false;
            return true;
        };
    };
    EXPECT_TRUE(UnitWaits(row3On(true)));
    EXPECT_EQ(grid.getLineColour(row3, zones), 0);
    EXPECT_EQ(grid.shiftLineClick(row3, zones), nullptr);
    EXPECT_TRUE(UnitWaits(row3On(false)));

    // A box over inputs 10-12 and zones 4-5, all on, then all off.
    EXPECT_TRUE(grid.shiftBoxPermitted());
    EXPECT_EQ(grid.getBoxColour(10, 4, 3, 2), 1);
    EXPECT_EQ(grid.shiftBoxClick(10, 4, 3, 2), nullptr);
    auto boxOn = [&](bool on) {
        return [&, on] {
            for (int i = 10; i <= 12; ++i)
                for (int z = 4; z <= 5; ++z)
                    if ((mMixer->GetInput(UBYTE(i))->mXPointOn[z] != 0) != on)
                        return false;
            return !mMixer->GetInput(13)->mXPointOn[4] && !mMixer->GetInput(10)->mXPointOn[6];
        };
    };
    EXPECT_TRUE(UnitWaits(boxOn(true)));
    EXPECT_EQ(grid.getBoxColour(10, 4, 3, 2), 0);
    EXPECT_EQ(grid.getBoxColour(10, 4, 0, 2), 0);
    grid.shiftBoxClick(10, 4, 3, 2);
    EXPECT_TRUE(UnitWaits(boxOn(false)));
}

TEST_F(cAssignGridTest, TheCombinedGroupViewsPickersSetTheCrosspointsGroupsOnTheUnit)
{
    ASSERT_NO_FATAL_FAILURE(ConnectUnit());
    cAssignGridBackend& grid = Show(&cAssignGridBackend::setForCrosspointGroup);
    ASSERT_EQ(grid.crosspointGroup(), cAssignGridBackend::COMBINED);
    cAssignsHub& hub = *SM().AssignsHub();
    hub.setCrosspointToGroup(4, 2, 9, true);
    EXPECT_EQ(grid.textAt(4, 2), QStringLiteral("10"));

    // A click asks for the crosspoint's picker, with its present groups chosen.
    EXPECT_TRUE(grid.clicked(4, 2));
    std::unique_ptr<cGridSelectionTabsBackend> picker(grid.clickedGridSelection(4, 2));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("Select Control Groups affecting crosspoint for Input 5 to Zone 3"));
    EXPECT_EQ(picker->gridType(), MIXES * 4 + 2);
    EXPECT_FALSE(picker->isSingleSelectionMode());
    ASSERT_EQ(picker->grids()->count(), 1);
    auto* cells = picker->grids()->at(0)->items();
    ASSERT_EQ(cells->count(), 32);
    EXPECT_EQ(cells->at(0)->text().left(3), QStringLiteral("1: "));
    for (int g = 0; g < 32; ++g)
        EXPECT_EQ(cells->at(g)->selected(), g == 9) << g;

    struct sChoice {
        QList<int> groups;
        QString text;
    };
    for (sChoice const& c : {sChoice{{0, 2}, QString()}, sChoice{{1}, QStringLiteral("2")}}) {
        grid.gridItemsChosen(picker->gridType(), c.groups);
        EXPECT_EQ(grid.textAt(4, 2), c.text);
        EXPECT_TRUE(grid.valueAt(4, 2));
        EXPECT_TRUE(UnitWaits([&] { return UnitXPointGroups(4, 2, c.groups); }));
    }

    // A box: its picker chooses every group any of its cells has; nothing chosen clears them.
    hub.setCrosspointToGroup(6, 5, 20, true);
    EXPECT_EQ(grid.getBoxColour(4, 2, 3, 4), 2);
    std::unique_ptr<cGridSelectionTabsBackend> box(grid.shiftBoxClick(4, 2, 3, 4));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), QStringLiteral("Select Control Groups to use for selected cells"));
    EXPECT_EQ(box->gridType(), grid.BoxPickerId());
    auto* boxCells = box->grids()->at(0)->items();
    for (int g = 0; g < 32; ++g)
        EXPECT_EQ(boxCells->at(g)->selected(), g == 1 || g == 20) << g;
    grid.gridItemsChosen(box->gridType(), {});
    EXPECT_TRUE(UnitWaits([&] { return UnitXPointGroups(4, 2, {}) && UnitXPointGroups(6, 5, {}); }));
    EXPECT_FALSE(grid.valueAt(6, 5));

    // A line's picker puts its groups on every crosspoint of the line.
    EXPECT_EQ(grid.getLineColour({7, 8}, {0, 1}), 2);
    std::unique_ptr<cGridSelectionTabsBackend> line(grid.shiftLineClick({7, 8}, {0, 1}));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->gridType(), grid.LinePickerId());
    EXPECT_NE(line->gridType(), box->gridType());
    grid.gridItemsChosen(line->gridType(), {31});
    EXPECT_TRUE(UnitWaits([&] { return UnitXPointGroups(7, 0, {31}) && UnitXPointGroups(8, 1, {31}); }));
    EXPECT_EQ(grid.textAt(8, 1), QStringLiteral("32"));

    // The view picker; choosing the view already shown changes nothing.
    std::unique_ptr<cGridSelectionTabsBackend> view(grid.createCrosspointGroupSelectionGrid());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title(), QStringLiteral("View Individual Control Group or Combined"));
    EXPECT_EQ(view->topLevelChoice(), QStringLiteral("Combined"));
    EXPECT_TRUE(view->topLevelChoiceActive());
    QSignalSpy groupChanged(&grid, &cAssignGridBackend::crosspointGroupChanged);
    QSignalSpy rebuilt(&grid, &cGridPageBackend::cellsChanged);
    grid.gridItemChosen(0, -1, 0);
    EXPECT_EQ(groupChanged.count(), 0);
    EXPECT_EQ(rebuilt.count(), 0);
    grid.gridItemChosen(0, 31, 0);
    EXPECT_EQ(groupChanged.count(), 1);
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_TRUE(grid.valueAt(7, 0));
    EXPECT_FALSE(grid.valueAt(4, 2));
    EXPECT_EQ(grid.textAt(7, 0), QString());
}

TEST_F(cAssignGridTest, RightClickActionsReachTheCrosspointsFaderAndMuteOnTheUnit)
{
    ASSERT_NO_FATAL_FAILURE(ConnectUnit());
    struct sCase {
        char const* what;
        void (cAssignGridBackend::*setMode)();
        int row, column;
        // The crosspoint's gain and mute as the unit's mixer holds them.
        std::function<GAIN()> gain;
        std::function<bool()> muted;
    };
    std::vector<sCase> const cases = {
        {"input to zone", &cAssignGridBackend::setForInputToZone, 12, 3,
         [this] { return mMixer->GetInput(12)->mXPointGain[3].mTargetGain; },
         [this] { return mMixer->GetInput(12)->mXPointMute[3] != 0; }},
        {"zone to zone", &cAssignGridBackend::setForZoneToZone, 5, 2,
         [this] { return mMixMixer->GetSendGain(5, 2).mTargetGain; }, [this] { return mMixMixer->GetSendMute(5, 2); }},
        {"return to zone", &cAssignGridBackend::setForExpanderToZone, 1, 6,
         [this] { return mReturns->GetGain(1, 6).mTargetGain; }, [this] { return mReturns->GetMute(1, 6); }},
    };
    for (sCase const& c : cases) {
        cAssignGridBackend& grid = Show(c.setMode);
        ASSERT_TRUE(WaitForBuilder()) << c.what;
        ASSERT_TRUE(grid.allowControls()) << c.what;
        // A crosspoint has its fader and mute once it is routed: a click routes it first, and
        // the grid is rebuilt with the new drivers.
        if (!grid.valueAt(c.row, c.column))
            grid.clicked(c.row, c.column);
        cParamHubCCDriver* fader = nullptr;
        cParamHubBoolDriver* mute = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            cIOGridCellBackend* cell = grid.CellAt(c.row, c.column);
            fader = cell ? cell->faderDriver() : nullptr;
            mute = cell ? cell->muteSwitchDriver() : nullptr;
            return fader && mute;
        }, 20000)) << c.what;
        // The new drivers' links are made and the unit has answered them with what it holds,
        // so that its answer cannot overwrite the action below.
        ASSERT_TRUE(WaitForBuilder()) << c.what;
        EXPECT_TRUE(WaitFor([&] {
            int const unit = c.gain();   // off: the driver's bottom, 0
            return unit <= -32767 ? fader->networkValue() == 0 : int(fader->networkValue()) == unit + 0x8000;
        }, 20000))
            << c.what << ": " << fader->networkValue() << " " << c.gain();

        grid.set0dB(c.row, c.column);
        EXPECT_EQ(fader->networkValue(), 0x8000) << c.what;
        EXPECT_TRUE(UnitWaits([&] { return c.gain() == 0; })) << c.what;
        // The fader's bottom: off on a zero-at-minimum driver, and never above -60 dB.
        grid.setMInfdB(c.row, c.column);
        EXPECT_LE(fader->networkValue(), CROSSPOINT_GAIN_MIN) << c.what;
        EXPECT_TRUE(UnitWaits([&] { return c.gain() <= SWORD(CROSSPOINT_GAIN_MIN - 0x8000); })) << c.what;
        bool const muted = OnUnit(c.muted);
        grid.toggleMute(c.row, c.column);
        EXPECT_TRUE(UnitWaits([&] { return c.muted() == !muted; })) << c.what;
        ASSERT_TRUE(WaitFor([&] { return mute->value() == !muted; }, 10000)) << c.what;
        grid.toggleMute(c.row, c.column);
        EXPECT_TRUE(UnitWaits([&] { return c.muted() == muted; })) << c.what;
    }
    // The crosspoint strip shows what the menu set: its drivers are the crosspoint's own.
    cZoneInputCrossBackend* strip = SM().zoneInputCrossBackend(3, 12);
    ASSERT_NE(strip, nullptr);
    cAssignGridBackend& grid = Show(&cAssignGridBackend::setForInputToZone);
    EXPECT_EQ(grid.CellAt(12, 3)->faderDriver(), strip->faderDriver());
    grid.set0dB(12, 3);
    EXPECT_EQ(strip->faderDriver()->networkValue(), 0x8000);
}

// ---- what the unit reports shows

TEST_F(cAssignGridTest, ChangesOnTheUnitShowInTheCellsOfTheMatrixShown)
{
    // Inputs 3 and 4 (2 and 3 from 0) are a pair: one row, labelled with both numbers.
    ASSERT_NO_FATAL_FAILURE(ConnectUnit(true));
    cAssignGridBackend& grid = Show(&cAssignGridBackend::setForInputToZone);
    ASSERT_EQ(grid.Rows(), INPUTS - 1);
    EXPECT_EQ(grid.RowOfChannel(2), 2);
    EXPECT_EQ(grid.RowOfChannel(3), -1);
    EXPECT_EQ(grid.RowOfChannel(4), 3);
    EXPECT_TRUE(grid.LeftAxis()->at(2)->label().startsWith(QStringLiteral("3/4: ")))
        << grid.LeftAxis()->at(2)->label().toStdString();
    EXPECT_EQ(grid.TopAxis()->at(4)->label(), QStringLiteral("5"));

    QSignalSpy rebuiltForDrivers(&grid, &cGridPageBackend::cellsChanged);
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x5000 + 64 * 20 + 5), Byte(1)));
    EXPECT_TRUE(WaitFor([&] { return grid.valueAt(grid.RowOfChannel(20), 5); }, 10000));
    // The routed crosspoint makes its fader and mute, and its cell takes them as they come:
    // the grid is not rebuilt for them.
    EXPECT_TRUE(WaitFor([&] {
        cZoneInputCrossBackend* x = SM().zoneInputCrossBackend(5, 20);
        return x && x->faderDriver() && !grid.RefreshPending();
    }, 20000));
    cZoneInputCrossBackend* routed = SM().zoneInputCrossBackend(5, 20);
    cIOGridCellBackend* routedCell = grid.CellAt(grid.RowOfChannel(20), 5);
    ASSERT_NE(routed, nullptr);
    ASSERT_NE(routedCell, nullptr);
    EXPECT_EQ(routedCell->faderDriver(), routed->faderDriver());
    EXPECT_EQ(routedCell->muteSwitchDriver(), routed->muteSwitchDriver());
    EXPECT_NE(routedCell->muteSwitchDriver(), nullptr);
    EXPECT_EQ(rebuiltForDrivers.count(), 0);
    // The pair's right half has no row: its change leaves every cell as it was.
    QSignalSpy rebuilt(&grid, &cGridPageBackend::cellsChanged);
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x5000 + 64 * 3 + 1), Byte(1)));
    ASSERT_TRUE(WaitFor([&] { return SM().AssignsHub()->inputToZone(3, 1); }, 10000));
    for (int row = 0; row < grid.Rows(); ++row)
        EXPECT_EQ(grid.valueAt(row, 1), false) << row;
    EXPECT_EQ(rebuilt.count(), 0);

    // Group flags from the unit, in the combined view.
    grid.setForCrosspointGroup();
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x82E0 + 64 * 6 + 7), Flags({4})));
    int const row6 = grid.RowOfChannel(6);
    EXPECT_TRUE(WaitFor([&] { return grid.textAt(row6, 7) == QStringLiteral("5"); }, 10000));
    EXPECT_TRUE(grid.valueAt(row6, 7));
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x82E0 + 64 * 6 + 7), Flags({})));
    EXPECT_TRUE(WaitFor([&] { return !grid.valueAt(row6, 7); }, 10000));
    EXPECT_EQ(grid.textAt(row6, 7), QString());

    // A change for another matrix, or while hidden, touches no cell.
    grid.setForInputToGroup();
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x5000 + 64 * 8 + 0), Byte(1)));
    ASSERT_TRUE(WaitFor([&] { return SM().AssignsHub()->inputToZone(8, 0); }, 10000));
    EXPECT_FALSE(grid.valueAt(grid.RowOfChannel(8), 0));
    grid.setShowing(false);
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x72E0 + 32 * 8 + 1), Byte(1)));
    ASSERT_TRUE(WaitFor([&] { return SM().AssignsHub()->inputToGroup(8, 1); }, 10000));
    EXPECT_FALSE(grid.valueAt(grid.RowOfChannel(8), 1));
    grid.setShowing(true);
    EXPECT_TRUE(grid.valueAt(grid.RowOfChannel(8), 1));
}

TEST_F(cAssignGridTest, ABurstOfNameChangesRebuildsTheShownGridOnce)
{
    ASSERT_NO_FATAL_FAILURE(ConnectUnit());
    cAssignGridBackend& grid = Show(&cAssignGridBackend::setForInputToGroup);
    QSignalSpy rebuilt(&grid, &cGridPageBackend::cellsChanged);
    for (int i = 0; i < 10; ++i)
        SM().inputChannelBackend(i)->setName(QStringLiteral("Mic %1").arg(i));
    EXPECT_TRUE(grid.RefreshPending());
    ASSERT_TRUE(WaitFor([&] { return !grid.RefreshPending(); }, 5000));
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(grid.LeftAxis()->at(grid.RowOfChannel(9))->label(), QStringLiteral("10: Mic 9"));
}

// ---- what does not exist

TEST_F(cAssignGridTest, PlacesAndChoicesThatDoNotExistAreIgnoredAndReported)
{
    ASSERT_NO_FATAL_FAILURE(ConnectUnit());
    cAssignGridBackend& grid = Show(&cAssignGridBackend::setForInputToZone);
    cAssignsHub& hub = *SM().AssignsHub();
    hub.setCrosspointToGroup(0, 0, 3, true);
    QSignalSpy changed(&hub, &cAssignsHub::crosspointToGroupsChanged);
    QSignalSpy zones(&hub, &cAssignsHub::inputToZoneChanged);
    cLogCapture log;

    struct sCase {
        char const* what;
        std::function<void()> call;
        char const* reported;
    };
    std::vector<sCase> const cases = {
        {"value outside", [&] { EXPECT_FALSE(grid.valueAt(-1, 0)); }, "outside the grid"},
        {"text outside", [&] { EXPECT_EQ(grid.textAt(INPUTS, 0), QString()); }, "outside the grid"},
        {"click outside", [&] { EXPECT_FALSE(grid.clicked(0, ZONES)); }, "outside the grid"},
        {"0 dB outside", [&] { grid.set0dB(INPUTS + 5, 0); }, "set0dB"},
        {"mute outside", [&] { grid.toggleMute(0, -3); }, "toggleMute"},
        {"line of unequal lists", [&] { EXPECT_EQ(grid.shiftLineClick({1, 2}, {1}), nullptr); }, "refused"},
        {"picker of a routing cell", [&] { EXPECT_EQ(grid.clickedGridSelection(0, 0), nullptr); }, "no crosspoint picker"},
        {"unknown picker", [&] { grid.gridItemsChosen(INPUTS * MIXES + 7, {1}); }, "unknown picker"},
        {"group beyond 32", [&] { grid.gridItemsChosen(0, {3, 40}); }, "group 40"},
        {"view of group 32", [&] { grid.gridItemChosen(0, 32, 0); }, "control group 32"},
        {"fader in a group matrix", [&] { grid.setForInputToGroup(); grid.setMInfdB(0, 0); }, "no crosspoint controls"},
    };
    for (sCase const& c : cases) {
        log.Clear();
        c.call();
        EXPECT_TRUE(log.HasError(QString::fromLatin1(c.reported))) << c.what << ": " << log.Errors().join("; ").toStdString();
    }
    // Only the group choice with one good group changed anything: crosspoint 0/0 keeps group 3.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(zones.count(), 0);
    EXPECT_TRUE(hub.crosspointToGroup(0, 0, 3));
    EXPECT_EQ(grid.crosspointGroup(), cAssignGridBackend::COMBINED);
    EXPECT_EQ(grid.Mode(), int(cAssignGridBackend::MODE_INPUT_TO_GROUP));
}

}   // namespace

}  // namespace test_assign_grid_backend
