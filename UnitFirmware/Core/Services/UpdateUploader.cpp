/*
 * Takes a firmware package in parts from the network, unpacks it and, on confirmation, writes
 * marker files into the update folder. TakeFilePart gathers the parts in a staging folder; when
 * the last one is in, StorePackage moves the file to its fixed name and ExtractAndNotify checks
 * authorisation, unpacks and announces the versions. Two flags tie the messages together:
 * mAuthorised, set by a matching password, and mPackageReady, set after a complete unpack. The
 * first part of an upload clears both, so the password has to come after that part and before the
 * last one, and the confirmation after the versions.
 */
#include "UnitFirmware/Core/Services/UpdateUploader.h"

#include "UnitFirmware/Core/DiskUtilities.h"
#include "UnitFirmware/Core/Services/UserProfileManager.h"
#include "UnitFirmware/Core/VBIdentification.h"

#include "Common/FileLocations.h"
#include "Common/Qt/ProcessUtilities.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/TWNetFileTransfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

constexpr int PASSWORD_LENGTH = 4;
// A version file's first line longer than this is not a version.
constexpr qint64 MAX_VERSION_LINE = 64;

// The name in a file-transfer header, when the header is whole and the name is a plain,
// printable base name; otherwise why not. The name ends exactly where the header says.
bool SafeHeaderName(cTWNetMessage const& part, QByteArray& name, char const*& reason)
{
    if (!part.HasBytes(0, cTWNetFileTransfer::HEADER_FIXED_LENGTH)) {
        reason = "the header is cut short";
        return false;
    }
    int const headerLength = part.GetDataBufferUWORD(0);
    if (headerLength < cTWNetFileTransfer::HEADER_FIXED_LENGTH || !part.HasBytes(0, headerLength)) {
        reason = "the header length does not fit the message";
        return false;
    }
    char const* bytes = reinterpret_cast<char const*>(part.GetDataBuffer());
    // The header length counts the closing NUL, hence the minus one: a header of NAME_OFFSET + 7
    // bytes carries a name of 6 characters.
    name = QByteArray(bytes + cTWNetFileTransfer::NAME_OFFSET, headerLength - cTWNetFileTransfer::NAME_OFFSET - 1);
    if (bytes[headerLength - 1] != '\0' || name.contains('\0')) {
        reason = "the file name holds a NUL or is not terminated";
        return false;
    }
    if (!cTWNetFileTransfer::IsPlainFileName(QString::fromUtf8(name))) {
        reason = "the file name is not a plain, printable base name";
        return false;
    }
    return true;
}

// A name safe to show in a trace line.
QByteArray Printable(QByteArray text)
{
    // The argument is a copy, so the caller's bytes stay as they were. Without the cast, bytes
    // from 0x80 up would be negative where char is signed and would be replaced too; as it is,
    // UTF-8 text passes through.
    for (char& c : text)
        if (static_cast<UBYTE>(c) < 0x20 || static_cast<UBYTE>(c) == 0x7F)
            c = '?';
    return text;
}

// The first line of a file, without its line end and cut at a NUL; false when the file
// cannot be opened.
bool ReadFirstLine(QString const& path, QByteArray& line)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte more than the limit leaves room for a line feed: 64 characters and their line feed
    // are read as 65 bytes and come out as 64. A line of 70 characters is read to 65 and cut to 64
    // below. An empty file gives an empty line and still counts as read.
    line = file.readLine(MAX_VERSION_LINE + 1);
    int const nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    line.truncate(int(MAX_VERSION_LINE));
    return true;
}

// A path as one word of a shell command.
QString ShellQuoted(QString const& path)
{
    // Inside single quotes the shell takes every character literally except the quote itself, so
    // each one closes the word, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The terminator QByteArray keeps behind its data is not part of size(), and MessageOf copies just
// size() bytes, so a NUL that has to travel must be appended.
QByteArray WithNul(QByteArray text) { return text.append('\0'); }

// Builds a message whose data is exactly the given bytes. Their number must fit a UWORD, as the
// message is sized with it.
cTWNetMessage MessageOf(QByteArray const& data, UWORD connectionId, UWORD destination, UWORD source, UWORD method)
{
    cTWNetMessage m(UWORD(data.size()));
    std::memcpy(m.GetDataBuffer(), data.constData(), size_t(data.size()));
    m.mConnectionId = connectionId;
    m.mDestination = destination;
    m.mSource = source;
    m.mMethod = method;
    return m;
}

} // namespace

cUpdateUploader::cUpdateUploader(char const* version, cUserProfileManager* profiles)
    : cNetObject(OBJECT_NAME, NUMBER_OF_PARAMETERS), mProfiles(profiles)
{
    // strncpy writes no terminator when the text has 12 characters or more; the thirteenth byte,
    // zeroed here, then ends it. A null version leaves an empty text.
    std::memset(mVersion, 0, sizeof(mVersion));
    if (version)
        std::strncpy(mVersion, version, VERSION_LENGTH);
}

cUpdateUploader::~cUpdateUploader()
{
    Unregister();
    DropTransfer();
}

// The parts are joined without a separator, so FirmwareUpdateBase() has to end with one.
QString cUpdateUploader::PathOf(char const* name) { return cFileLocations::FirmwareUpdateBase() + QLatin1String(name); }

void cUpdateUploader::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_CONFIRM_UPDATE:
        BeginUpdate();
        return;
    case M_CANCEL_UPDATE:
        CancelUpdate();
        return;
    case M_FILE_PART:
        TakeFilePart(message);
        return;
    case M_ADMIN_PASSWORD:
        CheckAdminAuthorisation(message);
        return;
    case M_REPLY_OK:
    case M_REPLY_FAIL:
        return;
    default:
        cNetObject::EntrypointMessage(message);
    }
}

// Answers a status request itself and leaves other methods to the base class. The data is the
// result code, a byte that is 1 while the reboot marker exists, three NUL-terminated texts and a
// closing zero. With versions "1.2" and "3.4" that makes 2 + 4 + 4 + 1 + 1 = 12 bytes.
void cUpdateUploader::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    if (sourceMethod != M_UPDATE_STATUS) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    QByteArray status;
    status.append(char(mResultCode));
    status.append(QFile::exists(PathOf(REBOOT_REQUIRED_MARKER)) ? '\1' : '\0');
    status += WithNul(cVBIdentification::FIRMWARE_VERSION);
    status += WithNul(mVersion);
    status += WithNul(QByteArray());   // no third text from this unit
    status.append('\0');
    cTWNetMessage m = MessageOf(status, connectionId, handle, GetHandle(), destinationMethod);
    SyscallSendMessage(m);
}

void cUpdateUploader::BeginUpdate()
{
    // Only a package that was sent with the administrator's password and unpacked whole.
    if (!mAuthorised || !mPackageReady) {
        TRACE_ERR("Firmware update confirmation ignored: no authorised firmware package is waiting");
        return;
    }
    // Both flags are used up before the markers are written, so a repeated confirmation is ignored
    // until another package has been uploaded and authorised.
    mAuthorised = false;
    mPackageReady = false;
    TRACE_HIST("Firmware update confirmed, starting update...");
    for (char const* marker : {UPDATE_REQUESTED_MARKER, DSP_UPDATE_MARKER, REBOOT_REQUIRED_MARKER}) {
        // Nothing is written to the file: an empty one is enough, since the marker's existence is
        // the signal. QSaveFile puts it in place only at commit().
        QSaveFile file(PathOf(marker));
        if (!file.open(QIODevice::WriteOnly) || !file.commit())
            TRACE_ERR("Could not write file %s", PathOf(marker).toLocal8Bit().constData());
    }
}

void cUpdateUploader::CancelUpdate()
{
    TRACE_HIST("Firmware update cancelled...");
    // The transfer goes first, because ClearFirmwareFiles also deletes staging folders and must
    // not do so under a running upload.
    DropTransfer();
    ClearFirmwareFiles();
    mAuthorised = false;
    mPackageReady = false;
}

void cUpdateUploader::DropTransfer()
{
    // The transfer is owned through a raw pointer and writes into the staging folder, so it is
    // deleted before the folder is. With no upload running all of this does nothing, which lets
    // the destructor and CancelUpdate call it at any time.
    delete mTransfer;
    mTransfer = nullptr;
    mStaging.reset();   // with whatever part of a file it holds
    mReceivedName.clear();
}

// Handles one part and answers its sender. mTransfer tells whether an upload is running; it and
// mStaging are set and dropped together, so a part that finds no transfer is taken as the first of
// a new upload.
void cUpdateUploader::TakeFilePart(cTWNetMessage& part)
{
    if (!mTransfer) {
        // A new upload. A header that could not be taken starts nothing and clears nothing.
        QByteArray name;
        char const* reason = nullptr;
        if (!SafeHeaderName(part, name, reason)) {
            TRACE_ERR("Firmware upload refused: %s (\"%s\")", reason, Printable(name).constData());
            ReplyFail(part);
            return;
        }
        // This has to come before the staging folder is made, since it deletes everything named
        // .upload-* in the update folder.
        ClearFirmwareFiles();
        mAuthorised = false;
        mPackageReady = false;
        // QTemporaryDir does not create missing parent folders, hence mkpath first. Staging inside
        // the update folder lets StorePackage move the finished file with a rename.
        QString const base = cFileLocations::FirmwareUpdateBase();
        if (QDir().mkpath(base))
            mStaging.reset(new QTemporaryDir(base + QStringLiteral(".upload-XXXXXX")));
        if (!mStaging || !mStaging->isValid()) {
            TRACE_ERR("Firmware upload refused: could not create a folder in %s", base.toLocal8Bit().constData());
            mStaging.reset();
            ReplyFail(part);
            return;
        }
        mTransfer = cTWNetFileTransfer::Construct();
        TRACE_HIST("Firmware Upload beginning...");
    }
    QString name;
    bool const accepted = mTransfer->UnpackMessage(part, QDir(mStaging->path()), QString(), &name);
    // A part that yields no name leaves the earlier one standing, as StorePackage needs it at the
    // end.
    if (!name.isEmpty())
        mReceivedName = name;
    // The reply concerns this part alone and goes out before anything is unpacked. The result of
    // the whole upload follows as M_VERSIONS or M_UPDATE_ERROR.
    SendSystemMessage(part.mConnectionId, part.mSource, accepted ? M_REPLY_OK : M_REPLY_FAIL);
    // The sender gives up at a refused part, so the upload ends with it.
    if (accepted && !mTransfer->IsDone())
        return;
    // StorePackage must run before DropTransfer, which deletes the staging folder and the received
    // file with it.
    bool const stored = accepted && StorePackage();
    DropTransfer();
    ExtractAndNotify(stored);
}

bool cUpdateUploader::StorePackage()
{
    QString const received = QDir(mStaging->path()).filePath(mReceivedName);
    QString const package = PathOf(PACKAGE_NAME);
    // QFile::rename does not overwrite, so an old package has to go first. If it cannot be
    // removed, the rename fails and reports it.
    QFile::remove(package);
    if (!QFile::rename(received, package)) {
        TRACE_ERR("Could not write file %s", package.toLocal8Bit().constData());
        return false;
    }
    return true;
}

void cUpdateUploader::CheckAdminAuthorisation(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, PASSWORD_LENGTH)) {
        TRACE_ERR("Admin password message of %d bytes ignored", message.GetLength());
        return;
    }
    if (!mProfiles) {
        TRACE_ERR("Admin password cannot be checked: no user profiles");
        InformError("Incorrect Admin password");
        return;
    }
    // The value itself is never traced.
    if (message.GetDataBufferULONG(0) == mProfiles->GetUserProfile(0).GetPasswordCode()) {
        mAuthorised = true;
        return;
    }
    InformError("Incorrect Admin password");
}

// Runs once at the end of each upload, whether it succeeded or not. Each early return leaves
// mPackageReady false, so BeginUpdate refuses to go on.
void cUpdateUploader::ExtractAndNotify(bool accepted)
{
    QByteArray error("Error: ");
    if (!accepted) {
        error += "File upload error";
        TRACE_HIST("Firmware Upload error");
    }
    if (!mAuthorised) {
        error += "Authentication Error";
        TRACE_HIST("Firmware update halted - incorrect admin password received from SystemManager");
    }
    if (!accepted || !mAuthorised) {
        // A package that did not arrive whole, or not from the administrator, is never unpacked.
        ClearFirmwareFiles();
        InformError(error);
        return;
    }

    QString const folder = PathOf(FIRMWARE_FOLDER);
    // TakeFilePart has already tried to clear this folder when the upload began; this catches one
    // that could not be removed then.
    if (QFileInfo::exists(folder) && !QDir(folder).removeRecursively()) {
        // Unpacking over an old folder could mix two versions' files.
        error += "Could not remove old firmware folder ";
        TRACE_HIST("Firmware Upload failed - Could not remove old firmware folder");
        InformError(error);
        return;
    }
    int exitCode = 0;
    QString errorText;
    bool const unpacked = UnpackPackage(exitCode, errorText);
    if (!unpacked) {
        // Error output of several lines is folded into one. It is also inserted last, so a %1 or
        // %2 inside it is not taken for a placeholder.
        QString const simplified = errorText.simplified();
        error += QStringLiteral("Could not extract firmware %1 %2").arg(exitCode).arg(simplified).toLatin1();
        TRACE_ERR("Firmware upload - Extract failed %d %s", exitCode, simplified.toLocal8Bit().constData());
    }
    // An archive can unpack without error and still hold no such folder, so success of the command
    // is not enough.
    bool const folderMade = QFileInfo(folder).isDir();
    // A failed unpack has said so already.
    if (unpacked && !folderMade)
        error += "Could not extract firmware";
    if (!unpacked || !folderMade) {
        // What a failed unpack may have left is not a package to install.
        InformError(error);
        return;
    }

    // Both version files are tried before giving up, so one error text can name both.
    bool failed = false;
    QByteArray unitVersion;
    QByteArray coprocessorVersion;
    if (!ReadFirstLine(PathOf(UNIT_VERSION_FILE), unitVersion)) {
        error += "Could not locate Unit version file ";
        TRACE_ERR("Firmware upload failed - Could not locate Unit version file");
        failed = true;
    }
    if (!ReadFirstLine(PathOf(COPROCESSOR_VERSION_FILE), coprocessorVersion)) {
        error += "Could not locate LPC version file ";
        TRACE_ERR("Firmware upload failed - Could not locate LPC version file");
        failed = true;
    }
    if (failed) {
        InformError(error);
        return;
    }
    TRACE_HIST("Firmware update: Current Unit Firmware version %s", cVBIdentification::FIRMWARE_VERSION);
    TRACE_HIST("Firmware update: Current LPC version %s", mVersion);
    TRACE_HIST("Firmware update: New Unit Firmware version %s", Printable(unitVersion).constData());
    TRACE_HIST("Firmware update: New LPC version %s", Printable(coprocessorVersion).constData());
    TRACE_HIST("Firmware upload complete - Waiting for confirmation to continue with update");
    mPackageReady = true;
    // Four texts in fixed order: current unit, current co-processor, new unit, new co-processor.
    // ReadFirstLine cuts at a NUL, so text from the package cannot add a fifth.
    InformText(M_VERSIONS, WithNul(cVBIdentification::FIRMWARE_VERSION) + WithNul(mVersion) + WithNul(unitVersion) +
                               WithNul(coprocessorVersion));
}

bool cUpdateUploader::UnpackPackage(int& exitCode, QString& errorText)
{
    QString const base = cFileLocations::FirmwareUpdateBase();
    // The archive must have the Firmware folder at its top level, because it is unpacked straight
    // into the update folder, where ExtractAndNotify looks for it. Both paths are quoted because a
    // shell parses the line.
    return RunShellCommand(QStringLiteral("tar -xJf ") + ShellQuoted(PathOf(PACKAGE_NAME)) + QStringLiteral(" -C ") +
                               ShellQuoted(base),
                           &exitCode, nullptr, &errorText, true, 0);
}

void cUpdateUploader::ClearFirmwareFiles()
{
    QString const folder = PathOf(FIRMWARE_FOLDER);
    if (QFileInfo::exists(folder))
        RecursivelyRemoveDirectory(folder);
    QString const package = PathOf(PACKAGE_NAME);
    if (QFile::exists(package) && !QFile::remove(package))
        TRACE_ERR("Failed to delete file %s", package.toLocal8Bit().constData());
    // What an upload cut short by a crash left; no upload is in progress here.
    QDir const base(cFileLocations::FirmwareUpdateBase());
    // The staging names begin with a dot, so entryList would pass over them without QDir::Hidden.
    for (QString const& left : base.entryList({QStringLiteral(".upload-*")}, QDir::Dirs | QDir::Hidden))
        QDir(base.filePath(left)).removeRecursively();
}

void cUpdateUploader::InformError(QByteArray const& text) { InformText(M_UPDATE_ERROR, WithNul(text)); }

// The texts must already carry their terminators; InformError adds one to its single text.
void cUpdateUploader::InformText(UWORD method, QByteArray const& texts)
{
    // From no connection: every linked object is told, the one that caused it too.
    InformOtherObjects(MessageOf(texts, INVALID_CONNECTION_ID, GetHandle(), GetHandle(), method));
}
