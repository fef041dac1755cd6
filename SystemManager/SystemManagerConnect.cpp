// Connecting to a unit and logging in.
#include "SystemManager/SystemManager.h"

#include "Common/DiscoveryObject.h"
#include "Common/Encryption.h"
#include "Common/EventLogServer.h"
#include "SystemManager/DottedIPAddressConnectionCheck.h"
#include "SystemManager/HeapReserve.h"
#include "SystemManager/ShowFileNames.h"
#include "TWNet/QT/NetworkConnection.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QHostAddress>

namespace
{
// Enquiry limits are counted in ticks of this length. StartDiscovery multiplies by it to set the
// watchdog in milliseconds.
constexpr int ACTION_TICK_MS = 20;
// The watchdog of the enquiry fires this long after the enquiry's own limit, in case the
// enquiry's end never reaches the GUI thread.
constexpr int ENQUIRY_WATCHDOG_GRACE_MS = 5000;
constexpr int PASSWORD_BLOCK_LENGTH = 16;
// What a ZRX-64's backends take of the heap, with some to spare.
constexpr std::size_t CONNECTION_HEAP_RESERVE = 64u << 20;

// Called with a non-zero boot status only, since InitialEnquiryCompleteSlot takes 0 to mean that
// the unit started properly. A status outside 1 to 4 still gives a text, so the dialog never ends
// in a blank.
QString HardwareFailureText(int bootStatus)
{
    switch (bootStatus) {
    case 1: return QStringLiteral("Failed to connect to LPC");
    case 2: return QStringLiteral("Failed to program Mixer FPGA");
    case 3: return QStringLiteral("Failed to program Mirobus FPGA");
    case 4: return QStringLiteral("Failed to program I/O Port FPGA");
    default: return QStringLiteral("Unknown error");
    }
}

// Whether the unit event-log client has had the unit's complete list of earlier events.
bool UnitEventLogPriorListComplete()
{
    cSyscallMessagesPollLocker lock;
    if (gRegistryRouter == nullptr)
        return false;
    // The client is looked up by name on every call, so no pointer to it is kept between calls. If
    // nothing of that type is found the answer is false, which the caller treats as "not yet" and
    // counts against its limit of checks.
    UWORD const handle = gRegistryRouter->FindHandle(cEventLogBackend::UNIT_CLIENT_NAME);
    auto* client = dynamic_cast<cEventLogClient*>(gRegistryRouter->GetObject(handle));
    return client != nullptr && client->IsPriorListComplete();
}

// What the enquiry learnt, copied out under the message-poll lock.
struct sEnquiryResult {
    // The defaults describe a failed enquiry. A result returned untouched therefore reads as "no
    // unit found".
    bool found = false;
    int bootStatus = 0;
    int major = 0;
    int minor = 0;
    int patch = 0;
    bool letter = false;
    nZRXUnitType::eZRXUnitType type = nZRXUnitType::NUMBER_OF_ZRX_UNIT_TYPES;
    int inputs = 0;
    int mixes = 0;
    int micPres = 0;
    int localOutputs = 0;
    int playbackSlots = 0;
    int expansionModuleType = EXPANSION_MODULE_UNKNOWN;
    QString name;
    bool dip[6] = {};
};

// A null discovery object is a normal input: ConnectionCheckFailed relies on it to get the "not
// found" answer. One lock covers all the reads, so the values belong together.
sEnquiryResult ReadEnquiry(cDiscoveryObject* discovery)
{
    sEnquiryResult r;
    if (discovery == nullptr)
        return r;
    cSyscallMessagesPollLocker lock;
    // All three conditions must hold, as an enquiry can also end without a unit having answered.
    // The fields below are filled in either way, so callers must look at found before using them.
    r.found = discovery->EnquiryCompleted() && discovery->IsBoxFound() &&
              discovery->GetState() == cDiscoveryObjectBase::STATE_FINISHED;
    r.bootStatus = discovery->GetBootStatus();
    r.major = discovery->GetFirmwareMajor();
    r.minor = discovery->GetFirmwareMinor();
    r.patch = discovery->GetFirmwarePatch();
    r.letter = discovery->HasVersionLetter();
    r.type = discovery->GetUnitType();
    r.inputs = discovery->GetNumberOfInputs();
    r.mixes = discovery->GetNumberOfMixes();
    r.micPres = discovery->GetNumberOfMicPres();
    r.localOutputs = discovery->GetNumberOfLocalOutputs();
    r.playbackSlots = discovery->GetNumberOfPlaybackSlots();
    r.expansionModuleType = discovery->GetExpansionModuleType();
    r.name = QString::fromLatin1(discovery->GetUnitName());
    // Switches are numbered from 1 and the array from 0: switch 6 lands in dip[5].
    for (int n = 1; n <= 6; ++n)
        r.dip[n - 1] = discovery->GetDIPSwitch(n);
    return r;
}
} // namespace

void cSystemManager::setDIPSwitchWarning(QString warning)
{
    mDIPSwitchWarning = std::move(warning);
    emit dIPSwitchWarningChanged();
}

// The password is laid out in a fixed block of 16 bytes before it is encrypted. "abc" becomes its
// three character codes followed by 13 spaces, and characters after the sixteenth are not used.
// Login and changeUser both come through here, so the same password gives the same code in both.
quint32 cSystemManager::EncryptPassword(QString const& password)
{
    UBYTE block[PASSWORD_BLOCK_LENGTH];
    for (int i = 0; i < PASSWORD_BLOCK_LENGTH; ++i) {
        if (i < password.size()) {
            ushort const code = password.at(i).unicode();
            // A block element holds one byte, so a character above 255 is entered as 0 rather than
            // cut down to its low byte.
            block[i] = code > 255 ? 0 : static_cast<UBYTE>(code);
        } else {
            block[i] = ' ';
        }
    }
    return cEncryption::EncryptPassword(block);
}

// Limits below 1 are raised to 1. The values are read when the timers are started, so a change
// does not affect a wait already running.
void cSystemManager::SetConnectWaitLimits(int enquiryTimeLimitTicks, int userProfilesWaitMs)
{
    mEnquiryTimeLimitTicks = std::max(1, enquiryTimeLimitTicks);
    mUserProfilesWaitMs = std::max(1, userProfilesWaitMs);
}

void cSystemManager::NotifyOfCurrentUserPermissionsChanged()
{
    if (mUserProfileManager == nullptr)
        return;
    cUserProfileQObj const* current = mUserProfileManager->currentUserProfile();
    // With a profile manager but no current user the list of permissions is emptied, so those of
    // an earlier user do not linger. Without a manager nothing changes and no signal is sent.
    mCurrentUserPermissions.setPermissions(current != nullptr ? current->permissions() : QList<bool>());
    emit currentUserPermissionsChanged();
}

void cSystemManager::UpdateTemplateConfigs()
{
    // The path depends on mUnitType, which must be set before this is called.
    mTemplateConfigList = cShowFileNames::TemplateShows(
        cFileLocations::TemplateShowPath(static_cast<nZRXUnitType::eZRXUnitType>(mUnitType)));
    emit templateConfigsChanged();
}

// The timers call their slots directly, without the generation check that the queued callbacks
// make. Stopping them is what keeps a timer of an earlier attempt from acting on the next one.
void cSystemManager::StopConnectTimers()
{
    mBootFailureTimer.stop();
    mEnquiryWatchdog.stop();
    mUserProfilesTimer.stop();
}

void cSystemManager::BeginConnectionAttempt(QString const& unitName)
{
    // Anything still queued for an earlier attempt is ignored from here on.
    ++mConnectGeneration;
    StopConnectTimers();
    mConnectionState = CONNECTING;
    mDisconnecting = false;
    // Both start as the text the user gave. mConnectedUnitName may later be replaced by the name
    // the unit reports, while mConnectedUnitNameOrAddress keeps what was asked for.
    mConnectedUnitName = unitName;
    mConnectedUnitNameOrAddress = unitName;
    // The copy is cut to the size of mUnitPath and is always terminated. connectToUnit checks the
    // length of the host before the path is used for discovery.
    qstrncpy(mUnitPath, unitName.toLatin1().constData(), sizeof mUnitPath);
    mConnectionCompletionPercent.store(0);
    emit connectionCompletionPercentChanged();
    emit connectedUnitNameChanged();
    emit connectionStatusChanged();
    setBusy(true);
    // The backends are built once the unit has answered; until then the heap is made ready.
    nHeapReserve::Reserve(CONNECTION_HEAP_RESERVE);
}

// Starts an attempt and returns at once; the rest runs from signals and timers. A dotted address
// is first tested by mConnectionCheck, whose success leads to StartDiscovery, while a name goes
// there directly. InitialEnquiryCompleteSlot then judges the unit's answer and requests the user
// profiles, and UserProfilesReceivedSlot logs in and starts building the strips and banks. A
// failure on the way ends in CleanupAfterConnectionFailed.
void cSystemManager::connectToUnit(QString UnitName, QString UserName, QString Password)
{
    // A discovery object exists from the start of discovery until the clean-up, so a second call
    // in that time only has the event-log views refreshed.
    if (mDiscoveryObject != nullptr) {
        emit eventLogUnitChanged();
        emit eventLogCombinedChanged();
        return;
    }
    QByteArray const host = UnitName.toLatin1();
    if (!UnitName.isEmpty())
        TRACE_DIAG("Attempting connection to %s...", host.constData());
    if (EventLogs() != nullptr)
        EventLogs()->ClearUnitLogs();

    BeginConnectionAttempt(UnitName);
    mBootFailureChecks = 0;
    mBootFailureLogComplete = false;
    // The single-shot flag doubles as the mark of a first call. The timers live as long as this
    // object, so connecting them on every attempt would make each timeout call its slot several
    // times.
    if (!mBootFailureTimer.isSingleShot()) {
        mBootFailureTimer.setSingleShot(true);
        mEnquiryWatchdog.setSingleShot(true);
        mUserProfilesTimer.setSingleShot(true);
        connect(&mBootFailureTimer, &QTimer::timeout, this, &cSystemManager::InitialEnquiryCompleteSlot);
        connect(&mEnquiryWatchdog, &QTimer::timeout, this, &cSystemManager::InitialEnquiryCompleteSlot);
        connect(&mUserProfilesTimer, &QTimer::timeout, this, &cSystemManager::UserProfilesTimedOut);
    }

    // The login is checked only once the profiles have arrived, so the user name and the
    // password's code are kept until then. The password itself is not stored.
    mUserName = UserName;
    mPasswordCode = EncryptPassword(Password);
    mExpectedHubMessages = 15000;
    mHubMessagesReceived.store(0);
    // CleanupAfterConnectionFailed takes this pointer out again, and only if it is still this
    // object's.
    cParamHub::mUpdateCallback.store(this);

    // The host becomes the first part of every object path: it must be a plain name.
    if (host.size() > MAX_OBJECT_NAME_LENGTH || host.contains('/') || host.contains('\0')) {
        TRACE_ERR("Not a unit name or address: %s", host.left(MAX_OBJECT_NAME_LENGTH).constData());
        ReportConnectionFailure(UnableToConnectTimedOutText(mConnectedUnitName));
        return;
    }

    QHostAddress address;
    // Both tests are needed: a name such as unit.one.two.three has three dots but does not parse
    // as an address, and so goes straight to discovery. The parsed address itself is not used
    // further.
    if (UnitName.count(QLatin1Char('.')) == 3 && address.setAddress(UnitName)) {
        // A check can be left over when the user connects again before it has answered, as no
        // discovery object exists yet. A call it has already queued is dropped by the generation
        // comparison.
        if (mConnectionCheck != nullptr) {
            mConnectionCheck->disconnect(this);
            delete mConnectionCheck;
        }
        mConnectionCheck = new cDottedIPAddressConnectionCheck(host.constData(), nullptr);
        int const generation = mConnectGeneration;
        connect(
            mConnectionCheck, &cDottedIPAddressConnectionCheck::ConnectedSuccessSignal, this,
            [this, generation] {
                if (generation == mConnectGeneration)
                    ConnectionCheckSuccess();
            },
            Qt::QueuedConnection);
        connect(
            mConnectionCheck, &cDottedIPAddressConnectionCheck::ConnectionFailureSignal, this,
            [this, generation] {
                if (generation == mConnectGeneration)
                    ConnectionCheckFailed();
            },
            Qt::QueuedConnection);
        mConnectionCheck->RunTest();
    } else {
        StartDiscovery(QString::fromLatin1(mUnitPath));
    }
    emit eventLogUnitChanged();
    emit eventLogCombinedChanged();
}

// Needs mConnectGeneration to be that of the current attempt, as the callback captures it. Every
// later BeginConnectionAttempt, cancellation or clean-up raises the counter and so makes this
// callback do nothing.
void cSystemManager::StartDiscovery(QString const& unitPath)
{
    int const generation = mConnectGeneration;
    {
        cSyscallMessagesPollLocker lock;
        mDiscoveryObject = new cDiscoveryObject(unitPath, -1);
        mDiscoveryObject->SetEnquiryTimeLimit(static_cast<u32>(mEnquiryTimeLimitTicks));
        // Connected before the lock goes, so that an enquiry that ends at once is not missed.
        connect(
            mDiscoveryObject, &cDiscoveryObject::InitialEnquiryCompleteSignal, this,
            [this, generation] {
                if (generation == mConnectGeneration)
                    InitialEnquiryCompleteSlot();
            },
            Qt::QueuedConnection);
    }
    // With a limit of 500 ticks, for example, the watchdog is set to 500 * 20 + 5000 = 15000 ms.
    mEnquiryWatchdog.start(mEnquiryTimeLimitTicks * ACTION_TICK_MS + ENQUIRY_WATCHDOG_GRACE_MS);
}

void cSystemManager::ConnectionCheckSuccess()
{
    if (mConnectionCheck != nullptr) {
        mConnectionCheck->disconnect(this);
        mConnectionCheck->deleteLater();
        mConnectionCheck = nullptr;
    }
    // The attempt may have ended, or discovery may have begun, before this queued call was
    // delivered.
    if (mConnectionState != CONNECTING || mDiscoveryObject != nullptr)
        return;
    StartDiscovery(mConnectedUnitName);
}

void cSystemManager::ConnectionCheckFailed()
{
    if (mConnectionCheck != nullptr) {
        mConnectionCheck->disconnect(this);
        mConnectionCheck->deleteLater();
        mConnectionCheck = nullptr;
    }
    // No discovery object was made, so the enquiry reads as "not found" and the usual time-out
    // message is shown.
    InitialEnquiryCompleteSlot();
}

// The clean-up comes last because it clears the connection's names. Callers build the message from
// those names beforehand.
void cSystemManager::ReportConnectionFailure(QString const& message)
{
    TRACE_ERR("%s", message.toLocal8Bit().constData());
    showMainDialog(message, true);
    if (EventLogs() != nullptr && EventLogs()->HasUnitClient())
        EventLogs()->ReleaseUnitClient();
    CleanupAfterConnectionFailed();
}

// Reached from the discovery signal, the enquiry watchdog, a failed address check and the
// boot-failure timer. It must therefore stand being called more than once in an attempt: once the
// hub or the profile manager exists, further calls return without effect.
void cSystemManager::InitialEnquiryCompleteSlot()
{
    mEnquiryWatchdog.stop();
    // Only an attempt still in its identification stage is answered here.
    if (mConnectionState != CONNECTING || mMixerConfigurationHub != nullptr || mUserProfileManager != nullptr)
        return;
    sEnquiryResult const enquiry = ReadEnquiry(mDiscoveryObject);
    if (!enquiry.found) {
        ReportConnectionFailure(UnableToConnectTimedOutText(mConnectedUnitName));
        return;
    }

    if (enquiry.bootStatus != 0) {
        QString const failure = HardwareFailureText(enquiry.bootStatus);
        if (!OfflineUnitExists() && EventLogs() != nullptr) {
            // Let the user see the unit's own log first (at most a bounded wait for it).
            if (!EventLogs()->HasUnitClient())
                EventLogs()->CreateUnitClient(QString::fromLatin1(mUnitPath));
            // Each pass restarts the timer, which calls this slot again. If the list is found
            // complete on the third pass, the waits are 1000, 1000 and 100 ms and the fourth pass
            // reports the failure. If it never completes, MAX_BOOT_FAILURE_LOG_CHECKS ends the
            // waiting.
            if (!mBootFailureLogComplete && mBootFailureChecks < MAX_BOOT_FAILURE_LOG_CHECKS) {
                // The client learns of the end of the list before the list reaches the event
                // view (queued): one short check more once it has.
                mBootFailureLogComplete = UnitEventLogPriorListComplete();
                ++mBootFailureChecks;
                mBootFailureTimer.start(mBootFailureLogComplete ? 100 : 1000);
                return;
            }
        }
        ReportConnectionFailure(
            QStringLiteral("Error connecting to %1...\nHardware failure: %2").arg(mConnectedUnitName, failure));
        return;
    }

    // With a version letter any 1.x.x is accepted; without one only 1.3.1 is. So 1.3.2 passes with
    // a letter and is refused without.
    bool const versionAccepted = enquiry.letter ? enquiry.major == 1
                                                : (enquiry.major == 1 && enquiry.minor == 3 && enquiry.patch == 1);
    if (!versionAccepted) {
        ReportConnectionFailure(QStringLiteral("Unable to connect to %1 (Incompatible version)").arg(mConnectedUnitName));
        return;
    }

    // The type goes first, as UpdateTemplateConfigs chooses its folder by it.
    mUnitType = enquiry.type;
    UpdateTemplateConfigs();

    // All the values are stored before the first signal goes out, so a handler that reads several
    // of them does not see a mix of the old unit and the new.
    mUnitNumberOfInputs = enquiry.inputs;
    mUnitNumberOfMixes = enquiry.mixes;
    mUnitNumberOfMicPres = enquiry.micPres;
    mUnitNumberOfLocalOutputs = enquiry.localOutputs;
    mUnitNumberOfPlaybackSlots = enquiry.playbackSlots;
    mExpansionModuleType = enquiry.expansionModuleType;
    // Expander returns and AEC channels are not reported by the enquiry but derived from the
    // module type: 12 of each for type 1, none for any other.
    mUnitNumberOfExpanderReturns = mExpansionModuleType == 1 ? 12 : 0;
    mUnitNumberOfAECChannels = mExpansionModuleType == 1 ? 12 : 0;
    emit unitNumberOfInputsChanged();
    emit unitNumberOfMixesChanged();
    emit unitNumberOfMicPresChanged();
    emit unitNumberOfExpanderReturnsChanged();
    emit unitNumberOfAECChannelsChanged();
    emit unitNumberOfPlaybackSlotsChanged();
    emit hasAECChanged();

    if (enquiry.name != mConnectedUnitName) {
        mConnectedUnitName = enquiry.name;
        emit connectedUnitNameChanged();
    }

    int const generation = mConnectGeneration;
    {
        cSyscallMessagesPollLocker lock;
        // The existence of these two objects ends the identification stage, which is what the
        // guard at the top of this slot tests.
        mMixerConfigurationHub = new cSystemManagerMixerConfigurationDiscovery(*this);
        mUserProfileManager = new cUIUserProfileManager(*this);
        connect(mUserProfileManager, &cUIUserProfileManager::InitialInquiryCompleteSignal, this, [this, generation] {
            if (generation == mConnectGeneration)
                UserProfilesReceivedSlot();
        });
    }
    // Bounds the wait for the profiles. UserProfilesReceivedSlot stops it, and
    // UserProfilesTimedOut ends the attempt if it runs out.
    mUserProfilesTimer.start(mUserProfilesWaitMs);

    // Switches 2 and 5 give "DIP Switches 2, 5 Set". With none set the text is cleared, so a
    // warning from an earlier unit does not stay on show.
    QStringList set;
    for (int n = 1; n <= 6; ++n)
        if (enquiry.dip[n - 1])
            set << QString::number(n);
    if (set.isEmpty())
        mDIPSwitchWarning.clear();
    else if (set.size() == 1)
        mDIPSwitchWarning = QStringLiteral("DIP Switch %1 Set").arg(set.first());
    else
        mDIPSwitchWarning = QStringLiteral("DIP Switches %1 Set").arg(set.join(QStringLiteral(", ")));
    emit dIPSwitchWarningChanged();
    // The connection goes on in UserProfilesReceivedSlot.
}

void cSystemManager::UserProfilesTimedOut()
{
    // If all profiles are in by now, their completion signal carries the attempt on and the
    // time-out is ignored.
    if (mConnectionState != CONNECTING || mUserProfileManager == nullptr ||
        mUserProfileManager->AllProfilesReceived())
        return;
    TRACE_ERR("The user profiles of %s did not arrive", mConnectedUnitNameOrAddress.toLocal8Bit().constData());
    ReportConnectionFailure(UnableToConnectTimedOutText(mConnectedUnitNameOrAddress));
}

void cSystemManager::UserProfilesReceivedSlot()
{
    mUserProfilesTimer.stop();
    if (mConnectionState != CONNECTING || mUserProfileManager == nullptr)
        return;
    if (!mUserProfileManager->VerifyCredentialsAndSetCurrentUser(mUserName, mPasswordCode)) {
        // The user name is told, the password never.
        TRACE_ERR("Login as \"%s\" refused", mUserName.toLocal8Bit().constData());
        // Copied because the clean-up below clears the member.
        QString const host = mConnectedUnitNameOrAddress;
        showMainDialog(QStringLiteral("Unable to connect to %1 (invalid Admin password)").arg(host), true);
        if (EventLogs() != nullptr && EventLogs()->HasUnitClient())
            EventLogs()->ReleaseUnitClient();
        CleanupAfterConnectionFailed();
        return;
    }
    // The successful check has just set the current user, whose permissions the callback
    // publishes. The state is still CONNECTING here, so cancelConnection can still end the
    // attempt.
    StartBuildingStripsAndBanks([this] {
        emit userProfileManagerChanged();
        NotifyOfCurrentUserPermissionsChanged();
    });
}

// Unlike a refused login, a refused change leaves the connection up: only a dialog is shown, and
// the permissions are not published again.
void cSystemManager::changeUser(QString UserName, QString Password)
{
    if (mUserProfileManager == nullptr || !mUserProfileManager->AllProfilesReceived()) {
        TRACE_ERR("No user profiles to change the user with");
        showMainDialog(QStringLiteral("Invalid user/password"), false);
        return;
    }
    if (!mUserProfileManager->VerifyCredentialsAndSetCurrentUser(UserName, EncryptPassword(Password))) {
        TRACE_ERR("User change to \"%s\" refused", UserName.toLocal8Bit().constData());
        showMainDialog(QStringLiteral("Invalid user/password"), false);
        return;
    }
    NotifyOfCurrentUserPermissionsChanged();
}

void cSystemManager::cancelConnection()
{
    if (mConnectionState != CONNECTING) {
        TRACE("No connection being made to cancel");
        return;
    }
    TRACE_DIAG("Connection to %s cancelled", mConnectedUnitNameOrAddress.toLocal8Bit().constData());
    // Raised before anything is taken down, so callbacks already queued for this attempt find a
    // different generation and do nothing.
    ++mConnectGeneration;
    StopConnectTimers();
    // Worked out before the clean-up, which sets mDiscoveryObject to null and deletes the offline
    // unit.
    bool const remote = !OfflineUnitExists() && mUnitPath[0] != '\0' && mDiscoveryObject != nullptr;
    std::string const host = mUnitPath;
    if (EventLogs() != nullptr && EventLogs()->HasUnitClient())
        EventLogs()->ReleaseUnitClient();
    // Whatever the login had built already goes the way of any disconnection.
    ClearModels();
    CleanupAfterConnectionFailed();
    if (remote) {
        // The host is dropped last. By then the state is NOT_CONNECTED and the discovery object is
        // gone, so HostDisconnected returns early and no "Disconnected from" dialog follows a
        // cancellation.
        if (cNetworkConnection* table = cNetworkConnection::ExistingInstance())
            table->DisconnectFromHost(host);
    }
}

// Must be called again whenever the table is replaced, as disconnectFromUnit does after an offline
// session, because connections to the old table end with it.
void cSystemManager::ConnectConnectionTableSignals()
{
    // Never makes a table: without one there is no connection to lose.
    cNetworkConnection* table = cNetworkConnection::ExistingInstance();
    if (table == nullptr) {
        TRACE("No connection table to follow");
        return;
    }
    connect(table, &cNetworkConnection::LostComms, this, &cSystemManager::HostLostComms, Qt::QueuedConnection);
    // The table's signal is passed on through a signal of this object, which drops the two
    // arguments HostDisconnected does not take. The queued connection below then delivers it from
    // the event loop.
    connect(table, &cNetworkConnection::ConnectionDisconnected, this,
            [this](UWORD connectionId, std::string host, bool, QAbstractSocket::SocketError) {
                emit HostDisconnectedInternalSignal(connectionId, host);
            });
    // Sender and receiver are both this object, so this connection outlives the table. Without
    // UniqueConnection each new table would add another, and one disconnection would call
    // HostDisconnected several times.
    connect(this, &cSystemManager::HostDisconnectedInternalSignal, this, &cSystemManager::HostDisconnected,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
}
