// File transfer: the message format on its own, then senders and receivers in one program
// (connection id 0, delivery pumped by the test), and a sender here with the receiver in
// the twnet_peer helper across loopback.
#include "PeerProcess.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TransportHelpers.h"

#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/QT/NetworkConnection.h"
#include "TWNet/QT/TWNetFileReceiver.h"
#include "TWNet/QT/TWNetFileSender.h"
#include "TWNet/QT/TWNetFileTransfer.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <signal.h>
#include <sys/resource.h>
#include <vector>

namespace test_file_transfer {

namespace {

constexpr int CHUNK = cTWNetFileTransfer::MAX_MESSAGE_LENGTH;
constexpr UWORD METHOD = cTWNetFileReceiver::FILE_TRANSFER_METHOD;

// Reproducible bytes that differ from file to file.
QByteArray Pattern(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<char>(x);
    }
    return bytes;
}

QString WriteFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

QByteArray ReadFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Entries(QString const& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Packs every message of a file.
std::vector<cTWNetMessage> PackAll(QString const& path)
{
    std::vector<cTWNetMessage> messages;
    std::unique_ptr<cTWNetFileTransfer> transfer(cTWNetFileTransfer::Construct(path));
    EXPECT_NE(transfer, nullptr);
    if (!transfer)
        return messages;
    for (int i = 0; i < 70000 && !transfer->IsDone(); ++i) {
        cTWNetMessage m;
        if (!transfer->PackMessage(m))
            break;
        messages.push_back(m);
    }
    EXPECT_TRUE(transfer->IsDone());
    return messages;
}

cTWNetMessage Header(UWORD headerLength, UWORD messages, ULONG size, QByteArray const& name, int dataBytes)
{
    cTWNetMessage m(static_cast<UWORD>(8 + name.size() + 1 + dataBytes));
    m.SetDataBufferUWORD(headerLength, 0);
    m.SetDataBufferUWORD(messages, 2);
    m.SetDataBufferULONG(size, 4);
    memcpy(m.GetDataBuffer() + 8, name.constData(), static_cast<size_t>(name.size()));
    m.SetDataBufferUBYTE(0, 8 + name.size());
    return m;
}

// A receiver that notes each message as it arrives (its length, its method and how many
// messages were queued at that moment, itself included) and can act before handling it.
class cTappedReceiver : public cTWNetFileReceiver
{
public:
    struct sSeen {
        UWORD method;
        int length;
        u32 queued;
    };
    using cTWNetFileReceiver::cTWNetFileReceiver;
    void EntrypointMessage(cTWNetMessage& message) override
    {
        if (message.mMethod == METHOD) {
            mSeen.push_back({message.mMethod, message.GetLength(), SyscallGetNumberOfMessagesInBuffer()});
            if (mBefore)
                mBefore(static_cast<int>(mSeen.size()));
        }
        cTWNetFileReceiver::EntrypointMessage(message);
    }
    std::vector<sSeen> mSeen;
    std::function<void(int)> mBefore;
};

// A file-size limit for this process while a test needs writes to fail.
class cFileSizeLimit
{
public:
    explicit cFileSizeLimit(rlim_t bytes)
    {
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &mOld);
        rlimit limit = mOld;
        limit.rlim_cur = bytes;
        mSet = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~cFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldHandler);
    }
    bool IsSet() const { return mSet; }

private:
    rlimit mOld{};
    void (*mOldHandler)(int);
    bool mSet = false;
};

} // namespace

// ---------------------------------------------------------------------------------------
// The message format, without a router.

TEST(FileTransferFormat, FilesSplitIntoHeaderAndBodyMessagesAndReassembleExactly)
{
    QTemporaryDir from, to;
    ASSERT_TRUE(from.isValid() && to.isValid());
    struct sCase {
        char const* name;
        int size;
        std::vector<int> lengths;
    };
    // "a.wav" gives H = 14; "edge.bin" gives H = 17.
    std::vector<sCase> const cases = {
        {"a.wav", 100000, {40000, 40000, 20014}},
        {"empty.bin", 0, {18}},
        {"edge.bin", CHUNK - 17, {40000}},
        {"edge1.bin", CHUNK - 18 + 1, {40000, 1}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray const bytes = Pattern(c.size, static_cast<quint32>(c.size));
        std::vector<cTWNetMessage> messages = PackAll(WriteFile(from.filePath(c.name), bytes));
        ASSERT_EQ(messages.size(), c.lengths.size());
        for (size_t i = 0; i < messages.size(); ++i)
            EXPECT_EQ(messages[i].GetLength(), c.lengths[i]) << "message " << i;
        cTWNetMessage const& header = messages[0];
        UWORD const h = static_cast<UWORD>(qstrlen(c.name) + 9);
        EXPECT_EQ(header.GetDataBufferUWORD(0), h);
        EXPECT_EQ(header.GetDataBufferUWORD(2), c.lengths.size());
        EXPECT_EQ(header.GetDataBufferULONG(4), static_cast<ULONG>(c.size));
        EXPECT_STREQ(header.GetDataBufferString(8), c.name);

        cTWNetFileTransfer* receiving = cTWNetFileTransfer::Construct();
        QString name;
        for (size_t i = 0; i < messages.size(); ++i) {
            EXPECT_FALSE(receiving->IsDone());
            EXPECT_TRUE(receiving->UnpackMessage(messages[i], QDir(to.path()), "in-", &name));
        }
        EXPECT_TRUE(receiving->IsDone());
        EXPECT_FLOAT_EQ(receiving->Progress(), 1.0f);
        EXPECT_FALSE(receiving->UnpackMessage(messages.back(), QDir(to.path()), "", nullptr));
        delete receiving;
        EXPECT_EQ(name, QString("in-") + c.name);
        EXPECT_EQ(ReadFile(to.filePath(name)), bytes);
    }
    EXPECT_EQ(Entries(to.path()).size(), static_cast<int>(cases.size()));
}

// Every field of a peer's header is checked before it is used; a refused header writes
// nothing anywhere, and a name cannot lead out of the receiving folder.
TEST(FileTransferFormat, MalformedOrUnsafeHeadersAreRefusedAndWriteNothing)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QString const folder = root.filePath("in");
    ASSERT_TRUE(QDir().mkpath(folder));
    cLogCapture log;

    auto good = [](QByteArray const& name, ULONG size) {
        UWORD const h = static_cast<UWORD>(name.size() + 9);
        UWORD const n = static_cast<UWORD>((size + h + CHUNK - 1) / CHUNK);
        return Header(h, n, size, name, static_cast<int>(qMin<ULONG>(size, static_cast<ULONG>(CHUNK - h))));
    };
    struct sCase {
        char const* what;
        cTWNetMessage message;
    };
    std::vector<sCase> cases;
    cases.push_back({"7 bytes", cTWNetMessage(7)});
    {
        cTWNetMessage m = good("x", 0);
        m.SetDataBufferUWORD(8, 0);
        cases.push_back({"header length below 9", m});
    }
    {
        cTWNetMessage m = good("x", 0);
        m.SetDataBufferUWORD(11, 0);
        cases.push_back({"header length beyond the message", m});
    }
    {
        cTWNetMessage m = good("abc", 0);
        m.SetDataBufferUBYTE('d', 11);
        cases.push_back({"name without its NUL", m});
    }
    cases.push_back({"empty name", good("", 3)});
    cases.push_back({"dot", good(".", 3)});
    cases.push_back({"dot dot", good("..", 3)});
    cases.push_back({"leads out of the folder", good("../escaped", 3)});
    cases.push_back({"absolute path", good(QDir(root.path()).filePath("abs").toUtf8(), 3)});
    cases.push_back({"sub-folder", good("sub/x", 3)});
    cases.push_back({"backslash", good("..\\x", 3)});
    // Qt takes a path that begins with a colon for a resource: it would be opened beside the
    // program's working folder, not in the receiving one.
    cases.push_back({"resource path", good(":x", 3)});
    cases.push_back({"control character", good("bell\x07.wav", 3)});
    cases.push_back({"line break", good("a\nb", 3)});
    {
        cTWNetMessage m = good("count", 100000);
        m.SetDataBufferUWORD(2, 2);
        cases.push_back({"message count does not fit the size", m});
    }
    {
        cTWNetMessage m = good("short", 100);
        m.SetLength(m.GetLength() - 1);
        cases.push_back({"fewer file bytes than the size", m});
    }
    {
        cTWNetMessage m = good("long", 100);
        cTWNetMessage longer(static_cast<UWORD>(m.GetLength() + 1));
        memcpy(longer.GetDataBuffer(), m.GetDataBuffer(), m.GetLength());
        cases.push_back({"more file bytes than the size", longer});
    }
    for (sCase& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        std::unique_ptr<cTWNetFileTransfer> t(cTWNetFileTransfer::Construct());
        EXPECT_FALSE(t->UnpackMessage(c.message, QDir(folder), "", nullptr));
        EXPECT_FALSE(t->IsHeaderDone());
        EXPECT_EQ(log.Errors().size(), 1) << log.Errors().join('\n').toStdString();
        EXPECT_TRUE(log.HasError("File transfer header refused"));
    }
    EXPECT_EQ(Entries(folder), QStringList());
    EXPECT_EQ(Entries(root.path()), QStringList{"in"});
}

// Once a header is accepted, each further message must carry exactly the bytes that are
// due: a short or oversized piece, or a cancel, drops the file and leaves no partial one;
// an earlier file of the same name stays as it was.
TEST(FileTransferFormat, BodyMessagesMustFitTheDeclaredSizeAndCancelKeepsTheOldFile)
{
    QTemporaryDir from, to;
    cLogCapture log;
    QByteArray const bytes = Pattern(100000, 7);
    std::vector<cTWNetMessage> messages = PackAll(WriteFile(from.filePath("a.wav"), bytes));
    ASSERT_EQ(messages.size(), 3u);
    QByteArray const old("the earlier a.wav");
    WriteFile(to.filePath("a.wav"), old);

    cTWNetMessage shortPiece = messages[1];
    shortPiece.SetLength(39999);
    cTWNetMessage oversized(20015);
    memcpy(oversized.GetDataBuffer(), messages[2].GetDataBuffer(), 20014);
    cTWNetMessage cancel(0);

    struct sCase {
        char const* what;
        std::vector<cTWNetMessage const*> accepted;
        cTWNetMessage const* refused;
        char const* error;
    };
    std::vector<sCase> const cases = {
        {"short piece", {&messages[0]}, &shortPiece, "File transfer message refused"},
        {"oversized last piece", {&messages[0], &messages[1]}, &oversized, "File transfer message refused"},
        {"cancel", {&messages[0], &messages[1]}, &cancel, nullptr},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        std::unique_ptr<cTWNetFileTransfer> t(cTWNetFileTransfer::Construct());
        for (cTWNetMessage const* m : c.accepted) {
            cTWNetMessage copy = *m;
            EXPECT_TRUE(t->UnpackMessage(copy, QDir(to.path()), "", nullptr));
        }
        cTWNetMessage copy = *c.refused;
        EXPECT_FALSE(t->UnpackMessage(copy, QDir(to.path()), "", nullptr));
        EXPECT_TRUE(t->IsDone());
        if (c.error)
            EXPECT_TRUE(log.HasError(c.error)) << log.Errors().join('\n').toStdString();
        else
            EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join('\n').toStdString();
        EXPECT_EQ(Entries(to.path()), QStringList{"a.wav"});
        EXPECT_EQ(ReadFile(to.filePath("a.wav")), old);
    }
}

// Reading stops at a file that has shrunk since it was opened: the transfer reports the
// failure instead of sending bytes it never read; a file the format cannot carry is not
// taken at all.
TEST(FileTransferFormat, ReadFailuresAndOversizedFilesAreReported)
{
    QTemporaryDir from;
    cLogCapture log;
    QString const path = WriteFile(from.filePath("shrinks.bin"), Pattern(100000, 3));
    std::unique_ptr<cTWNetFileTransfer> t(cTWNetFileTransfer::Construct(path));
    ASSERT_NE(t, nullptr);
    cTWNetMessage m;
    ASSERT_TRUE(t->PackMessage(m));
    ASSERT_TRUE(QFile::resize(path, 50000));
    EXPECT_FALSE(t->PackMessage(m));
    EXPECT_TRUE(log.HasError("File read failed while packing message"));

    // 65,535 messages at most: a little over 2.6 GB. A sparse file takes no space.
    QString const big = from.filePath("big.bin");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(65535) * CHUNK));
    }
    log.Clear();
    EXPECT_EQ(cTWNetFileTransfer::Construct(big), nullptr);
    EXPECT_TRUE(log.HasError("File too large to send"));
    ASSERT_TRUE(QFile::resize(big, qint64(65535) * CHUNK - 16));   // H = 16 fills the last message
    std::unique_ptr<cTWNetFileTransfer> fits(cTWNetFileTransfer::Construct(big));
    EXPECT_NE(fits, nullptr);

    log.Clear();
    EXPECT_EQ(cTWNetFileTransfer::Construct(from.filePath("missing.bin")), nullptr);
    EXPECT_TRUE(log.HasError("Could not open file"));
}

// ---------------------------------------------------------------------------------------
// Senders and receivers in one program.

namespace {

class cFileTransferTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mFrom.isValid() && mTo.isValid());
    }
    QString Source(char const* name, QByteArray const& bytes) { return WriteFile(mFrom.filePath(name), bytes); }

    QTemporaryDir mFrom;
    QTemporaryDir mTo;
};

} // namespace

TEST_F(cFileTransferTest, FiveMegabytesCrossInStopAndWaitChunksAndArriveExact)
{
    cTappedReceiver receiver("Test File Receiver", mTo.path());
    cTWNetFileSender sender("Test File Sender", "Test File Receiver", METHOD);
    QSignalSpy finished(&sender, &cTWNetFileSenderBase::Finished);
    QSignalSpy errors(&sender, &cTWNetFileSenderBase::errorEncountered);
    QSignalSpy progress(&sender, &cTWNetFileSenderBase::fileProgressChanged);
    Pump();
    ASSERT_TRUE(sender.IsReceiverReady());

    QByteArray const bytes = Pattern(5 * 1024 * 1024, 5);
    sender.SendFiles({Source("five.bin", bytes)});
    EXPECT_TRUE(sender.uploadingFiles());
    EXPECT_EQ(sender.filesRemaining(), 1);
    Pump();
    EXPECT_TRUE(receiver.mSeen.empty());   // the next tick starts it
    Tick();

    // H = 17: 5,242,880 + 17 bytes make 131 full messages and one of 2,897.
    ASSERT_EQ(receiver.mSeen.size(), 132u);
    for (size_t i = 0; i < receiver.mSeen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(receiver.mSeen[i].length, i + 1 < receiver.mSeen.size() ? CHUNK : 2897);
        EXPECT_EQ(receiver.mSeen[i].method, METHOD);
        EXPECT_EQ(receiver.mSeen[i].queued, 1u);   // nothing else in flight
    }
    EXPECT_EQ(ReadFile(mTo.filePath("five.bin")), bytes);
    EXPECT_EQ(Entries(mTo.path()), QStringList{"five.bin"});
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(progress.count(), 132);
    EXPECT_FALSE(sender.uploadingFiles());
    EXPECT_EQ(sender.filesRemaining(), 0);
    EXPECT_EQ(sender.fileProgress(), 0.0f);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();

    // Idle, and ready for more: the next file goes on the next tick.
    QByteArray const more = Pattern(1000, 6);
    sender.SendFiles({Source("more.bin", more)});
    Tick();
    EXPECT_EQ(ReadFile(mTo.filePath("more.bin")), more);
    EXPECT_EQ(finished.count(), 2);
    sender.Unregister();
}

TEST_F(cFileTransferTest, QueuedFilesFollowEachOtherAndEdgeSizesArrive)
{
    cTappedReceiver receiver("Test File Receiver", mTo.path());
    cTWNetFileSender sender("Test File Sender", "Test File Receiver", METHOD);
    QSignalSpy finished(&sender, &cTWNetFileSenderBase::Finished);
    QSignalSpy remaining(&sender, &cTWNetFileSenderBase::filesRemainingChanged);
    Pump();
    // Names of 4 characters: H = 13.
    QByteArray const empty, one = Pattern(CHUNK - 13, 1), two = Pattern(CHUNK - 13 + 1, 2);
    sender.SendFiles({Source("zero", empty), Source("full", one), Source("over", two)});
    EXPECT_EQ(sender.filesRemaining(), 3);
    EXPECT_EQ(sender.FilePathsRemaining().size(), 3);
    Tick();
    ASSERT_EQ(receiver.mSeen.size(), 4u);
    EXPECT_EQ(receiver.mSeen[0].length, 13);
    EXPECT_EQ(receiver.mSeen[1].length, CHUNK);
    EXPECT_EQ(receiver.mSeen[2].length, CHUNK);
    EXPECT_EQ(receiver.mSeen[3].length, 1);
    EXPECT_EQ(ReadFile(mTo.filePath("zero")), empty);
    EXPECT_EQ(ReadFile(mTo.filePath("full")), one);
    EXPECT_EQ(ReadFile(mTo.filePath("over")), two);
    EXPECT_EQ(finished.count(), 3);
    EXPECT_EQ(remaining.count(), 4);   // queued, then one per file taken
    EXPECT_FALSE(sender.uploadingFiles());
    sender.Unregister();
}

// Against a peer that answers only when the test says so: one message is in flight at a
// time, even when more files are queued meanwhile; answers from anyone but the receiver
// move nothing; the header of each file uses the first method and the rest the second;
// Finished waits for the answer to the file's last message.
TEST_F(cFileTransferTest, OneMessageInFlightAndDualMethods)
{
    cRecordingNetObject peer("Manual Receiver", 0);
    cRecordingNetObject stranger("Stranger", 0);
    cTWNetFileSenderWithoutSeek sender("Test File Sender", LOCAL_CONNECTION_ID, peer.GetHandle(), METHOD);
    sender.SetDualFileTransferParameter(4106, 4105);
    QSignalSpy finished(&sender, &cTWNetFileSenderBase::Finished);
    QSignalSpy errors(&sender, &cTWNetFileSenderBase::errorEncountered);
    auto answer = [&](cRecordingNetObject& from, UWORD method) {
        from.Send(LOCAL_CONNECTION_ID, sender.GetHandle(), method);
        Pump();
    };

    sender.SendFiles({Source("a.wav", Pattern(100000, 1))});
    Tick();
    ASSERT_EQ(peer.Received().size(), 1);
    EXPECT_EQ(peer.Received()[0].method, 4106);
    EXPECT_EQ(peer.Received()[0].source, sender.GetHandle());
    sender.SendFiles({Source("b.wav", Pattern(150000, 2))});
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(peer.Received().size(), 1);

    answer(stranger, M_REPLY_OK);
    EXPECT_EQ(peer.Received().size(), 1);
    EXPECT_TRUE(mLog.HasError("not the receiver"));
    answer(stranger, M_REPLY_FAIL);
    EXPECT_FALSE(sender.IsInError());

    answer(peer, M_REPLY_OK);
    answer(peer, M_REPLY_OK);
    ASSERT_EQ(peer.Received().size(), 3);
    EXPECT_EQ(peer.Received()[1].method, 4105);
    EXPECT_EQ(peer.Received()[2].method, 4105);
    EXPECT_EQ(peer.Received()[2].data.size(), 20014);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(sender.uploadingFiles());
    answer(peer, M_REPLY_OK);   // a.wav has arrived; b.wav's header follows
    EXPECT_EQ(finished.count(), 1);
    ASSERT_EQ(peer.Received().size(), 4);
    EXPECT_EQ(peer.Received()[3].method, 4106);
    answer(peer, M_REPLY_OK);
    EXPECT_EQ(peer.Received().size(), 5);

    // Cancelled in the middle of b.wav: an empty message with the second method; a second
    // cancel does nothing, and the cancelled sender sends no more.
    sender.CancelSend();
    Pump();
    ASSERT_EQ(peer.Received().size(), 6);
    EXPECT_EQ(peer.Received()[5].method, 4105);
    EXPECT_EQ(peer.Received()[5].data.size(), 0);
    EXPECT_TRUE(sender.IsCancelled());
    EXPECT_FALSE(sender.uploadingFiles());
    EXPECT_EQ(sender.filesRemaining(), 0);
    sender.CancelSend();
    answer(peer, M_REPLY_OK);
    sender.SendFiles({Source("c.wav", Pattern(10, 3))});
    Tick();
    EXPECT_EQ(peer.Received().size(), 6);
    EXPECT_EQ(errors.count(), 0);
    // The receiver's answer to the cancel is a failure, and is reported as one.
    answer(peer, M_REPLY_FAIL);
    EXPECT_EQ(errors.count(), 1);
    sender.Unregister();
}

// The receiver removes the partial file of a cancelled transfer; a repeated cancel sends
// nothing.
TEST_F(cFileTransferTest, CancelRemovesThePartialFileAtTheReceiver)
{
    cTappedReceiver receiver("Test File Receiver", mTo.path());
    cTWNetFileSender sender("Test File Sender", "Test File Receiver", METHOD);
    QSignalSpy errors(&sender, &cTWNetFileSenderBase::errorEncountered);
    Pump();
    sender.SendFiles({Source("big.bin", Pattern(200000, 9))});
    // Cancelled from the receiver's side of the pump, as the third piece arrives.
    receiver.mBefore = [&](int n) {
        if (n == 3) {
            EXPECT_TRUE(receiver.IsReceiving());
            sender.CancelSend();
            sender.CancelSend();
        }
    };
    Tick();
    ASSERT_EQ(receiver.mSeen.size(), 4u);
    EXPECT_EQ(receiver.mSeen[3].length, 0);
    EXPECT_FALSE(receiver.IsReceiving());
    EXPECT_EQ(Entries(mTo.path()), QStringList());
    EXPECT_EQ(errors.count(), 1);   // the receiver answers the cancel with M_REPLY_FAIL
    EXPECT_FALSE(sender.uploadingFiles());
    sender.Unregister();
}

// A missing destination folder: the receiver cannot create the file, answers M_REPLY_FAIL
// and the sender reports the failure and sends no more.
TEST_F(cFileTransferTest, UnwritableDestinationReportsFailureAtTheSender)
{
    cTappedReceiver receiver("Test File Receiver", QDir(mTo.path()).filePath("no/such/folder"));
    cTWNetFileSender sender("Test File Sender", "Test File Receiver", METHOD);
    QSignalSpy errors(&sender, &cTWNetFileSenderBase::errorEncountered);
    QSignalSpy finished(&sender, &cTWNetFileSenderBase::Finished);
    Pump();
    sender.SendFiles({Source("a.bin", Pattern(100000, 1)), Source("b.bin", Pattern(10, 2))});
    Tick();
    EXPECT_EQ(receiver.mSeen.size(), 1u);
    EXPECT_FALSE(receiver.LastResult());
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(sender.IsInError());
    EXPECT_FALSE(sender.uploadingFiles());
    EXPECT_TRUE(mLog.HasError("Could not open file"));
    EXPECT_TRUE(mLog.HasError("Failure during file transfer"));
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(receiver.mSeen.size(), 1u);
    EXPECT_EQ(Entries(mTo.path()), QStringList());
    sender.Unregister();
}

// Writes that fail part-way (here: a file-size limit of 60,000 bytes for this process)
// are caught at the receiver, which removes the partial file and answers M_REPLY_FAIL.
TEST_F(cFileTransferTest, FailedWriteRemovesThePartialFileAndFailsTheSender)
{
    cTappedReceiver receiver("Test File Receiver", mTo.path());
    cTWNetFileSender sender("Test File Sender", "Test File Receiver", METHOD);
    QSignalSpy errors(&sender, &cTWNetFileSenderBase::errorEncountered);
    QSignalSpy finished(&sender, &cTWNetFileSenderBase::Finished);
    Pump();
    sender.SendFiles({Source("big.bin", Pattern(200000, 4))});
    {
        cFileSizeLimit limit(60000);
        ASSERT_TRUE(limit.IsSet());
        Tick();
    }
    ASSERT_EQ(receiver.mSeen.size(), 2u);
    EXPECT_FALSE(receiver.LastResult());
    EXPECT_TRUE(mLog.HasError("Could not write file")) << mLog.Errors().join('\n').toStdString();
    EXPECT_TRUE(mLog.HasError("Failure during file transfer"));
    EXPECT_EQ(Entries(mTo.path()), QStringList());
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(sender.uploadingFiles());
    sender.Unregister();
}

// A file that shrinks while it is being sent: the sender sends the cancel message, not a
// piece of stale bytes, and reports the error once.
TEST_F(cFileTransferTest, ReadErrorWhilePackingSendsTheCancelAndReportsAnError)
{
    cTappedReceiver receiver("Test File Receiver", mTo.path());
    cTWNetFileSender sender("Test File Sender", "Test File Receiver", METHOD);
    QSignalSpy errors(&sender, &cTWNetFileSenderBase::errorEncountered);
    Pump();
    QString const path = Source("shrinks.bin", Pattern(200000, 8));
    sender.SendFiles({path, Source("next.bin", Pattern(10, 1))});
    receiver.mBefore = [&](int n) {
        if (n == 2)
            QFile::resize(path, 50000);   // the third piece can no longer be read
    };
    Tick();
    ASSERT_EQ(receiver.mSeen.size(), 3u);
    EXPECT_EQ(receiver.mSeen[0].length, CHUNK);
    EXPECT_EQ(receiver.mSeen[1].length, CHUNK);
    EXPECT_EQ(receiver.mSeen[2].length, 0);
    EXPECT_TRUE(mLog.HasError("File read failed while packing message"));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(sender.IsInError());
    EXPECT_FALSE(sender.uploadingFiles());
    EXPECT_EQ(Entries(mTo.path()), QStringList());
    sender.Unregister();
}

// A queued path that cannot be opened is dropped with an error; the queue moves on.
TEST_F(cFileTransferTest, UnopenableQueuedFileIsDroppedWithAnError)
{
    cTappedReceiver receiver("Test File Receiver", mTo.path());
    cTWNetFileSender sender("Test File Sender", "Test File Receiver", METHOD);
    QSignalSpy errors(&sender, &cTWNetFileSenderBase::errorEncountered);
    QSignalSpy finished(&sender, &cTWNetFileSenderBase::Finished);
    Pump();

    sender.SendFiles({mFrom.filePath("missing.bin")});
    Tick();
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(mLog.HasError("Could not open file"));
    EXPECT_FALSE(sender.uploadingFiles());
    EXPECT_EQ(sender.filesRemaining(), 0);
    EXPECT_TRUE(receiver.mSeen.empty());

    QByteArray const bytes = Pattern(70000, 2);
    sender.SendFiles({mFrom.filePath("missing.bin"), mFrom.path(), Source("there.bin", bytes)});
    Tick();
    EXPECT_EQ(errors.count(), 3);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(ReadFile(mTo.filePath("there.bin")), bytes);
    EXPECT_FALSE(sender.uploadingFiles());
    sender.Unregister();
}

// No answer: after the reply time-out (1750 ticks) the sender reports the error, no longer
// counts the receiver as ready and ignores late answers.
TEST_F(cFileTransferTest, ReceiverNotFoundTimesOut)
{
    cTWNetFileSender sender("Test File Sender", "Nobody Here", METHOD);
    QSignalSpy errors(&sender, &cTWNetFileSenderBase::errorEncountered);
    Pump();
    EXPECT_TRUE(mLog.HasError("not found"));
    sender.SendFiles({Source("a.bin", Pattern(10, 1))});
    Tick();   // the header goes nowhere; its answer is awaited from here
    for (int i = 0; i < cTWNetFileSenderBase::REPLY_TIMEOUT_TICKS - 1; ++i)
        Tick();
    EXPECT_EQ(errors.count(), 0);
    EXPECT_TRUE(sender.uploadingFiles());
    Tick();
    EXPECT_EQ(errors.count(), 1);
    EXPECT_FALSE(sender.IsReceiverReady());
    EXPECT_FALSE(sender.uploadingFiles());
    sender.Unregister();

    cRecordingNetObject peer("Slow Receiver", 0);
    cTWNetFileSenderWithoutSeek direct("Direct Sender", LOCAL_CONNECTION_ID, peer.GetHandle(), METHOD);
    QSignalSpy directErrors(&direct, &cTWNetFileSenderBase::errorEncountered);
    direct.SetReplyTimeoutTicks(5);
    direct.SendFiles({Source("b.bin", Pattern(100000, 1))});
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(directErrors.count(), 0);
    Tick();
    EXPECT_EQ(directErrors.count(), 1);
    mLog.Clear();
    peer.Send(LOCAL_CONNECTION_ID, direct.GetHandle(), M_REPLY_OK);
    Pump();
    EXPECT_EQ(peer.Received().size(), 1);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
    direct.Unregister();
}

// Messages of one file come from one sender. A header from another one (a sender that
// replaced a stale one, or a second sender at once) drops the unfinished file rather than
// being written into it; a file from a connection that ends is dropped too. A name that
// leads out of the folder is answered with M_REPLY_FAIL.
TEST_F(cFileTransferTest, ReceiverKeepsFilesApartAndRefusesEscapingNames)
{
    cTWNetFileReceiver receiver("Test File Receiver", mTo.path());
    cRecordingNetObject first("First Sender", 0), second("Second Sender", 0);
    std::vector<cTWNetMessage> a = PackAll(Source("a.bin", Pattern(100000, 1)));
    std::vector<cTWNetMessage> b = PackAll(Source("b.bin", Pattern(50000, 2)));
    auto deliver = [&](cTWNetMessage m, UWORD connectionId, UWORD source) {
        m.mConnectionId = connectionId;
        m.mDestination = receiver.GetHandle();
        m.mSource = source;
        m.mMethod = METHOD;
        gRegistryRouter->SendLocalMessage(m);
        Pump();
    };
    deliver(a[0], LOCAL_CONNECTION_ID, first.GetHandle());
    deliver(a[1], LOCAL_CONNECTION_ID, first.GetHandle());
    deliver(b[0], LOCAL_CONNECTION_ID, second.GetHandle());
    EXPECT_TRUE(mLog.HasError("File transfer from connection 0"));
    deliver(b[1], LOCAL_CONNECTION_ID, second.GetHandle());
    deliver(a[2], LOCAL_CONNECTION_ID, first.GetHandle());   // a.bin is gone: refused as a header
    EXPECT_EQ(first.ReceivedWithMethod(M_REPLY_OK).size(), 2);
    EXPECT_EQ(first.ReceivedWithMethod(M_REPLY_FAIL).size(), 1);
    EXPECT_EQ(second.ReceivedWithMethod(M_REPLY_OK).size(), 2);
    EXPECT_EQ(Entries(mTo.path()), QStringList{"b.bin"});
    EXPECT_EQ(ReadFile(mTo.filePath("b.bin")), ReadFile(mFrom.filePath("b.bin")));

    // From a peer connection (its answers have nowhere to go here): dropped when it ends.
    deliver(a[0], 3, 7);
    EXPECT_TRUE(receiver.IsReceiving());
    gRegistryRouter->ConnectionTerminated(3, true);
    EXPECT_FALSE(receiver.IsReceiving());
    EXPECT_EQ(Entries(mTo.path()), QStringList{"b.bin"});

    first.ClearReceived();
    deliver(Header(18, 1, 1, "../escape", 1), LOCAL_CONNECTION_ID, first.GetHandle());
    EXPECT_EQ(first.ReceivedWithMethod(M_REPLY_FAIL).size(), 1);
    EXPECT_EQ(Entries(mTo.path()), QStringList{"b.bin"});
    EXPECT_FALSE(QFile::exists(QDir(mTo.path()).filePath("../escape")));
}

// ---------------------------------------------------------------------------------------
// Across two programs: the sender here finds "127.0.0.1/Peer File Receiver" in the
// twnet_peer helper, which listens on 51321, and the file crosses the TCP connection.

namespace {

class cFileTransferAcrossProgramsTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cLostCommsSenderWorker::SetRealTimePriority(1000);   // no real-time thread in tests
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mTable = cNetworkConnection::Instance();
        ASSERT_NE(mTable, nullptr);
        mTable->InitialiseLostComms();
    }
    void TearDown() override
    {
        mPeer.reset();
        mTable->UninitialiseLostComms();
        cNetworkConnection::DeleteInstance();
        cSyscallFixture::TearDown();
        cLostCommsSenderWorker::SetRealTimePriority(LOST_COMMS_SENDER_RT_PRIORITY);
    }
    void StartPeer(QString const& folder)
    {
        mPeer = std::make_unique<cPeerProcess>(QStringList{"--receive-into", folder});
        ASSERT_FALSE(mPeer->WaitForLine("^READY", 30000).isEmpty()) << mPeer->Lines().join('\n').toStdString();
    }
    std::unique_ptr<cTWNetFileSender> MakeSender()
    {
        cSyscallMessagesPollLocker lock;
        return std::make_unique<cTWNetFileSender>("Local File Sender", "127.0.0.1/Peer File Receiver", METHOD);
    }
    // Delivers messages, and ticks every 20 ms, until done (bounded).
    bool Run(std::function<bool()> const& done, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 last = -20;
        return WaitUntil(
            [&] {
                if (clock.elapsed() - last >= 20) {
                    last = clock.elapsed();
                    Tick();
                }
                return done();
            },
            timeoutMs);
    }
    QString Folder(char const* name)
    {
        QString const path = mDir.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    QTemporaryDir mDir;
    cNetworkConnection* mTable = nullptr;
    std::unique_ptr<cPeerProcess> mPeer;
};

} // namespace

TEST_F(cFileTransferAcrossProgramsTest, FiveMegabytesArriveExactInTheOtherProgram)
{
    QString const in = Folder("in");
    StartPeer(in);
    QByteArray const bytes = Pattern(5 * 1024 * 1024, 11);
    QString const path = WriteFile(Folder("out") + "/five.bin", bytes);
    auto sender = MakeSender();
    QSignalSpy finished(sender.get(), &cTWNetFileSenderBase::Finished);
    QSignalSpy errors(sender.get(), &cTWNetFileSenderBase::errorEncountered);
    QSignalSpy progress(sender.get(), &cTWNetFileSenderBase::fileProgressChanged);
    sender->SendFiles({path});
    ASSERT_TRUE(Run([&] { return finished.count() + errors.count() > 0; }, 60000));
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(progress.count(), 132);   // one message per answer, 40,000 bytes each
    EXPECT_EQ(mTable->GetNumberOfConnections(), 1);
    // Finished follows the answer to the last message, which the receiver gives once the
    // file is complete in its folder.
    EXPECT_EQ(Entries(in), QStringList{"five.bin"});
    EXPECT_EQ(ReadFile(QDir(in).filePath("five.bin")), bytes);
    EXPECT_FALSE(sender->uploadingFiles());
    // (The lost-comms sender's note that it runs without real-time priority aside.)
    QStringList others;
    for (QString const& e : mLog.Errors())
        if (!e.contains("LostCommsSender priority"))
            others << e;
    EXPECT_TRUE(others.isEmpty()) << others.join('\n').toStdString();
    cSyscallMessagesPollLocker lock;
    sender.reset();
}

TEST_F(cFileTransferAcrossProgramsTest, UnwritableDestinationInTheOtherProgramFailsTheSender)
{
    StartPeer(mDir.filePath("no/such/folder"));
    auto sender = MakeSender();
    QSignalSpy finished(sender.get(), &cTWNetFileSenderBase::Finished);
    QSignalSpy errors(sender.get(), &cTWNetFileSenderBase::errorEncountered);
    sender->SendFiles({WriteFile(Folder("out") + "/a.bin", Pattern(100000, 1))});
    ASSERT_TRUE(Run([&] { return errors.count() > 0; }, 10000));
    Run([] { return false; }, 100);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(sender->IsInError());
    EXPECT_FALSE(sender->uploadingFiles());
    EXPECT_TRUE(mLog.HasError("Failure during file transfer"));
    cSyscallMessagesPollLocker lock;
    sender.reset();
}

// The receiving program stops answering part-way: the sender's time-out reports the error;
// the unfinished file never appears in the receiving folder.
TEST_F(cFileTransferAcrossProgramsTest, ReceiverThatStopsAnsweringTimesOut)
{
    QString const in = Folder("in");
    StartPeer(in);
    auto sender = MakeSender();
    sender->SetReplyTimeoutTicks(25);
    QSignalSpy errors(sender.get(), &cTWNetFileSenderBase::errorEncountered);
    QSignalSpy finished(sender.get(), &cTWNetFileSenderBase::Finished);
    pid_t const pid = static_cast<pid_t>(mPeer->Process().processId());
    int sent = 0;
    QObject::connect(sender.get(), &cTWNetFileSenderBase::fileProgressChanged, [&] {
        if (++sent == 3)
            ::kill(pid, SIGSTOP);
    });
    sender->SendFiles({WriteFile(Folder("out") + "/big.bin", Pattern(1000000, 2))});
    bool const timedOut = Run([&] { return errors.count() > 0; }, 10000);
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(sender->IsReceiverReady());
    EXPECT_TRUE(mLog.HasError("No answer during file transfer"));
    {
        cSyscallMessagesPollLocker lock;
        sender.reset();
    }
    mPeer.reset();
    EXPECT_EQ(Entries(in), QStringList());
}

}  // namespace test_file_transfer
