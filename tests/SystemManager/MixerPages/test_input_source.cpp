// The source picker of the input strips of a system manager connected to an offline ZRX-64 in
// this process: what the picker offers for a mono input and for the left half of a pair, a
// choice reaching the unit's "Channel Mapper" for both halves of a pair with the strips'
// labels and mic-pre links following it, and choices that cannot be patched changing nothing.
#include "InputStripUnitFixture.h"

#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "PortBCardReports.h"

#include "SystemManager/StatusPages/ChannelStatusBackend.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>

namespace test_input_source {

namespace
{

constexpr int MONO = 2;   // input 3
constexpr int LEFT = 4;   // inputs 5/6 are made a pair
constexpr int RIGHT = 5;
constexpr int MIC_PRES = 12;

sAudioSource Src(int type, int number) { return sAudioSource(static_cast<eAudioSourceType>(type), UWORD(number)); }

std::string Text(sAudioSource s)
{
    return std::to_string(int(s.mSourceType)) + "/" + std::to_string(int(s.mSourceNumber));
}

class cInputSourceTest : public cInputStripUnitFixture
{
protected:
    void ReleaseTestObjects() override
    {
        mPicker.reset();
        cInputStripUnitFixture::ReleaseTestObjects();
    }

    // The unit with inputs 5/6 as a pair, its strips linked and the patches agreed.
    bool ConnectWithPair()
    {
        mUnitStereoPairs = {LEFT / 2};
        if (!Connect(nZRXUnitType::ZRX_64_BRINDLET, [this] { SM().InputStereoChanged(LEFT / 2, true); }))
            return false;
        return WaitFor([this] { return Strip(LEFT)->isStereoLHS() && StripsShowTheUnit(); }, 10000);
    }

    static sAudioSource UnitInput(int input)
    {
        cSyscallMessagesPollLocker lock;
        UWORD const handle = gRegistryRouter ? gRegistryRouter->FindHandle(CHANNEL_MAPPER_OBJECT_NAME) : INVALID_HANDLE;
        auto* mapper = handle == INVALID_HANDLE ? nullptr
                                                : dynamic_cast<cChannelMapper*>(gRegistryRouter->GetObject(handle));
        return mapper ? mapper->GetInputChannelSource(UBYTE(input)) : sAudioSource();
    }
    // The manager's request flag is the message-poll thread's: read under its lock.
    bool StatusPending()
    {
        cSyscallMessagesPollLocker lock;
        return SM().ChannelMapperManager()->UnitStatusPending();
    }

    bool StripsShowTheUnit()
    {
        for (int input : {MONO, LEFT, RIGHT})
            if (Strip(input)->Source() != UnitInput(input))
                return false;
        return true;
    }

    cGridSelectionTabsBackend* Picker(int input)
    {
        mPicker.reset(Strip(input)->createSourceSelectGrid());
        return mPicker.get();
    }
    static QStringList Titles(cGridSelectionTabsBackend const* picker)
    {
        QStringList titles;
        for (cGridSelectionBackend const* tab : picker->grids()->toList())
            titles << tab->title();
        return titles;
    }
    static cGridSelectionBackend* Tab(cGridSelectionTabsBackend const* picker, QString const& title)
    {
        for (cGridSelectionBackend* tab : picker->grids()->toList())
            if (tab->title() == title)
                return tab;
        return nullptr;
    }
    static cGridSelectionBackendItem* Cell(cGridSelectionBackend const* tab, int param2)
    {
        for (cGridSelectionBackendItem* cell : tab->items()->toList())
            if (cell->param2() == param2)
                return cell;
        return nullptr;
    }

    std::unique_ptr<cGridSelectionTabsBackend> mPicker;
};

TEST_F(cInputSourceTest, ThePickerOffersTheUnitsSourcesSinglyOrInPairs)
{
    ASSERT_TRUE(ConnectWithPair());
    ASSERT_EQ(SM().unitNumberOfMicPres(), MIC_PRES);
    QStringList const tabs = {"Local Inputs", "Playback", "Mirobus Inputs", "I/O Port Inputs", "SigGen"};

    struct sTabCase {
        char const* tab;
        int columns, width, height, cells;
        QString firstText, lastText;
        int lastParam2;
    };
    struct sCase {
        int input;
        QString title;
        QList<sTabCase> tabs;
    };
    QList<sCase> const cases = {
        {MONO,
         "Select Source for Input 3",
         {{"Local Inputs", MIC_PRES / 2, 50, 30, MIC_PRES, "1", "12", 11},
          {"Playback", 4, 50, 30, 2, "1", "2", 1},
          {"Mirobus Inputs", 16, 37, 25, 128, "1", "128", 127},
          {"I/O Port Inputs", 16, 37, 25, 128, "1", "128", 127},
          {"SigGen", 4, 90, 30, 8, "Sig Gen 1", "Sig Gen 8", 7}}},
        {LEFT,
         "Select Sources for Input 5/6",
         {{"Local Inputs", MIC_PRES / 4, 100, 30, MIC_PRES / 2, "1/2", "11/12", 10},
          {"Playback", 2, 100, 30, 1, "1/2", "1/2", 0},
          {"Mirobus Inputs", 8, 74, 25, 64, "1/2", "127/128", 126},
          {"I/O Port Inputs", 8, 74, 25, 64, "1/2", "127/128", 126},
          {"SigGen", 4, 90, 30, 8, "Sig Gen 1", "Sig Gen 8", 7}}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        cGridSelectionTabsBackend* picker = Picker(c.input);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->title(), c.title);
        EXPECT_EQ(picker->gridType(), cInputChannelBackend::SOURCE_GRID);
        EXPECT_TRUE(picker->isSingleSelectionMode());
        EXPECT_FALSE(picker->mayNeedConfirm());
        EXPECT_EQ(picker->topLevelChoice(), QStringLiteral("Unassigned"));
        EXPECT_FALSE(picker->topLevelChoiceActive());
        EXPECT_EQ(picker->topLevelChoiceParam1(), int(AUDIO_SOURCE_NONE));
        EXPECT_EQ(picker->topLevelChoiceParam2(), 0);
        EXPECT_EQ(picker->initialTab(), 0);   // a local input feeds it
        EXPECT_EQ(Titles(picker), tabs);
        for (sTabCase const& t : c.tabs) {
            SCOPED_TRACE(t.tab);
            cGridSelectionBackend const* tab = Tab(picker, t.tab);
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(tab->columns(), t.columns);
            EXPECT_EQ(tab->itemWidth(), t.width);
            EXPECT_EQ(tab->itemHeight(), t.height);
            ASSERT_EQ(tab->items()->count(), t.cells);
            EXPECT_EQ(tab->items()->at(0)->text(), t.firstText);
            EXPECT_EQ(tab->items()->at(t.cells - 1)->text(), t.lastText);
            EXPECT_EQ(tab->items()->at(t.cells - 1)->param2(), t.lastParam2);
        }
        // The cell of the current source is highlighted, and only that one.
        int highlighted = 0;
        for (cGridSelectionBackend const* tab : picker->grids()->toList())
            for (cGridSelectionBackendItem const* cell : tab->items()->toList())
                if (cell->highlighted()) {
                    ++highlighted;
                    EXPECT_EQ(cell->param1(), int(AUDIO_SOURCE_LOCAL_INPUT));
                    EXPECT_EQ(cell->param2(), c.input);
                }
        EXPECT_EQ(highlighted, 1);
    }

    // The picker opens on the tab of the current source; "Unassigned" is active for none.
    struct sInitial {
        sAudioSource source;
        int tab;
    };
    for (sInitial const& c : {sInitial{Src(AUDIO_SOURCE_PLAYBACK, 1), 1}, sInitial{Src(AUDIO_SOURCE_MIROBUS_INPUT, 3), 2},
                              sInitial{Src(AUDIO_SOURCE_IO_PORT_INPUT, 9), 3},
                              sInitial{Src(AUDIO_SOURCE_SIGNAL_GENERATOR, 2), 4},
                              sInitial{Src(AUDIO_SOURCE_AEC_OUTPUT, 0), 0}, sInitial{Src(AUDIO_SOURCE_NONE, 0), 0}}) {
        SCOPED_TRACE(Text(c.source));
        Strip(MONO)->SetSourceShared(c.source);
        cGridSelectionTabsBackend* picker = Picker(MONO);
        EXPECT_EQ(picker->initialTab(), c.tab);
        EXPECT_EQ(picker->topLevelChoiceActive(), c.source.mSourceType == AUDIO_SOURCE_NONE);
    }
}

// A unit without a Mirobus port offers no Mirobus inputs, and the tabs after it move up.
TEST_F(cInputSourceTest, AUnitWithoutAMirobusPortOffersNoMirobusInputs)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    ASSERT_FALSE(SM().connectedUnitSupportsMirobus());
    int const micPres = SM().unitNumberOfMicPres();
    cInputChannelBackend* strip = Strip(MONO);
    strip->SetSourceShared(Src(AUDIO_SOURCE_IO_PORT_INPUT, 9));
    cGridSelectionTabsBackend* picker = Picker(MONO);
    EXPECT_EQ(Titles(picker), (QStringList{"Local Inputs", "Playback", "I/O Port Inputs", "SigGen"}));
    EXPECT_EQ(picker->initialTab(), 2);
    cGridSelectionBackend const* local = Tab(picker, "Local Inputs");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->columns(), micPres / 2);
    EXPECT_EQ(local->items()->count(), micPres);
    cGridSelectionBackendItem const* current = Cell(Tab(picker, "I/O Port Inputs"), 9);
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->highlighted());
    strip->SetSourceShared(Src(AUDIO_SOURCE_SIGNAL_GENERATOR, 0));
    EXPECT_EQ(Picker(MONO)->initialTab(), 3);
}

TEST_F(cInputSourceTest, AChoiceReachesTheUnitsChannelMapperForBothHalvesOfAPair)
{
    ASSERT_TRUE(ConnectWithPair());
    cInputChannelBackend* left = Strip(LEFT);
    cInputChannelBackend* right = Strip(RIGHT);
    cInputChannelBackend* mono = Strip(MONO);
    sAudioSource const neighbour = UnitInput(MONO + 1);

    struct sCase {
        int input;
        sAudioSource chosen;
        sAudioSource partner;   // what the right half then holds (pair cases only)
        QString label;
        QString micPre;         // the mic-pre hub's target, empty for none
        QString partnerMicPre;
    };
    QList<sCase> const cases = {
        {LEFT, Src(AUDIO_SOURCE_LOCAL_INPUT, 2), Src(AUDIO_SOURCE_LOCAL_INPUT, 3), "Local Input 3/4",
         "Unit Analogue Input, Number 03", "Unit Analogue Input, Number 04"},
        {LEFT, Src(AUDIO_SOURCE_SIGNAL_GENERATOR, 1), Src(AUDIO_SOURCE_SIGNAL_GENERATOR, 1), "Sig Gen 2", "", ""},
        {LEFT, Src(AUDIO_SOURCE_IO_PORT_INPUT, 6), Src(AUDIO_SOURCE_IO_PORT_INPUT, 7), "I/O Port Input 7/8", "", ""},
        {LEFT, Src(AUDIO_SOURCE_MIROBUS_INPUT, 40), Src(AUDIO_SOURCE_MIROBUS_INPUT, 41), "Mirobus Input 41/42", "", ""},
        {LEFT, Src(AUDIO_SOURCE_NONE, 0), Src(AUDIO_SOURCE_NONE, 0), "Unassigned", "", ""},
        {LEFT, Src(AUDIO_SOURCE_PLAYBACK, 0), Src(AUDIO_SOURCE_PLAYBACK, 1), "Playback 1/2", "", ""},
        {MONO, Src(AUDIO_SOURCE_LOCAL_INPUT, 9), {}, "Local Input 10", "Unit Analogue Input, Number 10", ""},
        {MONO, Src(AUDIO_SOURCE_PLAYBACK, 1), {}, "Playback 2", "", ""},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        cInputChannelBackend* strip = Strip(c.input);
        QSignalSpy labels(strip, &cInputChannelBackend::sourceStringChanged);
        strip->gridItemChosen(cInputChannelBackend::SOURCE_GRID, c.chosen.mSourceType, c.chosen.mSourceNumber);
        // Shown at once, before the unit answers.
        EXPECT_GE(labels.count(), 1);
        EXPECT_EQ(strip->sourceString(), c.label);
        EXPECT_EQ(strip->Source(), c.chosen) << Text(strip->Source());
        EXPECT_EQ(strip->MicPreHub()->TargetPath(), c.micPre);
        EXPECT_EQ(strip->micPreActive(), !c.micPre.isEmpty());
        EXPECT_TRUE(WaitFor([&] { return UnitInput(c.input) == c.chosen; })) << Text(UnitInput(c.input));
        if (c.input == LEFT) {
            EXPECT_EQ(right->Source(), c.partner) << Text(right->Source());
            EXPECT_EQ(right->MicPreHub()->TargetPath(), c.partnerMicPre);
            EXPECT_TRUE(WaitFor([&] { return UnitInput(RIGHT) == c.partner; })) << Text(UnitInput(RIGHT));
        } else {
            EXPECT_EQ(UnitInput(MONO + 1), neighbour);
        }
        // The unit's answer leaves the strips on what it holds.
        EXPECT_TRUE(WaitFor([this] { return !StatusPending() && StripsShowTheUnit(); }));
    }
    EXPECT_EQ(mono->sourceString(), QStringLiteral("Playback 2"));
    EXPECT_EQ(left->sourceString(), QStringLiteral("Playback 1/2"));
}

// Mends: a choice that cannot be patched shows nothing that the unit does not hold.
TEST_F(cInputSourceTest, AChoiceThatCannotBePatchedChangesNothingShown)
{
    ASSERT_TRUE(ConnectWithPair());
    cInputChannelBackend* left = Strip(LEFT);
    cInputChannelBackend* right = Strip(RIGHT);
    cInputChannelBackend* mono = Strip(MONO);

    // The left half takes the last channel of its type: the right half has no next one and
    // keeps its source, on the strip and on the unit.
    struct sLast {
        sAudioSource chosen;
    };
    for (sLast const& c : {sLast{Src(AUDIO_SOURCE_LOCAL_INPUT, MIC_PRES - 1)}, sLast{Src(AUDIO_SOURCE_IO_PORT_INPUT, 127)},
                           sLast{Src(AUDIO_SOURCE_MIROBUS_INPUT, 127)}}) {
        SCOPED_TRACE(Text(c.chosen));
        left->gridItemChosen(cInputChannelBackend::SOURCE_GRID, 1, 0);   // both halves to none first
        ASSERT_TRUE(WaitFor([this] { return UnitInput(RIGHT) == sAudioSource() && StripsShowTheUnit(); }));
        left->gridItemChosen(cInputChannelBackend::SOURCE_GRID, c.chosen.mSourceType, c.chosen.mSourceNumber);
        EXPECT_EQ(left->Source(), c.chosen);
        EXPECT_EQ(right->Source(), sAudioSource()) << Text(right->Source());
        EXPECT_TRUE(WaitFor([&] { return UnitInput(LEFT) == c.chosen; }));
        EXPECT_TRUE(WaitFor([this] { return !StatusPending() && StripsShowTheUnit(); }));
        EXPECT_EQ(UnitInput(RIGHT), sAudioSource()) << Text(UnitInput(RIGHT));
        EXPECT_EQ(right->sourceString(), QStringLiteral("Unassigned"));
    }

    // What the manager refuses, and what no picker offers, is neither patched nor shown.
    sAudioSource const before = mono->Source();
    QSignalSpy labels(mono, &cInputChannelBackend::sourceStringChanged);
    struct sBad {
        int gridType, param1, param2;
    };
    for (sBad const& c : {sBad{0, AUDIO_SOURCE_LOCAL_INPUT, MIC_PRES}, sBad{0, AUDIO_SOURCE_IO_PORT_INPUT, 128},
                          sBad{0, AUDIO_SOURCE_SIGNAL_GENERATOR, 8}, sBad{0, 99, 0}, sBad{0, -1, 0},
                          sBad{0, AUDIO_SOURCE_LOCAL_INPUT, -1}, sBad{0, AUDIO_SOURCE_LOCAL_INPUT, 0x10000},
                          sBad{5, AUDIO_SOURCE_LOCAL_INPUT, 0}, sBad{-1, AUDIO_SOURCE_LOCAL_INPUT, 0}}) {
        SCOPED_TRACE(std::to_string(c.gridType) + ":" + std::to_string(c.param1) + "/" + std::to_string(c.param2));
        mono->gridItemChosen(c.gridType, c.param1, c.param2);
        EXPECT_EQ(mono->Source(), before) << Text(mono->Source());
        EXPECT_TRUE(mono->shouldConfirmGridItemChosen(c.gridType, c.param1, c.param2).isEmpty());
    }
    EXPECT_EQ(labels.count(), 0);
    EXPECT_FALSE(StatusPending());
    EXPECT_EQ(UnitInput(MONO), before);
    // A cell refresh of something that is not a cell is ignored.
    mono->updateGridItem(nullptr, 0);
    mono->updateGridItem(mono, 0);
}

TEST_F(cInputSourceTest, AbsentPortAndExpanderInputsAreDimmedAndStayChoosable)
{
    ASSERT_TRUE(ConnectWithPair());
    cChannelStatusBackend* status = SM().ChannelStatusBackend();
    ASSERT_NE(status, nullptr);
    // A MADI card carries the port's first 64 channels; the unit's expander link has no devices.
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 42));
    EXPECT_FALSE(status->AudioSourcePresent(Src(AUDIO_SOURCE_MIROBUS_INPUT, 0)));

    cGridSelectionTabsBackend* picker = Picker(MONO);
    QSignalSpy refresh(picker, &cGridSelectionTabsBackend::updateGridItems);
    cGridSelectionBackendItem* io = Cell(Tab(picker, "I/O Port Inputs"), 64);
    cGridSelectionBackendItem* mirobus = Cell(Tab(picker, "Mirobus Inputs"), 0);
    cGridSelectionBackendItem* present = Cell(Tab(picker, "I/O Port Inputs"), 63);
    ASSERT_TRUE(io && mirobus && present);
    EXPECT_TRUE(io->dimmedText());
    EXPECT_EQ(io->hoveredInfoString(), QStringLiteral("I/O Port Input 65: Unavailable"));
    EXPECT_TRUE(mirobus->dimmedText());
    EXPECT_EQ(mirobus->hoveredInfoString(), QStringLiteral("Mirobus Input 1: Unavailable"));
    EXPECT_FALSE(present->dimmedText());
    EXPECT_TRUE(io->selectable());

    // A card with all channels: the popup is asked to refresh, and the refresh lights the cell.
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 37));
    ASSERT_TRUE(refresh.count() > 0 || refresh.wait(5000));
    QSignalSpy dimming(io, &cGridSelectionBackendItem::dimmedTextChanged);
    Strip(MONO)->updateGridItem(io, cInputChannelBackend::SOURCE_GRID);
    Strip(MONO)->updateGridItem(io, cInputChannelBackend::SOURCE_GRID);
    EXPECT_FALSE(io->dimmedText());
    EXPECT_TRUE(io->hoveredInfoString().isEmpty());
    EXPECT_EQ(dimming.count(), 1);

    // Choosing the absent one patches it all the same.
    Strip(MONO)->gridItemChosen(cInputChannelBackend::SOURCE_GRID, AUDIO_SOURCE_MIROBUS_INPUT, 0);
    EXPECT_TRUE(WaitFor([] { return UnitInput(MONO) == Src(AUDIO_SOURCE_MIROBUS_INPUT, 0); }));
}

} // namespace

}  // namespace test_input_source
