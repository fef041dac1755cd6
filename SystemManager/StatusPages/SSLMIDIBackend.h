#pragma once
// The external control security page's backend ("SM SSLMIDI Backend", 8 parameters numbered
// like the unit's "Box Identification"): it mirrors the chosen and the active security level
// (0 none, 1 VEV, 2 external control disabled) and the state of the unit's TLS credentials,
// and uploads a certificate and a key file to the connected unit with a file sender.
//
// Threads: the unit's messages arrive on the message-poll thread and only raise queued
// signals; the properties change on the GUI thread, which sends, and makes and deletes the
// file sender, under the message-poll lock. Nothing here ever logs a file's contents.
#include "SystemManager/QObjectCppOwned.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetMessage.h"

#include <QString>
#include <QTimer>
#include <QUrl>

class cSystemManager;
class cTWNetFileSender;

class cSSLMIDIBackend : public cQObjectCppOwned, public cNetObject
{
    Q_OBJECT
    Q_PROPERTY(int securityLevel READ securityLevel WRITE setSecurityLevel NOTIFY securityLevelChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
    Q_PROPERTY(int activeSecurityLevel READ activeSecurityLevel NOTIFY activeSecurityLevelChanged)
    Q_PROPERTY(bool hasPendingCredentials READ hasPendingCredentials NOTIFY hasPendingCredentialsChanged)
    Q_PROPERTY(bool hasActiveCredentials READ hasActiveCredentials NOTIFY hasActiveCredentialsChanged)
    Q_PROPERTY(bool displayCancelUpload READ displayCancelUpload NOTIFY displayCancelUploadChanged)
    Q_PROPERTY(float uploadProgress READ uploadProgress NOTIFY uploadProgressChanged)
public:
    static constexpr char const* NAME = "SM SSLMIDI Backend";
    static constexpr char const* SENDER_NAME = "SM SSLMIDI File Sender";
    static constexpr char const* UNIT_OBJECT_NAME = "Box Identification";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 8;
    static constexpr UWORD SECURITY_LEVEL = PARAMETER_BASE + 2;
    static constexpr UWORD STATUS = PARAMETER_BASE + 3;
    static constexpr UWORD UPLOAD_SUCCEEDED = PARAMETER_BASE + 4;
    static constexpr UWORD UPLOAD_FAILED = PARAMETER_BASE + 5;
    static constexpr UWORD UPLOAD_DATA = PARAMETER_BASE + 6;
    static constexpr UWORD UPLOAD_CANCEL = PARAMETER_BASE + 7;
    static constexpr int MAX_LEVEL = 2;
    // A certificate or a key larger than this is no credential the unit takes.
    static constexpr qint64 MAX_FILE_SIZE = 10000;
    static constexpr int CANCEL_SHOWN_AFTER_MS = 1000;
    // How long the unit's answer to the clean-up cancel of a broken-off upload is waited for.
    static constexpr int CANCEL_ANSWER_WAIT_MS = 5000;

    explicit cSSLMIDIBackend(cSystemManager& systemManager);
    ~cSSLMIDIBackend() override;

    int securityLevel() const { return mSecurityLevel; }
    bool uploading() const { return mUploading; }
    int activeSecurityLevel() const { return mActiveSecurityLevel; }
    bool hasPendingCredentials() const { return mHasPendingCredentials; }
    bool hasActiveCredentials() const { return mHasActiveCredentials; }
    bool displayCancelUpload() const { return mDisplayCancelUpload; }
    float uploadProgress() const;

    // A new level goes to the unit; the one it holds already sends nothing. Out of range: refused.
    void setSecurityLevel(int level);
    // At most MAX_FILE_SIZE bytes (a missing file counts as empty).
    Q_INVOKABLE bool validateCertificate(QUrl const& location) const;
    Q_INVOKABLE bool validateKey(QUrl const& location) const;
    // Sends the certificate, then the key, to the connected unit's "Box Identification"; while
    // the answer to a broken-off upload's clean-up is awaited, once it comes or the wait ends.
    Q_INVOKABLE void uploadCertificate(QUrl const& CertificateLocation, QUrl const& KeyLocation);
    // The unit answers a cancel with a refusal, which ends the upload.
    Q_INVOKABLE void cancelUpload();

    void UnregisterAndDeleteLater();

    // cNetObject (message-poll thread).
    void EntrypointMessage(cTWNetMessage& message) override;
    // The three status bytes: active level, active credentials valid, uploaded credentials valid.
    void ParseStatusMessage(cTWNetMessage const& message);

signals:
    void securityLevelChanged();
    void uploadingChanged();
    void activeSecurityLevelChanged();
    void hasPendingCredentialsChanged();
    void hasActiveCredentialsChanged();
    void displayCancelUploadChanged();
    void uploadProgressChanged();
    void uploadResultSignal(QString uploadResultMessage);

    // From the message-poll thread, queued to the slots below.
    void SecurityLevelChangedSignal(int level);
    void VEVStatusSignal(int VEVActive, bool VEVCertificateAndKeyValid, bool VEVUploadValid);
    void UploadOKSignal();
    void UploadFailedSignal(QString text);

public slots:
    void UploadCheckTimeSlot();
    void UploadErrorEncountered();

private slots:
    void SecurityLevelChangedSlot(int level);
    void VEVStatusSlot(int VEVActive, bool VEVCertificateAndKeyValid, bool VEVUploadValid);
    void UploadOKSlot();
    void UploadFailedSlot(QString text);
    void CancelAnswerWaitEnded();

private:
    void StartUpload(QUrl const& certificate, QUrl const& key);
    // The clean-up cancel answered or given up: a waiting upload starts.
    void EndCancelAnswerWait();
    void CreateAssignments();
    void Send(UWORD method, QByteArray const& data);
    void EndUpload(QString const& text);
    void DeleteSender();
    static bool SmallEnough(QUrl const& location);

    cSystemManager& mSystemManager;
    QByteArray mUnitObject;
    cTWNetFileSender* mFileSender = nullptr;
    int mSecurityLevel = 0;
    bool mUploading = false;
    int mActiveSecurityLevel = 0;
    bool mHasPendingCredentials = false;
    bool mHasActiveCredentials = false;
    bool mDisplayCancelUpload = false;
    // A transfer that broke off is cancelled on the unit as well, so that the unit does not
    // take the next upload's first file for this one's second; the unit's answer to that
    // cancel is not a result of the next upload.
    bool mCancelAnswerPending = false;
    QTimer mCancelAnswerTimer;
    // An upload asked for while that answer is awaited (empty: none).
    QUrl mWaitingCertificate;
    QUrl mWaitingKey;
    cTWNetMessage mOutgoing;
};
