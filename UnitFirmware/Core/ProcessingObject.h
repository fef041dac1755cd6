#pragma once
// The shape every processing object of the unit shares: parameters 0x1000 + n, each checked,
// stored and applied by the class and then echoed to every other subscriber; status records
// (11 answered with reply 2, 10 applied whatever the recall filter says, 14 applied unless
// the object's recall filter protects it); 12 loading the defaults where the class has them;
// sync answers with the current value of a parameter; everything else to cNetObject.
//
// A class gives the operations below; records are read through cRecordReader, which checks
// every field against the message's length, so a short record is refused as a whole.
#include "TWNet/Core/NetObject.h"

#include <QByteArray>

// Reads a record field by field from a message's data. A read past the end sets the reader's
// failed flag and gives 0; once failed, every further read gives 0.
class cRecordReader
{
public:
    explicit cRecordReader(cTWNetMessage const& message, int offset = 0) : mMessage(message), mOffset(offset) {}

    UBYTE Byte();
    UWORD Word();
    SWORD SignedWord() { return static_cast<SWORD>(Word()); }
    ULONG Long();
    // Skips n bytes (checked like a read).
    void Skip(int n);
    // True when n more bytes are there (does not fail the reader).
    bool Has(int n) const { return !mFailed && mMessage.HasBytes(mOffset, n); }
    bool Failed() const { return mFailed; }
    int Offset() const { return mOffset; }
    int Remaining() const { return mFailed ? 0 : static_cast<int>(mMessage.GetLength()) - mOffset; }

private:
    bool Take(int n);
    cTWNetMessage const& mMessage;
    int mOffset;
    bool mFailed = false;
};

// Builds a record (status reply, table answer) with big-endian fields.
class cRecordWriter
{
public:
    void Byte(UBYTE value) { mBytes.append(static_cast<char>(value)); }
    void Word(UWORD value)
    {
        mBytes.append(static_cast<char>(value >> 8));
        mBytes.append(static_cast<char>(value & 0xFF));
    }
    void SignedWord(SWORD value) { Word(static_cast<UWORD>(value)); }
    void Long(ULONG value)
    {
        Word(static_cast<UWORD>(value >> 16));
        Word(static_cast<UWORD>(value & 0xFFFF));
    }
    void Reserve(int n) { mBytes.reserve(n); }
    QByteArray const& Bytes() const { return mBytes; }
    int Size() const { return mBytes.size(); }

private:
    QByteArray mBytes;
};

class cProcessingObject : public cNetObject
{
public:
    cProcessingObject(char const* name, UWORD numberOfParameters, bool tick = false);
    ~cProcessingObject() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // Objects with one recall-filter flag: while it is set, 14 is ignored as a whole.
    void SetRecallFilter(bool protect) { mRecallFilter = protect; }
    bool GetRecallFilter() const { return mRecallFilter; }

    // Scene change tracking, for the objects that take part in it (they send 18 and 15 here):
    // 18 turns tracking on or off and clears the changed flag; 15 answers method 3 while
    // tracking with nothing changed since, otherwise the status record.
    bool IsTrackingChanges() const { return mTrackingChanges; }
    bool HasChangedSinceTracking() const { return mChangedSinceTracking; }

    // The status record 11 answers with, taken in place; empty when the class has none.
    QByteArray StatusRecord() const;

protected:
    // A message for parameter n (below the parameter count). Returns true when the parameter
    // takes messages (the message is then echoed, applied or refused); false hands the
    // message to cNetObject (read-outs, parameters the class does not take).
    virtual bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) = 0;
    // The current value of parameter n for a sync answer; false when the class does not
    // answer it (cNetObject then logs the missing sync).
    virtual bool ParameterValue(UWORD parameter, cRecordWriter& value) const = 0;
    // 11: the status record; false when the class has none (cNetObject then).
    virtual bool GetStatusRecord(cRecordWriter& record) const { return false; }
    // 10 (ignoreFilter) and 14: applies a status record. False when the class has none.
    virtual bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) { return false; }
    // 12: false when the class does not handle it.
    virtual bool CopyDefaults() { return false; }
    // False for a class that keeps no status record at all: its 14 then goes to OtherMessage
    // like its 10 and 11, also while the recall filter is set.
    virtual bool HasStatusRecord() const { return true; }
    // Any other method; the default is cNetObject's.
    virtual void OtherMessage(cTWNetMessage& message) { cNetObject::EntrypointMessage(message); }

    // Announces parameter n with the value given, to every subscriber (a change the object
    // made itself).
    void Inform(UWORD parameter, QByteArray const& value);
    void InformByte(UWORD parameter, UBYTE value);
    void InformWord(UWORD parameter, UWORD value);
    // A GAIN announced as a gain word.
    void InformGain(UWORD parameter, SWORD gain);
    // Sends the bytes as reply 2 to the asker of request.
    void SendReply(cTWNetMessage const& request, QByteArray const& data);

    void SetTrackingChanges(cTWNetMessage const& request);
    void UpdateCurrentStore(cTWNetMessage const& request);
    void MarkChangedSinceTracking() { mChangedSinceTracking = true; }

    // From ParameterMessage: the message is taken but not passed on to the other subscribers
    // (a value the object refuses or keeps to itself).
    void DoNotEcho() { mEcho = false; }
    // A status record's version byte, read once the record holds at least length bytes;
    // -1, with an error, for a shorter one.
    int ReadStatusVersion(cRecordReader& reader, cTWNetMessage const& message, int length) const;

    // Whether the value of a one-byte or two-byte parameter message is there.
    static bool HasByte(cTWNetMessage const& message) { return message.HasBytes(0, 1); }
    static bool HasWord(cTWNetMessage const& message) { return message.HasBytes(0, 2); }
    // From ParameterMessage: whether the message is too short for the parameter's value (a
    // word, or else a byte). A short one is traced and not echoed; the caller takes it without
    // changing anything.
    bool IsShortValue(UWORD parameter, cTWNetMessage const& message, bool word);

private:
    void SendValue(UWORD connectionId, UWORD destination, UWORD method, QByteArray const& value);
    // Informs of parameter n with the value already in mOutgoing.
    void InformOutgoing(UWORD parameter);
    bool mRecallFilter = false;
    bool mEcho = true;
    bool mTrackingChanges = false;
    bool mChangedSinceTracking = false;
    cTWNetMessage mOutgoing;
};

// Offset gain arithmetic of the unit: a sum of gains in 1/256 dB, taken in 32 bits and
// held to the gain range, off (-32767) at or below -32767; an off operand keeps it off.
SWORD AddGains(SWORD a, SLONG b);
