// The I/O patchbay of the Assign page in the real main window, against an offline ZRX-64 run
// from the connect page: every mode and its choices, cells patched and unpatched on the unit
// by mouse clicks and by a shift-dragged line, and the header information popup.
#include "E2EMainWindow.h"

#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/MixerPages/IOGridBackend.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include <QMouseEvent>

namespace test_e2e_io_grid {

namespace
{

using ePatch = cChannelMapperBase::ePatchType;

sAudioSource Src(int type, int number) { return sAudioSource(static_cast<eAudioSourceType>(type), UWORD(number)); }

class E2EIOGrid : public cE2EMainWindow
{
protected:
    // What the unit's router holds for a patch point.
    static sAudioSource Unit(int type, int index)
    {
        cSyscallMessagesPollLocker lock;
        UWORD const handle = gRegistryRouter ? gRegistryRouter->FindHandle(CHANNEL_MAPPER_OBJECT_NAME) : INVALID_HANDLE;
        auto* mapper = handle == INVALID_HANDLE ? nullptr
                                                : dynamic_cast<cChannelMapper*>(gRegistryRouter->GetObject(handle));
        sAudioSource const* table = mapper ? mapper->GetPatchTable(type) : nullptr;
        return table && index < mapper->GetNumberOfEntries(type) ? table[index] : Src(-1, 0);
    }
    bool UnitHolds(int type, int index, sAudioSource source)
    {
        return WaitFor([=] {
            return Unit(type, index) == source &&
                   SM().ChannelMapperManager()->GetSourceForPatch(ePatch(type), UWORD(index)) == source;
        });
    }

    // The grid control's geometry: cells of 37 px below a 30 px column band and right of a
    // 105 px row band, each with its 30 px title margin; the grid starts unscrolled, unzoomed.
    QQuickItem* GridItem() const { return Item(QStringLiteral("ioGridControl")); }
    QPoint CellCentre(int row, int column) const
    {
        return GridItem()->mapToScene(QPointF(135 + 37 * column + 18, 60 + 37 * row + 18)).toPoint();
    }
    QPoint ColumnHeaderCentre(int column) const
    {
        return GridItem()->mapToScene(QPointF(135 + 37 * column + 18, 45)).toPoint();
    }
    QPoint RowHeaderCentre(int row) const { return GridItem()->mapToScene(QPointF(80, 60 + 37 * row + 18)).toPoint(); }
    void ClickAt(QPoint p)
    {
        QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, p);
        QCoreApplication::processEvents();
    }
    // A left-button drag with Shift held from one cell over the cells between to another.
    void ShiftDrag(int row0, int column0, int row1, int column1)
    {
        auto send = [this](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(p), QPointF(p), QPointF(Window()->mapToGlobal(p)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::ShiftModifier);
            QCoreApplication::sendEvent(Window(), &event);
            QCoreApplication::processEvents();
        };
        send(QEvent::MouseButtonPress, CellCentre(row0, column0), Qt::LeftButton);
        int const steps = std::max(std::abs(row1 - row0), std::abs(column1 - column0));
        for (int k = 1; k <= steps; ++k)
            send(QEvent::MouseMove,
                 CellCentre(row0 + (row1 - row0) * k / steps, column0 + (column1 - column0) * k / steps),
                 Qt::LeftButton);
        send(QEvent::MouseButtonRelease, CellCentre(row1, column1), Qt::NoButton);
    }
    // Clicks entry index of one of the page's rows of radio buttons ("ioModeBar" and its
    // buttons "ioModeButton0", ...); true once the row has it chosen.
    bool ChooseIn(QString const& bar, int index)
    {
        QString button = bar;
        button.replace(QStringLiteral("Bar"), QStringLiteral("Button"));
        if (!Click(button + QString::number(index)))
            return false;
        QObject* row = Find(bar);
        return row && row->property("currentIndex").toInt() == index;
    }

    bool OpenPatchbay()
    {
        if (!RunOffline(QStringLiteral("runOfflineZRX64Button")))
            return false;
        // The patchbay shows no meters. Left on, the 64 inputs' history meters (each redrawn
        // on every meter message) outrun the GUI thread of an instrumented build, and every
        // click waits behind them.
        SM().DisableMetering();
        if (!Click(QStringLiteral("tabAssign")))
            return false;
        mGrid = SM().ioGrid();
        return mGrid && WaitShown(QStringLiteral("ioForm")) && WaitShown(QStringLiteral("ioGridControl")) &&
               WaitFor([this] { return mGrid->showing() && mGrid->Columns() > 0; });
    }

    cIOGridBackend* mGrid = nullptr;
};

} // namespace

TEST_F(E2EIOGrid, EveryModeShowsItsChoicesAndGrid)
{
    ASSERT_TRUE(OpenPatchbay());
    // The page's own texts, and the defaults of a new connection: zones into local outputs.
    for (char const* text : {"I/O", "Shift-drag for line assign", "Zone Target: ", "Zones", "I/P Direct Outs",
                             "Monitor Outs", "Input Channels", "Tie Lines", "Local Outputs", "Mirobus Outputs",
                             "I/O Port Outputs"})
        EXPECT_TRUE(ShowsText(QStringLiteral("ioForm"), QString::fromLatin1(text))) << text;
    EXPECT_EQ(mGrid->PatchType(), ePatch::LOCAL_OUTPUT_PATCH);
    EXPECT_EQ(mGrid->SourceType(), AUDIO_SOURCE_ZONE_OUTPUT);
    EXPECT_EQ(GridItem()->property("leftAxisLabel").toString(), QStringLiteral("Zones"));
    EXPECT_EQ(GridItem()->property("topAxisLabel").toString(), QStringLiteral("Local Outputs"));
    Screenshot(QStringLiteral("assign_io_zones"));

    struct sMode {
        int mode;
        char const* label;
        char const* leftTitle;
        char const* topTitle;
        int patchType;
        int sourceType;
        char const* shot;
    };
    sMode const modes[] = {
        {1, "I/P Direct Out Target: ", "I/P Direct Outs", "Local Outputs", ePatch::LOCAL_OUTPUT_PATCH,
         AUDIO_SOURCE_INPUT_DIRECT_OUTPUT, "assign_io_direct_outs"},
        {2, "Monitor Target: ", "Monitor Outs", "Local Outputs", ePatch::LOCAL_OUTPUT_PATCH, AUDIO_SOURCE_MONITOR_OUTPUT,
         "assign_io_monitor_outs"},
        {3, "Input Source: ", "Input Channels", "Local Inputs", ePatch::INPUT_CHANNEL_PATCH, AUDIO_SOURCE_LOCAL_INPUT,
         "assign_io_input_channels"},
        {4, "Source: ", "Local Outputs", "Local Inputs", ePatch::LOCAL_OUTPUT_PATCH, AUDIO_SOURCE_LOCAL_INPUT,
         "assign_io_tie_lines"},
    };
    for (sMode const& m : modes) {
        SCOPED_TRACE(m.label);
        ASSERT_TRUE(ChooseIn(QStringLiteral("ioModeBar"), m.mode));
        EXPECT_EQ(Text(QStringLiteral("ioChoiceLabel")), QString::fromLatin1(m.label));
        EXPECT_EQ(GridItem()->property("leftAxisLabel").toString(), QString::fromLatin1(m.leftTitle));
        EXPECT_EQ(GridItem()->property("topAxisLabel").toString(), QString::fromLatin1(m.topTitle));
        EXPECT_EQ(int(mGrid->PatchType()), m.patchType);
        EXPECT_EQ(int(mGrid->SourceType()), m.sourceType);
        EXPECT_EQ(Shown(QStringLiteral("ioTieTargetBar")), m.mode == 4);
        Screenshot(QString::fromLatin1(m.shot));
    }
    // Tie lines: the source row and the target row choose independently.
    ASSERT_TRUE(ChooseIn(QStringLiteral("ioChoiceBar"), 4));   // SigGen
    ASSERT_TRUE(ChooseIn(QStringLiteral("ioTieTargetBar"), 2));   // I/O Port
    EXPECT_EQ(mGrid->SourceType(), AUDIO_SOURCE_SIGNAL_GENERATOR);
    EXPECT_EQ(mGrid->PatchType(), ePatch::IO_PORT_OUTPUT_PATCH);
    EXPECT_TRUE(mGrid->TieLineMode());
    EXPECT_EQ(GridItem()->property("leftAxisLabel").toString(), QStringLiteral("I/O Port Outputs"));
    EXPECT_EQ(GridItem()->property("topAxisLabel").toString(), QStringLiteral("SigGen"));
    // Input channels from the Mirobus inputs of the 64-channel unit.
    ASSERT_TRUE(ChooseIn(QStringLiteral("ioModeBar"), 3));
    ASSERT_TRUE(ChooseIn(QStringLiteral("ioChoiceBar"), 2));
    EXPECT_EQ(mGrid->SourceType(), AUDIO_SOURCE_MIROBUS_INPUT);
    EXPECT_EQ(mGrid->Columns(), 128);

    // Away from the page the grid stops following; back, it shows again.
    ASSERT_TRUE(Click(QStringLiteral("tabChannels")));
    EXPECT_TRUE(WaitFor([this] { return !mGrid->showing(); }));
    ASSERT_TRUE(Click(QStringLiteral("tabAssign")));
    EXPECT_TRUE(WaitFor([this] { return mGrid->showing(); }));
}

TEST_F(E2EIOGrid, ClicksAndAShiftDraggedLinePatchAndUnpatchTheUnit)
{
    ASSERT_TRUE(OpenPatchbay());
    // Zone 1 into local output 4, and off again.
    if (Unit(ePatch::LOCAL_OUTPUT_PATCH, 3) == Src(AUDIO_SOURCE_ZONE_OUTPUT, 0)) {
        ClickAt(CellCentre(0, 3));
        ASSERT_TRUE(UnitHolds(ePatch::LOCAL_OUTPUT_PATCH, 3, sAudioSource()));
    }
    ClickAt(CellCentre(0, 3));
    ASSERT_TRUE(UnitHolds(ePatch::LOCAL_OUTPUT_PATCH, 3, Src(AUDIO_SOURCE_ZONE_OUTPUT, 0)));
    EXPECT_TRUE(WaitFor([this] { return mGrid->valueAt(0, 3); }));
    Screenshot(QStringLiteral("assign_io_zones_patched"));
    ClickAt(CellCentre(0, 3));
    ASSERT_TRUE(UnitHolds(ePatch::LOCAL_OUTPUT_PATCH, 3, sAudioSource()));

    // A shift-dragged line down the input grid: inputs 1-6 from local inputs 1-6.
    ASSERT_TRUE(ChooseIn(QStringLiteral("ioModeBar"), 3));
    for (int i = 0; i < 6; ++i)
        if (Unit(ePatch::INPUT_CHANNEL_PATCH, i) == Src(AUDIO_SOURCE_LOCAL_INPUT, i)) {
            ClickAt(CellCentre(i, i));
            ASSERT_TRUE(UnitHolds(ePatch::INPUT_CHANNEL_PATCH, i, sAudioSource()));
        }
    ShiftDrag(0, 0, 5, 5);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(UnitHolds(ePatch::INPUT_CHANNEL_PATCH, i, Src(AUDIO_SOURCE_LOCAL_INPUT, i))) << i;
    EXPECT_TRUE(WaitFor([this] { return mGrid->valueAt(5, 5); }));
    Screenshot(QStringLiteral("assign_io_input_line"));
    // The same line over lit cells takes them all away.
    ShiftDrag(0, 0, 5, 5);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(UnitHolds(ePatch::INPUT_CHANNEL_PATCH, i, sAudioSource())) << i;
}

TEST_F(E2EIOGrid, AHeaderClickOpensItsInformationPopup)
{
    ASSERT_TRUE(OpenPatchbay());
    // A local output's header: its patch, its polarity.
    ClickAt(ColumnHeaderCentre(2));
    ASSERT_TRUE(WaitShown(QStringLiteral("ioPopup")));
    EXPECT_EQ(Text(QStringLiteral("ioPopupTitle")), QStringLiteral("Local Output 3"));
    EXPECT_TRUE(Shown(QStringLiteral("ioPopupPolarity")));
    EXPECT_TRUE(ShowsText(QStringLiteral("ioPopupPolarity"), QStringLiteral("Polarity")));
    EXPECT_FALSE(Shown(QStringLiteral("ioPopupMicPre")));
    EXPECT_FALSE(Shown(QStringLiteral("ioPopupSRCBypass")));
    EXPECT_TRUE(ShowsText(QStringLiteral("ioPopupClose"), QStringLiteral("Close")));
    cParamHubBoolDriver* polarity = mGrid->popupOutputPolarityDriver();
    ASSERT_NE(polarity, nullptr);
    bool const inverted = polarity->value();
    ASSERT_TRUE(Click(QStringLiteral("ioPopupPolarity")));
    EXPECT_EQ(polarity->value(), !inverted);
    Screenshot(QStringLiteral("assign_io_popup_local_output"));
    ASSERT_TRUE(Click(QStringLiteral("ioPopupClose")));
    ASSERT_TRUE(WaitGone(QStringLiteral("ioPopup")));
    EXPECT_EQ(mGrid->PopupPatchType(), cIOGridBackend::NO_PATCH_POINT);

    // A local input's header in the input grid: the mic pre, linked to that input's object.
    ASSERT_TRUE(ChooseIn(QStringLiteral("ioModeBar"), 3));
    ClickAt(ColumnHeaderCentre(3));
    ASSERT_TRUE(WaitShown(QStringLiteral("ioPopup")));
    EXPECT_EQ(Text(QStringLiteral("ioPopupTitle")), QStringLiteral("Local Input 4"));
    EXPECT_TRUE(Text(QStringLiteral("ioPopupInfo")).startsWith(QStringLiteral("Assigned to:\nI/P 4")) ||
                Text(QStringLiteral("ioPopupInfo")) == QStringLiteral("Unassigned"))
        << Text(QStringLiteral("ioPopupInfo")).toStdString();
    EXPECT_TRUE(Shown(QStringLiteral("ioPopupMicPre")));
    for (char const* text : {"Gain:", "Pad", "48V"})
        EXPECT_TRUE(ShowsText(QStringLiteral("ioPopupMicPre"), QString::fromLatin1(text))) << text;
    EXPECT_FALSE(Shown(QStringLiteral("ioPopupPolarity")));
    EXPECT_EQ(mGrid->MicPreHub()->TargetPath(), QStringLiteral("Unit Analogue Input, Number 04"));
    Screenshot(QStringLiteral("assign_io_popup_local_input"));
    QTest::keyClick(Window(), Qt::Key_Escape);
    ASSERT_TRUE(WaitGone(QStringLiteral("ioPopup")));
    EXPECT_FALSE(mGrid->MicPreHub()->HasTarget());

    // A row header of the input grid stands for no source or patch point: no popup.
    ClickAt(RowHeaderCentre(1));
    EXPECT_FALSE(Shown(QStringLiteral("ioPopup")));
    EXPECT_EQ(mGrid->PopupPatchType(), cIOGridBackend::NO_PATCH_POINT);
}

}  // namespace test_e2e_io_grid
