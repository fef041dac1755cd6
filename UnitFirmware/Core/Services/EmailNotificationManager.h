#pragma once
// "Email Notification Manager", the unit's e-mail service. It keeps the SMTP connection
// profile, one receiver and the trigger level in the non-volatile store, exchanges them with
// the settings pages (parameter 0x1000) and as its status, sends a test mail on request
// (0x1001, the outcome on 0x1002), and mails the event log when entries of the chosen kinds
// occur or a scheduled event asks for the logs: one second after the first such entry, then at
// most once a minute while entries keep coming.
//
// Mails go to the sender's queue; their outcomes come back to MessageResultSlot. The offline
// unit builds the manager without its event-log client and attaches no sender: it keeps and
// reports the settings like a processor and mails nothing.
//
// Threads: messages arrive on the message-poll thread; the slots and timers run on the thread
// the manager lives on. The stored settings, which messages write, are read there under the
// message-poll lock, and whatever the manager sends from its own thread goes under that lock.
#include "UnitFirmware/Core/Services/EmailConnectionProfile.h"
#include "UnitFirmware/Core/Services/ScheduledEventManager.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "Common/EventLogEntry.h"
#include "TWNet/Core/NetObject.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class cEmailNotificationQueue;
class cEmailNotificationSender;
class cEventLogClient;
class cNonVolatileStorageManager;

// The server configuration as the manager and the settings pages exchange it: on 0x1000 the
// full profile form, the trigger level and the receiver's address and name; a test request
// (0x1001) is the same without the level.
struct sEmailServerConfig {
    static constexpr int MAX_TEXT_LENGTH = 255;
    static constexpr UBYTE MAX_TRIGGER_LEVEL = 3;

    cEmailConnectionProfile profile;
    UBYTE triggerLevel = 0;
    QByteArray receiverAddress;
    QByteArray receiverName;

    // Sets the message's length and writes the form.
    void Pack(cTWNetMessage& message, bool withLevel) const;
    // Reads the form from a peer's message; false, with nothing taken, when it is cut short, a
    // text does not end within it, or a type or the level is unknown. Texts keep 255 bytes.
    bool Unpack(cTWNetMessage const& message, bool withLevel);

    // One NUL-terminated text at offset, offset moved behind it; false (offset unchanged) when
    // it does not end within the message. Kept to 255 bytes.
    static bool ReadText(cTWNetMessage const& message, int& offset, QByteArray& text);
    // Writes the text and its NUL at offset (the message is long enough) and moves behind it.
    static void WriteText(cTWNetMessage& message, int& offset, QByteArray const& text);
};

class cEmailNotificationManager : public QObject, public cNetObject
{
    Q_OBJECT
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;
    static constexpr UWORD SERVER_CONFIG = PARAMETER_BASE + 0;
    static constexpr UWORD TEST_REQUEST = PARAMETER_BASE + 1;
    static constexpr UWORD TEST_RESULT = PARAMETER_BASE + 2;
    static constexpr UWORD SENTINEL_BEGINNING = 14876;
    static constexpr UWORD SENTINEL_END = 19937;
    static constexpr size_t PROFILE_SIZE = cEmailConnectionProfile::STORED_SIZE;
    static constexpr int TEXT_SIZE = 256;   // receiver texts: 255 bytes and the NUL
    static constexpr size_t RECEIVER_SIZE = 2 * TEXT_SIZE;
    static constexpr UBYTE STATUS_VERSION = 1;
    static constexpr UBYTE MAX_TRIGGER_LEVEL = sEmailServerConfig::MAX_TRIGGER_LEVEL;
    static constexpr int MAX_PENDING_EVENTS = 20;
    static constexpr int MAX_MAILED_LOG_ENTRIES = 1000;
    static constexpr int SHORT_COOLDOWN_MS = 1000;
    static constexpr int LONG_COOLDOWN_MS = 60000;
    // The event logger copies its files in well under a second; an answer this late is not
    // coming, and the mail goes out with what the export folder holds.
    static constexpr int LOG_COPY_TIMEOUT_MS = 30000;
    static constexpr char const* EMAIL_TRACE_SUBSTRING = "EMAIL SYSTEM: ";
    // What the scheduled events manager logs when an event asks for the logs to be mailed.
    static constexpr char const* EMAIL_REQUEST_LOGS_STRING = cScheduledEventManager::EMAIL_REQUEST_LOGS_STRING;
    static constexpr char const* EVENT_LOG_CLIENT_NAME = "Unit Email Event Log Client";
    static constexpr char const* EVENT_LOG_SERVER_NAME = "Event Log Server";
    // The test result of a unit that mails nothing (the offline unit): the answer to a test
    // request, and to a page's sync of the result as it links, so that it knows before asking.
    static constexpr char const* SENDS_NO_MAIL_TEXT = "Test email not sent: an offline unit sends no email";
    static constexpr char const* NO_SENDER_TEXT = "Test email not sent: the unit's email sender is not running";

    // The single-shot timers of the cooldown and of the log-copy time-out. A timer once
    // started is never cancelled; its expiry runs on the context's thread, and not at all
    // once the context is gone. Tests drive a clock of their own through it.
    class cTimerSource
    {
    public:
        virtual ~cTimerSource() = default;
        virtual void StartSingleShot(int milliseconds, QObject* context, std::function<void()> expiry) = 0;
    };

    // timers: null for Qt's timers; a source given stays the caller's and outlives the manager.
    cEmailNotificationManager(char const* name, QString const& unitName, bool noEventLogClient,
                              cNonVolatileStorageManager& storage, cTimerSource* timers = nullptr);
    ~cEmailNotificationManager() override;

    // Any thread. Mails go to this queue from now on (none: mails are dropped). See
    // EmailNotificationQueue.h for how the outcomes come back.
    void SetEmailNotificationSender(cEmailNotificationQueue* sender);
    // What the sender thread hands its sender to (and null as it ends): mails go to that
    // sender's queue and its outcomes come back.
    void AttachSender(cEmailNotificationSender* sender);

    // cNetObject (message-poll thread).
    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // The stored settings (under the message-poll lock when the unit is running).
    cEmailConnectionProfile StoredProfile() const;
    QByteArray ReceiverAddress() const;
    QByteArray ReceiverName() const;
    UBYTE GetTriggerLevel() const;
    QString GetUnitName() const { return mUnitName; }
    cEventLogClient* GetEventLogClient() const { return mEventLogClient; }
    bool HasSender();
    // The unit mails nothing: it watches no event log and has no sender.
    bool SendsNoMail();

    // The server configuration message (method 0x1000) and the status block.
    sEmailServerConfig ServerConfig() const;
    void PackServerConfig(cTWNetMessage& message) const;
    QByteArray StatusBlock() const;

    // Rank of an entry's level against the trigger level (1 errors .. 3 everything, 4 never).
    static int TriggerRank(int level);
    // The cooldown of a step: 1 s while armed, a minute while cooling down.
    static int CooldownTime(int step);
    // One entry as a line of the mail.
    static QString LogEntry(sTraceEvent const& event);
    // Appends the entries of one event-log file (oldest first); a file that cannot be opened
    // is reported and adds nothing.
    static void ReadLogFile(QString const& path, QVector<sTraceEvent>& events);
    // The body of a notification mail: the prompting entries and the log, each newest first.
    static QString NotificationBody(QVector<sTraceEvent> const& prompting, QVector<sTraceEvent> const& log);

    // Inspection (the manager's thread).
    int CooldownStep() const { return mCooldownStep; }
    bool IsMailInProgress() const { return mMailInProgress; }
    int PendingEventCount() const { return mPendingEvents.size(); }
    QVector<sTraceEvent> PendingEvents() const { return mPendingEvents; }

public slots:
    void MessageResultSlot(bool PassToUI, bool Error, QString Result);

private slots:
    void EventOccurredSlot(sTraceEvent Event);
    void PriorEventsOccurred(QList<sTraceEvent> Events, bool PriorListComplete);
    void EventLogsCopiedSlot();
    void CooldownTimeout();

private:
    void WriteDefaults();
    void SetServerConfig(cTWNetMessage const& message);
    void SendTestMessage(cTWNetMessage const& message);
    void GetStatus(cTWNetMessage const& message);
    void SetStatus(cTWNetMessage const& message);
    void InformServerConfig();
    void InformTestResult(QString const& text);
    void Store(cEmailConnectionProfile const* profile, UBYTE triggerLevel, QByteArray const& address,
               QByteArray const& name);
    void StartTimer(int milliseconds, std::function<void()> expiry);
    void HandOver();
    void ComposeNotificationMail();
    void Queue(cEmailConnectionProfile const& profile, QByteArray const& address, QByteArray const& name,
               QString const& subject, QString const& body, bool passToUI);
    static void EmptyExportDirectory();

    QString mUnitName;
    cStoredCells mCells;
    UBYTE* mProfileCell = nullptr;
    UBYTE* mReceiverCell = nullptr;
    UBYTE* mTriggerLevelCell = nullptr;
    cEventLogClient* mEventLogClient = nullptr;
    cTimerSource* mTimers;
    // What the manager sends: from the message-poll thread, or from its own under that lock.
    cTWNetMessage mOutgoing;

    QMutex mSenderMutex;   // held while the sender is set or handed a mail
    cEmailNotificationQueue* mSender = nullptr;
    std::unique_ptr<cEmailNotificationQueue> mAttachedSender;   // the sender thread's only

    // The manager's thread only.
    int mEventCount = 0;
    int mMostSevereRank = 3;
    int mCooldownStep = 0;
    int mArmedRank = 3;
    QVector<sTraceEvent> mPendingEvents;
    bool mMailInProgress = false;
    int mCopyRequest = 0;   // number of the last copy request, for its time-out
    QVector<sTraceEvent> mPromptingEvents;
    int mPromptingCount = 0;
};
