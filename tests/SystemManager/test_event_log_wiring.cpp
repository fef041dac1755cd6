// The system manager's event logs in the running application core: the application's own
// entries reach its lists through the local client and the application's "Event Log Server",
// an error of the current run raises the alarm once, the export names what it holds, and an
// export that cannot be written is told to the user in the main dialog.
#include "AppCoreFixture.h"
#include "BuilderWait.h"

#include "QtGUIComponents/EventLogItem.h"
#include "TWNet/Core/Trace.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

namespace test_event_log_wiring {

namespace {

bool Holds(QList<QObject*> const& items, QString const& text)
{
    for (QObject* o : items)
        if (static_cast<cEventLogItem*>(o)->text().contains(text))
            return true;
    return false;
}

class EventLogWiringTest : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }
};

TEST_F(EventLogWiringTest, TheApplicationsEntriesReachTheListsAndTheExport)
{
    // Logged before this system manager exists: it arrives in the prior list.
    TRACE_ERR("wiring prior error");
    mSystemManager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mSystemManager = std::make_unique<cSystemManager>();
    QSignalSpy errors(&SM(), &cSystemManager::errorOccurred);
    QSignalSpy localChanged(&SM(), &cSystemManager::eventLogLocalChanged);

    // The alarms raised for this entry (the run may have logged other errors before).
    auto alarms = [&] {
        int n = 0;
        QList<QObject*> const combined = SM().eventLogCombined();
        for (QList<QVariant> const& e : errors) {
            int const index = e.at(0).toInt();
            if (index >= 0 && index < combined.size() &&
                static_cast<cEventLogItem*>(combined[index])->text().contains("wiring prior error")) {
                EXPECT_EQ(e.at(1).toString(), "Error occurred, review Event Logs for more information");
                ++n;
            }
        }
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return Holds(SM().eventLogCombined(), "wiring prior error"); }, 30000));
    ASSERT_TRUE(WaitFor([&] { return alarms() >= 1; }, 2000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(alarms(), 1);   // once, though it went through the queued hand-over
    EXPECT_TRUE(Holds(SM().eventLogLocal(), "wiring prior error"));
    // The page shows the message alone: the trace's source location is for the console.
    for (QObject* o : SM().eventLogLocal()) {
        QString const text = static_cast<cEventLogItem*>(o)->text();
        if (text.contains("wiring prior error"))
            EXPECT_EQ(text, "ERROR: wiring prior error");
    }
    EXPECT_GE(localChanged.count(), 1);

    // A new event of the running application.
    QSignalSpy local(&SM(), &cSystemManager::localEventOccurred);
    TRACE_NOTIF("wiring new notification");
    ASSERT_TRUE(WaitFor([&] { return Holds(SM().eventLogLocal(), "wiring new notification"); }, 30000));
    EXPECT_GE(local.count(), 1);
    EXPECT_TRUE(SM().eventLogUnit().isEmpty());

    // The export, read back; the busy flag the page raised is cleared.
    QTemporaryDir dir;
    QString const path = dir.filePath("events.txt");
    QSignalSpy dialog(&SM(), &cSystemManager::showMainDialogSignal);
    SM().setBusy(true);
    ASSERT_TRUE(SM().writeEventLogs(QUrl::fromLocalFile(path)));
    EXPECT_FALSE(SM().isBusy());
    // The user is told that the export was written.
    ASSERT_EQ(dialog.count(), 1);
    EXPECT_EQ(dialog.first().at(0).toString(), "Event log export complete");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QString const text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("System Manager Event Logs V1.31 - Rev. 76070\nNot connected to unit\n")) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains("NOTIFICATION)      :wiring new notification\n"));
    EXPECT_TRUE(text.contains("ERROR: wiring prior error\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("file:///")) << text.toStdString();
    EXPECT_FALSE(text.contains("######################  Unit Events"));
}

TEST_F(EventLogWiringTest, ClearLogsHidesWhatCameBeforeAlsoForAFreshSystemManager)
{
    TRACE_NOTIF("wiring before clearing");
    ASSERT_TRUE(WaitFor([&] { return Holds(SM().eventLogLocal(), "wiring before clearing"); }, 30000));
    // The marker goes to the server over a link of its own, queued after the one that brings the
    // events: on a loaded machine the events can arrive before that link is made.
    ASSERT_TRUE(nTestEvents::WaitForBuilder(30000));
    QSignalSpy suppressed(&SM(), &cSystemManager::oldEventsSuppressed);
    SM().suppressOldEvents();
    EXPECT_EQ(suppressed.count(), 1);
    // The marker goes through the application's server and comes back as a logged event.
    ASSERT_TRUE(WaitFor([&] { return !Holds(SM().eventLogLocal(), "wiring before clearing"); }, 30000));
    EXPECT_FALSE(Holds(SM().eventLogCombined(), "wiring before clearing"));
    TRACE_NOTIF("wiring after clearing");
    ASSERT_TRUE(WaitFor([&] { return Holds(SM().eventLogLocal(), "wiring after clearing"); }, 30000));

    // A fresh system manager reads the marker back with the prior list: hidden again.
    mSystemManager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mSystemManager = std::make_unique<cSystemManager>();
    ASSERT_TRUE(WaitFor([&] { return Holds(SM().eventLogLocal(), "wiring after clearing"); }, 30000));
    EXPECT_FALSE(Holds(SM().eventLogLocal(), "wiring before clearing"));
    EXPECT_FALSE(Holds(SM().eventLogCombined(), "wiring before clearing"));

    // The export still holds the hidden entry.
    QTemporaryDir dir;
    ASSERT_TRUE(SM().writeEventLogs(QUrl::fromLocalFile(dir.filePath("events.txt"))));
    QFile file(dir.filePath("events.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("wiring before clearing"));
}

TEST_F(EventLogWiringTest, AnExportThatCannotBeWrittenIsToldToTheUser)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString const path = dir.filePath("file/events.txt");   // under a plain file: never a folder
    QSignalSpy dialog(&SM(), &cSystemManager::showMainDialogSignal);
    SM().setBusy(true);
    EXPECT_FALSE(SM().writeEventLogs(QUrl::fromLocalFile(path)));
    EXPECT_FALSE(SM().isBusy());   // cleared first, so the dialog is not held back
    ASSERT_EQ(dialog.count(), 1);
    EXPECT_EQ(dialog.first().at(0).toString(), "Unable to write event log to " + path);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace

}  // namespace test_event_log_wiring
