/*
 * Mirrors the unit's security level and credential status for the page, and uploads a certificate
 * and key file to the unit. Incoming messages enter at EntrypointMessage, are checked there, and
 * reach the property fields through queued signals and slots. An upload runs from
 * uploadCertificate through StartUpload to a file sender, and EndUpload resets the upload state
 * and reports the outcome. A transfer that breaks off opens a wait for the unit's answer to the
 * clean-up cancel; an upload asked for meanwhile is held until EndCancelAnswerWait starts it.
 */
#include "SystemManager/StatusPages/SSLMIDIBackend.h"

#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"
#include "TWNet/QT/TWNetFileSender.h"

#include <QFileInfo>
#include <QTimer>
#include <utility>

cSSLMIDIBackend::cSSLMIDIBackend(cSystemManager& systemManager)
    : cQObjectCppOwned(&systemManager), cNetObject(NAME, NUMBER_OF_PARAMETERS), mSystemManager(systemManager),
      mUnitObject(systemManager.ConnectedUnitPath(UNIT_OBJECT_NAME))
{
    setObjectName(QString::fromLatin1(NAME));
    // Queued because these four signals are raised on the message-poll thread: each slot then runs
    // from this object's own event loop, not inside EntrypointMessage.
    connect(this, &cSSLMIDIBackend::SecurityLevelChangedSignal, this, &cSSLMIDIBackend::SecurityLevelChangedSlot,
            Qt::QueuedConnection);
    connect(this, &cSSLMIDIBackend::VEVStatusSignal, this, &cSSLMIDIBackend::VEVStatusSlot, Qt::QueuedConnection);
    connect(this, &cSSLMIDIBackend::UploadOKSignal, this, &cSSLMIDIBackend::UploadOKSlot, Qt::QueuedConnection);
    connect(this, &cSSLMIDIBackend::UploadFailedSignal, this, &cSSLMIDIBackend::UploadFailedSlot,
            Qt::QueuedConnection);
    // Single shot, so one timeout ends one wait. Starting it while it runs begins the full 5000 ms
    // again.
    mCancelAnswerTimer.setSingleShot(true);
    mCancelAnswerTimer.setInterval(CANCEL_ANSWER_WAIT_MS);
    connect(&mCancelAnswerTimer, &QTimer::timeout, this, &cSSLMIDIBackend::CancelAnswerWaitEnded);
    CreateAssignments();
}

cSSLMIDIBackend::~cSSLMIDIBackend()
{
    // Held over both steps so that no message is polled in between. After UnregisterAndDeleteLater
    // both steps run a second time here; DeleteSender then finds a null pointer and returns.
    cSyscallMessagesPollLocker lock;
    DeleteSender();
    Unregister();
}

void cSSLMIDIBackend::UnregisterAndDeleteLater()
{
    {
        cSyscallMessagesPollLocker lock;
        DeleteSender();
        Unregister();
    }
    deleteLater();
}

void cSSLMIDIBackend::CreateAssignments()
{
    if (!gSystemBuilder)
        return;
    char const* unit = mUnitObject.constData();
    cSyscallMessagesPollLocker lock;
    // The first four links lead from the unit to this object. The cancel link names the two the
    // other way round because the cancel is sent from here.
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(unit, SECURITY_LEVEL, NAME, SECURITY_LEVEL, true),
                                         true);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(unit, STATUS, NAME, STATUS, true), false);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand(unit, UPLOAD_SUCCEEDED, NAME, UPLOAD_SUCCEEDED, false), false);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(unit, UPLOAD_FAILED, NAME, UPLOAD_FAILED, false),
                                         false);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(NAME, UPLOAD_CANCEL, unit, UPLOAD_CANCEL, false),
                                         false);
}

// Under the message-poll lock.
void cSSLMIDIBackend::DeleteSender()
{
    if (!mFileSender)
        return;
    // Disconnected first, so that nothing the sender emits while it is torn down reaches this
    // object. The pointer is cleared last, which makes a repeated call harmless and lets
    // uploadProgress fall back to 0.
    mFileSender->disconnect(this);
    mFileSender->UnregisterAndDeleteLater();
    mFileSender = nullptr;
}

float cSSLMIDIBackend::uploadProgress() const
{
    cSyscallMessagesPollLocker lock;
    return mFileSender ? mFileSender->fileProgress() : 0.0f;
}

void cSSLMIDIBackend::Send(UWORD method, QByteArray const& data)
{
    // The one mOutgoing message is reused for each send, so the lock covers filling and sending,
    // and length, addressing and method are all set afresh. A level of 2 goes out as the single
    // byte 2, a cancel with length 0.
    cSyscallMessagesPollLocker lock;
    if (!IsRegistered())
        return;
    mOutgoing.SetLength(UWORD(data.size()));
    for (int i = 0; i < data.size(); ++i)
        mOutgoing.SetDataBufferUBYTE(UBYTE(data.at(i)), i);
    mOutgoing.mConnectionId = INVALID_CONNECTION_ID;
    mOutgoing.mDestination = INVALID_HANDLE;
    mOutgoing.mSource = INVALID_HANDLE;
    mOutgoing.mMethod = method;
    InformOtherObjects(mOutgoing);
}

void cSSLMIDIBackend::setSecurityLevel(int level)
{
    // The range is tested before the level is narrowed to one byte; 258 would otherwise go out as
    // 2.
    if (level < 0 || level > MAX_LEVEL) {
        TRACE_ERR("External control security level %d refused: not 0 to %d", level, MAX_LEVEL);
        return;
    }
    if (level == mSecurityLevel)
        return;
    // Stored before sending, so that the same level coming back from the unit is dropped in
    // SecurityLevelChangedSlot without a second change signal.
    mSecurityLevel = level;
    Send(SECURITY_LEVEL, QByteArray(1, char(level)));
    emit securityLevelChanged();
}

bool cSSLMIDIBackend::SmallEnough(QUrl const& location)
{
    QFileInfo const file(location.isLocalFile() ? location.toLocalFile() : location.toString());
    // The limit is inclusive: 10000 bytes pass, 10001 do not. This tests size only, so a path with
    // no file passes too.
    return !file.exists() || file.size() <= MAX_FILE_SIZE;
}

bool cSSLMIDIBackend::validateCertificate(QUrl const& location) const
{
    bool const ok = SmallEnough(location);
    if (!ok)
        TRACE_ERR("Certificate file refused: over %d bytes", int(MAX_FILE_SIZE));
    return ok;
}

bool cSSLMIDIBackend::validateKey(QUrl const& location) const
{
    bool const ok = SmallEnough(location);
    if (!ok)
        TRACE_ERR("Key file refused: over %d bytes", int(MAX_FILE_SIZE));
    return ok;
}

void cSSLMIDIBackend::uploadCertificate(QUrl const& CertificateLocation, QUrl const& KeyLocation)
{
    // The page refuses large files first; a caller that did not is refused here as well.
    if (!SmallEnough(CertificateLocation) || !SmallEnough(KeyLocation)) {
        TRACE_ERR("External control credentials not uploaded: a file is over %d bytes", int(MAX_FILE_SIZE));
        // Reported directly and not through EndUpload, because no upload state has been set yet
        // and EndUpload would delete the sender of one already running.
        emit uploadResultSignal(QStringLiteral("Upload failed"));
        return;
    }
    // Set before the wait is tested, so a held upload already shows as uploading.
    // EndCancelAnswerWait relies on this flag when it decides whether to start it.
    mUploading = true;
    emit uploadingChanged();
    // The slot looks at mUploading when the second is over: an upload that ended after 400 ms,
    // with none begun since, never offers a cancel.
    QTimer::singleShot(CANCEL_SHOWN_AFTER_MS, this, &cSSLMIDIBackend::UploadCheckTimeSlot);
    if (mCancelAnswerPending) {
        // Started now, its refusal could be taken for that answer and the page left uploading.
        mWaitingCertificate = CertificateLocation;
        mWaitingKey = KeyLocation;
        return;
    }
    StartUpload(CertificateLocation, KeyLocation);
}

void cSSLMIDIBackend::StartUpload(QUrl const& CertificateLocation, QUrl const& KeyLocation)
{
    cSyscallMessagesPollLocker lock;
    // An earlier sender has to go first: the new one takes the same SENDER_NAME, and the
    // assignment below overwrites the only pointer to the old one.
    DeleteSender();
    // Only the unit this application is connected to receives the credentials.
    mFileSender = new cTWNetFileSender(SENDER_NAME, mUnitObject.constData(), UPLOAD_DATA);
    connect(mFileSender, &cTWNetFileSenderBase::fileProgressChanged, this, &cSSLMIDIBackend::uploadProgressChanged,
            Qt::QueuedConnection);
    // Queued, because UploadErrorEncountered ends in DeleteSender and so must not run inside the
    // sender's own emit.
    connect(mFileSender, &cTWNetFileSenderBase::errorEncountered, this, &cSSLMIDIBackend::UploadErrorEncountered,
            Qt::QueuedConnection);
    mFileSender->SendFiles({CertificateLocation.toLocalFile(), KeyLocation.toLocalFile()});
}

// Once a transfer has started, the upload is not ended here: mUploading stays set until the unit's
// refusal arrives. mCancelAnswerPending is left alone, so UploadFailedSlot takes that refusal as
// this upload's result.
void cSSLMIDIBackend::cancelUpload()
{
    if (!mWaitingCertificate.isEmpty()) {
        // Nothing of it has gone out yet.
        mWaitingCertificate.clear();
        mWaitingKey.clear();
        EndUpload(QStringLiteral("Upload Cancelled"));
        return;
    }
    Send(UPLOAD_CANCEL, QByteArray());
    cSyscallMessagesPollLocker lock;
    DeleteSender();
}

void cSSLMIDIBackend::UploadCheckTimeSlot()
{
    // The second test spares the page a repeated signal when the cancel is already shown.
    if (!mUploading || mDisplayCancelUpload)
        return;
    mDisplayCancelUpload = true;
    emit displayCancelUploadChanged();
}

void cSSLMIDIBackend::EndUpload(QString const& text)
{
    // Both flags are cleared and announced before the result goes out, so a page reacting to the
    // result reads an upload that is over.
    mUploading = false;
    emit uploadingChanged();
    mDisplayCancelUpload = false;
    emit displayCancelUploadChanged();
    emit uploadResultSignal(text);
    cSyscallMessagesPollLocker lock;
    DeleteSender();
}

void cSSLMIDIBackend::UploadOKSlot() { EndUpload(QStringLiteral("Upload successful")); }
// Failures go to the event log as well as to the page; the unit's text names no file contents.
void cSSLMIDIBackend::UploadFailedSlot(QString text)
{
    // During the wait a failure message is the answer to the clean-up cancel. Ending the upload on
    // it would fail the one being held, which has not started.
    if (mCancelAnswerPending) {
        TRACE_DIAG("External control credentials: the unit dropped the upload that broke off (%s)",
                   text.toLatin1().constData());
        EndCancelAnswerWait();
        return;
    }
    TRACE_ERR("External control credentials refused by the unit: %s", text.toLatin1().constData());
    EndUpload(text);
}
void cSSLMIDIBackend::UploadErrorEncountered()
{
    TRACE_ERR("External control credentials upload failed: the transfer to the unit broke off");
    // The unit may hold the files that did arrive; it forgets them on a cancel.
    Send(UPLOAD_CANCEL, QByteArray());
    // Set before EndUpload, whose result signal may lead the page to retry at once; that retry
    // must find the flag set in order to be held.
    mCancelAnswerPending = true;
    mCancelAnswerTimer.start();
    EndUpload(QStringLiteral("Upload failed"));
}

void cSSLMIDIBackend::CancelAnswerWaitEnded()
{
    if (!mCancelAnswerPending)
        return;
    TRACE_ERR("External control credentials: no answer from the unit to the clean-up of the upload that broke off "
              "within %d ms",
              CANCEL_ANSWER_WAIT_MS);
    EndCancelAnswerWait();
}

void cSSLMIDIBackend::EndCancelAnswerWait()
{
    mCancelAnswerPending = false;
    mCancelAnswerTimer.stop();
    // Taken out of the members before starting, so the held upload can start only once. Both a
    // late answer and a timeout come through here.
    QUrl const certificate = std::exchange(mWaitingCertificate, QUrl());
    QUrl const key = std::exchange(mWaitingKey, QUrl());
    if (!certificate.isEmpty() && mUploading)
        StartUpload(certificate, key);
}

void cSSLMIDIBackend::SecurityLevelChangedSlot(int level)
{
    // The unit's level is stored without calling Send; sending it back would echo the unit's own
    // choice to it.
    if (level == mSecurityLevel)
        return;
    mSecurityLevel = level;
    emit securityLevelChanged();
}

void cSSLMIDIBackend::VEVStatusSlot(int VEVActive, bool VEVCertificateAndKeyValid, bool VEVUploadValid)
{
    // Each value is compared by itself, so the page hears only of what changed: going from (0,
    // true, false) to (1, true, false) raises activeSecurityLevelChanged alone.
    if (VEVActive != mActiveSecurityLevel) {
        mActiveSecurityLevel = VEVActive;
        emit activeSecurityLevelChanged();
    }
    if (VEVCertificateAndKeyValid != mHasActiveCredentials) {
        mHasActiveCredentials = VEVCertificateAndKeyValid;
        emit hasActiveCredentialsChanged();
    }
    if (VEVUploadValid != mHasPendingCredentials) {
        mHasPendingCredentials = VEVUploadValid;
        emit hasPendingCredentialsChanged();
    }
}

void cSSLMIDIBackend::ParseStatusMessage(cTWNetMessage const& message)
{
    // Length is tested before any byte is read. Bytes 1, 1, 0 then report level 1, valid active
    // credentials and no valid upload.
    if (!message.HasBytes(0, 3) || message.GetDataBufferUBYTE(0) > MAX_LEVEL) {
        TRACE_ERR("External control status of %d bytes from the unit dropped: not 3 bytes with a level of 0 to %d",
                  message.GetLength(), MAX_LEVEL);
        return;
    }
    emit VEVStatusSignal(message.GetDataBufferUBYTE(0), UBYTEToBool(message.GetDataBufferUBYTE(1)),
                         UBYTEToBool(message.GetDataBufferUBYTE(2)));
}

void cSSLMIDIBackend::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case SECURITY_LEVEL:
        if (!message.HasBytes(0, 1) || message.GetDataBufferUBYTE(0) > MAX_LEVEL) {
            TRACE_ERR("External control security level of %d bytes from the unit dropped", message.GetLength());
            return;
        }
        emit SecurityLevelChangedSignal(message.GetDataBufferUBYTE(0));
        // Other application objects linked to the level hear the unit's choice too.
        InformOtherObjects(message);
        return;
    case STATUS: ParseStatusMessage(message); return;
    case UPLOAD_SUCCEEDED: emit UploadOKSignal(); return;
    case UPLOAD_FAILED: {
        // Latin-1, bounded by the message whether or not it ends in a NUL.
        QByteArray text(reinterpret_cast<char const*>(message.GetDataBuffer()), message.GetLength());
        int const end = text.indexOf('\0');
        if (end >= 0)
            text.truncate(end);
        emit UploadFailedSignal(text.isEmpty() ? QStringLiteral("Upload failed") : QString::fromLatin1(text));
        return;
    }
    default: cNetObject::EntrypointMessage(message);
    }
}
