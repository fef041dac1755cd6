// The e-mail settings popup of the real main window with an offline ZRX-16: it opens with what
// the unit reports, what the user types is put back by Cancel (after asking), OK applies it to
// the unit's store, and the next run of the offline unit reports it again. An offline unit
// mails nothing: the popup says so and offers no test mail, for the program's own unit (nor a
// password field) and for one in another program reached by its address.
#include "E2EMainWindow.h"

#include "UnitFirmware/Core/Services/EmailNotificationManager.h"
#include "UnitFirmware/Core/VBBox.h"

#include <gtest/gtest.h>

namespace test_e2e_email_settings {

namespace {

class E2EEmailSettings : public cE2EMainWindow
{
protected:
    cEmailNotificationBackend* Backend() { return SM().emailNotificationBackend(); }

    bool RunOfflineAndOpenThePopup()
    {
        if (!RunOffline(QStringLiteral("runOfflineZRX16Button")) || !Click("tabConfigure") ||
            !WaitShown("unitConfigManagement"))
            return false;
        // The unit's report has arrived once the backend's copy is the unit's (its connection
        // type, TCP, differs from the backend's own start value).
        if (!WaitFor([this] { return Backend() && Backend()->connectionType() == 0; }, 30000))
            return false;
        return OpenPopup();
    }
    bool OpenPopup() { return Click("emailNotificationButton") && WaitShown("emailNotificationPopup"); }

    // The text box of a labelled field, typed over as a user does.
    bool TypeInto(QString const& field, QString const& text)
    {
        QString shown;
        return TypeValue(field, text, &shown) && shown == text;
    }
    bool TypePort(int port)
    {
        QQuickItem* box = Item("smtpPortSpinBox");
        auto* editor = box ? box->property("contentItem").value<QQuickItem*>() : nullptr;
        if (!ClickItem(editor) || !WaitFor([editor] { return editor->hasActiveFocus(); }, UI_WAIT_MS))
            return false;
        QMetaObject::invokeMethod(editor, "selectAll");
        QTest::keyClick(Window(), Qt::Key_Delete);
        for (QChar const c : QString::number(port))
            QTest::keyClick(Window(), c.toLatin1());
        QTest::keyClick(Window(), Qt::Key_Return);
        QCoreApplication::processEvents();
        return box->property("value").toInt() == port;
    }
    bool Choose(QString const& combo, QString const& text) { return ChooseInComboBox(combo, text); }
    bool Answer(QString const& dialog, QString const& button)
    {
        auto* item = In(Find(dialog), button);
        return WaitShown(dialog) && ClickItem(item) && WaitGone(dialog, UI_WAIT_MS);
    }
    // The unit's own stored settings.
    cEmailConnectionProfile UnitProfile(QByteArray* receiver = nullptr, int* level = nullptr)
    {
        cSyscallMessagesPollLocker lock;
        cEmailNotificationManager* manager = SM().OfflineUnit()->GetEmailNotificationManager();
        if (receiver)
            *receiver = manager->ReceiverAddress();
        if (level)
            *level = manager->GetTriggerLevel();
        return manager->StoredProfile();
    }
    void FillIn()
    {
        ASSERT_TRUE(TypeInto("smtpServerEdit", "smtp.example.test"));
        ASSERT_TRUE(TypePort(587));
        ASSERT_TRUE(Choose("connectionTypeCombo", "TLS"));
        ASSERT_TRUE(Choose("authTypeCombo", "Auth Login"));
        ASSERT_TRUE(TypeInto("loginNameEdit", "unit16"));
        ASSERT_TRUE(TypeInto("senderEmailEdit", "unit16@example.test"));
        ASSERT_TRUE(TypeInto("senderNameEdit", "Hall B"));
        ASSERT_TRUE(TypeInto("receiverEmailEdit", "ops@example.test"));
        ASSERT_TRUE(TypeInto("receiverNameEdit", "Operations"));
        ASSERT_TRUE(Choose("triggersCombo", "Errors and Notifications"));
    }
};

} // namespace

TEST_F(E2EEmailSettings, SettingsAreRevertedOrAppliedToTheUnitAndComeBackFromItsStore)
{
    ASSERT_TRUE(RunOfflineAndOpenThePopup());
    // What an offline unit offers.
    EXPECT_TRUE(Shown("offlineEmailNote"));
    EXPECT_EQ(Text("offlineEmailNote"), "Note that emails are not sent when running an offline unit");
    EXPECT_FALSE(Shown("sendTestEmailButton"));
    EXPECT_FALSE(Item("passwordEdit")->isEnabled());
    EXPECT_EQ(Item("passwordEdit")->property("echoMode").toInt(), 2);   // TextInput.Password: dots
    // The unit's defaults.
    EXPECT_EQ(Text("smtpServerEdit"), "");
    EXPECT_EQ(Item("smtpPortSpinBox")->property("value").toInt(), 465);
    EXPECT_EQ(Find("connectionTypeCombo")->property("button").value<QObject*>()->property("text").toString(), "TCP");
    EXPECT_EQ(Find("triggersCombo")->property("button").value<QObject*>()->property("text").toString(), "None");
    Screenshot("email_settings_offline_defaults");

    // Nothing changed: Cancel closes without asking.
    ASSERT_TRUE(Click("emailCancelButton"));
    ASSERT_TRUE(WaitGone("emailNotificationPopup"));
    EXPECT_FALSE(Shown("emailDiscardConfirm"));

    // Typed in and cancelled: asked first; Cancel there keeps the popup and what was typed, OK
    // puts the unit's settings back.
    ASSERT_TRUE(OpenPopup());
    FillIn();
    EXPECT_EQ(Backend()->smtpAddressString(), "smtp.example.test");
    EXPECT_EQ(Backend()->smtpPort(), 587);
    EXPECT_EQ(Backend()->connectionType(), 2);
    EXPECT_TRUE(Backend()->settingsChanged());
    Screenshot("email_settings_filled_in");
    ASSERT_TRUE(Click("emailCancelButton"));
    ASSERT_TRUE(WaitShown("emailDiscardConfirm"));
    EXPECT_TRUE(ShowsText("emailDiscardConfirm", "Discard changes?"));
    Screenshot("email_settings_discard_question");
    ASSERT_TRUE(Answer("emailDiscardConfirm", "cancelButton"));
    EXPECT_TRUE(Shown("emailNotificationPopup"));
    EXPECT_EQ(Text("smtpServerEdit"), "smtp.example.test");
    ASSERT_TRUE(Click("emailCancelButton"));
    ASSERT_TRUE(Answer("emailDiscardConfirm", "okButton"));
    ASSERT_TRUE(WaitGone("emailNotificationPopup"));
    EXPECT_EQ(Backend()->smtpAddressString(), "");
    EXPECT_EQ(Backend()->smtpPort(), 465);
    EXPECT_EQ(Backend()->connectionType(), 0);
    EXPECT_EQ(Backend()->loggingLevel(), 0);
    EXPECT_FALSE(Backend()->settingsChanged());
    EXPECT_STREQ(UnitProfile().GetSMTPServer(), "");

    // Typed in and applied: the unit stores it.
    ASSERT_TRUE(OpenPopup());
    EXPECT_EQ(Text("smtpServerEdit"), "");
    FillIn();
    ASSERT_TRUE(Click("emailOkButton"));
    ASSERT_TRUE(WaitGone("emailNotificationPopup"));
    EXPECT_FALSE(Backend()->settingsChanged());
    QByteArray receiver;
    int level = -1;
    ASSERT_TRUE(WaitFor([&] { return QByteArray(UnitProfile(&receiver, &level).GetSMTPServer()) == "smtp.example.test"; },
                        10000));
    cEmailConnectionProfile const stored = UnitProfile(&receiver, &level);
    EXPECT_EQ(stored.GetPort(), 587);
    EXPECT_EQ(stored.GetConnectionType(), 2);
    EXPECT_EQ(stored.GetAuthenticationType(), 1);
    EXPECT_STREQ(stored.GetLoginName(), "unit16");
    EXPECT_STREQ(stored.GetSenderAddress(), "unit16@example.test");
    EXPECT_STREQ(stored.GetSenderName(), "Hall B");
    EXPECT_EQ(DecipherEmailPassword(stored.GetEncipheredPassword()), "");
    EXPECT_EQ(receiver, "ops@example.test");
    EXPECT_EQ(level, 2);

    // The next run of the offline unit reads them from its store and reports them to the page.
    SM().disconnectFromUnit();
    ASSERT_TRUE(WaitFor([this] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 30000));
    // The dialog that tells of the disconnection would keep the next click from the connect page.
    if (WaitShown("mainDialog", 10000))
        ASSERT_TRUE(Click("mainDialogOkButton") && WaitGone("mainDialog", UI_WAIT_MS));
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX16Button")));
    ASSERT_TRUE(Click("tabConfigure"));
    ASSERT_TRUE(WaitFor([this] { return Backend() && Backend()->smtpAddressString() == "smtp.example.test"; }, 30000));
    ASSERT_TRUE(OpenPopup());
    EXPECT_EQ(Text("smtpServerEdit"), "smtp.example.test");
    EXPECT_EQ(Item("smtpPortSpinBox")->property("value").toInt(), 587);
    EXPECT_EQ(Find("connectionTypeCombo")->property("button").value<QObject*>()->property("text").toString(), "TLS");
    EXPECT_EQ(Find("authTypeCombo")->property("button").value<QObject*>()->property("text").toString(), "Auth Login");
    EXPECT_EQ(Text("receiverEmailEdit"), "ops@example.test");
    EXPECT_EQ(Text("receiverNameEdit"), "Operations");
    EXPECT_EQ(Find("triggersCombo")->property("button").value<QObject*>()->property("text").toString(),
              "Errors and Notifications");
    EXPECT_FALSE(Backend()->settingsChanged());
    Screenshot("email_settings_read_back");
    ASSERT_TRUE(Click("emailCancelButton"));
    EXPECT_TRUE(WaitGone("emailNotificationPopup"));
}

// An offline unit on 127.0.0.1 in another process: the page offers the password, which
// travels enciphered, rests in that unit's store and comes back as dots at the next
// connection. That unit mails nothing, and says so as the page links to it: the page shows the
// offline note and offers no test mail, as for the offline unit of its own program.
TEST_F(E2EEmailSettings, ANetworkOfflineUnitKeepsThePasswordAndOffersNoTestMail)
{
    cHelperProcess unit(QStringLiteral("offline_unit"), {QStringLiteral("3")},
                        QProcessEnvironment::systemEnvironment());
    ASSERT_FALSE(WaitLine(unit, QStringLiteral("^READY"), 60000).isEmpty()) << unit.Lines().join('\n').toStdString();
    auto connect = [this] {
        return WaitShown("connectPage") && Type("connectByIPField", "127.0.0.1") && Click("connectByIPButton") &&
               WaitShown("loginDialog", 15000) && Type("loginPasswordField", "") && Click("loginOkButton") &&
               WaitFor([this] { return SM().ConnectionState() == cSystemManager::CONNECTED && !SM().isBusy(); }, 60000);
    };
    ASSERT_TRUE(connect());
    EXPECT_FALSE(SM().isRunningOffline());
    ASSERT_TRUE(Click("tabConfigure"));
    ASSERT_TRUE(WaitFor([this] { return Backend() && Backend()->connectionType() == 0; }, 30000));
    ASSERT_TRUE(WaitFor([this] { return !Backend()->unitSendsEmail(); }, 30000));
    ASSERT_TRUE(OpenPopup());
    EXPECT_TRUE(Shown("offlineEmailNote"));
    EXPECT_FALSE(Shown("sendTestEmailButton"));
    EXPECT_EQ(Text("testEmailStatusText"), "");
    ASSERT_TRUE(Item("passwordEdit")->isEnabled());
    ASSERT_TRUE(TypeInto("smtpServerEdit", "smtp.example.test"));
    ASSERT_TRUE(TypeInto("passwordEdit", "p4ss word"));
    EXPECT_EQ(Backend()->password(), "p4ss word");
    ASSERT_TRUE(TypeInto("receiverEmailEdit", "ops@example.test"));

    Screenshot("email_settings_network_unit");
    EXPECT_TRUE(Backend()->settingsChanged());
    ASSERT_TRUE(Click("emailOkButton"));
    ASSERT_TRUE(WaitGone("emailNotificationPopup"));
    EXPECT_EQ(Backend()->testEmailStatus(), "");

    // Connected again, the unit reports what it stored, the password included.
    SM().disconnectFromUnit();
    ASSERT_TRUE(WaitFor([this] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 30000));
    if (WaitShown("mainDialog", 10000))
        ASSERT_TRUE(Click("mainDialogOkButton") && WaitGone("mainDialog", UI_WAIT_MS));
    ASSERT_TRUE(connect());
    ASSERT_TRUE(Click("tabConfigure"));
    ASSERT_TRUE(WaitFor([this] { return Backend() && Backend()->smtpAddressString() == "smtp.example.test"; }, 30000));
    EXPECT_EQ(Backend()->password(), "p4ss word");
    EXPECT_EQ(Backend()->receiverEmail(), "ops@example.test");
    ASSERT_TRUE(OpenPopup());
    QString const dots = Find("passwordEdit")->property("input").value<QObject*>()->property("displayText").toString();
    ASSERT_EQ(dots.size(), 9);
    EXPECT_EQ(dots, QString(9, dots.at(0)));
    EXPECT_NE(dots.at(0), QLatin1Char('p'));
    EXPECT_FALSE(Backend()->settingsChanged());
    ASSERT_TRUE(Click("emailCancelButton"));
    EXPECT_TRUE(WaitGone("emailNotificationPopup"));
}

} // namespace test_e2e_email_settings
