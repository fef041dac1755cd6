#pragma once
// One file in transit between two network objects, on either side. A file travels as a
// header message (header length H, message count N, file size, NUL-terminated name, then
// the first file bytes) followed by body messages of at most 40,000 file bytes each; an
// empty message aborts the file. All fields are big-endian.
//
//   offset 0  UWORD  H = UTF-8 name length + 9
//   offset 2  UWORD  N = (file size + H) / 40000 rounded up, header message included
//   offset 4  ULONG  file size
//   offset 8         name, NUL-terminated (the name only, no folder)
//   offset H         first file bytes
//
// Sending reads from a QFile opened read-only. Receiving writes through a QSaveFile in the
// target folder: the bytes go to a temporary file that replaces folder/name only when the
// last message has been written, so a cancelled or failed transfer leaves no partial file
// and an earlier file of the same name untouched.
#include "TWNet/Core/TWNetMessage.h"

#include <QDir>
#include <QString>

class QFile;
class QSaveFile;

class cTWNetFileTransfer
{
public:
    static constexpr int MAX_MESSAGE_LENGTH = 40000;
    // Header bytes besides the name: H, N, the size and the name's NUL.
    static constexpr int HEADER_FIXED_LENGTH = 9;
    static constexpr int NAME_OFFSET = 8;
    static constexpr ULONG MAX_MESSAGES = 0xFFFF;

    // A transfer for receiving, with a new QFile and zeroed counters.
    static cTWNetFileTransfer* Construct();
    // A transfer for sending: the file opened read-only, bytes remaining its size. Null
    // (logged) when the file cannot be opened or is too large for the message format.
    static cTWNetFileTransfer* Construct(QString path);

    explicit cTWNetFileTransfer(QFile* file);
    ~cTWNetFileTransfer();
    cTWNetFileTransfer(cTWNetFileTransfer const&) = delete;
    cTWNetFileTransfer& operator=(cTWNetFileTransfer const&) = delete;

    // Packs the header message while the header is not done, else the next body message.
    // False when the transfer is done or reading failed. After message N the file is closed
    // and the transfer is done.
    bool PackMessage(cTWNetMessage& message);
    bool PackHeaderMessage(cTWNetMessage& message);
    bool PackBodyMessage(cTWNetMessage& message);

    // Takes one received message. True when it was accepted; false for a cancel, a refused
    // header, a message that does not fit the header's size, or a failed write. When the
    // transfer is done afterwards (complete, cancelled or failed) the owner drops it.
    bool UnpackMessage(cTWNetMessage& message, QDir folder, QString prefix, QString* fileName);
    bool UnpackHeaderMessage(cTWNetMessage& message, QDir folder, QString prefix, QString* fileName);
    bool UnpackBodyMessage(cTWNetMessage& message);

    // Messages done / N; 0 before the header.
    float Progress() const;

    bool IsHeaderDone() const { return mHeaderDone; }
    bool IsDone() const { return mDone; }
    UWORD MessagesDone() const { return mMessagesDone; }
    UWORD MessagesInFile() const { return mMessagesInFile; }
    ULONG BytesRemaining() const { return mBytesRemaining; }

    // The header length and message count that a file of this size and name needs;
    // false when it cannot travel in this format (name too long, more than 65,535 messages).
    // Whether a peer's file name is a plain base name this side may write under its own
    // folder: not empty, ".", or "..", no '/' or '\\', no leading ':' (Qt's resource
    // mark) and no control character.
    static bool IsPlainFileName(QString const& name);
    static bool HeaderFor(QByteArray const& utf8Name, quint64 fileSize, UWORD& headerLength, UWORD& messages);

private:
    bool ReadInto(cTWNetMessage& message, int offset, int count);
    bool WriteOut(UBYTE const* data, int count);
    // Stops receiving: the temporary file is discarded, nothing is left in the folder.
    void Abandon();
    bool Commit();

    bool mHeaderDone = false;
    QFile* mFile;
    QSaveFile* mSaveFile = nullptr;
    QString mTargetPath;
    UWORD mMessagesDone = 0;
    UWORD mMessagesInFile = 0;
    ULONG mBytesRemaining = 0;
    bool mDone = false;
};
