/*
 * Keeps the mail settings in non-volatile cells, exchanges them with linked objects by message,
 * and sends test mails and event mails through an attached sender. A test mail uses the settings
 * in its request, an event mail the stored ones. Events are collected and held back by a cooldown;
 * when its timer expires, they are set aside, a copy of the event log is requested, and the mail
 * is composed once that copy arrives or times out. Messages share one outgoing buffer, so slots
 * that run outside message handling take the poll lock before using it or the cells.
 */
#include "UnitFirmware/Core/Services/EmailNotificationManager.h"

#include "UnitFirmware/Core/Services/EmailNotificationQueue.h"
#include "UnitFirmware/Core/Services/EmailNotificationSender.h"

#include "Common/EventLogServer.h"
#include "Common/FileLocations.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace
{
// Stands in the connection, destination and source fields of messages that go to all linked
// objects, and marks a request without a return address.
constexpr UWORD NO_ONE = 0xFFFF;
// A result text longer than this is cut: the page shows four lines of it.
constexpr int MAX_RESULT_BYTES = 4000;

QByteArray CellText(UBYTE const* cell)
{
    char const* text = reinterpret_cast<char const*>(cell);
    // The length is limited because a cell need not hold a NUL within its size.
    return QByteArray(text, int(strnlen(text, cEmailNotificationManager::TEXT_SIZE - 1)));
}

void SetCellText(UBYTE* cell, QByteArray const& text)
{
    std::memset(cell, 0, cEmailNotificationManager::TEXT_SIZE);
    // The cleared last byte stays as the NUL, since at most TEXT_SIZE - 1 bytes are copied.
    std::memcpy(cell, text.constData(), size_t(std::min(text.size(), cEmailNotificationManager::TEXT_SIZE - 1)));
}

// The sender's queue as the manager hands it mails: one recipient, no attachments.
class cSenderQueue : public cEmailNotificationQueue
{
public:
    explicit cSenderQueue(cEmailNotificationSender& sender) : mSender(sender) {}
    void QueueEmail(cEmailConnectionProfile const& profile, QByteArray const& receiverAddress,
                    QByteArray const& receiverName, QString const& subject, QString const& body,
                    bool passToUI) override
    {
        // The addresses are kept as UTF-8 bytes and become QString only here, where the sender
        // wants them.
        mSender.SendEmail(profile, {sRecipient(QString::fromUtf8(receiverAddress), QString::fromUtf8(receiverName))},
                          subject, body, {}, passToUI);
    }

private:
    cEmailNotificationSender& mSender;
};
} // namespace

cEmailNotificationManager::cEmailNotificationManager(char const* name, QString const& unitName, bool noEventLogClient,
                                                     cNonVolatileStorageManager& storage, cTimerSource* timers)
    : QObject(nullptr),
      cNetObject(name, NUMBER_OF_PARAMETERS),
      mUnitName(unitName),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, "Email Notification Manager"),
      mTimers(timers)
{
    RegisterEventLogMetaTypes();
    // The three pointers lead straight into the cells, so a write through them changes the stored
    // settings without a separate save call.
    mProfileCell = mCells.Take(PROFILE_SIZE);
    mReceiverCell = mCells.Take(RECEIVER_SIZE);
    mTriggerLevelCell = mCells.Take(sizeof(UBYTE));
    // When Close reports no usable contents, the defaults are written before Seal, so that what
    // gets sealed is a complete set of settings.
    if (!mCells.Close()) {
        WriteDefaults();
        mCells.Seal();
    } else {
        // A store written by this class but damaged since: the unreadable part goes back to
        // its default, the rest is kept.
        cEmailConnectionProfile check;
        // The profile read here is thrown away; only the result matters, since FromStored refuses
        // unknown type bytes.
        if (!check.FromStored(mProfileCell)) {
            TRACE_ERR("%sThe stored connection profile is unreadable: the default profile replaces it",
                      EMAIL_TRACE_SUBSTRING);
            cEmailConnectionProfile().ToStored(mProfileCell);
        }
        // Address and name lie one behind the other in this cell, and each gets its closing NUL.
        mReceiverCell[TEXT_SIZE - 1] = 0;
        mReceiverCell[RECEIVER_SIZE - 1] = 0;
        // Level 0 is the quiet choice: EventOccurredSlot then drops everything but a request for
        // logs.
        if (*mTriggerLevelCell > MAX_TRIGGER_LEVEL) {
            TRACE_ERR("%sStored trigger level %d is unknown: no entry triggers a mail", EMAIL_TRACE_SUBSTRING,
                      *mTriggerLevelCell);
            *mTriggerLevelCell = 0;
        }
    }

    // Without a client no events arrive, so the manager can still send test mails but no
    // notifications.
    if (!noEventLogClient) {
        mEventLogClient = new cEventLogClient(EVENT_LOG_CLIENT_NAME);
        // Entries logged before this run's logger started were mailed (or not) by the run that
        // logged them.
        mEventLogClient->LinkToServer(EVENT_LOG_SERVER_NAME, false, true);
        // Queued, so the slot runs later from this object's event loop and not inside the code
        // that logged the event.
        connect(mEventLogClient, &cEventLogClient::EventOccurred, this, &cEmailNotificationManager::EventOccurredSlot,
                Qt::QueuedConnection);
        connect(mEventLogClient, &cEventLogClient::EventLogsCopied, this,
                &cEmailNotificationManager::EventLogsCopiedSlot, Qt::QueuedConnection);
        connect(mEventLogClient, &cEventLogClient::PriorEventsOccurred, this,
                &cEmailNotificationManager::PriorEventsOccurred);
    }
}

cEmailNotificationManager::~cEmailNotificationManager()
{
    if (mEventLogClient) {
        // Disconnected first, so that the client, which outlives this call until its deferred
        // deletion, no longer signals into an object being destroyed.
        disconnect(mEventLogClient, nullptr, this, nullptr);
        mEventLogClient->UnregisterAndDeleteLater();
        mEventLogClient = nullptr;
    }
    Unregister();
}

void cEmailNotificationManager::WriteDefaults()
{
    cEmailConnectionProfile().ToStored(mProfileCell);
    std::memset(mReceiverCell, 0, RECEIVER_SIZE);
    *mTriggerLevelCell = 0;
}

void cEmailNotificationManager::SetEmailNotificationSender(cEmailNotificationQueue* sender)
{
    QMutexLocker lock(&mSenderMutex);
    if (sender == mSender)
        return;
    // The queue interface is not itself a QObject, so the cast finds out whether this sender has
    // signals at all; it gives null for a null sender too.
    if (auto* previous = dynamic_cast<QObject*>(mSender))
        disconnect(previous, nullptr, this, nullptr);
    mSender = sender;
    if (auto* object = dynamic_cast<QObject*>(sender)) {
        // Connecting by name works for any QObject with this signal, but a mismatch shows only at
        // run time, as a false result.
        if (!connect(object, SIGNAL(messageResult(bool, bool, QString)), this,
                     SLOT(MessageResultSlot(bool, bool, QString)), Qt::QueuedConnection))
            TRACE_ERR("%sThe sender reports no outcomes: its mails are sent unseen", EMAIL_TRACE_SUBSTRING);
    }
}

bool cEmailNotificationManager::HasSender()
{
    QMutexLocker lock(&mSenderMutex);
    return mSender != nullptr;
}

// True only if neither notifications nor test mails can go out; without a sender but with a log
// client the answer is false.
bool cEmailNotificationManager::SendsNoMail() { return mEventLogClient == nullptr && !HasSender(); }

void cEmailNotificationManager::AttachSender(cEmailNotificationSender* sender)
{
    // The pointer is cleared under the mutex before the wrapper is destroyed, so Queue cannot
    // reach a deleted one.
    if (!sender) {
        SetEmailNotificationSender(nullptr);
        mAttachedSender.reset();
        return;
    }
    auto queue = std::make_unique<cSenderQueue>(*sender);
    // The wrapper has no signals, so SetEmailNotificationSender finds nothing to connect; the
    // outcomes are taken from the real sender here.
    connect(sender, &cEmailNotificationSender::messageResult, this, &cEmailNotificationManager::MessageResultSlot,
            Qt::QueuedConnection);
    // The new wrapper is in use before the assignment below destroys the former one. The other way
    // round, mSender would point to a deleted object for a while.
    SetEmailNotificationSender(queue.get());
    mAttachedSender = std::move(queue);
}

// ---- stored settings

cEmailConnectionProfile cEmailNotificationManager::StoredProfile() const
{
    cEmailConnectionProfile profile;
    profile.FromStored(mProfileCell);   // checked at construction and on every write
    return profile;
}

QByteArray cEmailNotificationManager::ReceiverAddress() const { return CellText(mReceiverCell); }
QByteArray cEmailNotificationManager::ReceiverName() const { return CellText(mReceiverCell + TEXT_SIZE); }
UBYTE cEmailNotificationManager::GetTriggerLevel() const { return *mTriggerLevelCell; }

void cEmailNotificationManager::Store(cEmailConnectionProfile const* profile, UBYTE triggerLevel,
                                      QByteArray const& address, QByteArray const& name)
{
    // A null profile leaves the stored one as it is, while receiver and level are written in any
    // case.
    if (profile)
        profile->ToStored(mProfileCell);
    SetCellText(mReceiverCell, address);
    SetCellText(mReceiverCell + TEXT_SIZE, name);
    *mTriggerLevelCell = triggerLevel;
}

// ---- messages

bool sEmailServerConfig::ReadText(cTWNetMessage const& message, int& offset, QByteArray& text)
{
    // The NUL has to be known to lie within the message before strlen looks for it.
    if (!message.HasBytes(offset, 1) || !message.IsStringTerminated(offset))
        return false;
    char const* start = message.GetDataBufferString(offset);
    int const length = int(std::strlen(start));
    // Only the kept copy is cut; offset moves behind the whole text on the wire, so the next field
    // is read from its true start.
    text = QByteArray(start, std::min(length, MAX_TEXT_LENGTH));
    offset += length + 1;
    return true;
}

void sEmailServerConfig::WriteText(cTWNetMessage& message, int& offset, QByteArray const& text)
{
    message.SetDataBufferString(text.constData(), offset);
    // Counts the closing NUL: a text of 3 bytes moves offset on by 4.
    offset += text.size() + 1;
}

void sEmailServerConfig::Pack(cTWNetMessage& message, bool withLevel) const
{
    // The 3 are the trigger level and the NULs of the two receiver texts, the 2 just the NULs.
    // With empty texts that gives 264 + 3 = 267 bytes with the level. The length must be set
    // before anything is packed.
    message.SetLength(UWORD(profile.GetConnectionProfileMessageSize() + receiverAddress.size() + receiverName.size() +
                            (withLevel ? 3 : 2)));
    int offset = 0;
    profile.PackConnectionProfileMessage(message, offset);
    if (withLevel)
        message.SetDataBufferUBYTE(triggerLevel, offset++);
    WriteText(message, offset, receiverAddress);
    WriteText(message, offset, receiverName);
}

bool sEmailServerConfig::Unpack(cTWNetMessage const& message, bool withLevel)
{
    // Filled apart from this object, so a message that breaks off halfway leaves the configuration
    // as it was.
    sEmailServerConfig read;
    int offset = 0;
    if (!read.profile.UnPackConnectionProfileMessage(message, offset))
        return false;
    if (withLevel) {
        // The test for a remaining byte comes first, as the level may only be read when there is
        // one.
        if (!message.HasBytes(offset, 1) || message.GetDataBufferUBYTE(offset) > MAX_TRIGGER_LEVEL)
            return false;
        read.triggerLevel = message.GetDataBufferUBYTE(offset++);
    }
    if (!ReadText(message, offset, read.receiverAddress) || !ReadText(message, offset, read.receiverName))
        return false;
    *this = read;
    return true;
}

void cEmailNotificationManager::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case SERVER_CONFIG: SetServerConfig(message); return;
    case TEST_REQUEST: SendTestMessage(message); return;
    case M_ALL_SET_CURRENT_STORE: SetStatus(message); return;
    case M_ALL_GET_CURRENT_STORE: GetStatus(message); return;
    default: cNetObject::EntrypointMessage(message);
    }
}

void cEmailNotificationManager::SetServerConfig(cTWNetMessage const& message)
{
    sEmailServerConfig config;
    if (!config.Unpack(message, true)) {
        TRACE_ERR("%sServer configuration of %d bytes refused: it is cut short or holds an unknown connection, "
                  "authentication or trigger type",
                  EMAIL_TRACE_SUBSTRING, message.GetLength());
        return;
    }
    Store(&config.profile, config.triggerLevel, config.receiverAddress, config.receiverName);
    // The accepted message already has the layout the others expect, so it is passed on as
    // received. SetStatus has to build a new one, because a status has another layout and no
    // password.
    InformOtherObjects(message);
}

sEmailServerConfig cEmailNotificationManager::ServerConfig() const
{
    sEmailServerConfig config;
    config.profile = StoredProfile();
    config.triggerLevel = GetTriggerLevel();
    config.receiverAddress = ReceiverAddress();
    config.receiverName = ReceiverName();
    return config;
}

void cEmailNotificationManager::PackServerConfig(cTWNetMessage& message) const { ServerConfig().Pack(message, true); }

QByteArray cEmailNotificationManager::StatusBlock() const
{
    cEmailConnectionProfile const profile = StoredProfile();
    QByteArray const address = ReceiverAddress();
    QByteArray const name = ReceiverName();
    cTWNetMessage block;
    // The 5 are the version, the level sent twice and the NULs of address and name; with empty
    // texts the block is 8 + 5 = 13 bytes.
    block.SetLength(UWORD(profile.GetConnectionProfileWithoutPasswordMessageSize() + address.size() + name.size() + 5));
    int offset = 0;
    block.SetDataBufferUBYTE(STATUS_VERSION, offset++);
    profile.PackConnectionProfileWithoutPasswordMessage(block, offset);
    block.SetDataBufferUBYTE(GetTriggerLevel(), offset++);
    sEmailServerConfig::WriteText(block, offset, address);
    sEmailServerConfig::WriteText(block, offset, name);
    // The repeated level closes the block, and SetStatus takes this second one, so both must stay
    // in place.
    block.SetDataBufferUBYTE(GetTriggerLevel(), offset++);
    return QByteArray(reinterpret_cast<char const*>(block.GetDataBuffer()), block.GetLength());
}

void cEmailNotificationManager::GetStatus(cTWNetMessage const& message)
{
    // An answer needs a connection and an object to go to; without either the request is dropped.
    if (message.mConnectionId == NO_ONE || message.mSource == NO_ONE)
        return;
    QByteArray const status = StatusBlock();
    // The buffer still holds the last message sent from it, so length, addresses and method are
    // all set anew for each use.
    mOutgoing.SetLength(UWORD(status.size()));
    std::memcpy(mOutgoing.GetDataBuffer(), status.constData(), size_t(status.size()));
    mOutgoing.mConnectionId = message.mConnectionId;
    mOutgoing.mDestination = message.mSource;
    mOutgoing.mSource = GetHandle();
    mOutgoing.mMethod = M_REPLY_OK;
    SyscallSendMessage(mOutgoing);
}

void cEmailNotificationManager::SetStatus(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("%sEmpty status refused", EMAIL_TRACE_SUBSTRING);
        return;
    }
    UBYTE const version = message.GetDataBufferUBYTE(0);
    if (version != STATUS_VERSION) {
        TRACE_ERR("%sVersion number mismatch, Version  = %d", EMAIL_TRACE_SUBSTRING, version);
        return;
    }
    // The status carries no password: the stored one stays.
    int offset = 1;
    // Starting from the stored profile keeps the enciphered password, which the short form does
    // not touch.
    cEmailConnectionProfile profile = StoredProfile();
    QByteArray address;
    QByteArray name;
    UBYTE level = 0;
    // The trigger level comes twice, before and after the receiver; the second one is kept.
    auto skipLevel = [&] { return message.HasBytes(offset++, 1); };
    // The order of the terms is the order of the fields, and each moves offset on for the next.
    // The first failure ends the chain, and the level is read only after its byte is known to
    // exist. Nothing is stored until all of it has passed.
    bool const read = profile.UnPackConnectionProfileWithoutPasswordMessage(message, offset) && skipLevel() &&
                      sEmailServerConfig::ReadText(message, offset, address) &&
                      sEmailServerConfig::ReadText(message, offset, name) &&
                      message.HasBytes(offset, 1) && (level = message.GetDataBufferUBYTE(offset)) <= MAX_TRIGGER_LEVEL;
    if (!read) {
        TRACE_ERR("%sStatus of %d bytes refused: it is cut short or holds an unknown connection, authentication "
                  "or trigger type",
                  EMAIL_TRACE_SUBSTRING, message.GetLength());
        return;
    }
    Store(&profile, level, address, name);
    InformServerConfig();
}

void cEmailNotificationManager::InformServerConfig()
{
    // Packs what was just stored, password block included, so linked objects see the result and
    // not the status that caused it.
    PackServerConfig(mOutgoing);
    mOutgoing.mConnectionId = NO_ONE;
    mOutgoing.mDestination = NO_ONE;
    mOutgoing.mSource = NO_ONE;
    mOutgoing.mMethod = SERVER_CONFIG;
    InformOtherObjects(mOutgoing);
}

void cEmailNotificationManager::InformTestResult(QString const& text)
{
    // Cut where a character begins, so that the page never gets half of one.
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() > MAX_RESULT_BYTES) {
        int cut = MAX_RESULT_BYTES;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If a character of three bytes
        // starts at 3999, byte 4000 is such a byte and the cut moves back to 3999, dropping the
        // whole character. Byte 4000 exists because the text is longer than that.
        while (cut > 0 && (UBYTE(utf8.at(cut)) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    mOutgoing.SetLength(UWORD(utf8.size() + 1));
    int offset = 0;
    sEmailServerConfig::WriteText(mOutgoing, offset, utf8);
    mOutgoing.mConnectionId = NO_ONE;
    mOutgoing.mDestination = NO_ONE;
    mOutgoing.mSource = NO_ONE;
    mOutgoing.mMethod = TEST_RESULT;
    InformOtherObjects(mOutgoing);
}

void cEmailNotificationManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                                UWORD sourceMethod)
{
    // An object that links to the test result learns at once that no mail can go out. If mail is
    // possible, it gets nothing until there is a result.
    if (sourceMethod == TEST_RESULT && SendsNoMail()) {
        QByteArray const text(SENDS_NO_MAIL_TEXT);
        mOutgoing.SetLength(UWORD(text.size() + 1));
        int offset = 0;
        sEmailServerConfig::WriteText(mOutgoing, offset, text);
        mOutgoing.mConnectionId = connectionId;
        mOutgoing.mDestination = handle;
        mOutgoing.mSource = GetHandle();
        mOutgoing.mMethod = destinationMethod;
        SyscallSendMessage(mOutgoing);
        return;
    }
    if (sourceMethod != SERVER_CONFIG)
        return;
    PackServerConfig(mOutgoing);
    mOutgoing.mConnectionId = connectionId;
    mOutgoing.mDestination = handle;
    mOutgoing.mSource = GetHandle();
    mOutgoing.mMethod = destinationMethod;
    SyscallSendMessage(mOutgoing);
}

// ---- the test mail and the outcomes

void cEmailNotificationManager::SendTestMessage(cTWNetMessage const& message)
{
    sEmailServerConfig test;
    if (!test.Unpack(message, false)) {
        TRACE_ERR("%sTest request of %d bytes refused: it is cut short or holds an unknown connection or "
                  "authentication type",
                  EMAIL_TRACE_SUBSTRING, message.GetLength());
        // The page waits for an outcome: it hears why none will come.
        InformTestResult(QStringLiteral("Test email refused: the settings sent could not be read"));
        return;
    }
    // A page waits for the outcome: where no mail can go, it is told at once.
    if (!HasSender()) {
        // Tells apart a manager that sends no mail at all from one that only lacks a sender at
        // present.
        InformTestResult(QString::fromLatin1(SendsNoMail() ? SENDS_NO_MAIL_TEXT : NO_SENDER_TEXT));
        return;
    }
    // Uses the receiver and profile from the request, so settings can be tried before they are
    // stored. The final true has the outcome passed back to the page.
    Queue(test.profile, test.receiverAddress, test.receiverName, QStringLiteral("ZRX Test Message from %1").arg(mUnitName),
          QStringLiteral("This is an ZRX test message."), true);
}

void cEmailNotificationManager::Queue(cEmailConnectionProfile const& profile, QByteArray const& address,
                                      QByteArray const& name, QString const& subject, QString const& body,
                                      bool passToUI)
{
    // Held during the call as well, so the sender cannot be exchanged or detached while it takes
    // the mail. Without a sender the mail is dropped.
    QMutexLocker lock(&mSenderMutex);
    if (mSender)
        mSender->QueueEmail(profile, address, name, subject, body, passToUI);
}

void cEmailNotificationManager::MessageResultSlot(bool PassToUI, bool Error, QString Result)
{
    if (PassToUI) {
        // This runs from a queued signal and not from a message handler, so it takes the lock
        // itself before mOutgoing is filled.
        cSyscallMessagesPollLocker lock;
        InformTestResult(Result);
    }
    if (Error)
        TRACE_NOTIF("%s Error Sending Email: %s", EMAIL_TRACE_SUBSTRING, qPrintable(Result));
    else
        TRACE_HIST("%s Sent Email", EMAIL_TRACE_SUBSTRING);
}

// ---- notification mails

int cEmailNotificationManager::TriggerRank(int level)
{
    // A lower rank is more severe. An entry passes when its rank does not exceed the trigger
    // level: level 2 lets errors (1) and notifications (2) through, but not history entries (3).
    switch (level) {
    case EventLogger::EVENT_LOG_LEVEL_HISTORY: return 3;
    case EventLogger::EVENT_LOG_LEVEL_NOTIFICATION: return 2;
    case EventLogger::EVENT_LOG_LEVEL_ERROR: return 1;
    case EventLogger::EVENT_LOG_LEVEL_EVENT: return 3;
    case EventLogger::EVENT_LOG_LEVEL_EXPLICIT_ERROR: return 1;
    default: return 4;
    }
}

int cEmailNotificationManager::CooldownTime(int step) { return step == 0 || step == 1 ? SHORT_COOLDOWN_MS : LONG_COOLDOWN_MS; }

void cEmailNotificationManager::StartTimer(int milliseconds, std::function<void()> expiry)
{
    // An injected timer source takes the place of Qt's timer. With QTimer, passing this as the
    // context cancels the expiry if the manager is destroyed first.
    if (mTimers)
        mTimers->StartSingleShot(milliseconds, this, std::move(expiry));
    else
        QTimer::singleShot(milliseconds, this, std::move(expiry));
}

void cEmailNotificationManager::PriorEventsOccurred(QList<sTraceEvent> Events, bool PriorListComplete)
{
    (void)PriorListComplete;
    // Earlier events go through the same filter and cooldown as new ones, so a whole list leads to
    // one collected mail.
    for (sTraceEvent const& event : Events)
        EventOccurredSlot(event);
}

void cEmailNotificationManager::EventOccurredSlot(sTraceEvent Event)
{
    // An entry with this text asks for the logs and so passes by both the trigger level and the
    // test for the manager's own entries.
    bool const logsRequest = std::strstr(Event.text, EMAIL_REQUEST_LOGS_STRING) != nullptr;
    int const rank = TriggerRank(Event.level);
    if (!logsRequest) {
        UBYTE level;
        {
            cSyscallMessagesPollLocker lock;
            level = GetTriggerLevel();
        }
        // The manager's own entries never mail, or a failing server would be mailed about
        // through itself.
        if (level == 0 || rank > level || std::strstr(Event.text, EMAIL_TRACE_SUBSTRING) != nullptr)
            return;
    }
    // The oldest event makes room for the new one. mEventCount still counts it, so the count can
    // exceed the length of the list.
    if (mPendingEvents.size() >= MAX_PENDING_EVENTS)
        mPendingEvents.removeFirst();
    mPendingEvents.append(Event);
    ++mEventCount;
    mMostSevereRank = std::min(mMostSevereRank, rank);

    // Step 0 is idle, so the event arms a timer. In step 1 a timer is already running and the
    // event just joins its mail. From step 2 on it stays pending until the next expiry, unless it
    // is more severe: after arming with a notification (2), an error (1) goes back to step 1 and
    // its short wait.
    switch (mCooldownStep) {
    case 1: return;
    case 0: break;
    default:
        // Cooling down: only a kind more severe than the one that armed the cooldown cuts it short.
        if (mArmedRank <= mMostSevereRank)
            return;
        break;
    }
    mArmedRank = mMostSevereRank;
    mCooldownStep = 1;
    StartTimer(SHORT_COOLDOWN_MS, [this] { CooldownTimeout(); });
}

void cEmailNotificationManager::CooldownTimeout()
{
    // With nothing new the cooldown winds down a step per expiry, from 3 to 2 to 1, each with that
    // step's own wait. From step 1 it becomes idle and both ranks return to 3.
    if (mEventCount == 0) {
        if (mCooldownStep >= 2) {
            --mCooldownStep;
            StartTimer(CooldownTime(mCooldownStep), [this] { CooldownTimeout(); });
        } else {
            mCooldownStep = 0;
            mArmedRank = 3;
            mMostSevereRank = 3;
        }
        return;
    }
    // One mail at a time: the prompting events and the export folder belong to the one being made.
    // The new events stay pending and are tried again after the short wait.
    if (mMailInProgress) {
        StartTimer(SHORT_COOLDOWN_MS, [this] { CooldownTimeout(); });
        return;
    }
    HandOver();
    // Mails in a row raise the step from 1 to 2 and then 3, where it stays, so the waits become
    // long while events keep coming.
    mCooldownStep = std::min(mCooldownStep + 1, 3);
    StartTimer(CooldownTime(mCooldownStep), [this] { CooldownTimeout(); });
}

void cEmailNotificationManager::HandOver()
{
    // Set apart from the pending list, so that events arriving during the log copy count for the
    // next mail.
    mPromptingCount = mEventCount;
    mPromptingEvents = mPendingEvents;
    mPendingEvents.clear();
    mEventCount = 0;
    mMailInProgress = true;
    // Has to come before the copy is requested, or files from an earlier export could be mailed as
    // the current log.
    EmptyExportDirectory();
    // The number ties the timeout to its own mail. If the timer of request 4 expires when request
    // 5 is under way, the numbers differ and it does nothing.
    int const request = ++mCopyRequest;
    if (mEventLogClient)
        mEventLogClient->SafeCopyEvents();
    // A copy that is never answered would keep every later mail waiting behind this one.
    StartTimer(LOG_COPY_TIMEOUT_MS, [this, request] {
        if (!mMailInProgress || request != mCopyRequest)
            return;
        TRACE_NOTIF("%sThe event log copy was not answered within %d s: the mail goes out with what there is",
                    EMAIL_TRACE_SUBSTRING, LOG_COPY_TIMEOUT_MS / 1000);
        ComposeNotificationMail();
    });
}

void cEmailNotificationManager::EventLogsCopiedSlot()
{
    // After a timeout the mail has already gone out and the flag is cleared, so a late answer does
    // not send a second one.
    if (mMailInProgress)
        ComposeNotificationMail();
}

void cEmailNotificationManager::ComposeNotificationMail()
{
    QString const logPath = cFileLocations::EventExportDirectory() + cFileLocations::UnitEventLogFileName();
    QVector<sTraceEvent> log;
    QString const previous = logPath + QStringLiteral(".1");
    // The ".1" file is read first, so its entries stand before those of the main log.
    // NotificationBody walks the list backwards and therefore begins with the end of the main log.
    if (QFileInfo::exists(previous))
        ReadLogFile(previous, log);
    if (QFileInfo::exists(logPath))
        ReadLogFile(logPath, log);
    QString const body = NotificationBody(mPromptingCount > 0 ? mPromptingEvents : QVector<sTraceEvent>(), log);

    cEmailConnectionProfile profile;
    QByteArray address;
    QByteArray name;
    {
        // The lock covers only the copying of the settings, so the mail uses one consistent set
        // and is queued without holding it.
        cSyscallMessagesPollLocker lock;
        profile = StoredProfile();
        address = ReceiverAddress();
        name = ReceiverName();
    }
    Queue(profile, address, name, QStringLiteral("ZRX Event Notification from %1").arg(mUnitName), body, false);

    EmptyExportDirectory();
    // Cleared only after the files are read and removed, because from then on CooldownTimeout may
    // start the next mail, which uses the same folder.
    mMailInProgress = false;
    mPromptingEvents.clear();
    mPromptingCount = 0;
}

QString cEmailNotificationManager::NotificationBody(QVector<sTraceEvent> const& prompting,
                                                    QVector<sTraceEvent> const& log)
{
    QString body;
    int const shown = std::min(log.size(), MAX_MAILED_LOG_ENTRIES);
    // An estimate of 96 characters for each entry and 128 for the headings, to avoid repeated
    // growth; a wrong guess does not cut the text.
    body.reserve((prompting.size() + shown) * 96 + 128);
    if (!prompting.isEmpty()) {
        body += QStringLiteral("Email prompted by:\n");
        for (int i = prompting.size() - 1; i >= 0; --i)
            body += LogEntry(prompting[i]);
        body += QStringLiteral("\n\n");
    }
    body += log.size() > MAX_MAILED_LOG_ENTRIES ? QStringLiteral("Logs (Limited to last 1000 events):\n")
                                                : QStringLiteral("Logs:\n");
    // Goes from the last entry backwards: with a limit of 1000 and 1200 entries, i runs from 1199
    // down to 200 and the first 200 are left out.
    for (int i = log.size() - 1; i >= log.size() - shown; --i)
        body += LogEntry(log[i]);
    body += QStringLiteral("\n\n");
    return body;
}

QString cEmailNotificationManager::LogEntry(sTraceEvent const& event)
{
    // The known labels are padded to one width so that the event texts line up.
    char const* label;
    switch (event.level) {
    case EventLogger::EVENT_LOG_LEVEL_HISTORY: label = " (HISTORY)     :"; break;
    case EventLogger::EVENT_LOG_LEVEL_NOTIFICATION: label = " (NOTIFICATION):"; break;
    case EventLogger::EVENT_LOG_LEVEL_ERROR: label = " (ERROR)       :"; break;
    case EventLogger::EVENT_LOG_LEVEL_EVENT: label = " (DIAGNOSTIC)  :"; break;
    case EventLogger::EVENT_LOG_LEVEL_EXPLICIT_ERROR: label = " (ERROR)       :"; break;
    default: label = "***** UNKNOWN TYPE ***** :"; break;
    }
    return event.time.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss ")) + QLatin1String(label) + event.Text() +
           QLatin1Char('\n');
}

void cEmailNotificationManager::ReadLogFile(QString const& path, QVector<sTraceEvent>& events)
{
    QFile file(path);
    // A file that cannot be opened adds nothing to the list, and the mail goes out without its
    // entries.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        TRACE_NOTIF("%s Could not open file %s", EMAIL_TRACE_SUBSTRING, qPrintable(path));
        return;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        sTraceEvent event;
        // Lines that do not parse as an entry are left out, and reading goes on with the next.
        if (ReadEventLogLine(in.readLine(), event))
            events.append(event);
    }
}

void cEmailNotificationManager::EmptyExportDirectory()
{
    QDir folder(cFileLocations::EventExportDirectory());
    // The list of names is complete before the first removal. Only files with a dot in their name
    // match; subfolders stay.
    for (QString const& name : folder.entryList({QStringLiteral("*.*")}, QDir::Files))
        folder.remove(name);
}
