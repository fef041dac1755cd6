/*
 * Answers network requests about who and what the unit is, and keeps its name, network settings,
 * MIDI security level and TLS credentials. The constructor fills the fields with defaults and then
 * loads what is stored; after that EntrypointMessage picks a handler by method number. Setters
 * check the data, change the members and then write the files, so a refused request leaves both as
 * they were. Certificate upload spans many messages: the upload members carry its state from one
 * to the next, until the pair is installed, cancelled or its connection ends. InformOtherObjects
 * spreads changes, and UpdateNewObject gives a newcomer the current values.
 */
#include "UnitFirmware/Core/VBIdentification.h"

#include "Common/Qt/ProcessUtilities.h"
#include "UnitFirmware/Core/DiskUtilities.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"
#include "TWNet/QT/TWNetFileTransfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstring>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace {

// Every type other than the two listed, emulated or real, gets the 64-channel name.
char const* DefaultUnitName(nZRXUnitType::eZRXUnitType unitType)
{
    switch (unitType) {
    case nZRXUnitType::ZRX_32_TOVEMARK: return "ZRX-32";
    case nZRXUnitType::ZRX_16_DUNMOLE: return "ZRX-16";
    default: return "ZRX-64";
    }
}

// The first host interface that is not a loopback interface, in the host's order.
bool FirstNonLoopbackInterface(QNetworkInterface& found)
{
    for (QNetworkInterface const& i : QNetworkInterface::allInterfaces()) {
        if (!(i.flags() & QNetworkInterface::IsLoopBack)) {
            found = i;
            return true;
        }
    }
    // The caller's interface object is left untouched in this case.
    return false;
}

QString Ipv4Text(QHostAddress const& address)
{
    bool ok = false;
    quint32 const v4 = address.toIPv4Address(&ok);
    return QHostAddress(ok ? v4 : 0u).toString();
}

} // namespace

// The whole field is zeroed and at most width - 1 characters are copied, so the last byte stays a
// terminator and longer text is cut. Replies that send a field at its full width depend on this:
// the bytes after the text are zeros, not the remains of a longer earlier value. A null text
// leaves the field empty.
void cVBIdentification::CopyField(char* field, int width, char const* text)
{
    std::memset(field, 0, static_cast<size_t>(width));
    if (text)
        std::strncpy(field, text, static_cast<size_t>(width - 1));
}

// Order matters here: the placeholders and default network settings go in first and the loaders
// run over them. The DIP switches must be set before the name is chosen, because switch 1 decides
// whether a stored name counts. A null unitName means that the name comes from the unit type or
// the stored file.
cVBIdentification::cVBIdentification(cLinuxGPIO* dipSwitches, eHardwareFailure bootStatus,
                                     nZRXUnitType::eZRXUnitType unitType, char const* boxType, char const* unitName,
                                     bool newStoredState)
    : cNetObject(OBJECT_NAME, NUMBER_OF_PARAMETERS), mDIPSwitches(dipSwitches), mBootStatus(bootStatus),
      mNewStoredState(newStoredState)
{
    CopyField(mM4Version, sizeof mM4Version, "Unknown");
    CopyField(mBoxType, sizeof mBoxType, boxType ? boxType : "Unknown");
    CopyField(mIPAddress, sizeof mIPAddress, "Unknown");
    CopyField(mMACAddress, sizeof mMACAddress, "Unknown");
    InitialiseToDefaultNetworkSettings();
    if (unitName)
        TakeGivenUnitName(unitName);
    else
        LoadUnitName(unitType);
    LoadNetworkSettings();
    LoadSecuritySettings();
}

cVBIdentification::~cVBIdentification()
{
    delete mCertificateTransfer;
    mCertificateTransfer = nullptr;
    Unregister();
}

// ---------------------------------------------------------------------------------------
// Unit name

void cVBIdentification::LoadUnitName(nZRXUnitType::eZRXUnitType unitType)
{
    // The default goes in first because both paths below use it: it is what gets written when
    // there is no file or a reset is asked for, and it remains the name if the file exists but
    // cannot be opened.
    CopyField(mUnitName, sizeof mUnitName, DefaultUnitName(unitType));
    // Switches are numbered from 1. Without a switch reader there is no reset. While switch 1 is
    // on, each start overwrites the stored name with the default.
    bool const reset = mDIPSwitches && mDIPSwitches->GetDIPSwitch(1);
    if (QFile::exists(cFileLocations::UnitNameFilePath()) && !reset)
        ReadUnitNameFromFile();
    else
        WriteUnitNameToFile();
    TRACE("Unit name- %s\r\n", mUnitName);
}

// A unit that is given its name at start (the offline unit) still keeps a name the user has
// stored since: the stored name wins unless DIP switch 1 resets it; the given name is only
// the name of a unit that has none yet.
void cVBIdentification::TakeGivenUnitName(char const* unitName)
{
    CopyField(mUnitName, sizeof mUnitName, unitName);
    bool const reset = mDIPSwitches && mDIPSwitches->GetDIPSwitch(1);
    // Unlike LoadUnitName, this writes nothing: with switch 1 on, the given name is used for this
    // run and the stored file stays as it is.
    if (QFile::exists(cFileLocations::UnitNameFilePath()) && !reset)
        ReadUnitNameFromFile();
    TRACE("Unit name- %s\r\n", mUnitName);
}

void cVBIdentification::ReadUnitNameFromFile()
{
    QFile file(cFileLocations::UnitNameFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        TRACE_ERR("Could not open file %s", file.fileName().toLocal8Bit().constData());
        // The name already in mUnitName stands, which is why both callers fill it before calling.
        return;
    }
    QTextStream in(&file);
    QString const line = in.readLine();
    // Just the first line counts, cut to NAME_LENGTH bytes. An empty file gives an empty name, not
    // the default.
    CopyField(mUnitName, sizeof mUnitName, line.toLocal8Bit().left(NAME_LENGTH).constData());
}

void cVBIdentification::WriteUnitNameToFile()
{
    QString const path = cFileLocations::UnitNameFilePath();
    // Opening a file for writing does not create its folder, so the folder is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        TRACE_ERR("Could not open file %s", path.toLocal8Bit().constData());
        return;
    }
    // The text is written without its terminator or a line end. Truncate on opening makes sure a
    // shorter name leaves no tail of the longer one before it.
    file.write(mUnitName, static_cast<qint64>(std::strlen(mUnitName)));
    file.flush();
    file.close();
}

// The member changes before the file is written, so if the file cannot be opened the new name
// still holds until the next start.
void cVBIdentification::SetUnitName(char const* name)
{
    CopyField(mUnitName, sizeof mUnitName, name);
    WriteUnitNameToFile();
}

void cVBIdentification::SetM4Version(char const* version) { CopyField(mM4Version, sizeof mM4Version, version); }

// ---------------------------------------------------------------------------------------
// Requests

void cVBIdentification::Reply(cTWNetMessage const& request, UBYTE const* data, int length)
{
    cTWNetMessage reply(static_cast<UWORD>(length));
    // With a length of 0 the data pointer is not used and may be null.
    if (length > 0)
        std::memcpy(reply.GetDataBuffer(), data, static_cast<size_t>(length));
    // The answer goes back over the connection the request came in on, to the object that sent it.
    reply.mConnectionId = request.mConnectionId;
    reply.mDestination = request.mSource;
    reply.mSource = GetHandle();
    reply.mMethod = M_REPLY_OK;
    SyscallSendMessage(reply);
}

// Each known method returns from its own case, so the base class sees just the methods not listed
// here. SET_UNIT_NAME and SET_NETWORK_SETTINGS send no answer, even when they refuse the data; a
// client has to read the value back to learn the outcome.
void cVBIdentification::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case GET_BOX_TYPE: GetBoxType(message); return;
    case GET_BOOT_STATUS: {
        UBYTE const status = static_cast<UBYTE>(mBootStatus);
        Reply(message, &status, 1);
        return;
    }
    case GET_VERSION_STRING:
        // The extra byte sends the terminator along with the text.
        Reply(message, reinterpret_cast<UBYTE const*>(FIRMWARE_VERSION), static_cast<int>(strlen(FIRMWARE_VERSION)) + 1);
        return;
    // A fixed length is sent whatever the name's length; CopyField has zeroed the bytes after the
    // text.
    case GET_UNIT_NAME: Reply(message, reinterpret_cast<UBYTE const*>(mUnitName), NAME_LENGTH + 1); return;
    case SET_UNIT_NAME:
        // The name is read as a C string below, so a terminator must be found inside the message
        // first.
        if (!message.IsStringTerminated(0)) {
            TRACE_ERR("Box Identification - unit name of %d bytes is not terminated; ignored", message.GetLength());
            return;
        }
        SetUnitName(message.GetDataBufferString(0));
        return;
    case GET_NETWORK_SETTINGS: GetNetworkSettings(message); return;
    case SET_NETWORK_SETTINGS: SetNetworkSettings(message); return;
    case GET_LPC_VERSION: {
        UBYTE version[LPC_VERSION_REPLY_LENGTH] = {0};
        // Copying one byte less than the zeroed buffer holds keeps the reply terminated, even if
        // the version text is longer.
        std::strncpy(reinterpret_cast<char*>(version), mM4Version, LPC_VERSION_REPLY_LENGTH - 1);
        Reply(message, version, LPC_VERSION_REPLY_LENGTH);
        return;
    }
    case SYNC_FILE_SYSTEM: SyncFS(); return;
    case GET_DIP_SWITCH_SETTINGS: {
        UBYTE switches[cLinuxGPIO::NUMBER_OF_DIP_SWITCHES];
        // Byte 0 carries switch 1, byte 1 switch 2 and so on. Without a switch reader every switch
        // is reported as off.
        for (int s = 0; s < cLinuxGPIO::NUMBER_OF_DIP_SWITCHES; ++s)
            switches[s] = BoolToUBYTE(mDIPSwitches && mDIPSwitches->GetDIPSwitch(s + 1));
        Reply(message, switches, cLinuxGPIO::NUMBER_OF_DIP_SWITCHES);
        return;
    }
    case REBOOT:
        // Inert in this program: the command is refused and nothing happens.
        RunShellCommand("reboot");
        return;
    case GET_EXPANSION_MODULE_TYPE: {
        UBYTE const type = static_cast<UBYTE>(mExpansionModuleType);
        Reply(message, &type, 1);
        return;
    }
    case GET_IP_AND_MAC_ADDRESSES: GetIPAndMACAddresses(message); return;
    case TCP_MIDI_SECURITY: TCPMIDISecurity(message); return;
    case VEV_UPLOAD_DATA: UploadVEVCert(message); return;
    case VEV_UPLOAD_CANCEL: CancelUploadVEVCert(); return;
    default: cNetObject::EntrypointMessage(message); return;
    }
}

void cVBIdentification::GetBoxType(cTWNetMessage const& request)
{
    QByteArray text(mBoxType);
    text += ' ';
    text += FIRMWARE_VERSION;
    // QByteArray keeps a terminator behind its data, so sending size() + 1 bytes stays within the
    // buffer.
    Reply(request, reinterpret_cast<UBYTE const*>(text.constData()), text.size() + 1);
}

void cVBIdentification::GetNetworkSettings(cTWNetMessage const& request)
{
    UBYTE record[NETWORK_SETTINGS_RECORD_LENGTH];
    record[0] = BoolToUBYTE(mDHCP);
    // SetNetworkSettings unpacks the fields by the same positions, so the order here and there
    // must stay equal.
    char const* fields[5] = {mStaticIPAddress, mSubnetMask, mDefaultGateway, mDNSServer1, mDNSServer2};
    for (int f = 0; f < 5; ++f) {
        for (int b = 0; b < FIELD_LENGTH; ++b) {
            char const c = fields[f][b];
            record[1 + f * FIELD_LENGTH + b] = c == '\0' ? ' ' : static_cast<UBYTE>(c);
        }
    }
    Reply(request, record, NETWORK_SETTINGS_RECORD_LENGTH);
}

void cVBIdentification::SetNetworkSettings(cTWNetMessage const& request)
{
    // The full record is required even when DHCP is switched on. This one check covers every
    // offset read below.
    if (!request.HasBytes(0, NETWORK_SETTINGS_RECORD_LENGTH)) {
        TRACE_ERR("Box Identification - network settings of %d bytes, %d expected; ignored", request.GetLength(),
                  NETWORK_SETTINGS_RECORD_LENGTH);
        return;
    }
    bool const dhcp = UBYTEToBool(request.GetDataBufferUBYTE(0));
    // With DHCP on, the address fields of the request are ignored and the static values held so
    // far are kept, ready for when DHCP is switched off again.
    if (!dhcp) {
        char received[5][FIELD_LENGTH];
        for (int f = 0; f < 5; ++f) {
            std::memset(received[f], 0, FIELD_LENGTH);
            // The last byte of each field is not copied and stays zero from the memset, so strlen
            // below ends inside the array.
            std::memcpy(received[f], request.GetDataBuffer() + 1 + f * FIELD_LENGTH, FIELD_LENGTH - 1);
            int n = static_cast<int>(std::strlen(received[f]));
            while (n > 0 && received[f][n - 1] == ' ')
                received[f][--n] = '\0';
        }
        // The three static values are written into the start-up script: anything but a
        // dotted address is refused as a whole, and nothing changes.
        char const* const names[3] = {"IP address", "subnet mask", "default gateway"};
        for (int f = 0; f < 3; ++f) {
            if (!IsStringADottedIPAddress(received[f])) {
                TRACE_ERR("Box Identification - network settings refused: the %s is not a dotted IPv4 address",
                          names[f]);
                return;
            }
        }
        // The members change from here on, after all the checks that can refuse the request, so a
        // refusal never leaves a mix of old and new values.
        std::memcpy(mStaticIPAddress, received[0], FIELD_LENGTH);
        std::memcpy(mSubnetMask, received[1], FIELD_LENGTH);
        std::memcpy(mDefaultGateway, received[2], FIELD_LENGTH);
        std::memcpy(mDNSServer1, received[3], FIELD_LENGTH);
        std::memcpy(mDNSServer2, received[4], FIELD_LENGTH);
    }
    // The writers take no arguments, so the members must hold the new settings before they are
    // called.
    mDHCP = dhcp;
    WriteNetworkSettingsToFile();
    WriteDNSSettingsToFile();
}

void cVBIdentification::GetIPAndMACAddresses(cTWNetMessage const& request)
{
    QNetworkInterface interface;
    // The cached texts are refreshed on each request. With no such interface both keep their last
    // value, at first "Unknown"; an interface without an address renews the MAC and leaves the IP
    // text as it was.
    if (FirstNonLoopbackInterface(interface)) {
        CopyField(mMACAddress, sizeof mMACAddress, interface.hardwareAddress().toLatin1().constData());
        QList<QNetworkAddressEntry> const entries = interface.addressEntries();
        if (!entries.isEmpty())
            CopyField(mIPAddress, sizeof mIPAddress, Ipv4Text(entries.first().ip()).toLatin1().constData());
    }
    UBYTE reply[IP_AND_MAC_REPLY_LENGTH];
    // The IP field comes first and the MAC follows at FIELD_LENGTH. Both are sent at full width,
    // with zeros after the text.
    std::memcpy(reply, mIPAddress, FIELD_LENGTH);
    std::memcpy(reply + FIELD_LENGTH, mMACAddress, MAC_FIELD_LENGTH);
    Reply(request, reply, IP_AND_MAC_REPLY_LENGTH);
}

// Asks the host afresh and leaves the cached mMACAddress alone. The result is a null string when
// the host has nothing but loopback interfaces.
QString cVBIdentification::GetMACAddress() const
{
    QNetworkInterface interface;
    if (!FirstNonLoopbackInterface(interface))
        return QString();
    return interface.hardwareAddress();
}

QString cVBIdentification::GetDHCPIPAddress() const
{
    for (QNetworkInterface const& i : QNetworkInterface::allInterfaces()) {
        if (i.flags() & QNetworkInterface::IsLoopBack)
            continue;
        QList<QNetworkAddressEntry> const entries = i.addressEntries();
        if (!entries.isEmpty())
            return Ipv4Text(entries.first().ip());
    }
    return QString();
}

// ---------------------------------------------------------------------------------------
// TCP MIDI security and VEV status

namespace {

// Reading and writing share this key; the file is a single line such as "TCPMIDISecurity=1".
QByteArray const SECURITY_KEY = "TCPMIDISecurity=";
// Levels 0 to 2 are accepted, both from the file and from a request.
constexpr SLONG HIGHEST_SECURITY_LEVEL = 2;

} // namespace

void cVBIdentification::LoadSecuritySettings()
{
    // The credentials the MIDI server will use are those installed when the unit starts.
    mVEVCertificateAndKeyValid =
        CheckVEVCertificateAndKeyValid(cFileLocations::TLSCertificateFilePath(), cFileLocations::TLSKeyFilePath());
    QFile file(cFileLocations::NetworkSecuritySettingsFilePath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;   // never set: no security
    // The length limit bounds what is read from a damaged file, and trimming drops the line end.
    QByteArray const line = file.readLine(64).trimmed();
    bool ok = line.startsWith(SECURITY_KEY);
    // The flag first says whether the key was found and then whether the rest is a number.
    // "TCPMIDISecurity=2" leaves "2" and gives level 2; "TCPMIDISecurity=3" parses but is out of
    // range, and an empty value does not parse.
    int const level = ok ? line.mid(SECURITY_KEY.size()).toInt(&ok) : 0;
    if (!ok || level < 0 || level > HIGHEST_SECURITY_LEVEL) {
        TRACE_ERR("Box Identification - stored TCP MIDI security level unreadable; none used");
        return;
    }
    mTCPMIDISecurityLevel = level;
    // The active level is taken from the stored one at start. A later TCP_MIDI_SECURITY request
    // changes mTCPMIDISecurityLevel and not this byte, so the status message can show a level that
    // differs from the chosen one.
    mVEVActive = UBYTE(level);
}

void cVBIdentification::WriteSecuritySettings()
{
    QSaveFile file(cFileLocations::NetworkSecuritySettingsFilePath());
    // QSaveFile creates its temporary file beside the target when it is opened, so the folder has
    // to exist by then; constructing the object touches nothing on disk.
    QDir().mkpath(QFileInfo(file.fileName()).absolutePath());
    // The stored file is replaced only by commit, so a failure before that keeps the old level on
    // disk. A failure is traced and no more: the level in memory stays changed.
    if (!file.open(QIODevice::WriteOnly) || file.write(SECURITY_KEY + QByteArray::number(int(mTCPMIDISecurityLevel)) + '\n') < 0 ||
        !file.commit())
        TRACE_ERR("Box Identification - TCP MIDI security level not stored: %s", file.errorString().toLocal8Bit().constData());
}

void cVBIdentification::TCPMIDISecurity(cTWNetMessage& message)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("Box Identification - security level without data; ignored");
        return;
    }
    // The byte is unsigned, so an upper limit is enough. LoadSecuritySettings applies the same
    // limit, so a level accepted here can be read back at the next start.
    if (message.GetDataBufferUBYTE(0) > HIGHEST_SECURITY_LEVEL) {
        TRACE_ERR("Box Identification - TCP MIDI security level %d unknown; ignored", int(message.GetDataBufferUBYTE(0)));
        return;
    }
    mTCPMIDISecurityLevel = message.GetDataBufferUBYTE(0);
    WriteSecuritySettings();
    // The request itself is passed on. Its first byte is the level, the same layout that
    // UpdateNewObject sends to a newcomer.
    InformOtherObjects(message);
}

// The one place that fixes the status layout: the level active since start, whether the
// credentials found at start are usable, and whether an uploaded pair has been installed. The
// broadcast and the message to a newcomer both use it, so they cannot drift apart.
void cVBIdentification::PackVEVStatusMessage(cTWNetMessage& message) const
{
    message.SetLength(3);
    message.SetDataBufferUBYTE(mVEVActive, 0);
    message.SetDataBufferUBYTE(BoolToUBYTE(mVEVCertificateAndKeyValid), 1);
    message.SetDataBufferUBYTE(BoolToUBYTE(mVEVUploadValid), 2);
}

void cVBIdentification::InformVEVStatus()
{
    cTWNetMessage m(3);
    PackVEVStatusMessage(m);
    m.mConnectionId = INVALID_CONNECTION_ID;
    m.mDestination = INVALID_HANDLE;
    m.mSource = INVALID_HANDLE;
    m.mMethod = VEV_STATUS;
    InformOtherObjects(m);
}

// Sends one object the present value of the item named by sourceMethod, delivered under the
// destinationMethod that the object asked for. The two values kept here are packed as in their
// change messages; any other method is left to the base class.
void cVBIdentification::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                        UWORD sourceMethod)
{
    cTWNetMessage m;
    if (sourceMethod == TCP_MIDI_SECURITY) {
        m.SetLength(1);
        m.SetDataBufferUBYTE(static_cast<UBYTE>(mTCPMIDISecurityLevel), 0);
    } else if (sourceMethod == VEV_STATUS) {
        PackVEVStatusMessage(m);
    } else {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    m.mConnectionId = connectionId;
    m.mDestination = handle;
    m.mSource = GetHandle();
    m.mMethod = destinationMethod;
    SyscallSendMessage(m);
}

// ---------------------------------------------------------------------------------------
// Certificate upload

QString cVBIdentification::GetUploadFolder() const { return mUploadFolder ? mUploadFolder->path() : QString(); }

// The outcome is in the method alone and there is no data. UploadVEVCert sends exactly one of
// these for each message it receives.
void cVBIdentification::SendUploadVEVCertReply(cTWNetMessage const& request, bool ok)
{
    cTWNetMessage reply(0);
    reply.mConnectionId = request.mConnectionId;
    reply.mDestination = request.mSource;
    reply.mSource = GetHandle();
    reply.mMethod = ok ? M_REPLY_OK : M_REPLY_FAIL;
    SyscallSendMessage(reply);
}

// Returns the upload state to its starting point. The transfer goes before the folder it was told
// to write into. With no upload under way this does nothing, so callers need not check first.
void cVBIdentification::EndUpload()
{
    delete mCertificateTransfer;
    mCertificateTransfer = nullptr;
    mFirstUploadedFileName.clear();
    mSecondUploadedFileName.clear();
    // The private folder goes with everything in it.
    mUploadFolder.reset();
}

void cVBIdentification::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    // Between the two files there is no transfer object, but the folder still exists, so both have
    // to be tested or an upload abandoned at that point would be missed.
    bool const uploading = mUploadFolder != nullptr || mCertificateTransfer != nullptr;
    if (uploading && connectionId == mUploadConnectionId) {
        TRACE_NOTIF("Box Identification - certificate upload dropped: its connection ended");
        EndUpload();
    }
    cNetObject::ConnectionTerminated(connectionId, lostComms);
}

// Takes one message of a two-file upload, certificate first and key second. No transfer object
// means that this message begins a file; an empty first name means that file is the certificate.
// The first message creates folder and transfer and records a name, later ones continue, and
// completion drops the transfer. The next message then begins the key, and once that is complete
// the pair is installed and the state cleared.
void cVBIdentification::UploadVEVCert(cTWNetMessage& message)
{
    bool began = false;
    // Noted just when a new upload starts; ConnectionTerminated compares against it to decide
    // whether the upload ends with a connection.
    if (mFirstUploadedFileName.isEmpty() && !mUploadFolder)
        mUploadConnectionId = message.mConnectionId;
    if (mFirstUploadedFileName.isEmpty()) {
        // A new upload: a fresh folder that only this program's user can enter, created
        // with a name nobody can guess, never a fixed path.
        if (!mCertificateTransfer) {
            mUploadFolder.reset(new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zrx-vev-XXXXXX")));
            if (!mUploadFolder->isValid()) {
                TRACE_ERR("Could not create the certificate upload folder: %s",
                          mUploadFolder->errorString().toLocal8Bit().constData());
                mUploadFolder.reset();
                SendUploadVEVCertReply(message, false);
                return;
            }
            QFile::setPermissions(mUploadFolder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            mCertificateTransfer = cTWNetFileTransfer::Construct();
            began = true;
        }
    } else if (!mCertificateTransfer) {
        mCertificateTransfer = cTWNetFileTransfer::Construct();
        began = true;
    }
    if (!mUploadFolder) {
        // A key without its certificate's folder cannot happen; refuse rather than guess.
        SendUploadVEVCertReply(message, false);
        return;
    }

    QString name;
    bool accepted = mCertificateTransfer->UnpackMessage(message, QDir(mUploadFolder->path()), QString(), &name);
    // The name is looked at only for the message that began a file; later pieces leave the
    // recorded names alone.
    if (accepted && began) {
        // Only a plain name is kept: the sender never chooses where a file goes.
        QString const base = QFileInfo(name).fileName();
        // Comparing with the bare file name turns down anything with a folder in it:
        // "certs/unit.pem" gives "unit.pem", which differs. "." and ".." are their own file names
        // and would pass that comparison, so they are tested separately.
        if (base.isEmpty() || base != name || base == QLatin1String(".") || base == QLatin1String("..")) {
            TRACE_ERR("Certificate upload refused: unsafe file name \"%s\"", name.toLocal8Bit().constData());
            accepted = false;
        } else if (mFirstUploadedFileName.isEmpty()) {
            mFirstUploadedFileName = base;
        } else {
            mSecondUploadedFileName = base;
        }
    }
    // This acknowledges the piece received, not the credentials. Whether the pair was installed is
    // announced separately by InformUploadVEVCertResult.
    SendUploadVEVCertReply(message, accepted);

    if (!accepted) {
        // The transfer cannot go on; the sender gives up. Names already complete stay.
        delete mCertificateTransfer;
        mCertificateTransfer = nullptr;
        // With no name recorded, removing the folder makes the next message start a new upload,
        // with a new folder and connection.
        if (mFirstUploadedFileName.isEmpty())
            mUploadFolder.reset();
        return;
    }
    if (mCertificateTransfer->IsDone()) {
        delete mCertificateTransfer;
        mCertificateTransfer = nullptr;
        // The second name is recorded when the key file begins, so at a file's completion it tells
        // the two apart: empty after the certificate, set after the key.
        if (!mSecondUploadedFileName.isEmpty()) {
            InstallUploadedVEVCert();
            // Must follow the installation, which reads both files from the folder removed here.
            EndUpload();
        }
    }
}

namespace {

// A file that cannot be opened or is larger than 1 << 20 = 1,048,576 bytes gives an empty array,
// just as an empty file does. In the credential check that simply fails to parse.
QByteArray ReadSmallFile(QString const& path)
{
    constexpr qint64 MAX_CREDENTIAL_FILE = 1 << 20;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MAX_CREDENTIAL_FILE)
        return QByteArray();
    return file.readAll();
}

// Whether the PEM private key belongs to the PEM certificate's public key.
bool KeyMatchesCertificate(QByteArray const& certificate, QByteArray const& key)
{
    // These buffers read straight from the byte arrays without copying, so the arrays must outlive
    // them; they belong to the caller.
    BIO* certificateBio = BIO_new_mem_buf(certificate.constData(), certificate.size());
    BIO* keyBio = BIO_new_mem_buf(key.constData(), key.size());
    X509* x509 = certificateBio ? PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr) : nullptr;
    // An empty pass phrase: a key that asks for one is refused, never prompted for.
    EVP_PKEY* privateKey = keyBio ? PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, const_cast<char*>("")) : nullptr;
    bool const matches = x509 && privateKey && X509_check_private_key(x509, privateKey) == 1;
    // The OpenSSL free functions accept null, so this one clean-up serves every combination of
    // failures above.
    EVP_PKEY_free(privateKey);
    X509_free(x509);
    BIO_free(keyBio);
    BIO_free(certificateBio);
    return matches;
}

// Replaces the file whole; owner-only files are made so before any byte is written.
bool InstallFile(QString const& path, QByteArray const& content, bool ownerOnly)
{
    // QSaveFile needs the folder in place to create its temporary file there. Any return before
    // commit discards that file and leaves the old target untouched.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (ownerOnly && !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    // The order of the tests counts: commit runs only after the full length was accepted, and the
    // permissions are applied to the final path only after commit has put the file there.
    return file.write(content) == content.size() && file.commit() &&
           (!ownerOnly || QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
}

} // namespace

// Used both for the pair installed at start and for an uploaded pair before it replaces anything.
// Both files must parse, the key as RSA, so an elliptic-curve key is refused, and the two must
// belong together. A missing file reads as empty and gives false.
bool cVBIdentification::CheckVEVCertificateAndKeyValid(QString const& certificatePath, QString const& keyPath)
{
    // The MIDI server reads an RSA key in PEM without a pass phrase, and a PEM certificate.
    QByteArray const certificate = ReadSmallFile(certificatePath);
    QByteArray const key = ReadSmallFile(keyPath);
    return !QSslCertificate(certificate, QSsl::Pem).isNull() &&
           !QSslKey(key, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey).isNull() && KeyMatchesCertificate(certificate, key);
}

void cVBIdentification::InstallUploadedVEVCert()
{
    QDir const folder(mUploadFolder->path());
    // The order of upload decides which file is which, not the names. If the key was sent first,
    // the check below fails and nothing is installed.
    QString const certificatePath = folder.filePath(mFirstUploadedFileName);
    QString const keyPath = folder.filePath(mSecondUploadedFileName);
    if (!CheckVEVCertificateAndKeyValid(certificatePath, keyPath)) {
        InformUploadVEVCertResult(false, "Credentials invalid");
        return;
    }
    // The key is readable by the unit's own user only; its text is never logged. Key and
    // certificate are one pair: when the certificate cannot be stored, the key stored before
    // is put back, so the server never starts with a key that is not its certificate's.
    QString const keyTarget = cFileLocations::TLSKeyFilePath();
    // Remembered before the key is replaced, because undoing differs: an earlier key is written
    // back, while with none before, the new key is removed.
    bool const hadKey = QFileInfo::exists(keyTarget);
    QByteArray const previousKey = hadKey ? ReadSmallFile(keyTarget) : QByteArray();
    bool stored = InstallFile(keyTarget, ReadSmallFile(keyPath), true);
    if (stored && !InstallFile(cFileLocations::TLSCertificateFilePath(), ReadSmallFile(certificatePath), false)) {
        stored = false;
        // Each branch is true when its way of undoing failed, so the trace appears just in that
        // case.
        if (hadKey ? !InstallFile(keyTarget, previousKey, true) : !QFile::remove(keyTarget))
            TRACE_ERR("Box Identification - the TLS key stored before could not be put back");
    }
    if (!stored) {
        TRACE_ERR("Box Identification - uploaded TLS credentials could not be stored");
        InformUploadVEVCertResult(false, "Credentials not stored");
        return;
    }
    // They take effect at the next start.
    mVEVUploadValid = true;
    InformUploadVEVCertResult(true, nullptr);
    // Sent after the flag is set so that the status shows the new upload. The flag for the
    // installed pair is not recomputed here: it still describes the credentials found at start.
    InformVEVStatus();
}

void cVBIdentification::InformUploadVEVCertResult(bool ok, char const* reason)
{
    cTWNetMessage m(0);
    m.mConnectionId = INVALID_CONNECTION_ID;
    m.mDestination = INVALID_HANDLE;
    m.mSource = INVALID_HANDLE;
    if (ok) {
        m.mMethod = VEV_UPLOAD_SUCCEEDED;
    } else {
        // Latin-1 uses one byte per character, so the text size is also its length in the message:
        // "Upload Cancelled" has 16 characters and needs 17 bytes with the terminator. A null
        // reason gives an empty text of one byte.
        QByteArray const text = QString::fromUtf8(reason ? reason : "").toLatin1();
        m.SetLength(static_cast<UWORD>(text.size() + 1));
        m.SetDataBufferString(text.constData(), 0);
        m.mMethod = VEV_UPLOAD_FAILED;
    }
    InformOtherObjects(m);
}

void cVBIdentification::CancelUploadVEVCert()
{
    // A cancel forgets the whole upload: the next file begins a new one.
    EndUpload();
    // Goes out as a failed upload to the other objects, even if no upload was under way; the
    // sender gets no direct reply.
    InformUploadVEVCertResult(false, "Upload Cancelled");
}
