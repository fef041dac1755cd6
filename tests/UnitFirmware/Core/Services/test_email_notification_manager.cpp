// The unit's e-mail notification manager in one program with the real event logger and the
// "Event Log Server" it watches, a sender queue of the test's own and a clock the test drives:
// when notification mails leave and what they say, which entries mail at each trigger level,
// the scheduled logs request, the log-copy time-out, and the settings: kept across a restart,
// passed on to other pages, reported as status, and refused when a peer sends them malformed.
#include "UnitFirmware/Core/Services/EmailNotificationManager.h"
#include "UnitFirmware/Core/Services/EmailNotificationQueue.h"

#include "Common/EventLogServer.h"
#include "Common/EventLogger.h"
#include "Common/FileLocations.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "HelperProcess.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <memory>
#include <vector>

namespace test_email_notification_manager {

namespace {

using cManager = cEmailNotificationManager;
using namespace EventLogger;

constexpr int WAIT_MS = 20000;   // only a fault takes this long

// Timers that fire only when the test moves the clock on, in due order.
class cDrivenClock : public cManager::cTimerSource
{
public:
    void StartSingleShot(int milliseconds, QObject* context, std::function<void()> expiry) override
    {
        mTimers.push_back({mNow + milliseconds, ++mSequence, QPointer<QObject>(context), std::move(expiry)});
    }
    qint64 Now() const { return mNow; }
    int Pending() const { return int(mTimers.size()); }
    // Moves to `to`, running every timer that falls due on the way; settle() runs after each.
    void AdvanceTo(qint64 to, std::function<void()> const& settle)
    {
        for (;;) {
            auto next = std::min_element(mTimers.begin(), mTimers.end(), [](sTimer const& a, sTimer const& b) {
                return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
            });
            if (next == mTimers.end() || next->due > to)
                break;
            sTimer const timer = *next;
            mTimers.erase(next);
            mNow = timer.due;
            if (timer.context)
                timer.expiry();
            settle();
        }
        mNow = to;
    }

private:
    struct sTimer {
        qint64 due;
        int sequence;
        QPointer<QObject> context;
        std::function<void()> expiry;
    };
    qint64 mNow = 0;
    int mSequence = 0;
    std::vector<sTimer> mTimers;
};

struct sMail {
    cEmailConnectionProfile profile;
    QByteArray address;
    QByteArray name;
    QString subject;
    QString body;
    bool passToUI = false;
    qint64 at = 0;
};

// The sender's queue: keeps each mail with the driven clock's time; outcomes are sent by the test.
class cFakeSender : public QObject, public cEmailNotificationQueue
{
    Q_OBJECT
public:
    explicit cFakeSender(cDrivenClock& clock) : mClock(clock) {}
    void QueueEmail(cEmailConnectionProfile const& profile, QByteArray const& address, QByteArray const& name,
                    QString const& subject, QString const& body, bool passToUI) override
    {
        QMutexLocker lock(&mMutex);
        mMails.push_back({profile, address, name, subject, body, passToUI, mClock.Now()});
    }
    QVector<sMail> Mails() const
    {
        QMutexLocker lock(&mMutex);
        return mMails;
    }

signals:
    void messageResult(bool PassToUI, bool Error, QString Result);

private:
    cDrivenClock& mClock;
    mutable QMutex mMutex;
    QVector<sMail> mMails;
};

// An event-log server that hands out events and an empty prior list but never answers a copy
// request.
class cSilentLogServer : public cRecordingNetObject
{
public:
    cSilentLogServer() : cRecordingNetObject(cManager::EVENT_LOG_SERVER_NAME, EventLogProtocol::NUMBER_OF_PARAMETERS) {}
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override
    {
        if (sourceMethod != EventLogProtocol::PRIOR_EVENTS)
            return;
        cTWNetMessage part(3);
        part.SetLength(3);
        part.SetDataBufferUBYTE(1, 0);   // the last part, no events
        part.SetDataBufferUWORD(0, 1);
        part.mConnectionId = connectionId;
        part.mDestination = handle;
        part.mSource = GetHandle();
        part.mMethod = destinationMethod;
        SyscallSendMessage(part);
    }
    void Log(QByteArray const& text, eEventLogLevel level)
    {
        sTraceEvent event;
        event.time = QDateTime::currentDateTime();
        event.SetText(text);
        event.level = level;
        event.param2 = ++mSequence;
        cTWNetMessage message(event.PackTWNetMessageLength());
        message.SetLength(event.PackTWNetMessageLength());
        event.PackTWNetMessage(message, 0);
        message.mConnectionId = LOCAL_CONNECTION_ID;
        message.mSource = GetHandle();
        message.mMethod = EventLogProtocol::NEW_EVENT;
        cSyscallMessagesPollLocker lock;
        InformOtherObjects(message);
    }

private:
    int mSequence = 0;
};

QByteArray Bytes(cTWNetMessage const& message)
{
    return QByteArray(reinterpret_cast<char const*>(message.GetDataBuffer()), message.GetLength());
}

cEmailConnectionProfile ServerProfile(UBYTE connectionType = 2, UBYTE authType = 1)
{
    auto const password = EncipherEmailPassword(QStringLiteral("relay secret"));
    return cEmailConnectionProfile("smtp.example.test", 587, "unit7", password.data(), "unit7@example.test",
                                   "Unit Seven", connectionType, authType);
}

// The server configuration as a page sends it: the full profile, the level, the receiver.
QByteArray ServerConfig(cEmailConnectionProfile const& profile, UBYTE level, QByteArray const& address,
                        QByteArray const& name)
{
    cTWNetMessage message;
    message.SetLength(UWORD(profile.GetConnectionProfileMessageSize()));
    int offset = 0;
    profile.PackConnectionProfileMessage(message, offset);
    return Bytes(message) + char(level) + address + '\0' + name + '\0';
}

// The prompting entries' texts and the logs' texts of a notification mail, each newest first.
struct sBody {
    QStringList prompting;
    QString logsHeader;
    QStringList logs;
};

QString EntryText(QString const& line)
{
    static QRegularExpression const form(
        QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d  \\((HISTORY|NOTIFICATION|ERROR|DIAGNOSTIC)\\) *:(.*)$"));
    auto const match = form.match(line);
    return match.hasMatch() ? match.captured(2) : QStringLiteral("<malformed line: %1>").arg(line);
}

sBody ParseBody(QString const& body)
{
    sBody parsed;
    QStringList const lines = body.split(QLatin1Char('\n'));
    int i = 0;
    if (i < lines.size() && lines[i] == QLatin1String("Email prompted by:")) {
        for (++i; i < lines.size() && !lines[i].isEmpty(); ++i)
            parsed.prompting << EntryText(lines[i]);
        i += 2;   // the blank line behind the list and the one the "\n\n" adds
    }
    if (i < lines.size())
        parsed.logsHeader = lines[i++];
    for (; i < lines.size() && !lines[i].isEmpty(); ++i)
        parsed.logs << EntryText(lines[i]);
    return parsed;
}

void WriteLogFile(QString const& path, int first, int last)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&file);
    out.setCodec("UTF-8");
    for (int n = first; n <= last; ++n) {
        sTraceEvent event;
        event.time = QDateTime(QDate(2024, 3, 5), QTime(1, 2, 3)).addSecs(n);
        event.SetText(QByteArray("entry ") + QByteArray::number(n));
        event.level = EVENT_LOG_LEVEL_EVENT;
        event.param1 = -1;
        out << event;
    }
}

class EmailNotificationManagerTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cTempHome::Path();
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mLogFolder = mDir.path() + "/EventLogs";
        QDir().mkpath(mLogFolder);
        mStorePath = mDir.filePath("nv.bin");
        mStore = std::make_unique<cNonVolatileStorageManager>(mStorePath, 4096, false, false);
        cSyscallMessagesPollLocker lock;
        mPage = std::make_unique<cRecordingNetObject>("Settings Page", 3);
        mOtherPage = std::make_unique<cRecordingNetObject>("Other Settings Page", 3);
    }
    void TearDown() override
    {
        StopManager();
        {
            cSyscallMessagesPollLocker lock;
            delete mServer;
            mServer = nullptr;
            mSilentServer.reset();
            mPage.reset();
            mOtherPage.reset();
        }
        delete mController;
        mController = nullptr;
        mStore.reset();
        cSyscallFixture::TearDown();
    }

    // The unit's logger writing into the log folder, and its server.
    void StartLog()
    {
        mLogger = new cFileEventLogger(QDir(mLogFolder), cFileLocations::UnitEventLogFileName(),
                                       QDir(cFileLocations::EventExportDirectory()), 20);
        mController = new cEventLoggerController(mLogger);
        mLogger->WaitForInitComplete();
        cSyscallMessagesPollLocker lock;
        mServer = new cEventLogServer(cManager::EVENT_LOG_SERVER_NAME);
    }
    void StartManager(bool withEventLog = true)
    {
        {
            cSyscallMessagesPollLocker lock;
            mManager = new cManager("Email Notification Manager", QStringLiteral("Unit 7"), !withEventLog, *mStore,
                                    &mClock);
        }
        mManager->SetEmailNotificationSender(&mSender);
        ASSERT_TRUE(PumpUntilLinked());
        if (withEventLog)
            ASSERT_TRUE(Drive([&] { return mManager->GetEventLogClient()->IsPriorListComplete(); }));
    }
    void StopManager()
    {
        if (!mManager)
            return;
        {
            cSyscallMessagesPollLocker lock;
            delete mManager;
            mManager = nullptr;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Processes events, ticks and delivers messages until done holds (false when it never did).
    static bool Drive(std::function<bool()> const& done) { return WaitUntil(done, WAIT_MS, true, true); }

    void Log(QString const& text, eEventLogLevel level) { mLogger->AddEvent(text.toUtf8().constData(), level, -1); }
    // Waits until the manager holds that many entries for the next mail.
    bool Pending(int count)
    {
        return Drive([&] { return mManager->PendingEventCount() == count; });
    }
    // Moves the clock on; every mail a timer starts is composed before the clock moves again.
    void AdvanceTo(qint64 to)
    {
        mClock.AdvanceTo(to, [this] { EXPECT_TRUE(Drive([this] { return !mManager->IsMailInProgress(); })); });
    }
    void SendToManager(UWORD method, QByteArray const& data, cRecordingNetObject* from = nullptr)
    {
        {
            cSyscallMessagesPollLocker lock;
            (from ? from : mPage.get())->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), method, data);
        }
        Pump();
    }
    void LinkPage(cRecordingNetObject& page)
    {
        {
            cSyscallMessagesPollLocker lock;
            gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Email Notification Manager", cManager::SERVER_CONFIG,
                                                                          page.GetName(), cManager::SERVER_CONFIG, true),
                                                 true);
            gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Email Notification Manager", cManager::TEST_RESULT,
                                                                          page.GetName(), cManager::TEST_RESULT, false),
                                                 false);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    void Configure(UBYTE level)
    {
        SendToManager(cManager::SERVER_CONFIG, ServerConfig(ServerProfile(), level, "ops@example.test", "Operations"));
        ASSERT_EQ(mManager->GetTriggerLevel(), level);
    }

    QTemporaryDir mDir;
    QString mLogFolder;
    QString mStorePath;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cRecordingNetObject> mOtherPage;
    std::unique_ptr<cSilentLogServer> mSilentServer;
    cFileEventLogger* mLogger = nullptr;
    cEventLoggerController* mController = nullptr;
    cEventLogServer* mServer = nullptr;
    cDrivenClock mClock;
    cFakeSender mSender{mClock};
    cManager* mManager = nullptr;
};

TEST_F(EmailNotificationManagerTest, ErrorsMailOneSecondAfterTheFirstAndAMinuteApartThenTheCooldownEnds)
{
    StartLog();
    StartManager();
    Configure(1);

    Log("Fan 2 stalled", EVENT_LOG_LEVEL_ERROR);
    ASSERT_TRUE(Pending(1));
    EXPECT_EQ(mManager->CooldownStep(), 1);
    AdvanceTo(999);
    EXPECT_TRUE(mSender.Mails().isEmpty());
    AdvanceTo(1000);
    ASSERT_EQ(mSender.Mails().size(), 1);
    sMail const first = mSender.Mails()[0];
    EXPECT_EQ(first.at, 1000);
    EXPECT_EQ(first.subject, "ZRX Event Notification from Unit 7");
    EXPECT_FALSE(first.passToUI);
    EXPECT_EQ(first.address, "ops@example.test");
    EXPECT_EQ(first.name, "Operations");
    EXPECT_STREQ(first.profile.GetSMTPServer(), "smtp.example.test");
    EXPECT_EQ(first.profile.GetPort(), 587);
    EXPECT_EQ(first.profile.GetConnectionType(), 2);
    EXPECT_EQ(first.profile.GetAuthenticationType(), 1);
    EXPECT_EQ(DecipherEmailPassword(first.profile.GetEncipheredPassword()), "relay secret");
    EXPECT_TRUE(first.body.startsWith("Email prompted by:\n")) << first.body.toStdString();
    EXPECT_TRUE(first.body.endsWith("\n\n"));
    sBody const body = ParseBody(first.body);
    EXPECT_EQ(body.prompting, QStringList{"Fan 2 stalled"});
    EXPECT_EQ(body.logsHeader, "Logs:");
    ASSERT_FALSE(body.logs.isEmpty());
    EXPECT_EQ(body.logs.first(), "Fan 2 stalled");   // the copied log, newest first
    EXPECT_TRUE(first.body.contains(QRegularExpression("\n\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d  \\(ERROR\\)       :Fan 2 stalled\n")));
    // What was copied for the mail is gone again.
    EXPECT_TRUE(QDir(cFileLocations::EventExportDirectory()).entryList(QDir::Files).isEmpty());

    // Five seconds later a second error waits for the cooldown: no new timer is armed for it.
    AdvanceTo(5000);
    int const timers = mClock.Pending();
    Log("Fan 2 stalled again", EVENT_LOG_LEVEL_ERROR);
    ASSERT_TRUE(Pending(1));
    EXPECT_EQ(mClock.Pending(), timers);
    AdvanceTo(60999);
    EXPECT_EQ(mSender.Mails().size(), 1);
    AdvanceTo(61000);
    ASSERT_EQ(mSender.Mails().size(), 2);
    EXPECT_EQ(mSender.Mails()[1].at - first.at, 60000);
    EXPECT_EQ(ParseBody(mSender.Mails()[1].body).prompting, QStringList{"Fan 2 stalled again"});

    // Quiet from now on: a minute at each cooling step, a second armed, then idle.
    AdvanceTo(61000 + 60000 + 60000 + 1000);
    EXPECT_EQ(mManager->CooldownStep(), 0);
    EXPECT_EQ(mClock.Pending(), 0);
    EXPECT_EQ(mSender.Mails().size(), 2);
}

TEST_F(EmailNotificationManagerTest, EachTriggerLevelMailsItsKindsAndTheLogsRequestAlways)
{
    StartLog();
    StartManager();
    struct sEntry {
        char const* text;
        eEventLogLevel level;
    };
    std::vector<sEntry> const entries = {
        {"a history entry", EVENT_LOG_LEVEL_HISTORY},
        {"a notification", EVENT_LOG_LEVEL_NOTIFICATION},
        {"an error", EVENT_LOG_LEVEL_ERROR},
        {"an event", EVENT_LOG_LEVEL_EVENT},
        {"an explicit error", EVENT_LOG_LEVEL_EXPLICIT_ERROR},
        {"EMAIL SYSTEM:  Error Sending Email: Login Failed... ", EVENT_LOG_LEVEL_ERROR},
        {"EMAIL SYSTEM: something of the mail's own", EVENT_LOG_LEVEL_EXPLICIT_ERROR},
        {cManager::EMAIL_REQUEST_LOGS_STRING, EVENT_LOG_LEVEL_EVENT},
    };
    struct sRow {
        UBYTE level;
        QStringList mailed;   // newest first
    };
    QString const request = QString::fromLatin1(cManager::EMAIL_REQUEST_LOGS_STRING);
    std::vector<sRow> const rows = {
        {0, {request}},
        {1, {request, "an explicit error", "an error"}},
        {2, {request, "an explicit error", "an error", "a notification"}},
        {3, {request, "an explicit error", "an event", "an error", "a notification", "a history entry"}},
    };
    QStringList ours;
    for (sEntry const& e : entries)
        ours << QString::fromLatin1(e.text);
    for (sRow const& row : rows) {
        SCOPED_TRACE(row.level);
        Configure(row.level);
        int const mails = mSender.Mails().size();
        for (sEntry const& e : entries)
            Log(e.text, e.level);
        // The request is the last entry: once it is pending, every earlier one has been seen.
        ASSERT_TRUE(Drive([&] {
            QVector<sTraceEvent> const pending = mManager->PendingEvents();
            return !pending.isEmpty() && pending.last().Text() == request;
        }));
        AdvanceTo(mClock.Now() + 1000);
        ASSERT_EQ(mSender.Mails().size(), mails + 1);
        QStringList prompting;
        for (QString const& text : ParseBody(mSender.Mails().last().body).prompting)
            if (ours.contains(text))   // what else the program logged meanwhile is not ours
                prompting << text;
        EXPECT_EQ(prompting, row.mailed);
        // Back to idle before the next level.
        AdvanceTo(mClock.Now() + 60000 + 1000);
        ASSERT_EQ(mManager->CooldownStep(), 0);
    }
}

TEST_F(EmailNotificationManagerTest, TheScheduledLogsMailCarriesTheNewestThousandEntries)
{
    // 1,200 entries in the two newest generations, logged before this run: they never mail.
    QString const log = mLogFolder + "/" + cFileLocations::UnitEventLogFileName();
    WriteLogFile(log + ".1", 1, 1150);
    WriteLogFile(log, 1151, 1200);
    StartLog();
    StartManager();
    ASSERT_EQ(mManager->GetTriggerLevel(), 0);

    Log(cManager::EMAIL_REQUEST_LOGS_STRING, EVENT_LOG_LEVEL_EVENT);
    ASSERT_TRUE(Pending(1));
    AdvanceTo(1000);
    ASSERT_EQ(mSender.Mails().size(), 1);
    sBody const body = ParseBody(mSender.Mails()[0].body);
    EXPECT_EQ(body.prompting, QStringList{cManager::EMAIL_REQUEST_LOGS_STRING});
    EXPECT_EQ(body.logsHeader, "Logs (Limited to last 1000 events):");
    ASSERT_EQ(body.logs.size(), 1000);
    EXPECT_EQ(body.logs.first(), cManager::EMAIL_REQUEST_LOGS_STRING);
    // Behind this run's entries, the old ones newest first down to the thousandth.
    int const ofThisRun = int(std::find(body.logs.begin(), body.logs.end(), "entry 1200") - body.logs.begin());
    ASSERT_LT(ofThisRun, 1000);
    for (int i = ofThisRun; i < 1000; ++i)
        ASSERT_EQ(body.logs[i], QStringLiteral("entry %1").arg(1200 - (i - ofThisRun))) << i;
}

TEST_F(EmailNotificationManagerTest, AnUnansweredLogCopyTimesOutAndTheNextEventsMailAgain)
{
    {
        cSyscallMessagesPollLocker lock;
        mSilentServer = std::make_unique<cSilentLogServer>();
    }
    StartManager();
    Configure(1);
    mSilentServer->Log("Clock lost", EVENT_LOG_LEVEL_ERROR);
    ASSERT_TRUE(Pending(1));
    mClock.AdvanceTo(1000, [] {});
    ASSERT_TRUE(Drive([&] { return !mSilentServer->ReceivedWithMethod(EventLogProtocol::COPY_LOGS).isEmpty(); }));
    EXPECT_TRUE(mManager->IsMailInProgress());

    // Events keep being collected while the copy is awaited; no mail leaves.
    mSilentServer->Log("Clock still lost", EVENT_LOG_LEVEL_ERROR);
    ASSERT_TRUE(Pending(1));
    mClock.AdvanceTo(1000 + cManager::LOG_COPY_TIMEOUT_MS - 1, [] {});
    EXPECT_TRUE(mSender.Mails().isEmpty());
    EXPECT_TRUE(mManager->IsMailInProgress());

    // The time-out composes with what there is: the prompting entry, no log.
    mClock.AdvanceTo(1000 + cManager::LOG_COPY_TIMEOUT_MS, [] {});
    ASSERT_EQ(mSender.Mails().size(), 1);
    EXPECT_FALSE(mManager->IsMailInProgress());
    sBody const body = ParseBody(mSender.Mails()[0].body);
    EXPECT_EQ(body.prompting, QStringList{"Clock lost"});
    EXPECT_EQ(body.logsHeader, "Logs:");
    EXPECT_TRUE(body.logs.isEmpty());

    // The entry that came meanwhile goes with the next cooldown expiry: asked for, timed out, mailed.
    mClock.AdvanceTo(1000 + 60000, [] {});
    ASSERT_TRUE(Drive([&] { return mSilentServer->ReceivedWithMethod(EventLogProtocol::COPY_LOGS).size() == 2; }));
    EXPECT_EQ(mSender.Mails().size(), 1);
    mClock.AdvanceTo(1000 + 60000 + cManager::LOG_COPY_TIMEOUT_MS, [] {});
    ASSERT_EQ(mSender.Mails().size(), 2);
    EXPECT_EQ(ParseBody(mSender.Mails()[1].body).prompting, QStringList{"Clock still lost"});
}

TEST_F(EmailNotificationManagerTest, SettingsAreKeptAcrossARestartPassedOnAndReportedAsStatus)
{
    StartManager(false);
    EXPECT_EQ(mManager->GetEventLogClient(), nullptr);
    EXPECT_EQ(gRegistryRouter->FindHandle(cManager::EVENT_LOG_CLIENT_NAME), INVALID_HANDLE);

    // The default configuration: the status is 13 bytes.
    SendToManager(M_ALL_GET_CURRENT_STORE, QByteArray());
    auto replies = mPage->ReceivedWithMethod(M_REPLY_OK);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies[0].data.toHex(), QByteArray("01" "00" "01d1" "00" "00" "00" "00" "00" "00" "00" "00" "00"));

    // A new page linking with the sync receives the whole configuration at once.
    LinkPage(*mPage);
    auto configs = mPage->ReceivedWithMethod(cManager::SERVER_CONFIG);
    ASSERT_EQ(configs.size(), 1);
    EXPECT_EQ(configs[0].data, ServerConfig(cEmailConnectionProfile(), 0, "", ""));

    // One page's configuration is stored and passed on to the other page, not back.
    LinkPage(*mOtherPage);
    mPage->ClearReceived();
    mOtherPage->ClearReceived();
    QByteArray const config = ServerConfig(ServerProfile(), 2, "ops@example.test", "Operations");
    SendToManager(cManager::SERVER_CONFIG, config);
    EXPECT_TRUE(mPage->ReceivedWithMethod(cManager::SERVER_CONFIG).isEmpty());
    configs = mOtherPage->ReceivedWithMethod(cManager::SERVER_CONFIG);
    ASSERT_EQ(configs.size(), 1);
    EXPECT_EQ(configs[0].data, config);

    // A restart finds it in the store.
    StopManager();
    mStore.reset();
    mStore = std::make_unique<cNonVolatileStorageManager>(mStorePath, 4096, false, false);
    StartManager(false);
    cTWNetMessage packed;
    mManager->PackServerConfig(packed);
    EXPECT_EQ(Bytes(packed), config);

    // The status never carries the password, and setting it (a show restore) keeps the stored one.
    QByteArray const status = mManager->StatusBlock();
    EXPECT_FALSE(status.contains(QByteArray(reinterpret_cast<char const*>(ServerProfile().GetEncipheredPassword()), 16)));
    cEmailConnectionProfile const other("relay.example.test", 25, "other", nullptr, "a@example.test", "A", 0, 0);
    cTWNetMessage shortForm;
    shortForm.SetLength(other.GetConnectionProfileWithoutPasswordMessageSize());
    int offset = 0;
    other.PackConnectionProfileWithoutPasswordMessage(shortForm, offset);
    QByteArray const newStatus = QByteArray(1, '\1') + Bytes(shortForm) + char(1) + "b@example.test" + '\0' + "B" +
                                 '\0' + char(3);
    LinkPage(*mPage);
    mPage->ClearReceived();
    SendToManager(M_ALL_SET_CURRENT_STORE, newStatus);
    EXPECT_EQ(mManager->GetTriggerLevel(), 3);   // the trailing level is the one kept
    EXPECT_EQ(mManager->ReceiverAddress(), "b@example.test");
    cEmailConnectionProfile const stored = mManager->StoredProfile();
    EXPECT_STREQ(stored.GetSMTPServer(), "relay.example.test");
    EXPECT_EQ(DecipherEmailPassword(stored.GetEncipheredPassword()), "relay secret");
    // Every linked page hears of it, the sender of the status too.
    EXPECT_EQ(mPage->ReceivedWithMethod(cManager::SERVER_CONFIG).size(), 1);
    QByteArray expected = newStatus;
    expected[1 + shortForm.GetLength()] = char(3);
    EXPECT_EQ(mManager->StatusBlock(), expected);
}

TEST_F(EmailNotificationManagerTest, MalformedSettingsAndRequestsAreRefusedWithNothingChanged)
{
    StartManager(false);
    Configure(2);
    QByteArray const before = mManager->StatusBlock();
    cTWNetMessage packedBefore;
    mManager->PackServerConfig(packedBefore);
    LinkPage(*mOtherPage);
    mOtherPage->ClearReceived();

    QByteArray const good = ServerConfig(ServerProfile(), 1, "ops@example.test", "Operations");
    QByteArray badLevel = good;
    badLevel[ServerProfile().GetConnectionProfileMessageSize()] = char(4);
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
    };
    std::vector<sCase> cases = {
        {"connection type 3", cManager::SERVER_CONFIG, ServerConfig(ServerProfile(3, 0), 1, "a@b", "n")},
        {"authentication type 2", cManager::SERVER_CONFIG, ServerConfig(ServerProfile(0, 2), 1, "a@b", "n")},
        {"trigger level 4", cManager::SERVER_CONFIG, badLevel},
        {"status of version 2", M_ALL_SET_CURRENT_STORE, QByteArray(1, '\2') + before.mid(1)},
    };
    // Every cut of a configuration and of a status before its end.
    for (int cut = 0; cut < good.size(); cut += 7)
        cases.push_back({"configuration cut short", cManager::SERVER_CONFIG, good.left(cut)});
    for (int cut = 0; cut < before.size(); ++cut)
        cases.push_back({"status cut short", M_ALL_SET_CURRENT_STORE, before.left(cut)});
    for (sCase const& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.data.size()) + " bytes");
        mLog.Clear();
        SendToManager(c.method, c.data);
        EXPECT_GE(mLog.ErrorCount("EMAIL SYSTEM: "), 1);
        EXPECT_EQ(mManager->StatusBlock(), before);
        cTWNetMessage packed;
        mManager->PackServerConfig(packed);
        EXPECT_EQ(Bytes(packed), Bytes(packedBefore));
    }
    EXPECT_TRUE(mOtherPage->ReceivedWithMethod(cManager::SERVER_CONFIG).isEmpty());
}

TEST_F(EmailNotificationManagerTest, ATestMailGoesOutWithTheSettingsSentAndItsOutcomeReachesThePages)
{
    StartManager(false);
    LinkPage(*mPage);
    LinkPage(*mOtherPage);
    mPage->ClearReceived();
    mOtherPage->ClearReceived();

    // The test uses the settings it carries, not the stored ones.
    QByteArray request = ServerConfig(ServerProfile(1, 0), 0, "", "");
    request.chop(3);   // a test request has no level
    request += QByteArray("tester@example.test") + '\0' + "Tester" + '\0';
    SendToManager(cManager::TEST_REQUEST, request);
    ASSERT_EQ(mSender.Mails().size(), 1);
    sMail const mail = mSender.Mails()[0];
    EXPECT_EQ(mail.subject, "ZRX Test Message from Unit 7");
    EXPECT_EQ(mail.body, "This is an ZRX test message.");
    EXPECT_TRUE(mail.passToUI);
    EXPECT_EQ(mail.address, "tester@example.test");
    EXPECT_EQ(mail.name, "Tester");
    EXPECT_EQ(mail.profile.GetConnectionType(), 1);
    EXPECT_EQ(mManager->ReceiverAddress(), "");

    // Outcomes come back queued; those for the user reach every page linked to the result.
    mLog.Clear();
    emit mSender.messageResult(true, false, QStringLiteral("Message sent"));
    emit mSender.messageResult(true, true, QStringLiteral("Login Failed... Authentication Failed\n535 no"));
    emit mSender.messageResult(false, true, QStringLiteral("Failed to Send... "));
    ASSERT_TRUE(Drive([&] { return mOtherPage->ReceivedWithMethod(cManager::TEST_RESULT).size() == 2; }));
    for (cRecordingNetObject* page : {mPage.get(), mOtherPage.get()}) {
        auto const results = page->ReceivedWithMethod(cManager::TEST_RESULT);
        ASSERT_EQ(results.size(), 2);
        EXPECT_EQ(results[0].data, QByteArray("Message sent") + '\0');
        EXPECT_EQ(results[1].data, QByteArray("Login Failed... Authentication Failed\n535 no") + '\0');
    }

    // A request the manager cannot read is refused, and the pages hear it at once.
    mOtherPage->ClearReceived();
    QByteArray unknownType = ServerConfig(ServerProfile(7, 0), 0, "", "");
    unknownType.chop(3);
    SendToManager(cManager::TEST_REQUEST, unknownType + "x@y" + '\0' + "n" + '\0');
    SendToManager(cManager::TEST_REQUEST, request.left(request.size() - 1));
    EXPECT_EQ(mSender.Mails().size(), 1);
    EXPECT_EQ(mLog.ErrorCount("Test request of"), 2);
    EXPECT_EQ(mOtherPage->ReceivedWithMethod(cManager::TEST_RESULT).size(), 2);

    // A long outcome (the server's reply and the TLS error) reaches the pages whole up to
    // 4,000 bytes, cut where a character begins.
    mPage->ClearReceived();
    QString const reply = QStringLiteral("Failed to connect... TLS handshake: ") + QString(3000, QChar(0x00E9));
    emit mSender.messageResult(true, true, reply);
    ASSERT_TRUE(Drive([&] { return mPage->ReceivedWithMethod(cManager::TEST_RESULT).size() == 1; }));
    QByteArray const long_ = mPage->ReceivedWithMethod(cManager::TEST_RESULT)[0].data;
    ASSERT_TRUE(long_.endsWith('\0'));
    QByteArray const text = long_.left(long_.size() - 1);
    EXPECT_LE(text.size(), 4000);
    EXPECT_GE(text.size(), 3999);
    EXPECT_TRUE(reply.toUtf8().startsWith(text));
    EXPECT_EQ(QString::fromUtf8(text).toUtf8(), text) << "a character was cut";

    // Without a sender (the offline unit) no mail goes, and the pages hear so at once; a page
    // that links to the result hears it before it asks.
    mManager->SetEmailNotificationSender(nullptr);
    mPage->ClearReceived();
    SendToManager(cManager::TEST_REQUEST, request);
    EXPECT_EQ(mSender.Mails().size(), 1);
    auto const refused = mPage->ReceivedWithMethod(cManager::TEST_RESULT);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0].data, QByteArray(cManager::SENDS_NO_MAIL_TEXT) + '\0');
    cRecordingNetObject* late = nullptr;
    {
        cSyscallMessagesPollLocker lock;
        late = new cRecordingNetObject("Late Settings Page", 3);
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Email Notification Manager", cManager::TEST_RESULT,
                                                                      late->GetName(), cManager::TEST_RESULT, true),
                                             false);
    }
    ASSERT_TRUE(PumpUntilLinked());
    Pump();
    auto const told = late->ReceivedWithMethod(cManager::TEST_RESULT);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].data, QByteArray(cManager::SENDS_NO_MAIL_TEXT) + '\0');
    cSyscallMessagesPollLocker lock;
    delete late;
}

// A unit with a sender answers nothing when a page links to the test result: results come
// only from mails.
TEST_F(EmailNotificationManagerTest, AUnitThatMailsSaysNothingOnTheResultsLink)
{
    StartManager(false);
    {
        cSyscallMessagesPollLocker lock;
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Email Notification Manager", cManager::TEST_RESULT,
                                                                      mPage->GetName(), cManager::TEST_RESULT, true),
                                             false);
    }
    ASSERT_TRUE(PumpUntilLinked());
    Pump();
    EXPECT_TRUE(mPage->ReceivedWithMethod(cManager::TEST_RESULT).isEmpty());
}

TEST(EmailNotificationBody, LogLinesAndTheThousandEntryLimit)
{
    auto entry = [](int n, int level) {
        sTraceEvent e;
        e.time = QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58));
        e.SetText(QByteArray("e") + QByteArray::number(n));
        e.level = eEventLogLevel(level);
        return e;
    };
    struct sLabel {
        int level;
        char const* line;
    };
    for (sLabel const& l : std::vector<sLabel>{{0, "31/12/2025 23:59:58  (HISTORY)     :e1\n"},
                                               {1, "31/12/2025 23:59:58  (NOTIFICATION):e1\n"},
                                               {2, "31/12/2025 23:59:58  (ERROR)       :e1\n"},
                                               {3, "31/12/2025 23:59:58  (DIAGNOSTIC)  :e1\n"},
                                               {4, "31/12/2025 23:59:58  (ERROR)       :e1\n"},
                                               {9, "31/12/2025 23:59:58 ***** UNKNOWN TYPE ***** :e1\n"}})
        EXPECT_EQ(cManager::LogEntry(entry(1, l.level)), QString::fromLatin1(l.line)) << l.level;

    for (int size : {0, 999, 1000, 1001, 1200}) {
        SCOPED_TRACE(size);
        QVector<sTraceEvent> log;
        for (int n = 1; n <= size; ++n)
            log << entry(n, 3);
        sBody const body = ParseBody(cManager::NotificationBody({}, log));
        EXPECT_TRUE(body.prompting.isEmpty());
        EXPECT_EQ(body.logsHeader, size > 1000 ? "Logs (Limited to last 1000 events):" : "Logs:");
        ASSERT_EQ(body.logs.size(), std::min(size, 1000));
        if (size > 0) {
            EXPECT_EQ(body.logs.first(), QStringLiteral("e%1").arg(size));
            EXPECT_EQ(body.logs.last(), QStringLiteral("e%1").arg(size - body.logs.size() + 1));
        }
    }
    EXPECT_EQ(cManager::NotificationBody({}, {}), "Logs:\n\n\n");
}

} // namespace

} // namespace test_email_notification_manager

#include "test_email_notification_manager.moc"
