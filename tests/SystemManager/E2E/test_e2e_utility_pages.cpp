// The firmware updater, user profile and unit time pages of the real main window against a
// ZRX-16 unit in another program on 127.0.0.1: an address where nothing answers, an upload the
// unit cannot unpack (the unit runtime never runs the unpack command), the profile page's
// refusals, and the unit clock shifted by an hour.
#include "E2EMainWindow.h"
#include "HelperProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_e2e_utility_pages {

namespace {

class E2EUtilityPages : public cE2EMainWindow
{
protected:
    bool Connected() const
    {
        return mSystemManager->ConnectionState() == cSystemManager::CONNECTED && !mSystemManager->isBusy() &&
               Shown("unitStatusPage");
    }
    // A labelled text field of the pages, typed over as a user does.
    bool TypeField(QString const& name, QString const& text)
    {
        QString shown;
        return TypeValue(name, text, &shown) && shown == text;
    }
    bool WriteFile(QString const& path, QByteArray const& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};

} // namespace

TEST_F(E2EUtilityPages, FirmwareUpdaterProfilesAndUnitTime)
{
    // ---- the firmware updater, from the connect page; nothing listens yet
    QTemporaryDir resources;
    ASSERT_TRUE(resources.isValid());
    ASSERT_TRUE(WriteFile(resources.filePath("PackagedFirmware/BrindletUnitVersion"), "V1.31\n"));
    ASSERT_TRUE(WriteFile(resources.filePath("PackagedFirmware32/Firmware.tar.xz"), QByteArray(200000, 'f')));
    cUpdaterBackend* updater = SM().updaterBackend();
    updater->SetResourcesFolder(resources.path());
    ASSERT_TRUE(WaitShown("connectPage"));
    ASSERT_TRUE(Click("firmwareUpdaterButton"));
    ASSERT_TRUE(WaitShown("updateRequiredDialog"));
    EXPECT_FALSE(Shown("noFirmwareText"));
    ASSERT_TRUE(Click("updateAddressRadio"));
    ASSERT_TRUE(Type("updateAddressField", "127.0.0.2"));
    ASSERT_TRUE(Type("updatePasswordField", ""));
    Screenshot("firmware_updater_select_unit");
    ASSERT_TRUE(Click("updateStartButton"));
    EXPECT_EQ(TakeMainDialog(), "Unable to contact unit");
    EXPECT_TRUE(Shown("updateRequiredDialog"));   // the user may correct the address

    // The unit (listening on every loopback address) comes up.
    cHelperProcess unit(QStringLiteral("offline_unit"), {QStringLiteral("3")}, QProcessEnvironment::systemEnvironment());
    ASSERT_FALSE(WaitLine(unit, QStringLiteral("^READY"), 60000).isEmpty()) << unit.Lines().join('\n').toStdString();
    ASSERT_TRUE(Type("updateAddressField", "127.0.0.1"));
    ASSERT_TRUE(Click("updateStartButton"));
    ASSERT_TRUE(WaitShown("updateDialog"));
    ASSERT_TRUE(WaitFor([updater] { return updater->finishedUpload(); }, 60000)) << updater->updateStatus().toStdString();
    EXPECT_TRUE(Text("updateStatusText").startsWith("Unable to update (Error: Could not extract firmware"))
        << Text("updateStatusText").toStdString();
    EXPECT_FALSE(updater->readyToUpdate());
    Screenshot("firmware_updater_unable");
    ASSERT_TRUE(ClickItem(In(Find("updateDialog"), "cancelButton")));
    ASSERT_TRUE(WaitGone("updateDialog"));

    // ---- connected: the profile page
    ASSERT_TRUE(Type("connectByIPField", "127.0.0.1"));
    ASSERT_TRUE(Click("connectByIPButton"));
    ASSERT_TRUE(WaitShown("loginDialog", 15000));
    ASSERT_TRUE(Type("loginPasswordField", QString()));
    ASSERT_TRUE(Click("loginOkButton"));
    ASSERT_TRUE(WaitFor([&] { return Connected(); }, 60000)) << Text("mainDialogText").toStdString();
    ASSERT_TRUE(Click("tabConfigure"));
    ASSERT_TRUE(Click("configureTabProfiles"));
    ASSERT_TRUE(WaitShown("profileList"));
    EXPECT_EQ(Text("profileLine0"), "Admin");
    EXPECT_EQ(Text("profileLine1"), "User 2 (inactive)");
    EXPECT_FALSE(Shown("profileLine4"));   // a ZRX-16 keeps 4 profiles
    ASSERT_TRUE(Click("profileLine1"));
    EXPECT_EQ(Text("selectedUserName"), "User 2");
    Screenshot("user_profiles_page");

    // A wrong administrator password.
    ASSERT_TRUE(Click("changePasswordButton"));
    ASSERT_TRUE(WaitShown("passwordPopup"));
    ASSERT_TRUE(TypeField("adminPasswordField", "wrong"));
    ASSERT_TRUE(TypeField("newPasswordField", "pw2"));
    ASSERT_TRUE(TypeField("confirmPasswordField", "pw"));
    EXPECT_TRUE(ShowsText("passwordPopup", "Passwords must match"));
    EXPECT_FALSE(In(Find("passwordOkCancel"), "okButton")->isEnabled());
    ASSERT_TRUE(TypeField("confirmPasswordField", "pw2"));
    Screenshot("user_profiles_password");
    ASSERT_TRUE(ClickItem(In(Find("passwordOkCancel"), "okButton")));
    EXPECT_EQ(TakeMainDialog(), "Failed to change password (admin password incorrect)");

    // Blank and taken names.
    ASSERT_TRUE(Click("changeUserNameButton"));
    ASSERT_TRUE(WaitShown("namePopup"));
    ASSERT_TRUE(TypeField("newUserNameField", ""));
    EXPECT_TRUE(ShowsText("namePopup", "User name cannot be blank"));
    ASSERT_TRUE(TypeField("newUserNameField", "User 3"));
    EXPECT_TRUE(ShowsText("namePopup", "User name already in use"));
    EXPECT_FALSE(In(Find("nameOkCancel"), "okButton")->isEnabled());
    Screenshot("user_profiles_name_in_use");
    ASSERT_TRUE(TypeField("newUserNameField", "Lobby"));
    ASSERT_TRUE(TypeField("nameAdminPasswordField", ""));
    ASSERT_TRUE(ClickItem(In(Find("nameOkCancel"), "okButton")));
    ASSERT_TRUE(WaitFor([&] { return Text("profileLine1") == "Lobby (inactive)"; }, UI_WAIT_MS));

    // ---- the unit time
    ASSERT_TRUE(Click("configureTabUnit"));
    ASSERT_TRUE(Click("unitTimeButton"));
    ASSERT_TRUE(WaitShown("unitTimeText"));
    cDateTimeUIManager* clock = SM().dateTimeManager();
    ASSERT_NE(clock, nullptr);
    ASSERT_TRUE(WaitFor([clock] { return clock->year() > 0; }, 10000));
    EXPECT_TRUE(clock->liveUpdatesActive());
    QDateTime const before = clock->UnitDateTime();
    ASSERT_TRUE(Click("unitTimePlusButton"));
    ASSERT_TRUE(WaitFor([&] { return !SM().isBusy() && clock->UnitDateTime().secsTo(before) < -3500; }, 10000));
    EXPECT_LT(std::llabs(before.secsTo(clock->UnitDateTime()) - 3600), 10);
    EXPECT_EQ(Text("unitTimeText"), "Unit  time: " + clock->unitTimeString());
    Screenshot("unit_time_page");

    // The editor opens on the unit's date; OK sets what it shows.
    ASSERT_TRUE(Click("editUnitTimeButton"));
    ASSERT_TRUE(WaitShown("editUnitTimePopup"));
    EXPECT_EQ(Text("yearReadout"), QStringLiteral("Year: %1").arg(clock->year()));
    EXPECT_EQ(Text("dayReadout"), QStringLiteral("Day: %1").arg(clock->day()));
    Screenshot("unit_time_editor");
    int const hour = clock->hour();
    ASSERT_TRUE(ClickItem(In(Find("editTimeOkCancel"), "okButton")));
    ASSERT_TRUE(WaitGone("editUnitTimePopup"));
    ASSERT_TRUE(WaitFor([&] { return !SM().isBusy(); }, 10000));
    EXPECT_EQ(clock->hour(), hour);
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace test_e2e_utility_pages
