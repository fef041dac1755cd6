// A rotary of an RP6 slot set up through the real main window against an offline ZRX-16: the
// "Controllers" tab, a lower rotary clicked in the drawing, its function chosen in the
// continuous-control column, its input picked in the grid popup, the audio taper cleared and
// the level range typed (a bottom above the top moves the top), another function that resets
// the fields, and an upper rotary that offers only the stepping functions. Every step reaches
// the continuous block of the unit's "RP6 Manager 01"; the column shows what the unit holds.
#include "E2EMainWindow.h"

#include "Common/SoftControlSetting.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "TWNet/Core/RegistryRouter.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManager.h"

#include <gtest/gtest.h>

namespace test_e2e_continuous_control {

namespace {

using cCC = cIPCtlrContinuousControllerSetting;

class E2EContinuousControl : public cE2EMainWindow
{
protected:
    // The continuous record of a control of "RP6 Manager 01", layer 1, as the unit holds it.
    static cCC UnitCC(int number)
    {
        cSyscallMessagesPollLocker lock;
        UWORD const handle = gRegistryRouter ? gRegistryRouter->FindHandle("RP6 Manager 01") : 0;
        auto* manager = dynamic_cast<cIPCtlrManager*>(gRegistryRouter ? gRegistryRouter->GetObject(handle) : nullptr);
        return manager ? manager->CCSetting(0, UBYTE(number)) : cCC(cCC::eIPCtlrContinuousControllerFunction(-1));
    }
    bool UnitHolds(int number, std::function<bool(cCC const&)> const& test)
    {
        return WaitFor([&] { return test(UnitCC(number)); }, 10000);
    }
    // A cell of the open grid popup.
    bool ClickCell(int index)
    {
        QObject* popup = Find(QStringLiteral("ipcAssignmentGrid"));
        QQuickItem* cell = nullptr;
        if (!WaitFor([&] { return (cell = In(popup, QStringLiteral("cell%1").arg(index))) && Shown(cell); }, UI_WAIT_MS))
            return false;
        QTest::mouseMove(cell->window(), cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint());
        return ClickItem(cell);
    }
    // The column places rows that have just appeared on its next polish; a click before that
    // would land where the row is not yet. The column is placed first, as a frame would.
    bool PlaceRows()
    {
        QObject* rows = Find(QStringLiteral("ccRows"));
        return rows && QMetaObject::invokeMethod(rows, "forceLayout");
    }
    bool ClickRow(char const* name)
    {
        return PlaceRows() && Click(QString::fromLatin1(name));
    }
    bool TypeInRow(char const* name, QString const& text)
    {
        return PlaceRows() && TypeValue(QString::fromLatin1(name), text);
    }
    QString ButtonText(QString const& name) const
    {
        QObject* button = Find(name);
        return button ? button->property("text").toString() : QStringLiteral("<no button>");
    }
};

TEST_F(E2EContinuousControl, ARotaryIsSetUpInTheColumnAndReachesTheSlotManager)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX16Button")));
    ASSERT_TRUE(SelectFirstRP6Slot());

    // The lower rotary of strip 2 is continuous control 1; it offers the level functions.
    ASSERT_TRUE(Click("ipcContinuous_1_1"));
    ASSERT_TRUE(WaitShown("ipcContinuousSettings"));
    ASSERT_TRUE(ChooseInComboBox(QStringLiteral("ccFunctionCombo"), QStringLiteral("I/P Level")));
    EXPECT_TRUE(UnitHolds(1, [](cCC const& r) {
        return r == cCC(cCC::CC_INPUT_LEVEL, 0, 0, 17664, 35328, false, 0, true, false);
    })) << int(UnitCC(1).mFunction);
    ASSERT_TRUE(WaitShown("ccInputButton"));
    EXPECT_TRUE(Shown("ccAudioTaperBox"));
    EXPECT_TRUE(Shown("ccShowValuesBox"));
    EXPECT_FALSE(Shown("ccRangeMinEdit"));
    EXPECT_FALSE(Shown("ccZoneButton"));

    // The input from the picker.
    ASSERT_TRUE(ClickRow("ccInputButton"));
    ASSERT_TRUE(WaitShown("ipcAssignmentGrid"));
    EXPECT_TRUE(ShowsText("ipcAssignmentGrid", "Select input channel"));
    Screenshot(QStringLiteral("continuous_control_input_picker"));
    ASSERT_TRUE(ClickCell(4));
    ASSERT_TRUE(WaitGone("ipcAssignmentGrid"));
    EXPECT_TRUE(UnitHolds(1, [](cCC const& r) { return r.mFunction == cCC::CC_INPUT_LEVEL && r.mChannel == 4; }));
    EXPECT_TRUE(WaitFor([&] { return ButtonText("ccInputButton") == SM().inputChannelBackend(4)->numberedName(); }))
        << ButtonText("ccInputButton").toStdString();

    // Without the taper the range shows; a bottom typed above the top takes the top with it.
    ASSERT_TRUE(ClickRow("ccAudioTaperBox"));
    ASSERT_TRUE(WaitShown("ccRangeMinEdit"));
    EXPECT_TRUE(Shown("ccMinusInfBox"));
    EXPECT_TRUE(UnitHolds(1, [](cCC const& r) { return r.mChannel == 4 && !r.mAudioTaper; }));
    ASSERT_TRUE(TypeInRow("ccRangeMaxEdit", QStringLiteral("-20")));
    EXPECT_TRUE(UnitHolds(1, [](cCC const& r) { return r.mRangeMaximum < 35328 && r.mRangeMinimum == 17664; }))
        << UnitCC(1).mRangeMaximum;
    UWORD const top = UnitCC(1).mRangeMaximum;
    ASSERT_TRUE(TypeInRow("ccRangeMinEdit", QStringLiteral("-10")));
    EXPECT_TRUE(UnitHolds(1, [top](cCC const& r) {
        return r.mRangeMinimum > top && r.mRangeMaximum == r.mRangeMinimum && r.mChannel == 4;
    })) << UnitCC(1).mRangeMinimum << "-" << UnitCC(1).mRangeMaximum;
    ASSERT_TRUE(ClickRow("ccMinusInfBox"));
    EXPECT_TRUE(UnitHolds(1, [](cCC const& r) { return r.mMinusInfinityMinimum; }));
    Screenshot(QStringLiteral("continuous_control_level_range"));

    // Another function starts from its defaults: zone from 1, zone to 3, taper on.
    ASSERT_TRUE(ChooseInComboBox(QStringLiteral("ccFunctionCombo"), QStringLiteral("Zone XPoint Level")));
    EXPECT_TRUE(UnitHolds(1, [](cCC const& r) {
        return r == cCC(cCC::CC_ZONE_XPOINT_LEVEL, 0, 2, 17664, 35328, false, 0, true, false);
    }));
    ASSERT_TRUE(WaitShown("ccZoneFromButton"));
    EXPECT_TRUE(Shown("ccZoneToButton"));
    EXPECT_FALSE(Shown("ccInputButton"));
    EXPECT_FALSE(Shown("ccRangeMinEdit"));
    EXPECT_EQ(ButtonText("ccZoneToButton"), SM().zoneChannelBackend(2)->numberedName());

    // The upper rotary (control 7) steps through choices: only those are offered.
    ASSERT_TRUE(Click("ipcContinuous_1_0"));
    ASSERT_TRUE(ChooseInComboBox(QStringLiteral("ccFunctionCombo"), QStringLiteral("Preset Select")));
    EXPECT_EQ(Find(QStringLiteral("ccFunctionCombo"))->property("model").toStringList(),
              (QStringList{"Unused", "Zone Source Select", "Preset Select"}));
    EXPECT_TRUE(UnitHolds(7, [](cCC const& r) { return r == cCC(cCC::CC_PRESET_SELECT, 0, 0, 0, 0); }));
    ASSERT_TRUE(WaitShown("ccSceneLowButton"));
    EXPECT_TRUE(Shown("ccSceneHighButton"));
    EXPECT_FALSE(Shown("ccAudioTaperBox"));
    Screenshot(QStringLiteral("continuous_control_preset_select"));
    // The lower rotary kept what it was given.
    EXPECT_EQ(UnitCC(1).mFunction, cCC::CC_ZONE_XPOINT_LEVEL);
}

} // namespace

} // namespace test_e2e_continuous_control
