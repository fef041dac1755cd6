/*
 * Turns one file into a chain of messages and back again. When sending, Construct(path) opens the
 * file and each PackMessage fills one message: the first holds a header and the start of the data,
 * the others data alone. When receiving, Construct() gives an empty object and UnpackMessage
 * appends each piece to a QSaveFile, which replaces the target only when the last piece has been
 * written and Commit succeeds. Both directions keep mBytesRemaining, mMessagesDone and
 * mMessagesInFile in step, and once mDone is set no further message is packed or unpacked.
 */
#include "TWNetFileTransfer.h"

#include "TWNet/Core/Trace.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

cTWNetFileTransfer* cTWNetFileTransfer::Construct() { return new cTWNetFileTransfer(new QFile); }

cTWNetFileTransfer* cTWNetFileTransfer::Construct(QString path)
{
    QFile* file = new QFile(path);
    // A pipe or device has no size to announce and could block the reader: refused too.
    if (!file->open(QIODevice::ReadOnly) || file->isSequential()) {
        TRACE_ERR("Could not open file");
        TRACE("File \"%s\": %s", path.toLocal8Bit().constData(), file->errorString().toLocal8Bit().constData());
        delete file;
        return nullptr;
    }
    UWORD headerLength = 0;
    UWORD messages = 0;
    QByteArray name = QFileInfo(path).fileName().toUtf8();
    if (!HeaderFor(name, static_cast<quint64>(file->size()), headerLength, messages)) {
        TRACE_ERR("File too large to send: \"%s\", %lld bytes", path.toLocal8Bit().constData(),
                  static_cast<long long>(file->size()));
        delete file;
        return nullptr;
    }
    cTWNetFileTransfer* transfer = new cTWNetFileTransfer(file);
    transfer->mBytesRemaining = static_cast<ULONG>(file->size());
    return transfer;
}

cTWNetFileTransfer::cTWNetFileTransfer(QFile* file) : mFile(file) {}

cTWNetFileTransfer::~cTWNetFileTransfer()
{
    Abandon();
    delete mFile;
}

bool cTWNetFileTransfer::HeaderFor(QByteArray const& utf8Name, quint64 fileSize, UWORD& headerLength, UWORD& messages)
{
    quint64 h = static_cast<quint64>(utf8Name.size()) + HEADER_FIXED_LENGTH;
    if (h > static_cast<quint64>(MAX_MESSAGE_LENGTH))
        return false;
    // Rounds up, so that every message but the last is full. Were the limit 1000 and the header 20
    // bytes, 980 bytes of data would need (1000 + 999) / 1000 = 1 message and 981 would need 2. An
    // empty file still takes 1, for its header.
    quint64 n = (fileSize + h + MAX_MESSAGE_LENGTH - 1) / MAX_MESSAGE_LENGTH;
    if (n > MAX_MESSAGES)
        return false;
    headerLength = static_cast<UWORD>(h);
    messages = static_cast<UWORD>(n);
    return true;
}

float cTWNetFileTransfer::Progress() const
{
    // Counts messages, not bytes: after one of four it is 0.25. mMessagesInFile is 0 until the
    // header is done, hence the test.
    return mMessagesInFile ? static_cast<float>(mMessagesDone) / static_cast<float>(mMessagesInFile) : 0.0f;
}

// ---------------------------------------------------------------------------------------
// Sending

bool cTWNetFileTransfer::ReadInto(cTWNetMessage& message, int offset, int count)
{
    if (count == 0)
        return true;
    qint64 got = mFile->read(reinterpret_cast<char*>(message.GetDataBuffer() + offset), count);
    // A short read is a failure, for instance when the file has shrunk since its size was
    // announced: the receiver expects exact lengths.
    return got == count;
}

bool cTWNetFileTransfer::PackMessage(cTWNetMessage& message)
{
    if (mDone)
        return false;
    bool packed = mHeaderDone ? PackBodyMessage(message) : PackHeaderMessage(message);
    // The result has to be tested as well: if the header fails, both counts are still 0 and would
    // pass for a finished file.
    if (packed && mMessagesDone == mMessagesInFile) {
        mFile->close();
        mDone = true;
    }
    return packed;
}

bool cTWNetFileTransfer::PackHeaderMessage(cTWNetMessage& message)
{
    QByteArray name = QFileInfo(mFile->fileName()).fileName().toUtf8();
    UWORD headerLength = 0;
    UWORD messages = 0;
    if (!HeaderFor(name, mBytesRemaining, headerLength, messages)) {
        TRACE_ERR("File too large to send: \"%s\"", name.constData());
        return false;
    }
    ULONG fileSize = mBytesRemaining;
    int length = static_cast<int>(std::min<quint64>(static_cast<quint64>(fileSize) + headerLength, MAX_MESSAGE_LENGTH));
    message.SetLength(static_cast<UWORD>(length));
    message.SetDataBufferUWORD(headerLength, 0);
    message.SetDataBufferUWORD(messages, 2);
    message.SetDataBufferULONG(fileSize, 4);
    memcpy(message.GetDataBuffer() + NAME_OFFSET, name.constData(), static_cast<size_t>(name.size()));
    message.SetDataBufferUBYTE(0, NAME_OFFSET + name.size());
    int bytes = length - headerLength;
    if (!ReadInto(message, headerLength, bytes)) {
        TRACE_ERR("File read failed while packing message");
        return false;
    }
    mBytesRemaining -= static_cast<ULONG>(bytes);
    mMessagesInFile = messages;
    mHeaderDone = true;
    ++mMessagesDone;
    return true;
}

bool cTWNetFileTransfer::PackBodyMessage(cTWNetMessage& message)
{
    // Not 0 within the announced count, as the rounding in HeaderFor leaves at least one byte for
    // the last message; an empty one would read as a cancellation. With a limit of 1000, a 20-byte
    // header and 2500 bytes of data, the messages carry 980, 1000 and 520.
    int length = static_cast<int>(std::min<ULONG>(mBytesRemaining, MAX_MESSAGE_LENGTH));
    message.SetLength(static_cast<UWORD>(length));
    if (!ReadInto(message, 0, length)) {
        TRACE_ERR("File read failed while packing message");
        return false;
    }
    mBytesRemaining -= static_cast<ULONG>(length);
    ++mMessagesDone;
    return true;
}

// ---------------------------------------------------------------------------------------
// Receiving

bool cTWNetFileTransfer::WriteOut(UBYTE const* data, int count)
{
    qint64 written = count > 0 ? mSaveFile->write(reinterpret_cast<char const*>(data), count) : 0;
    if (written != count) {
        TRACE_ERR("Could not write file %s: %lld of %d bytes written (%s)", mTargetPath.toLocal8Bit().constData(),
                  static_cast<long long>(written), count, mSaveFile->errorString().toLocal8Bit().constData());
        return false;
    }
    // Flushed piece by piece, so that a full disk can fail the message that hit it rather than the
    // final commit.
    if (!mSaveFile->flush()) {
        TRACE_ERR("Could not write file %s: %s", mTargetPath.toLocal8Bit().constData(),
                  mSaveFile->errorString().toLocal8Bit().constData());
        return false;
    }
    return true;
}

// Does nothing without a save file, so the destructor and the failure paths may call it in any
// state. A file already at the target path stays as it was.
void cTWNetFileTransfer::Abandon()
{
    if (!mSaveFile)
        return;
    mSaveFile->cancelWriting();
    delete mSaveFile; // not committed: the temporary file goes with it
    mSaveFile = nullptr;
}

// Puts the finished file under its target name. mSaveFile is gone afterwards whatever the result,
// and a failure becomes the result of the last UnpackMessage.
bool cTWNetFileTransfer::Commit()
{
    bool ok = mSaveFile->flush() && mSaveFile->commit();
    if (!ok)
        TRACE_ERR("Could not write file %s: %s", mTargetPath.toLocal8Bit().constData(),
                  mSaveFile->errorString().toLocal8Bit().constData());
    delete mSaveFile;
    mSaveFile = nullptr;
    return ok;
}

// The result says whether this message was accepted, not whether the file is complete; IsDone()
// tells when the transfer has ended. A header refused by its checks leaves mDone false, so the
// next message is read as a header again, while a body piece of the wrong length or a failed write
// ends the transfer.
bool cTWNetFileTransfer::UnpackMessage(cTWNetMessage& message, QDir folder, QString prefix, QString* fileName)
{
    if (mDone)
        return false;
    if (message.GetLength() == 0) {
        if (mHeaderDone) {
            TRACE("File transfer of %s cancelled, partial file removed", mTargetPath.toLocal8Bit().constData());
            Abandon();
        }
        mDone = true;
        return false;
    }
    if (!mHeaderDone) {
        if (!UnpackHeaderMessage(message, folder, prefix, fileName))
            return false;
    } else if (!UnpackBodyMessage(message)) {
        return false;
    }
    if (mMessagesDone == mMessagesInFile) {
        mDone = true;
        return Commit();
    }
    return true;
}

bool cTWNetFileTransfer::UnpackHeaderMessage(cTWNetMessage& message, QDir folder, QString prefix, QString* fileName)
{
    int length = message.GetLength();
    if (!message.HasBytes(0, NAME_OFFSET)) {
        TRACE_ERR("File transfer header refused: %d bytes is too short", length);
        return false;
    }
    UWORD headerLength = message.GetDataBufferUWORD(0);
    UWORD messages = message.GetDataBufferUWORD(2);
    ULONG fileSize = message.GetDataBufferULONG(4);
    // The header length is the peer's figure; it has to lie within the message before it bounds
    // the name search and marks the start of the data.
    if (headerLength < HEADER_FIXED_LENGTH || headerLength > length) {
        TRACE_ERR("File transfer header refused: header length %u in a message of %d bytes",
                  static_cast<unsigned>(headerLength), length);
        return false;
    }
    UBYTE const* data = message.GetDataBuffer();
    void const* nul = memchr(data + NAME_OFFSET, 0, static_cast<size_t>(headerLength - NAME_OFFSET));
    if (!nul) {
        TRACE_ERR("File transfer header refused: the file name is not terminated within %u bytes",
                  static_cast<unsigned>(headerLength));
        return false;
    }
    QByteArray rawName(reinterpret_cast<char const*>(data + NAME_OFFSET),
                       static_cast<int>(static_cast<UBYTE const*>(nul) - (data + NAME_OFFSET)));
    QString name = QString::fromUtf8(rawName);
    // The peer names the file only; where it goes is this side's choice.
    if (!IsPlainFileName(name)) {
        TRACE_ERR("File transfer header refused: unsafe file name \"%s\"", rawName.constData());
        return false;
    }
    // Repeats the sender's sums and demands the same results. As the length is then at most header
    // plus file size, the subtraction for mBytesRemaining further down cannot fall below 0.
    quint64 total = static_cast<quint64>(fileSize) + headerLength;
    quint64 expectedMessages = (total + MAX_MESSAGE_LENGTH - 1) / MAX_MESSAGE_LENGTH;
    int expectedLength = static_cast<int>(std::min<quint64>(total, MAX_MESSAGE_LENGTH));
    if (messages != expectedMessages || length != expectedLength) {
        TRACE_ERR("File transfer header refused: %u messages and %d bytes do not fit a file of %lu bytes",
                  static_cast<unsigned>(messages), length, static_cast<unsigned long>(fileSize));
        return false;
    }

    QString fullName = prefix + name;
    if (fileName)
        *fileName = fullName;
    mTargetPath = folder.filePath(fullName);
    mSaveFile = new QSaveFile(mTargetPath);
    if (!mSaveFile->open(QIODevice::WriteOnly)) {
        TRACE_ERR("Could not open file %s", mTargetPath.toLocal8Bit().constData());
        delete mSaveFile;
        mSaveFile = nullptr;
        return false;
    }
    mFile->setFileName(mTargetPath);
    int bytes = length - headerLength;
    if (!WriteOut(data + headerLength, bytes)) {
        Abandon();
        mDone = true;
        return false;
    }
    mBytesRemaining = fileSize - static_cast<ULONG>(bytes);
    mMessagesInFile = messages;
    mHeaderDone = true;
    ++mMessagesDone;
    return true;
}

bool cTWNetFileTransfer::UnpackBodyMessage(cTWNetMessage& message)
{
    if (!mSaveFile) {
        mDone = true;
        return false;
    }
    int length = message.GetLength();
    // Pieces carry no number and are appended as they arrive, so the sender must keep their order.
    // Each is full-sized except the last, which holds what remains.
    int expected = static_cast<int>(std::min<ULONG>(mBytesRemaining, MAX_MESSAGE_LENGTH));
    if (length != expected) {
        TRACE_ERR("File transfer message refused: %d bytes where %d were due for %s", length, expected,
                  mTargetPath.toLocal8Bit().constData());
        Abandon();
        mDone = true;
        return false;
    }
    if (!WriteOut(message.GetDataBuffer(), length)) {
        Abandon();
        mDone = true;
        return false;
    }
    mBytesRemaining -= static_cast<ULONG>(length);
    ++mMessagesDone;
    return true;
}

bool cTWNetFileTransfer::IsPlainFileName(QString const& name)
{
    // Qt reads a leading ':' as a path into the program's resources. Dots are refused only as
    // whole names: ".." fails, "a..b" passes.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.startsWith(QLatin1Char(':')))
        return false;
    // Both kinds of slash are refused on every platform, and so are the ASCII control characters.
    for (QChar const c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}
