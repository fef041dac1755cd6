// A key of an RP6 slot set up through the real main window against an offline ZRX-32: its
// press and release chosen in the Function box and the input picker reach the unit's
// "RP6 Manager 01" and show on the drawn key; the paging zones ticked in the picker read
// "Zn 1,2,5,9..."; a minimum level typed above the maximum takes the maximum with it; and the
// control-string dialog refuses 51 bytes before it takes a string that then reaches the unit.
#include "E2EMainWindow.h"

#include "SystemManager/IPController/IPCItemDisplay.h"
#include "SystemManager/IPController/IPCStatusHub.h"
#include "SystemManager/IPController/IPCUnitManager.h"
#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManager.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"
#include "UnitFirmware/Core/VBBox.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <iostream>

namespace test_e2e_switch_editor {

namespace {

using cSCS = cSoftControlSetting;

class E2ESwitchEditor : public cE2EMainWindow
{
protected:
    cIPCtlrManager* Manager()
    {
        cVBBox* unit = SM().OfflineUnit();
        cIPCtlrManagerHolderBase* holder =
            unit && unit->GetAudioCore() ? unit->GetAudioCore()->GetIPCtlrManagerHolder() : nullptr;
        return holder ? dynamic_cast<cIPCtlrManager*>(holder->GetManager(0, 0)) : nullptr;
    }
    cSCS UnitRecord(int item, bool press)
    {
        cSyscallMessagesPollLocker lock;
        cIPCtlrManager* manager = Manager();
        if (!manager)
            return cSCS();
        return press ? manager->PressSetting(0, UBYTE(item)) : manager->ReleaseSetting(0, UBYTE(item));
    }
    // Clicks cell k of the open picker: channel k, the grids keeping every channel's place.
    bool ClickCell(int param1)
    {
        QQuickItem* cell = nullptr;
        return WaitFor([&] {
                   cell = qobject_cast<QQuickItem*>(FindIn(Picker(), [&](QObject* o) {
                       return o->objectName() == QStringLiteral("cell%1").arg(param1) && Shown(o);
                   }));
                   return cell != nullptr;
               }, UI_WAIT_MS) &&
               ClickItem(cell);
    }
    // Clicks the button that opens a picker until one shows, as a user clicks again when a
    // click falls while the editor takes the unit's answer to the last change. It clicks again
    // only while no picker is showing, opening or not, so that a late one never takes the click.
    bool OpenPicker(QString const& button)
    {
        QElapsedTimer waited;
        waited.start();
        do {
            if (!Click(button))
                return false;
            if (WaitFor([&] { return PickerShowing(); }, 3000))
                return WaitFor([&] { return Picker() != nullptr; }, UI_WAIT_MS);
            std::cerr << "no picker after a click on " << button.toStdString() << "; clicking again\n";
            CloseStrayList();
        } while (waited.elapsed() < UI_WAIT_MS);
        return false;
    }
    // A click that falls while the page still lays out the rows of the function just chosen
    // can land on the row that moved under it and open that row's list, whose modal overlay
    // then takes every later click. A user closes the list (Escape) and clicks again.
    void CloseStrayList()
    {
        auto const stray = [this] {
            return FindIn(Window(), [](QObject* o) {
                return o->inherits("QQuickPopup") && o->property("visible").toBool() && !IsPicker(o);
            });
        };
        if (QObject* list = stray()) {
            std::cerr << "a list of " << (list->parent() ? list->parent()->objectName().toStdString() : std::string())
                      << " took the click; closing it\n";
            QTest::keyClick(Window(), Qt::Key_Escape);
            if (!WaitFor([&] { return stray() == nullptr; }, 2000))
                QMetaObject::invokeMethod(list, "close");
            WaitFor([&] { return stray() == nullptr; }, UI_WAIT_MS);
        }
    }
    bool PickerShowing() const { return PickerWith("visible") != nullptr; }
    // The picker dialog open on the page (the page's own or the window's).
    QObject* Picker() const { return PickerWith("opened"); }
    // The page's or the window's picker dialog whose property of that name holds.
    QObject* PickerWith(char const* state) const
    {
        return FindIn(Window(), [state](QObject* o) { return o->property(state).toBool() && IsPicker(o); });
    }
    static bool IsPicker(QObject* o)
    {
        return QString::fromLatin1(o->metaObject()->className()).startsWith(QLatin1String("GridSelectionTabs"));
    }
    bool PickerOK()
    {
        QObject* popup = Picker();
        return ClickItem(In(popup, QStringLiteral("okButton"))) && WaitFor([&] { return !Shown(popup); }, UI_WAIT_MS);
    }
    // Types into the control-string dialog's text box as a user does.
    bool TypeString(QString const& text)
    {
        QQuickItem* box = Item(QStringLiteral("ipcControlStringText"));
        auto* edit = box ? box->property("textEdit").value<QQuickItem*>() : nullptr;
        if (!edit || !ClickItem(box) || !WaitFor([edit] { return edit->hasActiveFocus(); }, UI_WAIT_MS))
            return false;
        QMetaObject::invokeMethod(edit, "selectAll");
        QTest::keyClick(Window(), Qt::Key_Delete);
        for (QChar const c : text)
            QTest::keyClick(Window(), c.toLatin1());
        QCoreApplication::processEvents();
        return box->property("text").toString() == text;
    }
    bool OKEnabled()
    {
        QQuickItem* ok = In(Find(QStringLiteral("ipcControlStringOKCancel")), QStringLiteral("okButton"));
        return ok && ok->isEnabled();
    }
};

TEST_F(E2ESwitchEditor, AKeysPressReleasePagingAndControlStringAreSetOnThePageAndReachTheUnit)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX32Button")));
    ASSERT_TRUE(SelectFirstRP6Slot());
    cIPCUnitManager* mirror = SM().ipcHub() ? SM().ipcHub()->selectedUnitManager() : nullptr;
    ASSERT_NE(mirror, nullptr);

    ASSERT_TRUE(Click("ipcSwitch_2_0"));
    ASSERT_TRUE(WaitShown("ipcSwitchFunction"));
    int const key = mirror->SelectedSwitchNumber();
    ASSERT_GE(key, 0);

    // Press: input 4 muted by toggling.
    ASSERT_TRUE(ChooseInComboBox("ipcSwitchFunction", "I/P Mute"));
    ASSERT_TRUE(OpenPicker("ipcSwitchInput"));
    Screenshot(QStringLiteral("switch_editor_input_picker"));
    ASSERT_TRUE(ClickCell(3));
    ASSERT_TRUE(WaitFor([&] { return Text("ipcSwitchInput").startsWith(QLatin1String("4")); }, UI_WAIT_MS))
        << Text("ipcSwitchInput").toStdString();
    EXPECT_EQ(Find("ipcSwitchMuteType")->property("button").value<QObject*>()->property("text").toString(),
              QStringLiteral("Toggle"));
    // Release: the same input set off.
    ASSERT_TRUE(Click("ipcSwitchTab1"));
    ASSERT_TRUE(ChooseInComboBox("ipcSwitchFunction", "I/P Mute"));
    ASSERT_TRUE(OpenPicker("ipcSwitchInput"));
    ASSERT_TRUE(ClickCell(3));
    ASSERT_TRUE(ChooseInComboBox("ipcSwitchMuteType", "Set Mute Off"));

    cSCS press;
    press.SetMute(cSCS::INPUT_MUTE, cSCS::sMuteData{3, 0, cSCS::MUTE_TOGGLE, false});
    cSCS release;
    release.SetMute(cSCS::INPUT_MUTE, cSCS::sMuteData{3, 0, cSCS::MUTE_SET_OFF, false});
    EXPECT_TRUE(WaitFor([&] { return UnitRecord(key, true) == press && UnitRecord(key, false) == release; }, 20000))
        << "unit: " << UnitRecord(key, true).GetFunction() << " / " << UnitRecord(key, false).GetFunction();
    EXPECT_TRUE(WaitFor([&] {
        return mirror->getSwitchItemDisplay(2, 0)->text() == QStringLiteral("Ip 4 Mute Tog\nRls: Ip 4 Mute Off");
    }, UI_WAIT_MS)) << mirror->getSwitchItemDisplay(2, 0)->text().toStdString();
    Screenshot(QStringLiteral("switch_editor_release"));

    // Paging from zones 1, 2, 5, 9 and 12: the press alone, so the tabs go.
    ASSERT_TRUE(Click("ipcSwitchTab0"));
    ASSERT_GE(SM().numberOfZones(), 12);
    ASSERT_TRUE(ChooseInComboBox("ipcSwitchFunction", "Paging"));
    ASSERT_TRUE(WaitFor([&] { return !Shown("ipcSwitchTab1"); }, UI_WAIT_MS));
    EXPECT_EQ(Text("ipcSwitchPagingZones"), QStringLiteral("No Zones Set"));
    ASSERT_TRUE(OpenPicker("ipcSwitchPagingZones"));
    for (int zone : {0, 1, 4, 8, 11})
        ASSERT_TRUE(ClickCell(zone)) << zone;
    ASSERT_TRUE(PickerOK());
    EXPECT_TRUE(WaitFor([&] { return Text("ipcSwitchPagingZones") == QStringLiteral("Zn 1,2,5,9..."); }, UI_WAIT_MS))
        << Text("ipcSwitchPagingZones").toStdString();
    EXPECT_TRUE(WaitFor([&] {
        cSCS const record = UnitRecord(key, true);
        if (record.GetFunction() != cSCS::PAGING)
            return false;
        cSCS::sPagingData const paging = record.GetPagingData();
        return paging.mZones[0] && paging.mZones[1] && paging.mZones[4] && paging.mZones[8] && paging.mZones[11] &&
               !paging.mZones[2];
    }, 20000));
    Screenshot(QStringLiteral("switch_editor_paging"));

    // A level step whose minimum is typed above its maximum takes the maximum up with it.
    ASSERT_TRUE(ChooseInComboBox("ipcSwitchFunction", "I/P Level Up"));
    ASSERT_TRUE(WaitShown("ipcSwitchMinLevel"));
    QString shown;
    ASSERT_TRUE(TypeValue("ipcSwitchMaxLevel", "-10", &shown));
    ASSERT_TRUE(TypeValue("ipcSwitchMinLevel", "0", &shown));
    EXPECT_TRUE(WaitFor([&] {
        cSCS const record = UnitRecord(key, true);
        return record.GetFunction() == cSCS::INPUT_LEVEL_UP && record.GetLevelData().mRangeMinimum == 32768 &&
               record.GetLevelData().mRangeMaximum == 32768;
    }, 20000)) << "unit: " << UnitRecord(key, true).GetLevelData().mRangeMinimum << " to "
               << UnitRecord(key, true).GetLevelData().mRangeMaximum;
    Screenshot(QStringLiteral("switch_editor_level"));

    // External Control: 51 bytes are refused, 3 are sent.
    ASSERT_TRUE(ChooseInComboBox("ipcSwitchFunction", "External Control"));
    ASSERT_TRUE(Click("ipcSwitchChangeString"));
    ASSERT_TRUE(WaitShown("ipcControlStringDialog"));
    EXPECT_EQ(Text("ipcControlStringTitle"), QStringLiteral("Enter External Control String"));
    QStringList bytes;
    for (int i = 0; i < 51; ++i)
        bytes << QStringLiteral("7F");
    ASSERT_TRUE(TypeString(bytes.join(QLatin1Char(' '))));
    EXPECT_EQ(Text("ipcControlStringMessage"), QStringLiteral("String exceeded maximum byte length of 50"));
    EXPECT_FALSE(OKEnabled());
    Screenshot(QStringLiteral("switch_editor_string_too_long"));
    ASSERT_TRUE(TypeString(QStringLiteral("F0 7F 01")));
    EXPECT_EQ(Text("ipcControlStringMessage"), QString());
    ASSERT_TRUE(OKEnabled());
    ASSERT_TRUE(ClickItem(In(Find(QStringLiteral("ipcControlStringOKCancel")), QStringLiteral("okButton"))));
    EXPECT_TRUE(WaitGone("ipcControlStringDialog", UI_WAIT_MS));
    cSCS midi;
    UBYTE const sent[] = {0xF0, 0x7F, 0x01};
    midi.SetMIDIString(sent, 3);
    EXPECT_TRUE(WaitFor([&] { return UnitRecord(key, true) == midi; }, 20000))
        << "unit: " << UnitRecord(key, true).GetFunction();
    EXPECT_TRUE(WaitFor([&] { return Text("ipcSwitchString") == QStringLiteral("F0,7F,01"); }, UI_WAIT_MS))
        << Text("ipcSwitchString").toStdString();
}

} // namespace
} // namespace test_e2e_switch_editor
