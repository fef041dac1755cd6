// The unit's network settings files: the start-up script "networking.sh" (replaced through
// "tempnetworking.sh" and "networking.old") and the resolver file "DNSSettings".
#include "UnitFirmware/Core/VBIdentification.h"

#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTextStream>

#include <cstring>

namespace {

// Copies the value that starts one character after the marker: up to 15 characters,
// ending at a blank or the end of the line; a character outside Latin-1 becomes a zero
// byte. The field is left terminated and zero-filled after the value.
void ReadValueAfterMarker(QString const& line, int markerEnd, char* field, int width)
{
    std::memset(field, 0, static_cast<size_t>(width));
    for (int i = markerEnd + 1, n = 0; i < line.size() && n < width - 1; ++i, ++n) {
        QChar const c = line.at(i);
        if (c == QLatin1Char(' '))
            break;
        field[n] = c.unicode() <= 0xFF ? static_cast<char>(c.unicode()) : '\0';
    }
}

} // namespace

// Scans the text once, keeping the digit count and value of the current number and restarting both
// at each dot. Null and empty text are rejected. Accepted text has at most 15 characters (four
// times three digits and three dots), so it fits a FIELD_LENGTH field with its terminator.
bool cVBIdentification::IsStringADottedIPAddress(char const* text)
{
    if (!text)
        return false;
    int dots = 0;
    int digits = 0;
    int value = 0;
    for (char const* p = text; *p; ++p) {
        if (*p == '.') {
            // A dot needs a number before it, which rejects ".1.2.3" and "1..2.3".
            if (digits == 0)
                return false;
            ++dots;
            digits = 0;
            value = 0;
        } else if (*p >= '0' && *p <= '9') {
            // The digit limit is separate from the range check: "0000" has a value in range but is
            // still refused.
            if (++digits > 3)
                return false;
            value = value * 10 + (*p - '0');
            if (value > 255)
                return false;
        } else {
            return false;
        }
    }
    // The last number has no dot after it, so it is checked here: "1.2.3." ends with three dots
    // but no digits.
    if (dots != 3 || digits == 0)
        return false;
    QHostAddress address;
    return address.setAddress(QString::fromLatin1(text)) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

// Changes only the members; a caller that wants the defaults on disk must write them itself. Both
// DNS servers become empty, which the resolver file writer turns into no line at all.
void cVBIdentification::InitialiseToDefaultNetworkSettings()
{
    mDHCP = false;
    CopyField(mStaticIPAddress, FIELD_LENGTH, DEFAULT_IP_ADDRESS);
    CopyField(mSubnetMask, FIELD_LENGTH, DEFAULT_SUBNET_MASK);
    CopyField(mDefaultGateway, FIELD_LENGTH, DEFAULT_GATEWAY);
    CopyField(mDNSServer1, FIELD_LENGTH, "");
    CopyField(mDNSServer2, FIELD_LENGTH, "");
}

void cVBIdentification::LoadNetworkSettings()
{
    // The script must be read first: its fallback to defaults also clears the DNS servers, and
    // would wipe the ones just read if the order were reversed.
    ReadNetworkSettingsFromFile();
    ReadDNSSettingsFromFile();
}

// Builds both the DHCP and the static variant and puts "#" before the lines of the one not in use.
// The static addresses thus stay in the file while DHCP is on, and ReadNetworkSettingsFromFile
// finds them again.
QByteArray cVBIdentification::NetworkSettingsScript() const
{
    QString const on = QString(START).arg(QString());
    QString const off = QString(START).arg(QStringLiteral("#"));
    QString const staticPrefix = mDHCP ? off : on;
    QString s;
    s += HEADER_COMMENT;
    s += SHELL_STRING;
    s += (mDHCP ? on : off) + DHCP_STRING + "\n";
    s += staticPrefix + IFCONFIG_STRING + " " + QString::fromLatin1(mStaticIPAddress) + " " + NETMASK_STRING + " " +
         QString::fromLatin1(mSubnetMask) + " " + UP_STRING + "\n";
    s += staticPrefix + ROUTE_DEFAULT_GW_STRING + " " + QString::fromLatin1(mDefaultGateway) + " " + ETH0_STRING + "\n";
    // Under DHCP this line is commented out too, so the script then leaves /etc/resolv.conf alone.
    s += staticPrefix + "cp " + cFileLocations::NetworkSettingsDirectory() + "DNSSettings /etc/resolv.conf\n";
    return s.toLocal8Bit();
}

// Writes the complete script to the temporary file first and only then swaps it in by renaming, so
// a failed write leaves the current script as it was.
void cVBIdentification::WriteNetworkSettingsToFile()
{
    QString const directory = cFileLocations::NetworkSettingsDirectory();
    QString const scriptPath = cFileLocations::NetworkSettingsFilePath();
    QString const tempPath = cFileLocations::TempNetworkSettingsFilePath();
    QString const oldPath = directory + "networking.old";
    if (!QDir(directory).exists())
        QDir().mkpath(directory);

    {
        QFile temp(tempPath);
        if (!temp.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            TRACE_ERR("Could not open file, %s, for writing", tempPath.toLocal8Bit().constData());
            return;
        }
        QByteArray const script = NetworkSettingsScript();
        // A short write or a failed flush, as on a full disk, must stop here, before an incomplete
        // script can replace the working one.
        if (temp.write(script) != script.size() || !temp.flush()) {
            TRACE_ERR("Could not open file, %s, for writing", tempPath.toLocal8Bit().constData());
            temp.close();
            QFile::remove(tempPath);
            return;
        }
        temp.close();
    }

    bool const hadScript = QFile::exists(scriptPath);
    if (hadScript) {
        // QFile::rename does not overwrite an existing file, so a leftover "networking.old" has to
        // go first, and the current script has to move away before the new one can take its name.
        QFile::remove(oldPath);
        if (!QFile::rename(scriptPath, oldPath)) {
            TRACE_ERR("Could not rename network settings file");
            return;
        }
    }
    if (!QFile::rename(tempPath, scriptPath)) {
        // Puts the previous script back under its own name, so that the unit still has one at its
        // next start.
        if (hadScript)
            QFile::rename(oldPath, scriptPath);
        TRACE_ERR("Could not rename temp network settings file");
        return;
    }
    if (hadScript)
        QFile::remove(oldPath);
}

// A missing script is replaced by one with the defaults. A script that cannot be opened or holds a
// bad address is left untouched on disk, and only the members get the defaults.
void cVBIdentification::ReadNetworkSettingsFromFile()
{
    QString const scriptPath = cFileLocations::NetworkSettingsFilePath();
    if (!QFile::exists(scriptPath)) {
        // On a unit whose stored state exists the script always does: its absence is a lost file.
        if (mNewStoredState)
            TRACE_DIAG("No Network Settings file yet. Will now create the file and write default settings to it...");
        else
            TRACE_ERR("Cannot find Network Settings file. Will now create the file and write default settings to it...");
        InitialiseToDefaultNetworkSettings();
        WriteNetworkSettingsToFile();
        return;
    }
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        TRACE_ERR("Could not open Network Settings file %s. Going to use default settings...",
                  scriptPath.toLocal8Bit().constData());
        InitialiseToDefaultNetworkSettings();
        return;
    }
    bool dhcp = false;
    char values[3][FIELD_LENGTH];
    // A field whose marker never turns up keeps its blanks, is trimmed to empty text below and
    // then fails the address check, so an incomplete script leads to the defaults.
    for (auto& v : values) {
        std::memset(v, ' ', FIELD_LENGTH - 1);
        v[FIELD_LENGTH - 1] = '\0';
    }
    char const* const markers[3] = {IFCONFIG_STRING, NETMASK_STRING, ROUTE_DEFAULT_GW_STRING};
    QTextStream in(&file);
    // Bounded by the file: a script is a few hundred bytes, the unit's own writing.
    while (!in.atEnd()) {
        QString const line = in.readLine();
        int const d = line.indexOf(QLatin1String(DHCP_STRING_PREFIX));
        // The "#" decides the mode: the DHCP line is present in both variants, but active only
        // without it.
        if (d >= 0 && !line.startsWith(QLatin1Char('#')))
            dhcp = true;
        // All three markers are tried on each line because the address and the netmask share one.
        // Commented lines count as well, and a later match replaces an earlier one.
        for (int m = 0; m < 3; ++m) {
            int const at = line.indexOf(QLatin1String(markers[m]));
            if (at >= 0)
                ReadValueAfterMarker(line, at + static_cast<int>(std::strlen(markers[m])), values[m], FIELD_LENGTH);
        }
    }
    // The same rule as for a request: the script is run by the unit's shell, so values
    // that are not dotted addresses are not taken, and the defaults stand.
    for (auto& v : values) {
        int n = static_cast<int>(std::strlen(v));
        while (n > 0 && v[n - 1] == ' ')
            v[--n] = '\0';
        std::memset(v + n, 0, static_cast<size_t>(FIELD_LENGTH - n));
    }
    for (auto const& v : values) {
        if (!IsStringADottedIPAddress(v)) {
            TRACE_ERR("Network Settings file %s holds an address that is not a dotted IPv4 address. Going to use "
                      "default settings...",
                      scriptPath.toLocal8Bit().constData());
            InitialiseToDefaultNetworkSettings();
            return;
        }
    }
    // The members are set only after all three addresses have passed, so values from the script
    // never mix with defaults.
    mDHCP = dhcp;
    std::memcpy(mStaticIPAddress, values[0], FIELD_LENGTH);
    std::memcpy(mSubnetMask, values[1], FIELD_LENGTH);
    std::memcpy(mDefaultGateway, values[2], FIELD_LENGTH);
}

void cVBIdentification::WriteDNSSettingsToFile()
{
    QString const path = cFileLocations::DNSSettingsFilePath();
    QDir().mkpath(cFileLocations::NetworkSettingsDirectory());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        TRACE_ERR("Could not open file, %s, for writing", path.toLocal8Bit().constData());
        return;
    }
    for (char const* server : {static_cast<char const*>(mDNSServer1), static_cast<char const*>(mDNSServer2)}) {
        // An empty or malformed server gets no line, so the file holds zero to two lines.
        if (IsStringADottedIPAddress(server)) {
            QByteArray line(DNS_STRING);
            line += ' ';
            line += server;
            line += '\n';
            file.write(line);
        }
    }
    file.close();
}

void cVBIdentification::ReadDNSSettingsFromFile()
{
    QString const path = cFileLocations::DNSSettingsFilePath();
    if (!QFile::exists(path)) {
        // With no file to read, the members keep their current values and the file is created from
        // them.
        WriteDNSSettingsToFile();
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        TRACE_ERR("Could not open DNS Settings file %s. Going to use default settings...",
                  path.toLocal8Bit().constData());
        return;
    }
    QTextStream in(&file);
    char* const servers[2] = {mDNSServer1, mDNSServer2};
    // Lines are matched to servers by position: the first line fills mDNSServer1, the second
    // mDNSServer2. Each field is cleared beforehand, so a missing line or one without the marker
    // leaves it empty.
    for (char* server : servers) {
        std::memset(server, 0, FIELD_LENGTH);
        if (in.atEnd())
            continue;
        QString const line = in.readLine();
        int const at = line.indexOf(QLatin1String(DNS_STRING));
        if (at >= 0)
            ReadValueAfterMarker(line, at + static_cast<int>(std::strlen(DNS_STRING)), server, FIELD_LENGTH);
    }
}
