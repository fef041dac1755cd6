// The I/O patch grid of a system manager connected to an offline ZRX-64 or ZRX-16 in this
// process: a click or a dragged line patches the unit's "Channel Mapper" through the channel
// mapper manager, a patch made on the unit moves the grid's cells, stereo inputs share a row,
// crossover ways get rows of their own, bad places and names change nothing and are reported,
// and the header popup points its hubs at the unit objects of the header it shows.
#include "AppCoreFixture.h"
#include "BuilderWait.h"
#include "LogCapture.h"
#include "OfflineUnit.h"
#include "PortBCardReports.h"
#include "UnitExpanderLink.h"
#include "UnitPeer.h"

#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/MixerPages/IOGridBackend.h"
#include "SystemManager/MixerPages/MixerPagesBackends.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace test_io_grid_backend {

namespace
{

using ePatch = cChannelMapperBase::ePatchType;

sAudioSource Src(int type, int number) { return sAudioSource(static_cast<eAudioSourceType>(type), UWORD(number)); }
sAudioSource const NONE;

// The system manager connects to the offline unit as the program does (RunOffline), so that
// the mixer configuration, the zones and the stereo pairs are the unit's own.
class cIOGridTest : public cAppCoreFixture, protected cUnitPeer
{
protected:
    bool WithDiscovery() const override { return false; }

    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mPeer.reset();
            ReleaseUnitPeer();
        }
        cAppCoreFixture::TearDown();
    }

    static bool WaitForBuilder()
    {
        return nTestEvents::WaitForBuilder(60000);
    }

    bool ConnectGrid(nZRXUnitType::eZRXUnitType type = nZRXUnitType::ZRX_64_BRINDLET)
    {
        if (type == nZRXUnitType::ZRX_64_BRINDLET)
            SM().runOfflineBrindlet();
        else
            SM().runOfflineDunmole();
        if (!WaitFor([this] { return SM().connectedToUnit(); }, 60000))
            return false;
        // The grid shows no meters. Left on, the 64 inputs' history meters (each redrawn on
        // every meter message) can outrun the GUI thread of an instrumented build on a busy
        // machine, and every wait here would queue behind them.
        SM().DisableMetering();
        if (!WaitForBuilder())
            return false;
        mGrid = SM().ioGrid();
        mManager = SM().ChannelMapperManager();
        if (!mGrid || !mManager || !UnitMapper())
            return false;
        // The sync link has delivered the unit's tables.
        if (!WaitFor([this] { return Agree(ePatch::INPUT_CHANNEL_PATCH) && Agree(ePatch::LOCAL_OUTPUT_PATCH); }) ||
            !WaitFor([this] { return !StatusPending(); }))
            return false;
        return SetZones(8, {});
    }

    // A zone configuration without pairs; ways gives the crossover ways of the first zones.
    bool SetZones(int zones, QList<int> ways)
    {
        int const mixes = SM().unitNumberOfMixes();
        while (ways.size() < mixes)
            ways << 0;
        QList<bool> const pairs = QVector<bool>(mixes / 2, false).toList();
        SM().setZonesConfig(zones, pairs, ways);
        return WaitFor([=] {
            if (SM().numberOfZones() != zones)
                return false;
            for (int z = 0; z < zones; ++z)
                if (!SM().zoneChannelBackend(z) || SM().zoneChannelBackend(z)->numberOfXOvers() != ways.at(z))
                    return false;
            return true;
        }) && WaitFor([this] { return nOfflineUnit::SettingsAtRest(SM().OfflineUnit()); }, 60000) && Settle();
    }

    cInputChannelBackend* Strip(int input) { return SM().inputChannelBackend(input); }


    static cChannelMapper* UnitMapper()
    {
        cSyscallMessagesPollLocker lock;
        UWORD const handle = gRegistryRouter ? gRegistryRouter->FindHandle(CHANNEL_MAPPER_OBJECT_NAME) : INVALID_HANDLE;
        return handle == INVALID_HANDLE ? nullptr : dynamic_cast<cChannelMapper*>(gRegistryRouter->GetObject(handle));
    }
    // What the unit's router holds for a patch point.
    static sAudioSource Unit(int type, int index)
    {
        cSyscallMessagesPollLocker lock;
        cChannelMapper* mapper = UnitMapper();
        sAudioSource const* table = mapper ? mapper->GetPatchTable(type) : nullptr;
        return table && index < mapper->GetNumberOfEntries(type) ? table[index] : Src(-1, 0);
    }
    sAudioSource Ours(int type, int index) { return mManager->GetSourceForPatch(ePatch(type), UWORD(index)); }
    bool Agree(int type)
    {
        for (int i = 0; i < mManager->GetNumberOfEntries(type); ++i)
            if (Ours(type, i) != Unit(type, i))
                return false;
        return true;
    }
    // Waits until the unit holds the source and the grid has taken the manager's echo.
    bool UnitHolds(int type, int index, sAudioSource source)
    {
        return WaitFor([=] { return Unit(type, index) == source && Ours(type, index) == source; }) && Settle();
    }
    // The manager's request flag is the message-poll thread's: read under its lock.
    bool StatusPending() const
    {
        cSyscallMessagesPollLocker lock;
        return mManager->UnitStatusPending();
    }
    // Lets the queued change signals reach the grid.
    bool Settle()
    {
        QCoreApplication::processEvents();
        return WaitFor([this] { return !StatusPending(); }) && (QCoreApplication::processEvents(), true);
    }

    // Another client of the unit's router: patches made on the unit without this application.
    void PatchOnUnit(int type, int index, sAudioSource source)
    {
        if (!mPeer) {
            {
                cSyscallMessagesPollLocker lock;
                mPeer = std::make_unique<cChannelMapperDiscovery>("Test Patch Client", CHANNEL_MAPPER_OBJECT_NAME,
                                                                  UBYTE(SM().unitNumberOfInputs()),
                                                                  UBYTE(SM().unitNumberOfMixes()));
            }
            ASSERT_TRUE(WaitForBuilder());
            ASSERT_TRUE(WaitFor([this] { return mPeer->GetSourceForPatch(ePatch(0), 0) == Unit(0, 0); }));
        }
        UWORD const count = mPeer->GetNumberOfEntries(type);
        std::vector<sAudioSource> table(count);
        for (UWORD i = 0; i < count; ++i)
            table[i] = Unit(type, i);
        table[size_t(index)] = source;
        cSyscallMessagesPollLocker lock;
        mPeer->SendNewPatch(cChannelMapperBase::MethodForPatchType(type), table.data(), count);
    }

    // Joins a pair of inputs on the unit and tells the strips, as the input page does.
    void JoinInputs(int pair)
    {
        cSystemManagerMixerConfigurationDiscovery* configuration = SM().MixerConfigurationHub();
        ASSERT_NE(configuration, nullptr);
        QList<bool> pairs = configuration->GetInputsStereoConfig();
        ASSERT_GT(pairs.size(), pair);
        pairs[pair] = true;
        configuration->SetInputsStereoConfig(pairs);
        ASSERT_TRUE(WaitFor([=] {
            return configuration->IsInputStereoLeft(2 * pair) && Strip(2 * pair)->isStereoLHS() &&
                   Strip(2 * pair + 1)->isStereoRHS();
        }));
        ASSERT_TRUE(Settle());
    }

    QStringList RowLabels() const
    {
        QStringList labels;
        for (cIOGridLeftAxisItemBackend* item : mGrid->LeftAxis()->toList())
            labels << item->label();
        return labels;
    }
    QVector<int> Vec(std::initializer_list<int> values) const { return QVector<int>(values); }

    cIOGridBackend* mGrid = nullptr;
    cChannelMapperManager* mManager = nullptr;
    std::unique_ptr<cChannelMapperDiscovery> mPeer;
};

// ---- clicks reach the unit

class cIOGridUnitTest : public cIOGridTest, public ::testing::WithParamInterface<nZRXUnitType::eZRXUnitType>
{
};

// For both unit sizes and in every kind of grid: the first click patches the unit's router
// with the cell's source, the second takes it away again, and the cell follows.
TEST_P(cIOGridUnitTest, AClickPatchesTheUnitsRouterAndASecondClickUnpatches)
{
    struct sCase {
        char const* what;
        std::function<void(cIOGridBackend&)> mode;
        int row;
        int column;
        int patchType;
        int patchPoint;
        sAudioSource source;
    };
    std::vector<sCase> const cases = {
        {"input 3 from local input 6", [](cIOGridBackend& g) { g.setForInput("Local Inputs"); }, 2, 5,
         ePatch::INPUT_CHANNEL_PATCH, 2, Src(AUDIO_SOURCE_LOCAL_INPUT, 5)},
        {"input 1 from signal generator 8", [](cIOGridBackend& g) { g.setForInput("SigGen"); }, 0, 7,
         ePatch::INPUT_CHANNEL_PATCH, 0, Src(AUDIO_SOURCE_SIGNAL_GENERATOR, 7)},
        {"input 16 from playback 2", [](cIOGridBackend& g) { g.setForInput("Serial I/O"); }, 15, 1,
         ePatch::INPUT_CHANNEL_PATCH, 15, Src(AUDIO_SOURCE_PLAYBACK, 1)},
        {"local output 4 from zone 2", [](cIOGridBackend& g) { g.setForZone("Local Outputs"); }, 1, 3,
         ePatch::LOCAL_OUTPUT_PATCH, 3, Src(AUDIO_SOURCE_ZONE_OUTPUT, 1)},
        {"I/O port output 9 from direct out 5", [](cIOGridBackend& g) { g.setForDirectOut("I/O Port"); }, 4, 8,
         ePatch::IO_PORT_OUTPUT_PATCH, 8, Src(AUDIO_SOURCE_INPUT_DIRECT_OUTPUT, 4)},
        {"local output 8 from monitor R", [](cIOGridBackend& g) { g.setForListenOut("Local Outputs"); }, 1, 7,
         ePatch::LOCAL_OUTPUT_PATCH, 7, Src(AUDIO_SOURCE_MONITOR_OUTPUT, 1)},
        {"I/O port output 3 tied to local input 2",
         [](cIOGridBackend& g) { g.setForTieLine("Local Inputs", "I/O Port"); }, 2, 1, ePatch::IO_PORT_OUTPUT_PATCH, 2,
         Src(AUDIO_SOURCE_LOCAL_INPUT, 1)},
    };
    {
        ASSERT_TRUE(ConnectGrid(GetParam()));
        mGrid->setShowing(true);
        for (sCase const& c : cases) {
            SCOPED_TRACE(c.what);
            c.mode(*mGrid);
            ASSERT_LT(c.row, mGrid->Rows());
            ASSERT_LT(c.column, mGrid->Columns());
            if (Unit(c.patchType, c.patchPoint) == c.source) {
                // Already so on this unit: start from an empty point.
                EXPECT_FALSE(mGrid->clicked(c.row, c.column));
                ASSERT_TRUE(UnitHolds(c.patchType, c.patchPoint, NONE));
            }
            EXPECT_FALSE(mGrid->valueAt(c.row, c.column));
            EXPECT_FALSE(mGrid->clicked(c.row, c.column));   // no picker
            ASSERT_TRUE(UnitHolds(c.patchType, c.patchPoint, c.source));
            EXPECT_TRUE(mGrid->valueAt(c.row, c.column));
            cIOGridCellBackend const* cell = mGrid->Cells().at(c.patchPoint);
            EXPECT_TRUE(cell->displayed());
            EXPECT_EQ(cell->row(), c.row);
            EXPECT_EQ(cell->column(), c.column);
            EXPECT_EQ(cell->colour(), cGridPageBackend::OnColour());

            mGrid->clicked(c.row, c.column);
            ASSERT_TRUE(UnitHolds(c.patchType, c.patchPoint, NONE));
            EXPECT_FALSE(mGrid->valueAt(c.row, c.column));
            EXPECT_FALSE(cell->displayed());
            EXPECT_FALSE(cell->active());
        }
    }
}

// In a rows-are-patch-points grid another cell of the same row moves the patch; the point
// has one source, so one cell.
TEST_F(cIOGridTest, AClickOnAnotherCellOfTheRowMovesThePatch)
{
    ASSERT_TRUE(ConnectGrid());
    mGrid->setShowing(true);
    mGrid->setForInput("Local Inputs");
    mGrid->clicked(6, 2);
    ASSERT_TRUE(UnitHolds(0, 6, Src(AUDIO_SOURCE_LOCAL_INPUT, 2)));
    mGrid->clicked(6, 9);
    ASSERT_TRUE(UnitHolds(0, 6, Src(AUDIO_SOURCE_LOCAL_INPUT, 9)));
    EXPECT_FALSE(mGrid->valueAt(6, 2));
    EXPECT_TRUE(mGrid->valueAt(6, 9));
    int lit = 0;
    for (int column = 0; column < mGrid->Columns(); ++column)
        lit += mGrid->valueAt(6, column) ? 1 : 0;
    EXPECT_EQ(lit, 1);
}

// ---- lines

TEST_F(cIOGridTest, ALineOverCellsPatchesEachOfThemAndALineOfLitCellsUnpatchesThem)
{
    ASSERT_TRUE(ConnectGrid());
    mGrid->setShowing(true);
    mGrid->setForZone("Local Outputs");
    ASSERT_GE(mGrid->Rows(), 2);
    ASSERT_EQ(mGrid->Columns(), 12);
    EXPECT_TRUE(mGrid->shiftLineForbidColumnDupes());
    EXPECT_FALSE(mGrid->shiftLineForbidRowDupes());
    EXPECT_FALSE(mGrid->shiftBoxPermitted());

    // Output 3 already carries zone 1: the line switches on the others and leaves it.
    mGrid->clicked(0, 2);
    ASSERT_TRUE(UnitHolds(4, 2, Src(AUDIO_SOURCE_ZONE_OUTPUT, 0)));
    QVector<int> const rows = Vec({0, 0, 0, 0, 0, 0});
    QVector<int> const columns = Vec({0, 1, 2, 3, 4, 5});
    EXPECT_EQ(mGrid->getLineColour(rows, columns), cGridPageBackend::LINE_SWITCHES_ON);
    EXPECT_EQ(mGrid->shiftLineClick(rows, columns), nullptr);
    for (int d = 0; d < 6; ++d)
        ASSERT_TRUE(UnitHolds(4, d, Src(AUDIO_SOURCE_ZONE_OUTPUT, 0))) << d;
    for (int d = 0; d < 6; ++d)
        EXPECT_TRUE(mGrid->valueAt(0, d)) << d;

    // A line that takes an output from another zone moves it; one over lit cells clears them.
    EXPECT_EQ(mGrid->getLineColour(Vec({1, 1}), Vec({4, 5})), cGridPageBackend::LINE_SWITCHES_ON);
    mGrid->shiftLineClick(Vec({1, 1}), Vec({4, 5}));
    ASSERT_TRUE(UnitHolds(4, 5, Src(AUDIO_SOURCE_ZONE_OUTPUT, 1)));
    EXPECT_FALSE(mGrid->valueAt(0, 5));
    EXPECT_EQ(mGrid->getLineColour(rows.mid(0, 4), columns.mid(0, 4)), cGridPageBackend::LINE_SWITCHES_OFF);
    mGrid->shiftLineClick(rows.mid(0, 4), columns.mid(0, 4));
    for (int d = 0; d < 4; ++d)
        ASSERT_TRUE(UnitHolds(4, d, NONE)) << d;
    EXPECT_EQ(Unit(4, 5), Src(AUDIO_SOURCE_ZONE_OUTPUT, 1));
}

// A line over 64 input rows patches every input: the unit has all of them.
TEST_F(cIOGridTest, ADiagonalLineOverTheInputGridPatchesEveryInputItCrosses)
{
    ASSERT_TRUE(ConnectGrid());
    mGrid->setShowing(true);
    mGrid->setForInput("I/O Port");
    ASSERT_EQ(mGrid->Rows(), 64);
    ASSERT_EQ(mGrid->Columns(), 128);
    EXPECT_TRUE(mGrid->shiftLineForbidRowDupes());
    QVector<int> rows, columns;
    for (int i = 0; i < 64; ++i) {
        rows << i;
        columns << i + 10;
    }
    mGrid->shiftLineClick(rows, columns);
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(UnitHolds(0, i, Src(AUDIO_SOURCE_IO_PORT_INPUT, i + 10))) << i;
    for (int i = 0; i < 64; ++i)
        EXPECT_TRUE(mGrid->valueAt(i, i + 10)) << i;
}

// ---- the unit's changes

TEST_F(cIOGridTest, APatchMadeOnTheUnitMovesTheCellWhileTheGridShowsAndIsReadOnTheNextShowing)
{
    ASSERT_TRUE(ConnectGrid());
    mGrid->setShowing(true);
    mGrid->setForZone("I/O Port");
    QSignalSpy cellsRebuilt(mGrid, &cGridPageBackend::cellsChanged);

    PatchOnUnit(ePatch::IO_PORT_OUTPUT_PATCH, 20, Src(AUDIO_SOURCE_ZONE_OUTPUT, 3));
    ASSERT_TRUE(UnitHolds(ePatch::IO_PORT_OUTPUT_PATCH, 20, Src(AUDIO_SOURCE_ZONE_OUTPUT, 3)));
    cIOGridCellBackend const* cell = mGrid->Cells().at(20);
    EXPECT_TRUE(WaitFor([cell] { return cell->displayed() && cell->row() == 3 && cell->column() == 20; }));
    EXPECT_TRUE(mGrid->valueAt(3, 20));
    // Another family's change, or a source this grid does not show, leaves the cells alone.
    PatchOnUnit(ePatch::LOCAL_OUTPUT_PATCH, 1, Src(AUDIO_SOURCE_ZONE_OUTPUT, 1));
    ASSERT_TRUE(UnitHolds(ePatch::LOCAL_OUTPUT_PATCH, 1, Src(AUDIO_SOURCE_ZONE_OUTPUT, 1)));
    EXPECT_FALSE(mGrid->Cells().at(1)->displayed());
    PatchOnUnit(ePatch::IO_PORT_OUTPUT_PATCH, 20, Src(AUDIO_SOURCE_PLAYBACK, 1));
    ASSERT_TRUE(UnitHolds(ePatch::IO_PORT_OUTPUT_PATCH, 20, Src(AUDIO_SOURCE_PLAYBACK, 1)));
    EXPECT_FALSE(cell->displayed());
    EXPECT_FALSE(cell->active());
    EXPECT_EQ(cellsRebuilt.count(), 0);   // moved in place, never rebuilt

    // Hidden, the grid ignores the change; showing it again reads the tables.
    mGrid->setShowing(false);
    PatchOnUnit(ePatch::IO_PORT_OUTPUT_PATCH, 21, Src(AUDIO_SOURCE_ZONE_OUTPUT, 2));
    ASSERT_TRUE(UnitHolds(ePatch::IO_PORT_OUTPUT_PATCH, 21, Src(AUDIO_SOURCE_ZONE_OUTPUT, 2)));
    EXPECT_FALSE(mGrid->Cells().at(21)->displayed());
    mGrid->setShowing(true);
    EXPECT_TRUE(mGrid->Cells().at(21)->displayed());
    EXPECT_TRUE(mGrid->valueAt(2, 21));
}

// ---- stereo inputs and crossover ways

TEST_F(cIOGridTest, AStereoInputPairHasOneRowAndIsPatchedAsAPair)
{
    ASSERT_TRUE(ConnectGrid());
    JoinInputs(1);   // inputs 3/4
    Strip(2)->setName(QStringLiteral("Keys"));
    ASSERT_TRUE(WaitFor([this] { return Strip(2)->name() == QStringLiteral("Keys"); }));
    mGrid->setShowing(true);
    mGrid->setForInput("Local Inputs");
    ASSERT_EQ(mGrid->Rows(), 63);
    EXPECT_EQ(RowLabels().at(2), QStringLiteral("3/4: Keys"));
    EXPECT_EQ(mGrid->LeftAxis()->at(3)->index(), 4);
    EXPECT_EQ(mGrid->RowStarts().mid(2, 3), (QVector<int>{2, 2, 3}));

    // Source channel 5 on the pair's row patches 4 and 5; both cells light on that row.
    mGrid->clicked(2, 5);
    ASSERT_TRUE(UnitHolds(0, 2, Src(AUDIO_SOURCE_LOCAL_INPUT, 4)));
    ASSERT_TRUE(UnitHolds(0, 3, Src(AUDIO_SOURCE_LOCAL_INPUT, 5)));
    EXPECT_TRUE(mGrid->valueAt(2, 4));
    EXPECT_TRUE(mGrid->valueAt(2, 5));
    EXPECT_EQ(mGrid->Cells().at(3)->row(), 2);
    EXPECT_EQ(mGrid->Cells().at(3)->column(), 5);
    mGrid->clicked(2, 4);
    ASSERT_TRUE(UnitHolds(0, 2, NONE));
    ASSERT_TRUE(UnitHolds(0, 3, NONE));

    // Signal generators feed both halves from the one generator.
    mGrid->setForInput("SigGen");
    mGrid->clicked(2, 5);
    ASSERT_TRUE(UnitHolds(0, 2, Src(AUDIO_SOURCE_SIGNAL_GENERATOR, 5)));
    ASSERT_TRUE(UnitHolds(0, 3, Src(AUDIO_SOURCE_SIGNAL_GENERATOR, 5)));
    EXPECT_TRUE(mGrid->valueAt(2, 5));
    EXPECT_FALSE(mGrid->valueAt(2, 4));

    // The direct-out grid keeps a row per input, with the pair's halves marked.
    mGrid->setForDirectOut("Local Outputs");
    ASSERT_EQ(mGrid->Rows(), 64);
    EXPECT_EQ(RowLabels().mid(2, 2), (QStringList{QStringLiteral("3: Keys L"), QStringLiteral("4: Keys R")}));
}

TEST_F(cIOGridTest, ZoneCrossoverWaysHaveRowsOfTheirOwn)
{
    ASSERT_TRUE(ConnectGrid());
    ASSERT_TRUE(SetZones(4, {0, 3, 0, 0}));
    mGrid->setShowing(true);
    mGrid->setForZone("Local Outputs");
    ASSERT_EQ(mGrid->Rows(), 7);
    EXPECT_EQ(mGrid->RowStarts(), (QVector<int>{0, 1, 5, 6}));
    QString const zone = QStringLiteral("2: ") + SM().zoneChannelBackend(1)->name();
    EXPECT_EQ(RowLabels().mid(1, 4), (QStringList{zone, zone + " X1", zone + " X2", zone + " X3"}));
    EXPECT_EQ(mGrid->LeftAxis()->at(4)->index(), 1 * 256 + 64 + 2);

    // The third way of zone 2 feeds output 7: lit on the zone's third way row, both ways.
    mGrid->clicked(4, 6);
    ASSERT_TRUE(UnitHolds(4, 6, Src(AUDIO_SOURCE_ZONE_XOVER_OUTPUT, 1 * 256 + 2)));
    EXPECT_TRUE(mGrid->valueAt(4, 6));
    PatchOnUnit(4, 7, Src(AUDIO_SOURCE_ZONE_XOVER_OUTPUT, 1 * 256 + 0));
    ASSERT_TRUE(UnitHolds(4, 7, Src(AUDIO_SOURCE_ZONE_XOVER_OUTPUT, 1 * 256 + 0)));
    EXPECT_TRUE(mGrid->valueAt(2, 7));
    // A way the zone does not have is not drawn on the next zone's row.
    PatchOnUnit(4, 8, Src(AUDIO_SOURCE_ZONE_XOVER_OUTPUT, 1 * 256 + 3));
    ASSERT_TRUE(UnitHolds(4, 8, Src(AUDIO_SOURCE_ZONE_XOVER_OUTPUT, 1 * 256 + 3)));
    EXPECT_FALSE(mGrid->Cells().at(8)->displayed());
    EXPECT_FALSE(mGrid->valueAt(5, 8));
}

// ---- modes and their lists

// The 64-channel unit offers its Mirobus port; the 16-channel unit has none.
TEST_P(cIOGridUnitTest, TheModesListsAndSizesFollowTheUnit)
{
    bool const large = GetParam() == nZRXUnitType::ZRX_64_BRINDLET;
    struct sUnitCase {
        QStringList inputTypes;
        QStringList zoneTitles;
    };
    sUnitCase const unitCase = large ? sUnitCase{{"Local Inputs", "Serial I/O", "Mirobus", "I/O Port", "SigGen"},
                                                 {"Local Outputs", "Mirobus Outputs", "I/O Port Outputs"}}
                                     : sUnitCase{{"Local Inputs", "Serial I/O", "I/O Port", "SigGen"},
                                                 {"Local Outputs", "I/O Port Outputs"}};
    {
        sUnitCase const& u = unitCase;
        ASSERT_TRUE(ConnectGrid(GetParam()));
        EXPECT_EQ(mGrid->inputSourceTypes(), u.inputTypes);
        EXPECT_EQ(mGrid->inputTopTitles().size(), u.inputTypes.size());
        EXPECT_EQ(mGrid->zoneTopTitles(), u.zoneTitles);
        EXPECT_EQ(mGrid->zoneTargetTypes().size(), u.zoneTitles.size());
        EXPECT_EQ(mGrid->listenTopTitles(), u.zoneTitles);
        EXPECT_EQ(mGrid->directOutTopTitles(), u.zoneTitles);

        int const inputs = SM().unitNumberOfInputs();
        int const outputs = SM().unitNumberOfLocalOutputs();
        EXPECT_EQ(outputs, large ? 12 : 8);
        struct sMode {
            char const* what;
            std::function<void(cIOGridBackend&)> set;
            int rows;
            int columns;
        };
        std::vector<sMode> const modes = {
            {"local inputs", [](cIOGridBackend& g) { g.setForInput("Local Inputs"); }, inputs,
             SM().unitNumberOfMicPres()},
            {"playback", [](cIOGridBackend& g) { g.setForInput("Serial I/O"); }, inputs, 2},
            {"signal generators", [](cIOGridBackend& g) { g.setForInput("SigGen"); }, inputs, 8},
            {"zones to serial I/O", [](cIOGridBackend& g) { g.setForZone("Serial I/O"); }, SM().numberOfZones(), 2},
            {"direct outs to local outputs", [](cIOGridBackend& g) { g.setForDirectOut("Local Outputs"); }, inputs,
             outputs},
            {"monitor to I/O port", [](cIOGridBackend& g) { g.setForListenOut("I/O Port"); }, 2, 128},
            {"tie lines", [](cIOGridBackend& g) { g.setForTieLine("SigGen", "Local Outputs"); }, outputs, 8},
        };
        mGrid->setShowing(true);
        for (sMode const& m : modes) {
            SCOPED_TRACE(m.what);
            m.set(*mGrid);
            EXPECT_EQ(mGrid->Rows(), m.rows);
            EXPECT_EQ(mGrid->Columns(), m.columns);
            EXPECT_EQ(mGrid->Cells().size(), mGrid->RowsArePatchPoints() ? m.rows : m.columns);
        }
        // Column headers stand for patch points or for sources, so their popups open.
        mGrid->setForZone("Local Outputs");
        EXPECT_EQ(mGrid->TopAxis()->at(3)->patchType(), int(ePatch::LOCAL_OUTPUT_PATCH));
        EXPECT_EQ(mGrid->TopAxis()->at(3)->patchChannel(), 3);
        EXPECT_EQ(mGrid->TopAxis()->at(3)->label(), QStringLiteral("4"));
        mGrid->setForTieLine("I/O Port", "Local Outputs");
        EXPECT_EQ(mGrid->TopAxis()->at(7)->audioSourceType(), int(AUDIO_SOURCE_IO_PORT_INPUT));
        EXPECT_EQ(mGrid->TopAxis()->at(7)->audioSourceChannel(), 7);
        EXPECT_EQ(mGrid->LeftAxis()->at(2)->patchChannel(), 2);
        if (large) {
            mGrid->setForInput("Mirobus");
            EXPECT_EQ(mGrid->Columns(), 128);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Units, cIOGridUnitTest,
                         ::testing::Values(nZRXUnitType::ZRX_64_BRINDLET, nZRXUnitType::ZRX_16_DUNMOLE),
                         [](::testing::TestParamInfo<nZRXUnitType::eZRXUnitType> const& info) {
                             return info.param == nZRXUnitType::ZRX_64_BRINDLET ? "ZRX64" : "ZRX16";
                         });

// ---- refusals

TEST_F(cIOGridTest, BadPlacesNamesAndModesChangeNothingAndAreReported)
{
    ASSERT_TRUE(ConnectGrid());
    mGrid->setShowing(true);
    mGrid->setForZone("Local Outputs");
    std::vector<sAudioSource> const before = [this] {
        std::vector<sAudioSource> all;
        for (int d = 0; d < 12; ++d)
            all.push_back(Unit(4, d));
        return all;
    }();
    cLogCapture log;
    struct sCase {
        char const* what;
        std::function<void()> call;
        char const* report;
    };
    std::vector<sCase> const cases = {
        {"click left of the grid", [this] { EXPECT_FALSE(mGrid->clicked(0, -1)); }, "outside the grid"},
        {"click below the grid", [this] { EXPECT_FALSE(mGrid->clicked(mGrid->Rows(), 0)); }, "outside the grid"},
        {"value beyond the grid", [this] { EXPECT_FALSE(mGrid->valueAt(0, 99)); }, "outside the grid"},
        {"line of unequal lists", [this] { EXPECT_EQ(mGrid->shiftLineClick(Vec({0, 0}), Vec({1})), nullptr); },
         "refused"},
        {"line leaving the grid", [this] { mGrid->shiftLineClick(Vec({0, 0}), Vec({11, 12})); }, "outside the grid"},
        {"box", [this] { mGrid->shiftBoxClick(0, 0, 2, 2); }, "takes no boxes"},
        {"unknown zone target", [this] { mGrid->setForZone("Headphones"); },
         "Invalid param 'Headphones' to cIOGridBackend::setForZone"},
        {"AEC as monitor target", [this] { mGrid->setForListenOut("AEC"); },
         "Invalid param 'AEC' to cIOGridBackend::setForListenOut"},
        {"unknown input source", [this] { mGrid->setForInput("Zones"); },
         "Invalid param 'Zones' to cIOGridBackend::setForInput"},
        {"tie line", [this] { mGrid->setForTieLine("Local Inputs", "Speakers"); },
         "Invalid param 'Speakers' or 'Local Inputs' to cIOGridBackend::setForTieLine"},
        {"zones into input channels",
         [this] { EXPECT_FALSE(mGrid->SetMode(ePatch::INPUT_CHANNEL_PATCH, AUDIO_SOURCE_ZONE_OUTPUT, false)); },
         "Invalid SourceType for IO Grid for input patch"},
        {"monitor into the echo cancellers",
         [this] { EXPECT_FALSE(mGrid->SetMode(ePatch::AEC_CHANNEL_PATCH, AUDIO_SOURCE_MONITOR_OUTPUT, false)); },
         "Invalid PatchType for IO Grid for Listens target"},
        {"zones into insert returns",
         [this] { EXPECT_FALSE(mGrid->SetMode(ePatch::ZONE_INSERT_RETURN_PATCH, AUDIO_SOURCE_ZONE_OUTPUT, false)); },
         "Invalid PatchType for IO Grid for output target"},
        {"popup of a wild source", [this] { EXPECT_FALSE(mGrid->preparePopup(99, 0, 9, -1)); }, "Popup asked for"},
        {"popup of a wild patch point", [this] { EXPECT_FALSE(mGrid->preparePopup(1, 0, 4, -7)); }, "Popup asked for"},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        c.call();
        EXPECT_TRUE(log.HasError(QString::fromLatin1(c.report))) << log.Errors().join(" | ").toStdString();
        // The mode stays: still the zones into local outputs.
        EXPECT_EQ(mGrid->PatchType(), ePatch::LOCAL_OUTPUT_PATCH);
        EXPECT_EQ(mGrid->SourceType(), AUDIO_SOURCE_ZONE_OUTPUT);
        EXPECT_EQ(mGrid->Columns(), 12);
    }
    // Changes for points beyond the grid's cells are dropped without a trace of damage.
    mGrid->PatchSourceChanged(4, 200, AUDIO_SOURCE_ZONE_OUTPUT, 0, 1, 0);
    mGrid->PatchSourceChanged(4, -1, AUDIO_SOURCE_ZONE_OUTPUT, 0, 1, 0);
    // A point that moves to a zone the grid has no row for no longer shows its old zone.
    mGrid->PatchSourceChanged(4, 3, AUDIO_SOURCE_ZONE_OUTPUT, 1, 1, 0);
    ASSERT_TRUE(mGrid->valueAt(1, 3));
    mGrid->PatchSourceChanged(4, 3, AUDIO_SOURCE_ZONE_OUTPUT, 20, AUDIO_SOURCE_ZONE_OUTPUT, 1);
    EXPECT_FALSE(mGrid->Cells().at(3)->displayed());
    EXPECT_FALSE(mGrid->valueAt(1, 3));
    // A source channel beyond the grid's columns is not drawn outside it.
    mGrid->setForInput("Local Inputs");
    mGrid->PatchSourceChanged(0, 2, AUDIO_SOURCE_LOCAL_INPUT, 40, 1, 0);
    EXPECT_FALSE(mGrid->Cells().at(2)->displayed());
    mGrid->setForZone("Local Outputs");
    // A click that produced nothing: the unit still holds what it held.
    ASSERT_TRUE(Settle());
    for (int d = 0; d < 12; ++d)
        EXPECT_EQ(Unit(4, d), before[size_t(d)]) << d;
}

// ---- the header popup

TEST_F(cIOGridTest, ALocalInputsPopupFollowsItsMicPreAndMovesItsLinksToTheNextInput)
{
    ASSERT_TRUE(ConnectGrid());
    mGrid->setShowing(true);
    mGrid->setForInput("Local Inputs");
    cIOGridTopAxisItemBackend const* header = mGrid->TopAxis()->at(3);
    QSignalSpy details(mGrid, &cIOGridBackend::popupDetailsChanged);
    ASSERT_TRUE(mGrid->preparePopup(header->audioSourceType(), header->audioSourceChannel(), header->patchType(),
                                    header->patchChannel()));
    EXPECT_EQ(details.count(), 1);
    EXPECT_EQ(mGrid->popupTitle(), QStringLiteral("Local Input 4"));
    EXPECT_EQ(mGrid->popupChannel(), 3);
    EXPECT_EQ(mGrid->MicPreHub()->TargetPath(), QStringLiteral("Unit Analogue Input, Number 04"));
    ASSERT_NE(mGrid->popupMicPreGainDriver(), nullptr);
    ASSERT_NE(mGrid->popupMicPrePadDriver(), nullptr);
    ASSERT_NE(mGrid->popupMicPre48VDriver(), nullptr);
    EXPECT_EQ(mGrid->popupSRCBypassDriver(), nullptr);
    EXPECT_EQ(mGrid->popupOutputSampleRateDriver(), nullptr);
    EXPECT_EQ(mGrid->popupOutputPolarityDriver(), nullptr);
    EXPECT_EQ(mGrid->popupMicPreGainDriver()->min(), 34048);
    EXPECT_EQ(mGrid->popupMicPreGainDriver()->max(), 48128);
    ASSERT_TRUE(WaitForBuilder());

    // The unit's mic pre reaches the popup's drivers, and the popup's edits reach the unit.
    ASSERT_TRUE(SendToUnit("Unit Analogue Input, Number 04", 0x1001, Word(40000)));
    EXPECT_TRUE(WaitFor([this] { return mGrid->popupMicPreGainDriver()->networkValue() == 40000; }));
    cParamHubBoolDriver* unitPhantom = Mirror("Unit Analogue Input, Number 04", 6)->BoolDriverForParam(0x1003);
    ASSERT_TRUE(WaitForBuilder());
    bool const phantom = !mGrid->popupMicPre48VDriver()->value();
    mGrid->popupMicPre48VDriver()->setValue(phantom);
    EXPECT_TRUE(WaitFor([unitPhantom, phantom] { return unitPhantom->value() == phantom; }));

    // The next input's popup: the first input's values no longer reach the drivers.
    ASSERT_TRUE(mGrid->preparePopup(AUDIO_SOURCE_LOCAL_INPUT, 5, 9, -1));
    EXPECT_EQ(mGrid->MicPreHub()->TargetPath(), QStringLiteral("Unit Analogue Input, Number 06"));
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_TRUE(SendToUnit("Unit Analogue Input, Number 06", 0x1001, Word(36000)));
    ASSERT_TRUE(WaitFor([this] { return mGrid->popupMicPreGainDriver()->networkValue() == 36000; }));
    ASSERT_TRUE(SendToUnit("Unit Analogue Input, Number 04", 0x1001, Word(45000)));
    ASSERT_TRUE(SendToUnit("Unit Analogue Input, Number 06", 0x1001, Word(37000)));
    ASSERT_TRUE(WaitFor([this] { return mGrid->popupMicPreGainDriver()->networkValue() == 37000; }));

    mGrid->popupClosed();
    EXPECT_FALSE(mGrid->MicPreHub()->HasTarget());
    EXPECT_EQ(mGrid->popupMicPreGainDriver(), nullptr);
    EXPECT_EQ(mGrid->popupChannel(), -1);
    EXPECT_EQ(mGrid->popupTitle(), QString());
    EXPECT_EQ(mGrid->popupInfo(), QStringLiteral("Unavailable\n\nUnassigned"));
    // A header that stands for nothing opens no popup.
    EXPECT_FALSE(mGrid->preparePopup(AUDIO_SOURCE_NONE, 0, 9, -1));
}

TEST_F(cIOGridTest, ThePopupSaysWhereItsSourceOrPatchPointIsPatchedAndWhetherItIsThere)
{
    ASSERT_TRUE(ConnectGrid());
    mGrid->setShowing(true);
    mGrid->setForZone("Local Outputs");
    // Zone 1 into six local outputs: four labels, then the rest counted.
    mGrid->shiftLineClick(Vec({0, 0, 0, 0, 0, 0}), Vec({0, 1, 2, 3, 4, 5}));
    for (int d = 0; d < 6; ++d)
        ASSERT_TRUE(UnitHolds(4, d, Src(AUDIO_SOURCE_ZONE_OUTPUT, 0)));
    for (int d = 6; d < 12; ++d)
        if (Unit(4, d) == Src(AUDIO_SOURCE_ZONE_OUTPUT, 0)) {
            mGrid->clicked(0, d);
            ASSERT_TRUE(UnitHolds(4, d, NONE));
        }
    ASSERT_TRUE(mGrid->preparePopup(AUDIO_SOURCE_ZONE_OUTPUT, 0, 9, -1));
    EXPECT_EQ(mGrid->popupInfo(), QStringLiteral("Assigned to:\nLocal Output 1\nLocal Output 2\nLocal Output 3\n"
                                                 "Local Output 4\n+ 2 more"));
    EXPECT_EQ(mGrid->popupMicPreGainDriver(), nullptr);
    // An open popup follows a patch change.
    QSignalSpy details(mGrid, &cIOGridBackend::popupDetailsChanged);
    mGrid->clicked(0, 0);
    ASSERT_TRUE(UnitHolds(4, 0, NONE));
    EXPECT_GE(details.count(), 1);
    EXPECT_EQ(mGrid->popupInfo(), QStringLiteral("Assigned to:\nLocal Output 2\nLocal Output 3\nLocal Output 4\n"
                                                 "Local Output 5\n+ 1 more"));

    // A patch point: its source and its polarity; absent hardware says so first.
    ASSERT_TRUE(mGrid->preparePopup(AUDIO_SOURCE_NONE, 0, ePatch::LOCAL_OUTPUT_PATCH, 2));
    EXPECT_EQ(mGrid->popupTitle(), QStringLiteral("Local Output 3"));
    EXPECT_TRUE(mGrid->popupInfo().startsWith(QStringLiteral("Assigned to:\nZone 1"))) << mGrid->popupInfo().toStdString();
    EXPECT_EQ(mGrid->popupOutputPolarityDriver(), SM().OutputPolarityDriver(ePatch::LOCAL_OUTPUT_PATCH, 2));
    EXPECT_NE(mGrid->popupOutputPolarityDriver(), nullptr);
    ASSERT_TRUE(mManager->SetSourceForPatch(ePatch::LOCAL_OUTPUT_PATCH, 9, NONE));
    ASSERT_TRUE(UnitHolds(4, 9, NONE));
    ASSERT_TRUE(mGrid->preparePopup(AUDIO_SOURCE_NONE, 0, ePatch::LOCAL_OUTPUT_PATCH, 9));
    EXPECT_EQ(mGrid->popupInfo(), QStringLiteral("Unassigned"));
    // The slot has no card and the expander link no devices: their channels are missing.
    ASSERT_TRUE(mManager->SetSourceForPatch(ePatch::IO_PORT_OUTPUT_PATCH, 9, NONE));
    ASSERT_TRUE(UnitHolds(ePatch::IO_PORT_OUTPUT_PATCH, 9, NONE));
    ASSERT_TRUE(mGrid->preparePopup(AUDIO_SOURCE_NONE, 0, ePatch::IO_PORT_OUTPUT_PATCH, 9));
    EXPECT_EQ(mGrid->popupInfo(), QStringLiteral("Unavailable\n\nUnassigned"));
    ASSERT_TRUE(mGrid->preparePopup(AUDIO_SOURCE_MIROBUS_INPUT, 0, 9, -1));
    EXPECT_TRUE(mGrid->popupInfo().startsWith(QStringLiteral("Unavailable\n\n"))) << mGrid->popupInfo().toStdString();
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 37));
    ASSERT_TRUE(mGrid->preparePopup(AUDIO_SOURCE_NONE, 0, ePatch::IO_PORT_OUTPUT_PATCH, 9));
    EXPECT_EQ(mGrid->popupInfo(), QStringLiteral("Unassigned"));
}

// An I/O port output shows its sample rate only where the card has a converter; the pair
// shares one digital-output object.
TEST_F(cIOGridTest, AnIOPortOutputShowsItsSampleRateOnlyWithAConverter)
{
    ASSERT_TRUE(ConnectGrid());
    ASSERT_TRUE(mGrid->preparePopup(AUDIO_SOURCE_NONE, 0, ePatch::IO_PORT_OUTPUT_PATCH, 5));
    EXPECT_EQ(mGrid->popupOutputSampleRateDriver(), nullptr);
    EXPECT_FALSE(mGrid->DigitalOutHub()->HasTarget());
    EXPECT_NE(mGrid->popupOutputPolarityDriver(), nullptr);
    EXPECT_EQ(mGrid->popupTitle(), QStringLiteral("I/O Port Output 6"));

    // A Mirobus card whose device has digital outputs on its first card.
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 40));
    ASSERT_TRUE(nPortBCardReports::CardExpanderReports(SM(), 0, true, {4, 0, 0, 0}));
    ASSERT_TRUE(SM().ChannelStatusBackend()->OutputChannelSupportsSRC(ePatch::IO_PORT_OUTPUT_PATCH, 5));
    ASSERT_TRUE(mGrid->preparePopup(AUDIO_SOURCE_NONE, 0, ePatch::IO_PORT_OUTPUT_PATCH, 5));
    EXPECT_NE(mGrid->popupOutputSampleRateDriver(), nullptr);
    EXPECT_TRUE(mGrid->popupOutputSRCSharedPair());
    EXPECT_FALSE(mGrid->popupOutputSRCSharedPort());
    EXPECT_EQ(mGrid->DigitalOutHub()->TargetPath(), QStringLiteral("Port B Digital Output, Number 03"));
    // The same on the unit's own expander link.
    cUnitExpanderLink link;
    ASSERT_TRUE(link.Attach(SM().OfflineUnit()));
    link.Plug(0x01, 1, {4, 0, 0, 0});
    ASSERT_TRUE(link.TickUntil(
        [this] { return SM().ChannelStatusBackend()->OutputChannelSupportsSRC(ePatch::MIROBUS_OUTPUT_PATCH, 0); }));
    ASSERT_TRUE(mGrid->preparePopup(AUDIO_SOURCE_NONE, 0, ePatch::MIROBUS_OUTPUT_PATCH, 0));
    EXPECT_EQ(mGrid->DigitalOutHub()->TargetPath(), QStringLiteral("Unit Mirobus Digital Output, Number 01"));
    EXPECT_EQ(mGrid->popupTitle(), QStringLiteral("Mirobus Output 1"));
}

} // namespace

}  // namespace test_io_grid_backend
