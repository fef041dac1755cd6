// "Box Identification" in one program: every reply byte for byte, the application's
// discovery object against the real object, the unit name and network settings across a
// restart, the network script and resolver files line by line, refused addresses, the
// security level, and the certificate upload with its private folder.
#include "UnitFirmware/Core/VBIdentification.h"

#include "Common/DiscoveryObject.h"
#include "Common/FileLocations.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TempHome.h"
#include "TWNet/QT/TWNetFileTransfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace test_box_identification {

namespace {

// QByteArray::fromHex turns digit pairs into raw bytes, so "000100000001" becomes the six bytes 0,
// 1, 0, 0, 0, 1.
QByteArray Hex(char const* hex) { return QByteArray::fromHex(hex); }

// The "<missing>" marker keeps a file that can't be opened apart from one that exists but is
// empty. The resolver file check needs that difference, because with no valid DNS value the unit
// is expected to leave an empty file behind, not to remove it.
QByteArray ReadAll(QString const& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// The 81-byte record as the application sends it: blanks, DHCP byte, each text in its field.
QByteArray Record(UBYTE dhcp, QByteArray const& ip, QByteArray const& mask, QByteArray const& gateway,
                  QByteArray const& dns1, QByteArray const& dns2)
{
    // 81 is one DHCP byte plus five fields of 16. The fields start at offsets 1, 17, 33, 49 and
    // 65, and what a text doesn't fill stays blank, not zero.
    QByteArray b(81, ' ');
    // The flag is the raw value 0 or 1, not the digit '0' or '1'.
    b[0] = char(dhcp);
    QByteArray const fields[5] = {ip, mask, gateway, dns1, dns2};
    // Replacing exactly as many bytes as the text has keeps the following fields at their offsets.
    // Nothing cuts the text here: one longer than 16 bytes would run into the next field, so
    // callers must keep to that length.
    for (int f = 0; f < 5; ++f)
        b.replace(1 + 16 * f, fields[f].size(), fields[f]);
    // Only a last field longer than 16 bytes could make the array grow; the cut holds the record
    // at 81 bytes even then.
    return b.left(81);
}

// Tests build a box, send it requests from recording net objects and call Pump before they look at
// a result. Settings are checked twice where possible: in the object and in the files it writes.
class BoxIdentificationTest : public cSyscallFixture
{
protected:
    // The home path and the unit type come before the base set-up, so that file locations are
    // settled when a test starts. The type here must match the one MakeBox passes, as the name
    // file is expected under Unit32.
    void SetUp() override
    {
        cTempHome::Path();
        cFileLocations::ConfigureForUnitType(nZRXUnitType::ZRX_32_TOVEMARK);
        cSyscallFixture::SetUp();
    }

    // The unit type is fixed at ZRX_32_TOVEMARK, while the type text is free, so a test can let
    // the box call itself a ZRX-16. A non-null name also keeps the box from using the name file at
    // start; tests of that file construct the box themselves with nullptr.
    std::unique_ptr<cVBIdentification> MakeBox(char const* name = "Offline ZRX-32", char const* type = "ZRX-32-Unit")
    {
        auto box = std::make_unique<cVBIdentification>(&mDIP, HARDWARE_FAILURE_NONE, nZRXUnitType::ZRX_32_TOVEMARK,
                                                       type, name);
        // A first start reports that it wrote the default network script.
        mLog.Clear();
        // With the log emptied, a later check that no error was logged covers only what the test
        // itself did.
        return box;
    }

    // Sends a request from the client and returns the reply's data (method M_REPLY_OK),
    // or "<none>" when nothing came back.
    QByteArray Ask(cRecordingNetObject& client, cNetObject& box, UWORD method, QByteArray const& data = QByteArray())
    {
        client.ClearReceived();
        client.Send(LOCAL_CONNECTION_ID, box.GetHandle(), method, data);
        Pump();
        auto const replies = client.ReceivedWithMethod(M_REPLY_OK);
        if (replies.isEmpty())
            return QByteArray("<none>");
        return replies.last().data;
    }

    // The paths are asked for at each call and not stored, so they follow the unit type configured
    // at that moment.
    static QString Script() { return cFileLocations::NetworkSettingsFilePath(); }
    static QString Dns() { return cFileLocations::DNSSettingsFilePath(); }

    // The box gets a pointer to these switches and reads them when asked: a switch set after
    // MakeBox still shows in the reply to 265. As a fixture member it outlives the boxes that the
    // test bodies create.
    cLinuxGPIO mDIP;
};

// The script the unit writes, line by line.
QByteArray ExpectedScript(bool dhcp, char const* ip, char const* mask, char const* gateway)
{
    // Both ways of setting up the network are in the script at once, and the one not in use is
    // commented out. With dhcp true the ifconfig, route and cp lines carry the '#'; with false the
    // udhcpc line does. This lets the unit read the static values back while DHCP is on.
    QByteArray const on = "";
    QByteArray const off = "#";
    QByteArray s = "# This bash file resets your network configuration settings on boot up.\n";
    s += "#!/bin/bash \n\n";
    s += (dhcp ? on : off) + "/sbin/udhcpc eth0 --background\n";
    s += (dhcp ? off : on) + "ifconfig eth0 " + ip + " netmask " + mask + " up\n";
    s += (dhcp ? off : on) + "route add default gw " + gateway + " eth0\n";
    // The directory already ends with a slash, so the file name is appended directly. encodeName
    // gives the path in the bytes the file system uses, which is what has to stand in the script.
    s += (dhcp ? off : on) + "cp " + QFile::encodeName(cFileLocations::NetworkSettingsDirectory()) +
         "DNSSettings /etc/resolv.conf\n";
    return s;
}

} // namespace

// Texts in the table get their '\0' added by hand, because a QByteArray made from a literal leaves
// the terminator out, while the replies carry it.
TEST_F(BoxIdentificationTest, EveryReplyByteForByte)
{
    auto box = MakeBox();
    // Longer than the reply has room for: 263 returns the first 12 characters, "LPC 2.04.001", and
    // a terminator, so " and more" is lost.
    box->SetM4Version("LPC 2.04.001 and more");
    box->SetExpansionModuleType(1);
    // Switches 2 and 6 make the 265 reply 00 01 00 00 00 01, one byte per switch with switch 1
    // first.
    mDIP.SetDIPSwitch(2, true);
    mDIP.SetDIPSwitch(6, true);
    cRecordingNetObject client("Test Client", 0);

    // The name reply has a fixed size of 17 bytes, 16 characters and a terminator: "Offline
    // ZRX-32" has 14 characters, so three zeros follow. Reply 261 holds the settings of a box that
    // was never given any.
    struct sCase {
        UWORD method;
        QByteArray expected;
    } const cases[] = {
        {256, QByteArray("ZRX-32-Unit V1.31 - Rev. 76070") + '\0'},
        {257, Hex("00")},
        {258, QByteArray("V1.31 - Rev. 76070") + '\0'},
        {259, QByteArray("Offline ZRX-32") + QByteArray(3, '\0')},
        {261, Record(0, "192.168.1.90", "255.255.255.0", "192.168.1.254", "", "")},
        {263, QByteArray("LPC 2.04.001") + '\0'},
        {265, Hex("000100000001")},
        {267, Hex("01")},
    };
    // Compared as hex text so that a failure prints readable bytes, including the zeros inside a
    // reply.
    for (auto const& c : cases) {
        QByteArray const got = Ask(client, *box, c.method);
        EXPECT_EQ(got.toHex().toStdString(), c.expected.toHex().toStdString()) << "request " << c.method;
    }
    // 264 and 266 have no reply; 266 runs nothing on this host.
    for (UWORD method : {UWORD(264), UWORD(266)})
        EXPECT_EQ(Ask(client, *box, method), QByteArray("<none>")) << "request " << method;
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

// The reply to 268 has two fixed fields, 16 bytes for the IP address and 18 for the MAC address. A
// MAC text such as "00:11:22:33:44:55" has 17 characters, which leaves one byte for the
// terminator.
TEST_F(BoxIdentificationTest, IPAndMACAddressesOfThisHost)
{
    auto box = MakeBox();
    cRecordingNetObject client("Test Client", 0);
    QByteArray const got = Ask(client, *box, 268);
    ASSERT_EQ(got.size(), 34);
    QNetworkInterface first;
    bool found = false;
    // The box is expected to report the first interface that isn't loopback, in the order Qt lists
    // them, so the test has to pick by the same rule.
    for (auto const& i : QNetworkInterface::allInterfaces())
        if (!(i.flags() & QNetworkInterface::IsLoopBack)) {
            first = i;
            found = true;
            break;
        }
    if (!found) {
        // Inside the test namespace there is only loopback: both fields stay "Unknown".
        EXPECT_EQ(got.toHex().toStdString(),
                  (QByteArray("Unknown") + QByteArray(9, '\0') + "Unknown" + QByteArray(11, '\0')).toHex().toStdString());
        EXPECT_TRUE(box->GetMACAddress().isNull());
        EXPECT_TRUE(box->GetDHCPIPAddress().isNull());
    } else {
        // The MAC field starts at offset 16. Building the array from a char pointer stops at the
        // first zero, so the padding doesn't take part in the comparison.
        EXPECT_EQ(QByteArray(got.constData() + 16), first.hardwareAddress().toLatin1());
    }
}

// The box and the application's discovery object run in the same process here, so this fails when
// the two sides disagree about an offset or a length, even if each is consistent in itself.
TEST_F(BoxIdentificationTest, TheApplicationDecodesEveryField)
{
    mDIP.SetDIPSwitch(1, false);
    // Switch 3 is the only one set to on, which lets the loop over the six switches further down
    // tell a shifted or reversed order from the right one.
    mDIP.SetDIPSwitch(3, true);
    auto box = MakeBox("Foyer Rack", "ZRX-16-Unit");
    box->SetM4Version("M4 1.07");
    cRecordingNetObject client("Test Client", 0);
    // Give the box non-default settings first, through the request the application uses.
    client.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 262,
                Record(0, "10.20.30.40", "255.255.0.0", "10.20.0.1", "10.20.0.2", "1.1.1.1"));
    Pump();

    class cDiscovery : public cDiscoveryObjectBase
    {
    public:
        cDiscovery() : cDiscoveryObjectBase("Test Discovery", "", "Box Identification", 0, 12) {}
    } discovery;
    Pump();
    // The limit of 50 ticks turns a reply that never comes into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 50 && !discovery.EnquiryCompleted(); ++i)
        Tick();
    // The values below mean nothing until the enquiry is complete, so the test stops here if it
    // isn't.
    ASSERT_TRUE(discovery.EnquiryCompleted());
    EXPECT_TRUE(discovery.IsBoxFound());
    EXPECT_FALSE(discovery.EnquiryTimedOut());
    EXPECT_STREQ(discovery.GetUnitTypeText(), "ZRX-16-Unit V1.31 - Rev. 76070");
    // The box was constructed as ZRX_32_TOVEMARK with the text "ZRX-16-Unit". That the application
    // sees a ZRX-16 shows that it takes the type from the text in the reply.
    EXPECT_EQ(discovery.GetUnitType(), nZRXUnitType::ZRX_16_DUNMOLE);
    // The three numbers come out of "V1.31": major 1 before the point, then the two digits after
    // it separately as minor 3 and patch 1.
    EXPECT_EQ(discovery.GetFirmwareMajor(), 1);
    EXPECT_EQ(discovery.GetFirmwareMinor(), 3);
    EXPECT_EQ(discovery.GetFirmwarePatch(), 1);
    EXPECT_STREQ(discovery.GetUnitName(), "Foyer Rack");
    EXPECT_FALSE(discovery.GetDHCP());
    EXPECT_STREQ(discovery.GetIPAddress(), "10.20.30.40");
    EXPECT_STREQ(discovery.GetSubnetMask(), "255.255.0.0");
    EXPECT_STREQ(discovery.GetGateway(), "10.20.0.1");
    EXPECT_STREQ(discovery.GetDNS1(), "10.20.0.2");
    EXPECT_STREQ(discovery.GetDNS2(), "1.1.1.1");
    EXPECT_STREQ(discovery.GetLPCVersion(), "M4 1.07");
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(discovery.GetDIPSwitch(s), s == 3) << "switch " << s;
    // SetExpansionModuleType isn't called in this test, so 63 is what a box reports when no module
    // type has been set.
    EXPECT_EQ(discovery.GetExpansionModuleType(), 63);
    EXPECT_STREQ(discovery.GetActualIPAddress(), "Unknown");
    EXPECT_STREQ(discovery.GetMACAddress(), "Unknown");
    EXPECT_EQ(discovery.GetBootStatus(), 0);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();

    // The application's own commands reach the box.
    discovery.SetUnitName("Renamed By App");
    discovery.SetNetworkSettings(true, "", "", "", "", "");
    Pump();
    EXPECT_STREQ(box->GetUnitName(), "Renamed By App");
    EXPECT_TRUE(box->GetDHCP());
    EXPECT_STREQ(box->GetStaticIPAddress(), "10.20.30.40");
}

TEST_F(BoxIdentificationTest, UnitNameRequestsAndTheNameFile)
{
    auto box = MakeBox();
    cRecordingNetObject client("Test Client", 0);
    // Given a name, the object reads and writes nothing at start.
    EXPECT_FALSE(QFile::exists(cFileLocations::UnitNameFilePath()));

    // 20 letters are sent and the name is cut to 16, so "QRST" is lost. The reply then has 17
    // bytes with the terminator, while the file holds the bare 16 letters without one.
    client.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 260, QByteArray("ABCDEFGHIJKLMNOPQRST") + '\0');
    Pump();
    EXPECT_EQ(Ask(client, *box, 259).toHex().toStdString(),
              (QByteArray("ABCDEFGHIJKLMNOP") + '\0').toHex().toStdString());
    EXPECT_EQ(ReadAll(cFileLocations::UnitNameFilePath()), QByteArray("ABCDEFGHIJKLMNOP"));
    EXPECT_TRUE(cFileLocations::UnitNameFilePath().endsWith("/PersistentData/Unit32/UnitName.dat"));

    // A name without its terminator is refused and changes nothing.
    client.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 260, QByteArray("Unterminated"));
    Pump();
    EXPECT_STREQ(box->GetUnitName(), "ABCDEFGHIJKLMNOP");
    EXPECT_TRUE(mLog.HasError("not terminated"));
}

// Each inner block stands for one run of the unit. At its end the box is destroyed before the
// storage manager, the reverse of their construction, and only then does the next block open the
// same file again.
TEST_F(BoxIdentificationTest, NameAndNetworkSettingsSurviveARestart)
{
    QString const nvPath = cFileLocations::NonVolatileFilePath();
    {
        cNonVolatileStorageManager storage(nvPath, 0x200000, false, true);
        ASSERT_TRUE(storage.IsValid());
        // First start without a name file: the type's default is written.
        auto box = std::make_unique<cVBIdentification>(&mDIP, HARDWARE_FAILURE_NONE, nZRXUnitType::ZRX_32_TOVEMARK,
                                                       "ZRX-32-Unit", nullptr);
        EXPECT_STREQ(box->GetUnitName(), "ZRX-32");
        EXPECT_EQ(ReadAll(cFileLocations::UnitNameFilePath()), QByteArray("ZRX-32"));
        // Construction alone has already written the network script, with the default addresses
        // and DHCP off.
        EXPECT_EQ(ReadAll(Script()), ExpectedScript(false, "192.168.1.90", "255.255.255.0", "192.168.1.254"));
        cRecordingNetObject client("Test Client", 0);
        client.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 260, QByteArray("Main Hall") + '\0');
        client.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 262,
                    Record(0, "172.16.5.9", "255.255.240.0", "172.16.0.1", "172.16.0.53", "9.9.9.9"));
        Pump();
    }
    // The storage file keeps its full size of 0x200000 bytes, or 2,097,152, whatever was stored in
    // it.
    EXPECT_EQ(QFileInfo(nvPath).size(), 0x200000);
    {
        cNonVolatileStorageManager storage(nvPath, 0x200000, false, true);
        auto box = std::make_unique<cVBIdentification>(&mDIP, HARDWARE_FAILURE_NONE, nZRXUnitType::ZRX_32_TOVEMARK,
                                                       "ZRX-32-Unit", nullptr);
        cRecordingNetObject client("Test Client", 0);
        // "Main Hall" has 9 characters, so 8 zeros fill the reply up to 17 bytes. The box was
        // given no name, so this one can only come from the run before.
        EXPECT_EQ(Ask(client, *box, 259), QByteArray("Main Hall") + QByteArray(8, '\0'));
        EXPECT_EQ(Ask(client, *box, 261).toHex().toStdString(),
                  Record(0, "172.16.5.9", "255.255.240.0", "172.16.0.1", "172.16.0.53", "9.9.9.9").toHex().toStdString());
    }
    // DIP switch 1 resets the name to the model's default at start.
    mDIP.SetDIPSwitch(1, true);
    auto box = std::make_unique<cVBIdentification>(&mDIP, HARDWARE_FAILURE_NONE, nZRXUnitType::ZRX_32_TOVEMARK,
                                                   "ZRX-32-Unit", nullptr);
    EXPECT_STREQ(box->GetUnitName(), "ZRX-32");
    EXPECT_EQ(ReadAll(cFileLocations::UnitNameFilePath()), QByteArray("ZRX-32"));
}

TEST_F(BoxIdentificationTest, ScriptAndResolverFilesHoldTheExactLines)
{
    auto box = MakeBox();
    cRecordingNetObject client("Test Client", 0);
    // No script yet: the first 262 creates it and leaves no temporary or old script behind.
    ASSERT_TRUE(QFile::remove(Script()));
    ASSERT_TRUE(QFile::remove(Dns()));
    QString const dir = cFileLocations::NetworkSettingsDirectory();
    // The IP text fills its field with trailing blanks, which must not reach the script.
    // "dns.example" is not an address: it gets no nameserver line but doesn't make the unit refuse
    // the record, unlike a bad IP, mask or gateway.
    client.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 262,
                Record(0, "10.0.0.5        ", "255.0.0.0", "10.0.0.1", "10.0.0.2", "dns.example"));
    Pump();
    EXPECT_EQ(ReadAll(Script()), ExpectedScript(false, "10.0.0.5", "255.0.0.0", "10.0.0.1"));
    EXPECT_EQ(ReadAll(Dns()), QByteArray("nameserver 10.0.0.2\n"));
    EXPECT_FALSE(QFile::exists(dir + "tempnetworking.sh"));
    EXPECT_FALSE(QFile::exists(dir + "networking.old"));
    // The IP field: eight characters then blanks in the reply.
    QByteArray const reply = Ask(client, *box, 261);
    // Offset 1 skips the DHCP byte. The address comes back padded with blanks to 16 bytes, not
    // with zeros as the unit name is.
    EXPECT_EQ(reply.mid(1, 16), QByteArray("10.0.0.5        "));

    // DHCP on with garbage in the fields: the static values stay, commented out, and the
    // resolver file is written again from the old DNS values.
    client.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 262,
                Record(1, "$(reboot)", "`id`", "; rm -rf /", "x", "y"));
    Pump();
    EXPECT_EQ(ReadAll(Script()), ExpectedScript(true, "10.0.0.5", "255.0.0.0", "10.0.0.1"));
    EXPECT_EQ(ReadAll(Dns()), QByteArray("nameserver 10.0.0.2\n"));
    EXPECT_FALSE(QFile::exists(dir + "networking.old"));
    // The first byte shows that the switch to DHCP was accepted although the address fields of
    // that record were unusable.
    EXPECT_EQ(Ask(client, *box, 261)[0], char(1));

    // Both DNS values valid: two lines; neither: an empty file.
    client.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 262,
                Record(0, "10.0.0.5", "255.0.0.0", "10.0.0.1", "8.8.8.8", "8.8.4.4"));
    Pump();
    EXPECT_EQ(ReadAll(Dns()), QByteArray("nameserver 8.8.8.8\nnameserver 8.8.4.4\n"));
    client.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 262, Record(0, "10.0.0.5", "255.0.0.0", "10.0.0.1", "", ""));
    Pump();
    EXPECT_EQ(ReadAll(Dns()), QByteArray(""));
    // No error is expected over the whole test, so neither an unusable DNS text nor fields ignored
    // because of DHCP are reported as errors.
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

TEST_F(BoxIdentificationTest, FieldsAreCutAtFifteenCharacters)
{
    auto box = MakeBox();
    cRecordingNetObject client("Test Client", 0);
    // The 16th byte of a field is dropped: "1.2.3.4" then eight blanks and a 'Z'.
    QByteArray record = Record(0, "1.2.3.4", "255.255.255.0", "1.2.3.254", "", "");
    // The IP field covers bytes 1 to 16 of the record, so index 16 is its last byte. Were it kept,
    // the blanks before it would no longer be at the end and the text would not be a valid
    // address.
    record[16] = 'Z';
    client.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 262, record);
    Pump();
    EXPECT_STREQ(box->GetStaticIPAddress(), "1.2.3.4");
    // The reply is built from the trimmed address: 7 characters and 9 blanks, with no trace of the
    // 'Z'.
    EXPECT_EQ(Ask(client, *box, 261).mid(1, 16), QByteArray("1.2.3.4         "));
}

TEST_F(BoxIdentificationTest, InvalidAddressesChangeNothing)
{
    auto box = MakeBox();
    cRecordingNetObject client("Test Client", 0);
    // Settings that differ from the defaults come first. Otherwise a refusal that fell back to the
    // defaults would look the same as one that changed nothing.
    client.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 262,
                Record(0, "10.1.1.10", "255.255.255.0", "10.1.1.1", "10.1.1.2", ""));
    Pump();
    QByteArray const script = ReadAll(Script());
    QByteArray const dns = ReadAll(Dns());
    QByteArray const before = Ask(client, *box, 261);
    ASSERT_EQ(script, ExpectedScript(false, "10.1.1.10", "255.255.255.0", "10.1.1.1"));

    // Each row spoils one of the three fields and keeps the other two valid, so the refusal can be
    // put down to that field. "10..1.1" has the right number of dots and is caught only if each
    // part is checked too.
    struct sCase {
        char const* what;
        QByteArray ip, mask, gateway;
    } const cases[] = {
        {"command in the IP", "1.2.3.4;reboot", "255.255.255.0", "10.1.1.1"},
        {"substitution in the mask", "10.1.1.11", "$(reboot)", "10.1.1.1"},
        {"back-quotes in the gateway", "10.1.1.11", "255.255.255.0", "`reboot`"},
        {"line break in the IP", "1.2.3.4\nreboot", "255.255.255.0", "10.1.1.1"},
        {"blank inside the gateway", "10.1.1.11", "255.255.255.0", "10.1 .1.1"},
        {"host name", "unit.local", "255.255.255.0", "10.1.1.1"},
        {"too few dots", "10.1.1", "255.255.255.0", "10.1.1.1"},
        {"too many dots", "10.1.1.1.1", "255.255.255.0", "10.1.1.1"},
        {"number above 255", "10.1.1.256", "255.255.255.0", "10.1.1.1"},
        {"empty part", "10..1.1", "255.255.255.0", "10.1.1.1"},
        {"empty mask", "10.1.1.11", "", "10.1.1.1"},
        {"IPv6 text", "::ffff:1.2.3.4", "255.255.255.0", "10.1.1.1"},
        {"sign", "+10.1.1.1", "255.255.255.0", "10.1.1.1"},
    };
    for (auto const& c : cases) {
        mLog.Clear();
        // The DNS value is valid and differs from the stored 10.1.1.2. If the unit took over the
        // good fields before it found the bad one, the resolver file would show 9.9.9.9.
        client.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 262, Record(0, c.ip, c.mask, c.gateway, "9.9.9.9", ""));
        Pump();
        EXPECT_EQ(ReadAll(Script()), script) << c.what;
        EXPECT_EQ(ReadAll(Dns()), dns) << c.what;
        EXPECT_EQ(Ask(client, *box, 261), before) << c.what;
        EXPECT_TRUE(mLog.HasError("not a dotted IPv4 address")) << c.what;
    }
    // A short record is refused before anything is read.
    mLog.Clear();
    // The addresses are valid and only the last byte of the 81 is cut off, so the length is the
    // one reason left for the refusal. The error is expected to name the length received.
    client.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 262, Record(0, "10.1.1.12", "255.0.0.0", "10.1.1.1", "", "").left(80));
    Pump();
    EXPECT_EQ(Ask(client, *box, 261), before);
    EXPECT_EQ(ReadAll(Script()), script);
    EXPECT_TRUE(mLog.HasError("80 bytes"));
}

// The box reads the script while it is constructed, so each case puts its file in place first and
// looks at the result after MakeBox.
TEST_F(BoxIdentificationTest, TheScriptReaderAppliesTheSameCheck)
{
    // No box has run yet in this test to create the folder, and QFile doesn't create missing
    // folders when it opens a file.
    QDir().mkpath(cFileLocations::NetworkSettingsDirectory());
    // The first row shows that static values are read even from lines commented out by DHCP. The
    // last row shows that the values stand or fall together: its IP and mask are valid, but
    // because the gateway isn't, all three go back to the defaults.
    struct sCase {
        char const* what;
        QByteArray script;
        bool dhcp;
        char const *ip, *mask, *gateway;
    } const cases[] = {
        {"the unit's own script with DHCP on", ExpectedScript(true, "10.9.8.7", "255.255.0.0", "10.9.0.1"), true,
         "10.9.8.7", "255.255.0.0", "10.9.0.1"},
        {"static", ExpectedScript(false, "10.9.8.7", "255.255.0.0", "10.9.0.1"), false, "10.9.8.7", "255.255.0.0",
         "10.9.0.1"},
        {"edited with a command", ExpectedScript(false, "1.2.3.4;reboot", "255.255.0.0", "10.9.0.1"), false,
         "192.168.1.90", "255.255.255.0", "192.168.1.254"},
        {"edited with a substitution", ExpectedScript(false, "10.9.8.7", "255.255.0.0", "$(id)"), false,
         "192.168.1.90", "255.255.255.0", "192.168.1.254"},
    };
    for (auto const& c : cases) {
        {
            QFile f(Script());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.script);
        }
        auto box = MakeBox();
        EXPECT_EQ(box->GetDHCP(), c.dhcp) << c.what;
        EXPECT_STREQ(box->GetStaticIPAddress(), c.ip) << c.what;
        EXPECT_STREQ(box->GetSubnetMask(), c.mask) << c.what;
        EXPECT_STREQ(box->GetDefaultGateway(), c.gateway) << c.what;
        // Rewritten, the script is again the exact format.
        box->WriteNetworkSettingsToFile();
        EXPECT_EQ(ReadAll(Script()), ExpectedScript(c.dhcp, c.ip, c.mask, c.gateway)) << c.what;
    }
}

TEST_F(BoxIdentificationTest, SecurityLevelIsPassedOnAndSynced)
{
    auto box = MakeBox();
    cRecordingNetObject page("Secure MIDI Page", 8);
    cRecordingNetObject sender("Sender", 0);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Box Identification", 0x1002, "Secure MIDI Page", 0x1002, true), false);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Box Identification", 0x1003, "Secure MIDI Page", 0x1003, true), false);
    // The page can't receive what the box passes on until both links are made, so the counts below
    // depend on this wait.
    ASSERT_TRUE(PumpUntilLinked());
    // Linked: the current level (0) and VEV status (0, 0, 0) at once.
    ASSERT_EQ(page.ReceivedWithMethod(0x1002).size(), 1);
    EXPECT_EQ(page.ReceivedWithMethod(0x1002).last().data, Hex("00"));
    ASSERT_EQ(page.ReceivedWithMethod(0x1003).size(), 1);
    EXPECT_EQ(page.ReceivedWithMethod(0x1003).last().data, Hex("000000"));
    // The order matters: each level differs from the one before, and the loop ends at 0, the value
    // the refusal of level 3 is checked against below.
    for (UBYTE level : {UBYTE(1), UBYTE(2), UBYTE(0)}) {
        sender.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 0x1002, QByteArray(1, char(level)));
        Pump();
        EXPECT_EQ(box->GetTCPMIDISecurityLevel(), level);
        EXPECT_EQ(page.ReceivedWithMethod(0x1002).last().data, QByteArray(1, char(level)));
    }
    // One message from linking and three from the loop. The same count after the two refused
    // requests shows that nothing was passed on for them.
    EXPECT_EQ(page.ReceivedWithMethod(0x1002).size(), 4);
    // Without data it is refused.
    sender.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 0x1002);
    Pump();
    EXPECT_EQ(page.ReceivedWithMethod(0x1002).size(), 4);
    EXPECT_TRUE(mLog.HasError("security level without data"));
    // A level the unit does not know is refused too, and the stored one stays.
    sender.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 0x1002, QByteArray(1, char(3)));
    Pump();
    EXPECT_EQ(page.ReceivedWithMethod(0x1002).size(), 4);
    EXPECT_EQ(box->GetTCPMIDISecurityLevel(), 0);
    EXPECT_TRUE(mLog.HasError("security level 3 unknown"));
}

namespace {

// Packs a whole file as the messages a sender would send.
QVector<QByteArray> FileMessages(QString const& path)
{
    QVector<QByteArray> out;
    std::unique_ptr<cTWNetFileTransfer> t(cTWNetFileTransfer::Construct(path));
    if (!t)
        return out;
    // One message object is packed again and again. The byte array made from its buffer is a copy,
    // so earlier entries don't change with the next packing.
    cTWNetMessage m;
    // PackMessage returning false ends the loop; the limit of 100 only stops a transfer that would
    // never finish.
    for (int i = 0; i < 100 && t->PackMessage(m); ++i)
        out << QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
    return out;
}

// A header message for a file of that many bytes with the given name (raw bytes).
QByteArray HeaderNamed(QByteArray const& name, QByteArray const& content)
{
    QByteArray m;
    // The header length counts itself: 2 bytes of length, 2 fixed bytes, 4 of file size, the name
    // and its terminator. For ".." that is 11, and with the content "X" the message starts 00 0B
    // 00 01 00 00 00 01 2E 2E 00 58.
    int const h = name.size() + 9;
    m.append(char(h >> 8)).append(char(h & 0xFF));
    m.append(char(0)).append(char(1));
    ULONG const size = ULONG(content.size());
    // The file size goes out highest byte first, like the header length.
    for (int s = 24; s >= 0; s -= 8)
        m.append(char((size >> s) & 0xFF));
    m += name;
    m += '\0';
    m += content;
    return m;
}

} // namespace

// The upload is followed through its states: in progress, certificate complete, both files
// checked, cancelled and refused. After the last three no file name may be left in the box.
TEST_F(BoxIdentificationTest, CertificateUploadInAPrivateFolder)
{
    auto box = MakeBox();
    cRecordingNetObject page("Secure MIDI Page", 8);
    cRecordingNetObject sender("Sender", 0);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Box Identification", 0x1005, "Secure MIDI Page", 0x1005), false);
    ASSERT_TRUE(PumpUntilLinked());

    QTemporaryDir source;
    QString const cert = source.filePath("unit.pem");
    QString const key = source.filePath("unit.key");
    {
        // The files are closed at the end of this block, so their content is complete before
        // FileMessages reads them.
        QFile c(cert), k(key);
        ASSERT_TRUE(c.open(QIODevice::WriteOnly) && k.open(QIODevice::WriteOnly));
        c.write(QByteArray(50000, 'C'));   // two messages
        k.write("KEY");
    }
    // Sends one message and returns the method of the box's last answer to it, or 0 if none came.
    // The old replies are cleared each time, so a result belongs to the message just sent.
    auto send = [&](QByteArray const& data) {
        sender.ClearReceived();
        sender.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 0x1006, data);
        Pump();
        auto r = sender.Received();
        return r.isEmpty() ? UWORD(0) : r.last().method;
    };

    QVector<QByteArray> const certMessages = FileMessages(cert);
    ASSERT_EQ(certMessages.size(), 2);
    EXPECT_EQ(send(certMessages[0]), M_REPLY_OK);
    // The folder is already there after the first of the two messages, and so is the file name,
    // before the certificate is complete.
    QString const folder = box->GetUploadFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_FALSE(folder.startsWith(cTempHome::Path()));
    // Owner only: nothing for group or others.
    QFile::Permissions const others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    // Only the bits for group and others are masked out and must be empty; the owner's right to
    // write is checked separately.
    EXPECT_EQ(QFileInfo(folder).permissions() & others, QFile::Permissions());
    EXPECT_TRUE(QFileInfo(folder).permissions() & QFile::WriteOwner);
    EXPECT_EQ(box->GetFirstUploadedFileName(), QString("unit.pem"));
    EXPECT_EQ(send(certMessages[1]), M_REPLY_OK);
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("unit.pem")));
    EXPECT_FALSE(QDir(cTempHome::Path()).exists("tempVEV"));

    // The key's messages are answered with M_REPLY_OK although the pair is then rejected. The
    // sender's reply covers the transfer alone; the verdict on the credentials goes to the linked
    // page as 0x1005.
    for (QByteArray const& m : FileMessages(key))
        EXPECT_EQ(send(m), M_REPLY_OK);
    // Both in: checked (always refused here), names cleared, folder gone.
    ASSERT_FALSE(page.ReceivedWithMethod(0x1005).isEmpty());
    EXPECT_EQ(page.ReceivedWithMethod(0x1005).last().data, QByteArray("Credentials invalid") + '\0');
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_TRUE(box->GetFirstUploadedFileName().isEmpty());
    EXPECT_TRUE(box->GetSecondUploadedFileName().isEmpty());
    EXPECT_FALSE(box->IsUploadInProgress());

    // A cancel after the certificate forgets it and its folder.
    for (QByteArray const& m : certMessages)
        send(m);
    QString const second = box->GetUploadFolder();
    // The second upload gets a folder of its own and doesn't use the earlier path again.
    EXPECT_NE(second, folder);
    EXPECT_TRUE(QDir(second).exists());
    // The certificate is complete and no file is under way at this point, so the cancel has to
    // clear a waiting first file as well as a running transfer.
    sender.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 0x1007);
    Pump();
    EXPECT_EQ(page.ReceivedWithMethod(0x1005).last().data, QByteArray("Upload Cancelled") + '\0');
    EXPECT_FALSE(QDir(second).exists());
    EXPECT_TRUE(box->GetFirstUploadedFileName().isEmpty());
    EXPECT_TRUE(box->GetUploadFolder().isEmpty());

    // Names that would leave the folder, or name nothing, are refused.
    for (QByteArray const& name : {QByteArray(""), QByteArray("."), QByteArray(".."), QByteArray("../evil.pem"),
                                   QByteArray("/etc/evil.pem"), QByteArray("sub/evil.pem"), QByteArray("a\\b")}) {
        // The header announces one byte and brings it along, so the message is complete in itself
        // and the name is the only reason to refuse it.
        EXPECT_EQ(send(HeaderNamed(name, "X")), M_REPLY_FAIL) << name.constData();
        EXPECT_TRUE(box->GetFirstUploadedFileName().isEmpty()) << name.constData();
        EXPECT_FALSE(box->IsUploadInProgress()) << name.constData();
        // The refusal comes without a folder being left behind, even though the name is first seen
        // in the message that would start an upload.
        EXPECT_TRUE(box->GetUploadFolder().isEmpty()) << name.constData();
    }
    EXPECT_FALSE(QFile::exists("/etc/evil.pem"));
}

// An upload whose connection ends before its key has come is forgotten with its folder: the
// next upload's certificate is its first file, not the key of the one that broke off. The end of
// another connection leaves an upload alone.
TEST_F(BoxIdentificationTest, AnUploadWhoseConnectionEndsIsForgotten)
{
    auto box = MakeBox();
    cRecordingNetObject sender("Sender", 0);
    QTemporaryDir source;
    QString const cert = source.filePath("unit.pem");
    QString const next = source.filePath("next.pem");
    for (QString const& path : {cert, next}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CERT");
    }
    // The file goes out completely before the queue is pumped, so after a call the box has the
    // whole certificate and waits for a key.
    auto send = [&](QString const& path) {
        for (QByteArray const& m : FileMessages(path))
            sender.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 0x1006, m);
        Pump();
    };

    send(cert);
    ASSERT_EQ(box->GetFirstUploadedFileName(), QString("unit.pem"));
    QString const folder = box->GetUploadFolder();
    ASSERT_TRUE(QDir(folder).exists());
    // The upload belongs to the connection its messages came in on, LOCAL_CONNECTION_ID, so the
    // end of the neighbouring number must change nothing.
    box->ConnectionTerminated(UWORD(LOCAL_CONNECTION_ID + 1), true);
    EXPECT_EQ(box->GetFirstUploadedFileName(), QString("unit.pem"));
    box->ConnectionTerminated(LOCAL_CONNECTION_ID, true);
    EXPECT_TRUE(box->GetFirstUploadedFileName().isEmpty());
    EXPECT_FALSE(QDir(folder).exists());

    send(next);
    EXPECT_EQ(box->GetFirstUploadedFileName(), QString("next.pem"));
    // Had the first certificate been kept, "next.pem" would have been taken as the second file of
    // that pair.
    EXPECT_TRUE(box->GetSecondUploadedFileName().isEmpty());
}

// A certificate that cannot be stored leaves the unit with the pair it had: the key stored
// before is put back, so the MIDI server never reads a key that is not its certificate's.
TEST_F(BoxIdentificationTest, ACertificateThatCannotBeStoredLeavesTheStoredPairAsItWas)
{
    auto box = MakeBox();
    cRecordingNetObject page("Secure MIDI Page", 8);
    cRecordingNetObject sender("Sender", 0);
    // The page gets 0x1004 when a new pair has been stored and 0x1005 with a text when an upload
    // fails, so the two links tell success from failure.
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Box Identification", 0x1004, "Secure MIDI Page", 0x1004), false);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Box Identification", 0x1005, "Secure MIDI Page", 0x1005), false);
    ASSERT_TRUE(PumpUntilLinked());

    QTemporaryDir source;
    // Makes a real key and a self-signed certificate that belong together, because the box checks
    // the pair before it stores it. Two stems give two different keys, without which a restored
    // key couldn't be told from a new one.
    auto makePair = [&](QString const& stem) {
        QProcess openssl;
        openssl.setWorkingDirectory(source.path());
        // With both channels merged, the text shown on failure includes what openssl writes to its
        // error output.
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", stem + ".key", "-out",
                                  stem + ".pem", "-subj", "/CN=127.0.0.1", "-days", "2"});
        ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0) << openssl.readAll().constData();
    };
    // The certificate goes first and the key second, as the box tells the two files apart by their
    // order. The page is cleared before, so the counts afterwards belong to this upload.
    auto upload = [&](QString const& stem) {
        page.ClearReceived();
        for (QString const& file : {stem + ".pem", stem + ".key"})
            for (QByteArray const& m : FileMessages(source.filePath(file))) {
                sender.Send(LOCAL_CONNECTION_ID, box->GetHandle(), 0x1006, m);
                Pump();
            }
    };
    auto content = [](QString const& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    makePair("first");
    makePair("second");
    // A failed ASSERT inside a lambda only leaves the lambda. This check ends the test itself when
    // a pair could not be made.
    if (HasFatalFailure())
        return;

    upload("first");
    ASSERT_EQ(page.ReceivedWithMethod(0x1004).size(), 1);
    QString const keyPath = cFileLocations::TLSKeyFilePath();
    QString const certificatePath = cFileLocations::TLSCertificateFilePath();
    ASSERT_EQ(content(keyPath), content(source.filePath("first.key")));
    // A valid pair installed is what the next start reports as the active credentials.
    EXPECT_FALSE(box->AreActiveCredentialsValid());
    // The old box goes first. A plain assignment would construct the new one while the old one
    // still existed.
    box.reset();
    box = MakeBox();
    EXPECT_TRUE(box->AreActiveCredentialsValid());
    // The links are requested again for the new box, which is a different object under the same
    // name.
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Box Identification", 0x1004, "Secure MIDI Page", 0x1004), false);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Box Identification", 0x1005, "Secure MIDI Page", 0x1005), false);
    ASSERT_TRUE(PumpUntilLinked());

    // The certificate's place is taken by a folder, which no file can replace.
    ASSERT_TRUE(QFile::remove(certificatePath));
    ASSERT_TRUE(QDir().mkpath(certificatePath));
    // The first pair's key is in place when this upload begins, so the key check below shows
    // whether it was put back.
    upload("second");
    ASSERT_FALSE(page.ReceivedWithMethod(0x1005).isEmpty());
    // The pair passed the check and failed only on being stored, hence a different text from
    // "Credentials invalid".
    EXPECT_EQ(page.ReceivedWithMethod(0x1005).last().data, QByteArray("Credentials not stored") + '\0');
    EXPECT_TRUE(page.ReceivedWithMethod(0x1004).isEmpty());
    EXPECT_EQ(content(keyPath), content(source.filePath("first.key")));
    // Putting the key back must also keep it closed to group and others, not just restore its
    // content.
    EXPECT_EQ(QFileInfo(keyPath).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST_F(BoxIdentificationTest, DefaultNamesAndFoldersPerUnitType)
{
    // The row without a box type stands for ZRX_REAL_HW: it shares the name and folder of the
    // ZRX-64, and its type text is reported as "Unknown".
    struct sCase {
        nZRXUnitType::eZRXUnitType type;
        char const* boxType;
        char const* defaultName;
        char const* folder;
    } const cases[] = {
        {nZRXUnitType::ZRX_64_BRINDLET, "ZRX-64-Unit", "ZRX-64", "/PersistentData/Unit/UnitName.dat"},
        {nZRXUnitType::ZRX_32_TOVEMARK, "ZRX-32-Unit", "ZRX-32", "/PersistentData/Unit32/UnitName.dat"},
        {nZRXUnitType::ZRX_16_DUNMOLE, "ZRX-16-Unit", "ZRX-16", "/PersistentData/Unit16/UnitName.dat"},
        {nZRXUnitType::ZRX_REAL_HW, nullptr, "ZRX-64", "/PersistentData/Unit/UnitName.dat"},
    };
    for (auto const& c : cases) {
        cFileLocations::ConfigureForUnitType(c.type);
        // Without a name file the box has to write its default. The result is ignored because
        // there may be no file to remove; the last row does find one, as it uses the same folder
        // as the first.
        QFile::remove(cFileLocations::UnitNameFilePath());
        // A local object, destroyed at the end of each round, so the next type starts with no
        // other box around.
        cVBIdentification box(&mDIP, HARDWARE_FAILURE_NONE, c.type, c.boxType, nullptr);
        cRecordingNetObject client("Test Client", 0);
        EXPECT_STREQ(box.GetUnitName(), c.defaultName) << c.defaultName;
        EXPECT_TRUE(cFileLocations::UnitNameFilePath().endsWith(c.folder)) << c.folder;
        EXPECT_EQ(ReadAll(cFileLocations::UnitNameFilePath()), QByteArray(c.defaultName)) << c.folder;
        QByteArray const type = QByteArray(c.boxType ? c.boxType : "Unknown") + " V1.31 - Rev. 76070";
        EXPECT_EQ(Ask(client, box, 256), type + '\0');
    }
    // A boot failure is reported as its code.
    cVBIdentification failed(&mDIP, static_cast<eHardwareFailure>(4), nZRXUnitType::ZRX_16_DUNMOLE, "ZRX-16-Unit",
                             "Broken");
    cRecordingNetObject client("Test Client", 0);
    EXPECT_EQ(Ask(client, failed, 257).toHex().toStdString(), "04");
}

}  // namespace test_box_identification
