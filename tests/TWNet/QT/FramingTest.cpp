// De-framing and the receive path of a TCP connection: frames fed to a connection are
// posted to this program's registry router and delivered to the object they name.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TWNet/QT/TCPConnection.h"
#include "WireFrames.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include "QtPrinters.h"
#include <gtest/gtest.h>

namespace framing_test {

namespace {

// The frames in this test carry connection ids 1, 2 and 9, so a 7 in a delivered message or a
// reply can only have come from the receiving connection.
constexpr UWORD kConnectionId = 7;

QString Hex(QByteArray const& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

class cFramingTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        // H is known only once the sink exists, so the frames are built inside the test body with
        // the handle of that run.
        mSink = new cRecordingNetObject("Frame Sink", 4);
        H = mSink->GetHandle();
    }
    void TearDown() override
    {
        // The sink is deleted under the message-poll lock and before the base fixture is torn
        // down, the reverse of the order in SetUp().
        SyscallMessagesPollLock();
        delete mSink;
        SyscallMessagesPollUnLock();
        cSyscallFixture::TearDown();
    }

    // Feeds the bytes to a fresh connection, whole or one byte per call, and describes
    // everything that came out of it: delivered messages, HELLO signals, BYE, the frames
    // it queued for sending back, and the number of errors logged.
    QStringList Run(QByteArray bytes, bool oneByteAtATime)
    {
        // Sink and log outlive a single run, so both are emptied first; otherwise messages and
        // errors of the previous case would be counted again.
        mLog.Clear();
        mSink->ClearReceived();
        QStringList events;
        QTcpSocket socket;
        cTCPConnection connection(socket, kConnectionId);
        QObject::connect(&connection, &cTCPConnection::HelloReceived,
                         [&](quint16 port) { events << QString("HELLO %1").arg(port); });
        QObject::connect(&connection, &cTCPConnection::HelloAckReceived,
                         [&](quint16 port) { events << QString("HELLO_ACK %1").arg(port); });
        int disconnected = 0;
        QObject::connect(&connection, &cTCPConnection::TCPConnectionDisconnected, [&] { ++disconnected; });
        // The parameter is a copy, and the non-const data() detaches it from the case table, so
        // nothing done to this buffer can change the bytes used by the second run.
        UBYTE* data = reinterpret_cast<UBYTE*>(bytes.data());
        if (oneByteAtATime) {
            // Stopping at BYE mirrors the whole-buffer call, which has to ignore the bytes behind
            // a BYE by itself.
            for (int i = 0; i < bytes.size() && !connection.WasByeReceived(); ++i)
                connection.MessageReceived(data + i, 1);
        } else {
            connection.MessageReceived(data, static_cast<unsigned int>(bytes.size()));
        }
        // Frames have only been posted to the router at this point; the sink has its messages
        // after the pump.
        Pump();
        // The method is printed in hex and the other numbers in decimal, so source 0x34 reads
        // src=52. Data longer than 16 bytes is shortened to "...", which leaves len as the check
        // on its size.
        for (auto const& r : mSink->Received())
            events << QString("MSG cid=%1 dest=%2 src=%3 method=%4 len=%5 data=%6")
                          .arg(r.connectionId)
                          .arg(r.destination == H ? QString("H") : QString::number(r.destination))
                          .arg(r.source)
                          .arg(r.method, 0, 16)
                          .arg(r.data.size())
                          .arg(r.data.size() > 16 ? QString("...") : Hex(r.data));
        // Draining happens under the transmit queue's lock, and each item taken out is an array
        // this loop has to delete[].
        connection.LockTransmitQueue();
        cConnectionBaseQt::tQueueItem item;
        while (connection.GetNextTransmitQueueItem(item)) {
            events << "SENT " + Hex(QByteArray(reinterpret_cast<char*>(item.first), int(item.second)));
            delete[] item.first;
        }
        connection.UnlockTransmitQueue();
        if (connection.WasByeReceived())
            events << "BYE";
        if (disconnected)
            events << QString("DISCONNECTED %1").arg(disconnected);
        // Counted after the pump, so errors logged while a message is being delivered are included
        // along with those of the de-framing.
        int const errors = mLog.Errors().size();
        if (errors)
            events << QString("ERRORS %1").arg(errors);
        // The version 2 notice is looked for among the log lines that are not errors, which is why
        // that case expects no ERRORS entry.
        if (mLog.Others().join('\n').contains("protocol version 2"))
            events << "VERSION 2 DIAGNOSTIC";
        return events;
    }

    cRecordingNetObject* mSink = nullptr;
    UWORD H = 0;
};

TEST_F(cFramingTest, DeframerCasesWholeAndByteByByte)
{
    // The length is given because the second byte is NUL and would otherwise end the array.
    QByteArray const d2("\x80\x00", 2);
    // 65535 is the largest size the 16-bit LEN field can hold.
    QByteArray big(65535, 'x');
    // Four words and two zero bytes make ten bytes: 12 34 00 42 10 01 10 00 00 00. The delivered
    // copy must start with 00 07 instead of 12 34, the rest unchanged.
    QByteArray addInform;
    AppendWord(addInform, 0x1234);   // the sender's idea of the subscriber's connection
    AppendWord(addInform, 0x0042);
    AppendWord(addInform, 0x1001);
    AppendWord(addInform, 0x1000);
    addInform.append(char(0)).append(char(0));

    struct sCase {
        char const* name;
        QByteArray bytes;
        QStringList expected;
    };
    QString const msg1 = "MSG cid=7 dest=H src=52 method=1000 len=2 data=80 00";
    // A wrong end byte costs one error and the frame it closed, yet still counts as the start of
    // the next frame. Those cases therefore cut the second frame's own start byte with mid(1) and
    // expect just the second frame to arrive. The FAIL reply reads: F0, cid 7, destination 0x34
    // (the asker), source 0, method 3, length 0, F7.
    std::vector<sCase> const cases = {
        {"one frame; CID becomes the receiver's id", TWNetFrame(1, H, 0x34, 0x1000, d2), {msg1}},
        {"two frames in one read", TWNetFrame(1, H, 0x34, 0x1000, d2) + TWNetFrame(2, H, 0x35, 0x1001, "\x01"),
         {msg1, "MSG cid=7 dest=H src=53 method=1001 len=1 data=01"}},
        {"LEN 0", TWNetFrame(1, H, 0x34, 0x1002, QByteArray()), {"MSG cid=7 dest=H src=52 method=1002 len=0 data="}},
        {"LEN 65535", TWNetFrame(1, H, 0x34, 0x1003, big), {"MSG cid=7 dest=H src=52 method=1003 len=65535 data=..."}},
        {"garbage before a frame", QByteArray("\x00\xF7\xF7", 3) + TWNetFrame(1, H, 0x34, 0x1000, d2), {msg1}},
        {"wrong end byte F0 starts the next frame",
         TWNetFrame(1, H, 0x99, 0x1000, d2, char(0xF0)) + TWNetFrame(1, H, 0x34, 0x1000, d2).mid(1),
         {msg1, "ERRORS 1"}},
        {"wrong end byte E0 starts a utility frame",
         TWNetFrame(1, H, 0x99, 0x1000, d2, char(0xE0)) + Hello(1, 3, 50000).mid(1), {"HELLO 50000", "ERRORS 1"}},
        {"wrong end byte of a utility frame", UtilFrame("\x01\x03\x10\x00", char(0x00)), {"ERRORS 1"}},
        {"HELLO version 3", Hello(1, 3, 0x1234), {"HELLO 4660"}},
        {"HELLO version 2", Hello(1, 2, 0x1234), {"VERSION 2 DIAGNOSTIC"}},
        {"HELLO_ACK version 3", Hello(2, 3, 51325), {"HELLO_ACK 51325"}},
        {"HELLO_ACK version 2", Hello(2, 2, 51325), {"ERRORS 1"}},
        {"short HELLO", UtilFrame(QByteArray("\x01\x03\x10", 3)), {"ERRORS 1"}},
        {"oversized HELLO", UtilFrame(QByteArray("\x01\x03\x10\x00\x00", 5)), {"ERRORS 1"}},
        {"keep-alive over TCP is ignored", UtilFrame("\x03"), {}},
        {"BYE plus more bytes is no disconnect", UtilFrame("BYEX"), {}},
        {"BYE: answered, nothing after it is read", UtilFrame("BYE") + TWNetFrame(1, H, 0x34, 0x1000, d2),
         {"BYE", "DISCONNECTED 1"}},
        {"add-to-inform carries the receiver's connection id", TWNetFrame(9, H, 0x34, 6, addInform),
         {"MSG cid=7 dest=H src=52 method=6 len=10 data=00 07 00 42 10 01 10 00 00 00"}},
        {"short add-to-inform is dropped", TWNetFrame(9, H, 0x34, 6, addInform.left(4)), {"ERRORS 1"}},
        {"short remove-from-inform is dropped", TWNetFrame(9, H, 0x34, 7, addInform.left(7)), {"ERRORS 1"}},
        {"find request naming another host is answered FAIL",
         TWNetFrame(1, 0, 0x34, 4, QByteArray("127.0.0.1/Frame Sink", 21)),
         {"SENT f0 00 07 00 34 00 00 00 03 00 00 f7", "ERRORS 1"}},
        {"find request without NUL is dropped", TWNetFrame(1, 0, 0x34, 4, QByteArray("Frame Sink")), {"ERRORS 1"}},
    };
    for (auto const& c : cases) {
        QStringList const whole = Run(c.bytes, false);
        // The byte-wise run is compared with the whole run and not with the table, so a wrong
        // expectation is reported once, and a second failure means that the result depends on how
        // the stream was split.
        QStringList const bytewise = Run(c.bytes, true);
        EXPECT_EQ(whole, c.expected) << c.name << "\n got: " << whole.join(" | ").toStdString();
        EXPECT_EQ(bytewise, whole) << c.name << " (one byte per call)";
    }
}

} // namespace

}  // namespace framing_test
