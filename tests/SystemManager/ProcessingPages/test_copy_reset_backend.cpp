// Copy and reset of processing blocks on an offline unit in this process: a block's status
// reaches the per-channel objects of both halves of a stereo target, a reset of a stereo pair
// brings both halves' blocks back to their defaults, the pickers offer the tabs and titles of
// their mode, and requests that name nothing (an empty copy-to choice, bad indices) are never
// queued, so the queue keeps running.
#include "InputStripUnitFixture.h"
#include "LogCapture.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/ProcessingPages/CopyResetBackend.h"

#include <QSignalSpy>
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace test_copy_reset_backend {

namespace
{

class cCopyResetTest : public cInputStripUnitFixture
{
protected:
    cCopyResetBackend* CopyReset() { return SM().copyResetBackend(); }
    bool Idle()
    {
        return WaitFor(
            [this] {
                cSyscallMessagesPollLocker lock;
                return CopyReset()->State() == cCopyResetBackend::STATE_IDLE && CopyReset()->QueuedActions() == 0;
            },
            10000);
    }
    // A ZRX-16 whose inputs are paired (pair k: inputs 2k and 2k + 1) before the application
    // connects, the system manager told of the pairs as its mixer configuration tells it.
    bool ConnectPaired(QList<int> const& pairs)
    {
        mUnitStereoPairs = pairs;
        return Connect(nZRXUnitType::ZRX_16_DUNMOLE,
                       [&] {
                           for (int p : pairs)
                               SM().InputStereoChanged(p, true);
                       }) &&
               std::all_of(pairs.begin(), pairs.end(), [this](int p) { return Strip(2 * p)->isStereoLHS(); });
    }
    // A mirror whose value is known once the unit has sent it (the sync of the mirror's link):
    // a value read before would be the driver's own zero.
    cParamHub* SyncedMirror(char const* object, UWORD parameters, UWORD id)
    {
        cParamHub* hub = Mirror(object, parameters);
        hub->RequestSignalOnFirstMessage(id);
        mFirstValues.push_back(std::make_unique<QSignalSpy>(hub, &cParamHub::firstMessageReceivedSignal));
        return hub;
    }
    bool MirrorsSynced()
    {
        return WaitForBuilder() && WaitFor(
                                       [this] {
                                           for (auto const& spy : mFirstValues)
                                               if (spy->count() == 0)
                                                   return false;
                                           return true;
                                       },
                                       20000);
    }
    void ReleaseTestObjects() override
    {
        mFirstValues.clear();
        cInputStripUnitFixture::ReleaseTestObjects();
    }
    std::vector<std::unique_ptr<QSignalSpy>> mFirstValues;

    static cCopyResetBackend::sCopyResetLocation Input(int i)
    {
        cCopyResetBackend::sCopyResetLocation l;
        l.input = i;
        return l;
    }
};

TEST_F(cCopyResetTest, CopyToAStereoTargetReachesBothHalvesAndNoOtherChannel)
{
    ASSERT_TRUE(ConnectPaired({0, 1}));   // inputs 1/2 and 3/4
    std::vector<cParamHubCCDriver*> thresholds;
    for (char const* name : {"Compressor Input Channel 01", "Compressor Input Channel 03",
                             "Compressor Input Channel 04", "Compressor Input Channel 05"})
        thresholds.push_back(SyncedMirror(name, 53, 0x1000)->CCDriverForParam(0x1000, 0, 65535, false, false));
    ASSERT_TRUE(MirrorsSynced());
    UWORD const before = thresholds[3]->networkValue();
    ASSERT_TRUE(SendToUnit("Compressor Input Channel 01", 0x1000, Word(UWORD(before + 1000))));
    ASSERT_TRUE(WaitFor([&] { return thresholds[0]->networkValue() == UWORD(before + 1000); }, 5000));

    // Input 1 (left of 1/2) to input 3 (left of 3/4): channels 03 and 04, the source not expanded.
    int const grid = CopyReset()->EncodeGridType(Input(0), cCopyResetBackend::CHANNEL_COPY_COMP);
    CopyReset()->gridItemsChosen(grid, {2, 0});
    EXPECT_TRUE(WaitFor([&] { return thresholds[1]->networkValue() == UWORD(before + 1000); }, 10000));
    EXPECT_TRUE(WaitFor([&] { return thresholds[2]->networkValue() == UWORD(before + 1000); }, 10000));
    EXPECT_TRUE(Idle());
    EXPECT_EQ(thresholds[3]->networkValue(), before);

    // Copy from: the picker's own input is the target, the chosen cell the source.
    int const from = CopyReset()->EncodeGridType(Input(4), cCopyResetBackend::CHANNEL_COPY_COMP);
    CopyReset()->gridItemChosen(from, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return thresholds[3]->networkValue() == UWORD(before + 1000); }, 10000));
    EXPECT_TRUE(Idle());
}

TEST_F(cCopyResetTest, ResetOfAStereoGateResetsBothHalvesGateAndKeyFilter)
{
    ASSERT_TRUE(ConnectPaired({3}));   // inputs 7/8
    // A gate's threshold; a key filter's band-pass switch, which a channel's filter reports
    // only inside its settings package (byte 1 of it).
    struct sWatch {
        char const* object;
        UWORD parameters;
        UWORD parameter;
        bool package;
        cParamHubCCDriver* driver;
        cParamHubMultiValDriver* packageDriver;
        UWORD initial;
        UWORD Value() const
        {
            if (!package)
                return driver->networkValue();
            QList<int> const bytes = packageDriver->value();
            return bytes.size() < 4 ? UWORD(0xFFFF) : UWORD(bytes[1]);
        }
        UWORD Changed() const { return package ? UWORD(initial ^ 1) : UWORD(initial + 700); }
        QByteArray Sent() const { return package ? Byte(UBYTE(Changed())) : Word(Changed()); }
    };
    std::vector<sWatch> watches = {{"Gate Input Channel 07", 7, 0x1001, false, nullptr, nullptr, 0},
                                   {"Gate Input Channel 08", 7, 0x1001, false, nullptr, nullptr, 0},
                                   {"SCF Gate, Input Channel 07", 30, 0x1001, true, nullptr, nullptr, 0},
                                   {"SCF Gate, Input Channel 08", 30, 0x1001, true, nullptr, nullptr, 0},
                                   {"Gate Input Channel 09", 7, 0x1001, false, nullptr, nullptr, 0}};
    for (sWatch& w : watches) {
        UWORD const reported = w.package ? UWORD(0x1003) : w.parameter;
        cParamHub* hub = SyncedMirror(w.object, w.parameters, reported);
        if (w.package)
            w.packageDriver = hub->MultiUBYTEDriverForParam(reported, 4);
        else
            w.driver = hub->CCDriverForParam(reported, 0, 65535, false, false);
    }
    ASSERT_TRUE(MirrorsSynced());
    // Every default first: the unit follows a pair's left half on its right half, so a right
    // half read after the left was changed could hold the left's change already.
    for (sWatch& w : watches)
        w.initial = w.Value();
    for (sWatch& w : watches) {
        ASSERT_TRUE(SendToUnit(w.object, w.parameter, w.Sent())) << w.object;
        ASSERT_TRUE(WaitFor([&] { return w.Value() == w.Changed(); }, 5000)) << w.object;
    }
    CopyReset()->resetInputElement(6, cCopyResetBackend::CHANNEL_COPY_GATE);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(WaitFor([&] { return watches[i].Value() == watches[i].initial; }, 10000))
            << watches[i].object << ": " << watches[i].Value() << ", default " << watches[i].initial;
    EXPECT_TRUE(Idle());
    EXPECT_EQ(watches[4].Value(), watches[4].Changed());
}

TEST_F(cCopyResetTest, PickersOfferTheTabsAndTitleOfTheirModeAndLocation)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    std::unique_ptr<cGridSelectionTabsBackend> to(
        CopyReset()->createInputCopyToGridSelection(3, cCopyResetBackend::CHANNEL_COPY_COMP));
    ASSERT_TRUE(to);
    EXPECT_EQ(to->title(), QStringLiteral("Compressor Settings: Select locations to copy to"));
    EXPECT_EQ(to->mode(), cGridSelectionTabsBackend::MULTI_SELECTION);
    ASSERT_EQ(to->grids()->count(), 2);
    EXPECT_EQ(to->grids()->at(0)->title(), QStringLiteral("Inputs"));
    EXPECT_EQ(to->grids()->at(1)->title(), QStringLiteral("Zones"));
    EXPECT_EQ(to->initialTab(), 0);
    auto const* inputs = to->grids()->at(0)->items();
    ASSERT_EQ(inputs->count(), 16);
    EXPECT_FALSE(inputs->at(3)->selectable());
    EXPECT_TRUE(inputs->at(4)->selectable());
    EXPECT_EQ(inputs->at(4)->param1(), 4);
    EXPECT_EQ(inputs->at(4)->param2(), 0);

    std::unique_ptr<cGridSelectionTabsBackend> from(
        CopyReset()->createZoneCopyFromGridSelection(1, cCopyResetBackend::CHANNEL_COPY_SELECTOR));
    ASSERT_TRUE(from);
    EXPECT_EQ(from->title(), QStringLiteral("Selector Settings: Select location to copy from"));
    EXPECT_EQ(from->mode(), cGridSelectionTabsBackend::SINGLE_SELECTION);
    ASSERT_EQ(from->grids()->count(), 1);
    EXPECT_EQ(from->grids()->at(0)->title(), QStringLiteral("Zones"));
    EXPECT_EQ(from->initialTab(), 0);

    // The grid type carries location and mode back.
    struct sCase {
        int input, zone, way, ways, mode;
    };
    for (sCase const c : {sCase{5, -1, -1, -1, 6}, sCase{-1, 3, -1, -1, 1}, sCase{-1, 0, -1, -1, 8},
                          sCase{15, -1, -1, -1, 0}}) {
        cCopyResetBackend::sCopyResetLocation l;
        l.input = c.input;
        l.zone = c.zone;
        l.way = c.way;
        l.ways = c.ways;
        cCopyResetBackend::sCopyResetLocation back;
        int mode = -1;
        ASSERT_TRUE(CopyReset()->DecodeGridType(CopyReset()->EncodeGridType(l, c.mode), back, mode));
        EXPECT_TRUE(back == l) << c.input << " " << c.zone;
        EXPECT_EQ(mode, c.mode);
    }
    EXPECT_EQ(CopyReset()->ObjectName(Input(6), cCopyResetBackend::OBJECT_GATE_SIDE_CHAIN_FILTER),
              QByteArray("SCF Gate, Input Channel 07"));
    EXPECT_TRUE(CopyReset()->ObjectName(Input(6), cCopyResetBackend::OBJECT_LIMITER).isEmpty());
    EXPECT_EQ(CopyReset()->createInputCopyToGridSelection(16, 6), nullptr);
    EXPECT_EQ(CopyReset()->createInputCopyToGridSelection(0, 9), nullptr);
}

TEST_F(cCopyResetTest, RequestsNamingNothingAreNeverQueuedAndTheQueueKeepsRunning)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cLogCapture log;
    int const grid = CopyReset()->EncodeGridType(Input(0), cCopyResetBackend::CHANNEL_COPY_DELAY);
    CopyReset()->gridItemsChosen(grid, {});           // nothing chosen
    CopyReset()->gridItemsChosen(grid, {3});          // half an entry
    CopyReset()->gridItemsChosen(grid, {40, 0});      // no such input
    CopyReset()->gridItemChosen(grid, 2, -4);         // no such cell kind
    CopyReset()->gridItemChosen(-5, 2, 0);            // no location
    CopyReset()->resetInputElement(-1, 2);
    CopyReset()->resetInputElement(16, 2);
    CopyReset()->resetInputElement(0, 9);
    CopyReset()->resetZoneElement(99, 0);
    CopyReset()->resetWayElement(0, 0, 2);            // the zone has no crossover ways
    {
        cSyscallMessagesPollLocker lock;
        EXPECT_EQ(CopyReset()->QueuedActions(), 0);
        EXPECT_EQ(CopyReset()->State(), int(cCopyResetBackend::STATE_IDLE));
    }
    EXPECT_GE(log.Errors().size(), 8);

    // A real request after them still runs to its end.
    cParamHubCCDriver* delay =
        SyncedMirror("Delay, Input Channel 02", 3, 0x1000)->CCDriverForParam(0x1000, 0, 65535, false, false);
    ASSERT_TRUE(MirrorsSynced());
    UWORD const initial = delay->networkValue();
    ASSERT_TRUE(SendToUnit("Delay, Input Channel 02", 0x1000, Word(UWORD(initial + 500))));
    ASSERT_TRUE(WaitFor([&] { return delay->networkValue() == UWORD(initial + 500); }, 5000));
    CopyReset()->resetInputElement(1, cCopyResetBackend::CHANNEL_COPY_DELAY);
    EXPECT_TRUE(WaitFor([&] { return delay->networkValue() == initial; }, 10000));
    EXPECT_TRUE(Idle());
}

} // namespace

}  // namespace test_copy_reset_backend
