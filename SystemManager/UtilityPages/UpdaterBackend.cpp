/*
 * Takes one unit through a firmware update: discovery finds the unit, the parameter links are
 * made, a file sender uploads the image, and the unit answers ready or refuses. Once the user
 * confirms, the links are dropped and a tick timer counts until a second discovery looks for the
 * restarted unit. The result then comes from the outcome message the unit sends or, when none
 * arrives in time, from the version it reports. Incoming messages are only parsed in
 * EntrypointMessage and handed over by queued signals; the slots change the state. The flags
 * mLinked, mFinishedUpload, mReadyToUpdate and mUpdateApplying mark the phase and let late signals
 * be dropped.
 */
#include "SystemManager/UtilityPages/UpdaterBackend.h"

#include "Common/BundleLocation.h"
#include "Common/DiscoveryObject.h"
#include "SystemManager/AvailableUnits.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/TWNetFileSender.h"
#include "TWNet/QT/TestDottedIPAddress.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace
{
// Interval at which StartSending looks again whether the links are made; LINK_WAIT_MS divided by
// it gives the number of rounds.
constexpr int LINK_WAIT_STEP_MS = 10;

// NUL-terminated texts one after the other from offset; false when one runs past the end.
bool ReadTexts(cTWNetMessage const& message, int offset, int count, QStringList& texts)
{
    char const* data = reinterpret_cast<char const*>(message.GetDataBuffer());
    int const length = message.GetLength();
    for (int i = 0; i < count; ++i) {
        // A text that should start at or past the end is a failure, even if it would be empty. The
        // test also keeps the length given to memchr positive.
        if (offset >= length)
            return false;
        void const* end = std::memchr(data + offset, '\0', size_t(length - offset));
        if (end == nullptr)
            return false;
        // The length leaves out the NUL and the next text starts behind it. With the four bytes
        // 'V' '1' 0 0 and a count of 2, the first text is "V1", the offset moves to 3, and the
        // second text is empty. Texts read before a failure stay in the list.
        int const textLength = int(static_cast<char const*>(end) - (data + offset));
        texts << QString::fromLatin1(data + offset, textLength);
        offset += textLength + 1;
    }
    return true;
}

// Gives -1 for a character that is not a digit, which IsOlder takes as an unknown revision.
int DigitOf(QChar c) { return c.isDigit() ? c.digitValue() : -1; }
} // namespace

// An empty resources argument selects the bundle's own folder. The packaged-firmware flag is
// worked out from mResources, so that member must stay declared ahead of it. Opening the version
// file tests that it is there and readable; the temporary QFile closes it again.
cUpdaterBackend::cUpdaterBackend(cSystemManager& systemManager, QString resources)
    : cQObjectCppOwned(&systemManager), cNetObject(OBJECT_NAME, NUMBER_OF_PARAMETERS), mSystemManager(systemManager),
      mResources(resources.isEmpty() ? nBundleLocation::ResourcesPath() : resources),
      mHasPackagedFirmware(QFile(mResources + QStringLiteral("/PackagedFirmware/BrindletUnitVersion")).open(QIODevice::ReadOnly))
{
    // What the unit said about an upload that has since been cancelled or replaced by a new
    // one is not for the upload now under way.
    connect(
        this, &cUpdaterBackend::ReadyToBeginSignal, this,
        [this](QString currentUnit, QString currentM4, QString uploadedUnit, QString uploadedM4) {
            if (mLinked)
                ReadyToBeginSlot(currentUnit, currentM4, uploadedUnit, uploadedM4);
        },
        Qt::QueuedConnection);
    connect(
        this, &cUpdaterBackend::CannotBeginSignal, this,
        [this](QString text) {
            if (mLinked)
                CannotBeginSlot(text);
        },
        Qt::QueuedConnection);
    // Not filtered by mLinked like the two above: confirmUpdate has already dropped those links
    // when an outcome comes. The slot checks mUpdateApplying instead.
    connect(this, &cUpdaterBackend::ReestablishedConnectionReceivedInfoSignal, this,
            &cUpdaterBackend::ReestablishedConnectionReceivedInfoSlot, Qt::QueuedConnection);
    // Single shot, so each handler must start its timer again to go on; a handler that returns
    // early ends the ticking.
    for (QTimer* timer : {&mStallTimer, &mProgressTimer, &mLinkWaitTimer})
        timer->setSingleShot(true);
    connect(&mStallTimer, &QTimer::timeout, this, &cUpdaterBackend::WatchForUploadStall);
    connect(&mProgressTimer, &QTimer::timeout, this, &cUpdaterBackend::ProgressTick);
    mLinkWaitTimer.setInterval(LINK_WAIT_STEP_MS);
    connect(&mLinkWaitTimer, &QTimer::timeout, this, &cUpdaterBackend::StartSending);
}

// Unregisters under the message-poll lock before the members go, then lets go of the sender and
// the discovery, which refer back to this object through their connections.
cUpdaterBackend::~cUpdaterBackend()
{
    cSyscallMessagesPollLocker lock;
    Unregister();
    RetireSenderAndDiscovery();
}

// The object lives on until the event loop deletes it, so the timers are stopped first; a tick in
// between could otherwise start a new discovery or sender.
void cUpdaterBackend::UnregisterAndDeleteLater()
{
    mStallTimer.stop();
    mProgressTimer.stop();
    mLinkWaitTimer.stop();
    {
        cSyscallMessagesPollLocker lock;
        Unregister();
        RetireSenderAndDiscovery();
    }
    deleteLater();
}

void cUpdaterBackend::SetResourcesFolder(QString const& resources)
{
    mResources = resources;
    mHasPackagedFirmware = QFile(mResources + QStringLiteral("/PackagedFirmware/BrindletUnitVersion")).open(QIODevice::ReadOnly);
    emit packagedFirmwareChanged();
}

// The tick drives both the stall watch and the progress clock and applies from the next timer
// start. With 1000 ms and 60 ticks, the search for the restarted unit begins about a minute after
// the confirmation. The "seconds" without progress are really ticks, so they are seconds only at
// 1000 ms.
void cUpdaterBackend::SetTimings(int tickMs, int reconnectAfterTicks)
{
    mTickMs = tickMs;
    mReconnectAfterTicks = reconnectAfterTicks;
}

// ---- computed properties

QString cUpdaterBackend::unitTypeString() const
{
    if (mDiscovery != nullptr && mDiscovery->IsBoxFound())
        return cAvailableUnit::UnitTypeString(mDiscovery->GetUnitType());
    // Once found, the type stays known after the enquiry has been retired.
    return mFoundUnitType < 4 ? cAvailableUnit::UnitTypeString(mFoundUnitType) : QString();
}

// The live discovery is asked first, then the type remembered from it. UploadFirmwareFile sets the
// remembered type to 4, which stands for no unit found yet.
int cUpdaterBackend::unitBeingUpdatedType() const
{
    return mDiscovery != nullptr && mDiscovery->IsBoxFound() ? int(mDiscovery->GetUnitType()) : mFoundUnitType;
}

// Reads single digits at fixed places: "V1.23" gives 1, 2 and 3, and the character at index 2 is
// skipped unchecked. A text that is too short or lacks the leading V gives 0, 0, 0; a character
// that is no digit gives -1 in its place.
void cUpdaterBackend::GetVersionInfo(QString const& version, int& major, int& minor, int& revision)
{
    major = minor = revision = 0;
    if (!version.startsWith(QLatin1Char('V')) || version.size() < 5)
        return;
    major = DigitOf(version.at(1));
    minor = DigitOf(version.at(3));
    revision = DigitOf(version.at(4));
}

// Goes only by the missing "- Rev." mark, so an empty text counts as a development version too.
bool cUpdaterBackend::CheckIfDevVersion(QString const& version) { return !version.contains(QStringLiteral("- Rev.")); }

// Compares major, then minor, then revision, and the first difference decides: V1.29 is older than
// V1.30 because 2 is less than 3. With major and minor equal, a revision of -1 on either side
// means not older.
bool cUpdaterBackend::IsOlder(QString const& uploaded, QString const& current)
{
    int newMajor, newMinor, newRevision, major, minor, revision;
    GetVersionInfo(uploaded, newMajor, newMinor, newRevision);
    GetVersionInfo(current, major, minor, revision);
    if (newMajor != major)
        return newMajor < major;
    if (newMinor != minor)
        return newMinor < minor;
    return newRevision != -1 && revision != -1 && newRevision < revision;
}

// ---- starting

QByteArray cUpdaterBackend::UnitObjectPath() const
{
    // The unit's object is addressed as name, slash, object name; without a name only the object
    // name is left.
    QByteArray const name = mUnitName.toLatin1();
    return name.isEmpty() ? QByteArray(UNIT_OBJECT_NAME) : name + '/' + UNIT_OBJECT_NAME;
}

void cUpdaterBackend::SetUnitName(QByteArray const& name)
{
    mUnitName = QString::fromLatin1(name);
    emit unitNameChanged();
}

void cUpdaterBackend::SetStatus(QString const& status)
{
    mUpdateStatus = status;
    emit updateStatusChanged();
}

// The empty path stands for the packaged firmware. Which package it is can only be settled in
// ReadyToStartUpload, once the unit's type is known.
void cUpdaterBackend::uploadPackagedFirmware(QString UnitName, QString AdminPassword)
{
    UploadFirmwareFile(UnitName, QString(), AdminPassword);
}

void cUpdaterBackend::uploadFirmware(QString UnitName, QUrl Location, QString AdminPassword)
{
    QString const path = Location.isLocalFile() ? Location.toLocalFile() : Location.toString();
    if (path.isEmpty()) {
        TRACE_ERR("No firmware file chosen for %s", UnitName.toLocal8Bit().constData());
        UploadFirmwareFile(UnitName, QString(), AdminPassword);
        return;
    }
    UploadFirmwareFile(UnitName, path, AdminPassword);
}

// Starts an update from a clean state, whatever the last one left behind. It ends with a discovery
// under way; InitialEnquiryCompleteSignal then carries on in ReadyToStartUpload.
void cUpdaterBackend::UploadFirmwareFile(QString const& name, QString const& path, QString const& password)
{
    if (mLinked)
        TRACE_ERR("Attempting to begin upload of update file while still linked to previous update unit");
    mStallTimer.stop();
    mProgressTimer.stop();
    mLinkWaitTimer.stop();
    mReportCountdown = 0;
    mUpdateApplying = false;
    {
        // The old sender must be disconnected before mPasswordSent is cleared below. Its progress
        // signal runs SendPasswordOnce directly on its own thread and could otherwise use up the
        // flag meant for the new upload.
        cSyscallMessagesPollLocker lock;
        RetireSenderAndDiscovery();
    }
    QByteArray const latin1 = name.toLatin1();
    // The limit counts Latin-1 bytes. The shortened name is set at once so that the state has a
    // name to show; the refusal of an overlong one follows below.
    SetUnitName(latin1.left(MAX_UNIT_NAME_LENGTH));
    mFirmwarePath = path;
    mPasswordValue = cSystemManager::EncryptPassword(password);
    mPasswordSent = false;
    mFoundUnitType = 4;
    mReconnectedVersion.clear();

    mReadyToUpdate = false;
    mFinishedUpload = false;
    mIsDowngrade = false;
    mUpdateProgressElapsed = 0;
    mUpdateSuccessful = false;
    mUpdateFailed = false;
    mLinked = false;
    mUploadNoProgressSeconds = 0;
    SetStatus(QStringLiteral("Connecting to Unit..."));
    emit readyToUpdateChanged();
    emit finishedUploadChanged();
    emit updateProgressElapsedChanged();
    emit updateSuccessfulChanged();
    emit updateFailedChanged();
    emit uploadNoProgressSecondsChanged();

    // Checked only after the reset: CannotBeginSlot ignores a refusal while mFinishedUpload is set
    // and mReadyToUpdate is not, which is just how an earlier refused upload leaves them.
    if (latin1.size() > MAX_UNIT_NAME_LENGTH) {
        TRACE_ERR("Unit name of %d characters is too long to update", int(latin1.size()));
        CannotBeginSlot(QStringLiteral("Unit name too long"));
        return;
    }
    {
        cSyscallMessagesPollLocker lock;
        // Created and connected under one lock, so that no reply is handled before the connection
        // exists.
        mDiscovery = new cDiscoveryObject(mUnitName, DEFAULT_MAX_NUMBER_OF_DISCOVERY_RETRIES, DISCOVERY_NAME);
        connect(mDiscovery, &cDiscoveryObject::InitialEnquiryCompleteSignal, this,
                &cUpdaterBackend::ReadyToStartUpload, Qt::QueuedConnection);
    }
    // Started while the unit is still being looked for; until there is a sender,
    // WatchForUploadStall only starts the timer again and counts nothing.
    mStallTimer.start(mTickMs);
}

// The 16- and 32-channel units share one package. An empty result means that nothing is packaged
// for the type, and the caller turns it into a refusal.
QString cUpdaterBackend::PackagedFirmwareFor(int unitType) const
{
    switch (unitType) {
    case nZRXUnitType::ZRX_64_BRINDLET: return mResources + QStringLiteral("/PackagedFirmware/Firmware.tar.xz");
    case nZRXUnitType::ZRX_32_TOVEMARK:
    case nZRXUnitType::ZRX_16_DUNMOLE: return mResources + QStringLiteral("/PackagedFirmware32/Firmware.tar.xz");
    default: return QString();
    }
}

void cUpdaterBackend::ReadyToStartUpload()
{
    // The signal is queued, so the discovery may have been retired by the time this runs; null is
    // treated like a unit that was not found.
    if (mDiscovery == nullptr || !mDiscovery->IsBoxFound()) {
        TRACE_ERR("Firmware update: unit %s not found", mUnitName.toLocal8Bit().constData());
        CannotBeginSlot(QStringLiteral("Could not connect to unit"));
        return;
    }
    // Copied because the discovery is retired long before the update ends, while the type is still
    // asked for.
    mFoundUnitType = int(mDiscovery->GetUnitType());
    emit updateStatusChanged();   // the unit's type is known now
    if (mFirmwarePath.isEmpty()) {
        mFirmwarePath = PackagedFirmwareFor(mFoundUnitType);
        if (mFirmwarePath.isEmpty() || !QFileInfo(mFirmwarePath).isFile()) {
            TRACE_ERR("No packaged firmware for unit type %d (%s)", mFoundUnitType,
                      mFirmwarePath.toLocal8Bit().constData());
            mFirmwarePath.clear();
            CannotBeginSlot(QStringLiteral("No firmware available for this unit type"));
            return;
        }
    } else if (!QFileInfo(mFirmwarePath).isFile()) {
        TRACE_ERR("Firmware file %s not found", mFirmwarePath.toLocal8Bit().constData());
        CannotBeginSlot(QStringLiteral("Firmware file not found"));
        return;
    }
    // The links come before the file, since the unit's ready or refusal and the password all
    // travel over them.
    LinkToUnit(false);
    // The links must exist before the password goes; the wait runs the event loop.
    mLinkWaitRounds = 0;
    StartSending();
}

// Called once by ReadyToStartUpload and then again by mLinkWaitTimer for as long as the system
// builder is busy. If LINK_WAIT_MS were 2000, the 10 ms step would give 200 rounds: 199 waits,
// about two seconds, after which the file is sent anyway.
void cUpdaterBackend::StartSending()
{
    // A cancel or a refusal during the wait has retired the discovery or set mFinishedUpload, and
    // no sender may be created then.
    if (mDiscovery == nullptr || mFinishedUpload)
        return;
    if (gSystemBuilder != nullptr && gSystemBuilder->IsBusy() &&
        ++mLinkWaitRounds < LINK_WAIT_MS / LINK_WAIT_STEP_MS) {
        mLinkWaitTimer.start();
        return;
    }
    if (gSystemBuilder != nullptr && gSystemBuilder->IsBusy())
        TRACE_ERR("Firmware update: the links to the unit are still being made; sending anyway");
    cSyscallMessagesPollLocker lock;
    mFileSender = new cTWNetFileSender(FILE_SENDER_NAME, UnitObjectPath().constData(), P_FILE);
    // The unit takes the password only between the file's first message and its last: it goes
    // out from the sender's own thread right after the first message, ahead of the next.
    connect(mFileSender, &cTWNetFileSenderBase::fileProgressChanged, this, [this] { SendPasswordOnce(); },
            Qt::DirectConnection);
    connect(mFileSender, &cTWNetFileSenderBase::fileProgressChanged, this, &cUpdaterBackend::fileProgressChanged,
            Qt::QueuedConnection);
    connect(mFileSender, &cTWNetFileSenderBase::errorEncountered, this, &cUpdaterBackend::FileSendFailed,
            Qt::QueuedConnection);
    // Sending starts only after the signals are connected, so that the first progress, which
    // releases the password, is not missed.
    mFileSender->SendFiles({mFirmwarePath});
}

// Makes the links with false and removes them with true; mLinked keeps track, so asking twice for
// the same state does nothing. Ready and refusal run from the unit to this object; confirm, cancel
// and password run the other way. The outcome is not linked here but in
// ReestablishedConnectionSlot, after the restart.
void cUpdaterBackend::LinkToUnit(bool unlink)
{
    if (mLinked != unlink)
        return;
    mLinked = !unlink;
    if (gSystemBuilder == nullptr) {
        TRACE_ERR("No system builder to link \"%s\"", OBJECT_NAME);
        return;
    }
    QByteArray const unit = UnitObjectPath();
    cSyscallMessagesPollLocker lock;
    for (UWORD parameter : {P_READY, P_CANNOT_BEGIN})
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(unit.constData(), parameter, OBJECT_NAME, parameter, false, unlink), false);
    for (UWORD parameter : {P_CONFIRM, P_CANCEL, P_ADMIN_PASSWORD})
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(OBJECT_NAME, parameter, unit.constData(), parameter, false, unlink), false);
}

// Sends nothing to the unit directly: the message names this object as source and destination and
// goes out to whatever is linked to the parameter. It must therefore be called before
// LinkToUnit(true). It takes the lock itself, because the sender's thread calls it as well as the
// slots. Empty data gives a message without a body.
void cUpdaterBackend::SendParameter(UWORD parameter, QByteArray const& data)
{
    cTWNetMessage message(UWORD(data.size()));
    if (!data.isEmpty())
        std::memcpy(message.GetDataBuffer(), data.constData(), size_t(data.size()));
    message.mConnectionId = INVALID_CONNECTION_ID;
    message.mSource = GetHandle();
    message.mDestination = GetHandle();
    message.mMethod = parameter;
    cSyscallMessagesPollLocker lock;
    InformOtherObjects(message);
}

void cUpdaterBackend::SendPasswordOnce()
{
    // The sender's thread and the queued fileProgressChanged may both get here; the atomic
    // exchange lets just one of them send. UploadFirmwareFile clears the flag for the next upload.
    if (mPasswordSent.exchange(true))
        return;
    // Most significant byte first, whatever the host's byte order: 0x12345678 goes out as 12 34 56
    // 78.
    QByteArray value(4, '\0');
    for (int i = 0; i < 4; ++i)
        value[i] = char(mPasswordValue.load() >> (24 - 8 * i));
    SendParameter(P_ADMIN_PASSWORD, value);
}

// Counts the ticks since the last progress, and fileProgressChanged sets the count back to zero.
// The count is only reported; a long stall does not end the upload here.
void cUpdaterBackend::WatchForUploadStall()
{
    if (mFileSender == nullptr || mFinishedUpload) {
        if (mDiscovery != nullptr && !mFinishedUpload)
            mStallTimer.start(mTickMs);   // still looking for the unit
        return;
    }
    ++mUploadNoProgressSeconds;
    emit uploadNoProgressSecondsChanged();
    mStallTimer.start(mTickMs);
}

void cUpdaterBackend::fileProgressChanged()
{
    // This slot is queued, so the sender may already be retired or the upload decided when it
    // runs.
    if (mFinishedUpload || mFileSender == nullptr)
        return;
    float const progress = mFileSender->fileProgress();
    if (progress <= 0.0f)
        return;
    SendPasswordOnce();
    // A progress of 0.25 shows "Uploading... 25%". Above 0.99 the file counts as sent and the text
    // changes to the unit's extracting, though mFinishedUpload waits for the unit's answer.
    if (progress <= 0.99f)
        mUpdateStatus = QStringLiteral("Uploading... %1%").arg(double(progress) * 100.0, 0, 'f', 0);
    else
        mUpdateStatus = QStringLiteral("Extracting firmware...");
    if (mUploadNoProgressSeconds != 0) {
        mUploadNoProgressSeconds = 0;
        emit uploadNoProgressSecondsChanged();
    }
    emit updateStatusChanged();
}

void cUpdaterBackend::FileSendFailed()
{
    // Once the unit has answered ready or refused, a late error from the sender no longer matters.
    if (mFinishedUpload)
        return;
    TRACE_ERR("Firmware upload to %s failed", mUnitName.toLocal8Bit().constData());
    CannotBeginSlot(QStringLiteral("File upload error"));
}

// ---- what the unit reports

void cUpdaterBackend::EntrypointMessage(cTWNetMessage& message)
{
    // Nothing of the update's state is touched here; each message is checked, taken apart and
    // passed on by a queued signal.
    QStringList texts;
    switch (message.mMethod) {
    case P_READY:
        if (!ReadTexts(message, 0, 4, texts)) {
            TRACE_ERR("Firmware versions message of %d bytes is malformed; ignored", message.GetLength());
            return;
        }
        emit ReadyToBeginSignal(texts[0], texts[1], texts[2], texts[3]);
        return;
    case P_CANNOT_BEGIN:
        // A refusal counts even when its text cannot be read, unlike the other two messages, which
        // are ignored when malformed. The replacement also makes sure that texts[0] exists.
        if (!ReadTexts(message, 0, 1, texts)) {
            TRACE_ERR("Firmware update refusal of %d bytes is malformed", message.GetLength());
            texts = QStringList{QStringLiteral("Unknown error")};
        }
        emit CannotBeginSignal(texts[0]);
        return;
    case P_OUTCOME:
        // Byte 0 is the result code, byte 1 is non-zero when the unit did not reboot, and three
        // texts follow from byte 2: unit version, M4 version and status.
        if (!message.HasBytes(0, 2) || !ReadTexts(message, 2, 3, texts)) {
            TRACE_ERR("Firmware update outcome of %d bytes is malformed; ignored", message.GetLength());
            return;
        }
        emit ReestablishedConnectionReceivedInfoSignal(message.GetDataBufferUBYTE(0), message.GetDataBufferUBYTE(1) != 0,
                                                       texts[0], texts[1], texts[2]);
        return;
    // Replies are dropped here instead of going on to the base class.
    case M_REPLY_OK:
    case M_REPLY_FAIL:
        return;
    default:
        cNetObject::EntrypointMessage(message);
    }
}

void cUpdaterBackend::ReadyToBeginSlot(QString currentUnit, QString currentM4, QString uploadedUnit, QString uploadedM4)
{
    // The first answer decides: a repeated ready, or one that comes after a refusal or during the
    // restart, changes nothing.
    if (mFinishedUpload || mUpdateApplying)
        return;
    mReadyToUpdate = true;
    // mFinishedUpload says only that the upload phase is over; mReadyToUpdate tells success from
    // refusal. The sender and the links stay until the user confirms or cancels.
    mFinishedUpload = true;
    mCurrentUnitVersion = currentUnit;
    mCurrentM4Version = currentM4;
    mUploadedUnitVersion = uploadedUnit;
    mUploadedM4Version = uploadedM4;
    // Uploading V1.21 over V1.30 is a downgrade. The status is then left empty instead of inviting
    // the user to press OK.
    mIsDowngrade = IsOlder(uploadedUnit, currentUnit);
    mUpdateStatus = mIsDowngrade ? QString() : QStringLiteral("Press OK to proceed with update");
    TRACE_HIST("Firmware update of %s ready: %s to %s", mUnitName.toLocal8Bit().constData(),
               currentUnit.toLocal8Bit().constData(), uploadedUnit.toLocal8Bit().constData());
    emit readyToUpdateChanged();
    emit finishedUploadChanged();
    emit currentFirmwareVersionChanged();
    emit uploadedFirmwareVersionChanged();
    emit updateStatusChanged();
}

void cUpdaterBackend::CannotBeginSlot(QString text)
{
    // One refusal is enough: the unit's and the sender's may both come.
    if (mFinishedUpload && !mReadyToUpdate)
        return;
    // Does the teardown: tells a linked unit, removes the links, retires sender and discovery, and
    // sets mUpdateFailed. The guard above lets a refusal through after a ready, so the unit can
    // still withdraw.
    cancelUpdate();
    mReadyToUpdate = false;
    mFinishedUpload = true;
    mUpdateStatus = QStringLiteral("Unable to update (%1)").arg(text);
    TRACE_ERR("Firmware update of %s: %s", mUnitName.toLocal8Bit().constData(), mUpdateStatus.toLocal8Bit().constData());
    emit readyToUpdateChanged();
    emit finishedUploadChanged();
    emit updateStatusChanged();
}

// ---- confirming and following the restart

void cUpdaterBackend::confirmUpdate()
{
    if (!mReadyToUpdate || mUpdateApplying) {
        TRACE_ERR("Firmware update confirmed with nothing ready to apply");
        return;
    }
    // Set before anything is sent, so that a second confirmation is turned away and a late ready
    // is ignored.
    mUpdateApplying = true;
    SendParameter(P_CONFIRM, QByteArray());
    TRACE_HIST("Firmware update of %s confirmed", mUnitName.toLocal8Bit().constData());
    {
        cSyscallMessagesPollLocker lock;
        RetireSenderAndDiscovery();
    }
    // Only after P_CONFIRM has been sent, since that message needs the link.
    LinkToUnit(true);
    mProgressTimer.start(mTickMs);
}

// The clock of the restart phase. It runs while mUpdateApplying is set, starts the reconnection at
// one tick, and later counts down the wait for the outcome.
void cUpdaterBackend::ProgressTick()
{
    if (!mUpdateApplying)
        return;
    ++mUpdateProgressElapsed;
    emit updateProgressElapsedChanged();
    // Tested for equality, so the search starts once and not again on each later tick.
    if (mUpdateProgressElapsed == mReconnectAfterTicks)
        reestablishConnectionAfterUpdate();
    // Zero means that no countdown is running. Set to 3, it reaches zero on the third tick after
    // the unit was found.
    if (mReportCountdown > 0 && --mReportCountdown == 0) {
        // Found again, but no outcome came: the version the unit now reports decides.
        mUpdateApplying = false;
        mCurrentUnitVersion = ReportedUnitVersion();
        // The M4 version is not known on this path, so it is cleared and takes no part in the
        // decision.
        mCurrentM4Version.clear();
        int newMajor, newMinor, newRevision, major, minor, revision;
        GetVersionInfo(mUploadedUnitVersion, newMajor, newMinor, newRevision);
        GetVersionInfo(mCurrentUnitVersion, major, minor, revision);
        // Compares the three digits, so differences further along in the texts do not count. The
        // test for empty is needed because an empty version reads as 0, 0, 0 and would match an
        // uploaded version that could not be read.
        bool const same = !mCurrentUnitVersion.isEmpty() && newMajor == major && newMinor == minor &&
                          newRevision == revision;
        if (same) {
            mUpdateSuccessful = true;
            mUpdateStatus.clear();
            TRACE_HIST("Firmware update of %s done: the unit reports %s", mUnitName.toLocal8Bit().constData(),
                       mCurrentUnitVersion.toLocal8Bit().constData());
        } else {
            mUpdateFailed = true;
            mUpdateStatus = mCurrentUnitVersion.isEmpty()
                                ? QStringLiteral("Failed to update (the unit's version is not known)")
                                : QStringLiteral("Failed to update (the unit reports %1)").arg(mCurrentUnitVersion);
            TRACE_ERR("Firmware update of %s: %s", mUnitName.toLocal8Bit().constData(),
                      mUpdateStatus.toLocal8Bit().constData());
        }
        emit currentFirmwareVersionChanged();
        emit updateStatusChanged();
        emit updateSuccessfulChanged();
        emit updateFailedChanged();
        cSyscallMessagesPollLocker lock;
        RetireSenderAndDiscovery();
        return;
    }
    mProgressTimer.start(mTickMs);
}

// Prefers the version from the reconnecting discovery; failing that, it looks the unit up by name
// in the list of available units. The V is put in front because GetVersionInfo insists on it:
// "1.2" and "3" become "V1.23".
QString cUpdaterBackend::ReportedUnitVersion() const
{
    if (!mReconnectedVersion.isEmpty())
        return mReconnectedVersion;
    if (QQmlObjectListModel<cAvailableUnit> const* units = mSystemManager.availableUnitsForConnection())
        for (int i = 0; i < units->count(); ++i)
            if (cAvailableUnit const* unit = units->at(i); unit != nullptr && unit->unitName() == mUnitName)
                return QStringLiteral("V") + unit->version() + unit->revision();
    return QString();
}

// Uses a new discovery with its own number of retries. Found or not, it ends in
// ReestablishedConnectionSlot.
void cUpdaterBackend::reestablishConnectionAfterUpdate()
{
    cSyscallMessagesPollLocker lock;
    RetireSenderAndDiscovery();
    mDiscovery = new cDiscoveryObject(mUnitName, RECONNECT_RETRIES, DISCOVERY_NAME);
    connect(mDiscovery, &cDiscoveryObject::InitialEnquiryCompleteSignal, this,
            &cUpdaterBackend::ReestablishedConnectionSlot, Qt::QueuedConnection);
}

void cUpdaterBackend::ReestablishedConnectionSlot()
{
    if (!mUpdateApplying)
        return;
    if (mDiscovery != nullptr && mDiscovery->IsBoxFound()) {
        mReconnectedVersion = QString::fromLatin1(mDiscovery->GetVersionText());
        if (gSystemBuilder != nullptr) {
            cSyscallMessagesPollLocker lock;
            // Linked only now, as the unit has restarted since the earlier links were removed.
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(UnitObjectPath().constData(), P_OUTCOME, OBJECT_NAME, P_OUTCOME, true), false);
        }
        // From here either the outcome message or the end of this countdown decides; the first to
        // come clears mUpdateApplying and the other is ignored.
        mReportCountdown = REPORT_COUNTDOWN_TICKS;
        return;
    }
    mUpdateApplying = false;
    mUpdateStatus = QStringLiteral("Failed to reconnect to unit (timed out)");
    mUpdateFailed = true;
    TRACE_ERR("Firmware update of %s: %s", mUnitName.toLocal8Bit().constData(), mUpdateStatus.toLocal8Bit().constData());
    {
        cSyscallMessagesPollLocker lock;
        RetireSenderAndDiscovery();
    }
    emit updateFailedChanged();
    emit updateSuccessfulChanged();
    emit updateStatusChanged();
    emit currentFirmwareVersionChanged();
}

// Judges the update by the unit's own report, in this order: no reboot, then a status text from
// the unit, then the versions. A version without "- Rev." is judged by the M4 version alone;
// otherwise the unit version and then the M4 version must equal the uploaded ones exactly.
void cUpdaterBackend::ReestablishedConnectionReceivedInfoSlot(int code, bool didNotReboot, QString currentUnit,
                                                              QString currentM4, QString status)
{
    if (!mUpdateApplying)
        return;
    mUpdateApplying = false;
    mReportCountdown = 0;
    mCurrentUnitVersion = currentUnit;
    mCurrentM4Version = currentM4;
    mUpdateStatus = status;
    // Failure is the starting point; only matching versions clear it, so a new branch fails unless
    // it says otherwise.
    bool failed = true;
    if (didNotReboot)
        mUpdateStatus = QStringLiteral("Unit did not reboot - manual reboot required");
    else if (!status.isEmpty())
        failed = true;
    else if (CheckIfDevVersion(currentUnit)) {
        failed = currentM4 != mUploadedM4Version;
        if (failed)
            mUpdateStatus = QStringLiteral("Failed to update LPC");
    } else if (currentUnit != mUploadedUnitVersion) {
        mUpdateStatus = QStringLiteral("Failed to update");
    } else if (currentM4 != mUploadedM4Version) {
        mUpdateStatus = QStringLiteral("Failed to update LPC");
    } else {
        failed = false;
    }
    if (failed) {
        // The unit's code goes behind whichever text was chosen: code 3 with a wrong unit version
        // gives "Failed to update (3)".
        mUpdateStatus += QStringLiteral(" (%1)").arg(code);
        TRACE_ERR("Firmware update of %s: %s", mUnitName.toLocal8Bit().constData(),
                  mUpdateStatus.toLocal8Bit().constData());
    } else {
        TRACE_HIST("Firmware update of %s successful", mUnitName.toLocal8Bit().constData());
    }
    mUpdateSuccessful = !failed;
    mUpdateFailed = failed;
    emit updateStatusChanged();
    emit currentFirmwareVersionChanged();
    emit updateSuccessfulChanged();
    emit updateFailedChanged();
    cSyscallMessagesPollLocker lock;
    RetireSenderAndDiscovery();
}

// Before a confirmation or a result, this tells the unit and marks the update as failed.
// Afterwards no cancel is sent: it only cleans up and clears mUpdateApplying, so that later ticks
// and outcomes are ignored. mUpdateFailed sends a repeated cancel down the second path.
void cUpdaterBackend::cancelUpdate()
{
    mLinkWaitTimer.stop();
    if (!mUpdateApplying && !mUpdateSuccessful && !mUpdateFailed) {
        // Only a unit that was linked has anything to cancel.
        if (mLinked)
            SendParameter(P_CANCEL, QByteArray());
        TRACE_HIST("Firmware update of %s cancelled", mUnitName.toLocal8Bit().constData());
        // Must follow P_CANCEL, which travels over these links.
        LinkToUnit(true);
        {
            cSyscallMessagesPollLocker lock;
            RetireSenderAndDiscovery();
        }
        mUpdateFailed = true;
        mUpdateApplying = false;
        emit updateFailedChanged();
        return;
    }
    LinkToUnit(true);
    cSyscallMessagesPollLocker lock;
    RetireSenderAndDiscovery();
    mUpdateApplying = false;
}

// The caller holds the message-poll lock. Disconnecting comes first so that nothing new is
// signalled while the deletion is pending, and the pointers become null so that slots already
// queued can tell that their object is gone.
void cUpdaterBackend::RetireSenderAndDiscovery()
{
    if (mFileSender != nullptr) {
        mFileSender->disconnect(this);
        mFileSender->UnregisterAndDeleteLater();
        mFileSender = nullptr;
    }
    if (mDiscovery != nullptr) {
        mDiscovery->disconnect(this);
        mDiscovery->UnregisterAndDeleteLater();
        mDiscovery = nullptr;
    }
}

// A new check replaces one still running. The address is kept beside the test because
// AddressTestEnded reports it after the test has been let go.
void cUpdaterBackend::checkDottedAddress(QString UnitName)
{
    delete mAddressTest.data();
    mAddressTest = new cTestDottedIPAddress(this, UnitName.toStdString());
    mAddressTested = UnitName;
    connect(mAddressTest.data(), &cTestDottedIPAddress::FinishedSignal, this, &cUpdaterBackend::AddressTestEnded,
            Qt::QueuedConnection);
    mAddressTest->Start();
    emit checkingAddressChanged();
}

void cUpdaterBackend::AddressTestEnded()
{
    cTestDottedIPAddress* test = mAddressTest.data();
    // A finish queued by a replaced test can arrive while the new one is still testing; it is
    // ignored, and the new test reports for itself.
    if (!test || test->GetState() == cTestDottedIPAddress::eTesting)
        return;
    bool const reached = test->GetState() == cTestDottedIPAddress::eConnected;
    QString const address = mAddressTested;
    test->deleteLater();
    // Cleared before the signal, so that whoever reacts to it already finds no test under way.
    mAddressTest.clear();
    emit checkingAddressChanged();
    if (!reached) {
        TRACE_ERR("%s at %s", NO_CONTACT_TEXT, address.toLocal8Bit().constData());
        mSystemManager.showMainDialog(QString::fromLatin1(NO_CONTACT_TEXT));
    }
    emit dottedAddressChecked(address, reached);
}
