#pragma once
// The least a unit processing object does until its full implementation is part of the
// unit: it is registered under its name with its parameter count, takes its non-volatile
// cells in the order the full object takes them (so that the settings are found where
// this object left them), keeps the value of every parameter, passes each parameter
// message on to the linked objects and answers a new link with the current value.
//
// A parameter is either bound to a place in one of the object's cells (its value is then
// kept there, and survives a restart) or kept in memory only. Bound values are held in
// the unit's own form: a byte, a word in native byte order, or a gain (1/256 dB, the
// parameter carrying the offset-coded gain word).
//
// Objects with a status record made of their parameters in parameter order answer 11
// with it (reply 2), take it with 10 and, unless recall-protected, with 14.
//
// The messages are taken through the processing-object base and the cells through stored
// cell groups, as the full objects take theirs.
// stand-in: the base of the stand-ins; it goes with the last of them.
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

class cNonVolatileStorageManager;

enum eStandInValueKind : UBYTE {
    STANDIN_BYTE = 1,   // one byte
    STANDIN_WORD = 2,   // UWORD, big-endian on the wire
    STANDIN_GAIN = 3,   // gain word on the wire, GAIN (SWORD, 1/256 dB) in its cell
    STANDIN_BLOCK = 4,  // raw bytes of a fixed length
    STANDIN_LONG = 5,   // one byte on the wire, a 32-bit value in its cell
};

// A binding that only gives a cell its default (no parameter carries it).
constexpr UWORD STANDIN_NO_PARAMETER = 0xFFFF;

// One parameter's place in a group of cells: cell index within the group (0 = the first
// cell after the start sentinel), byte offset in that cell, kind, default value (the
// stored form: a byte, a word, a GAIN or a 32-bit value) and, for
// parameters that repeat, how many consecutive parameters follow with the same layout
// (each one stride bytes further on).
struct sStandInBinding {
    UWORD mParameter = 0;
    UWORD mCell = 0;
    UWORD mOffset = 0;
    eStandInValueKind mKind = STANDIN_WORD;
    SLONG mDefault = 0;
    UWORD mCount = 1;
    UWORD mStride = 0;
};

class cStandInNetObject : public cProcessingObject
{
public:
    static constexpr UWORD MAX_MEMORY_VALUE = 64;   // bytes an unbound parameter keeps of its last message

    // defaultKind: the payload form of every parameter that is not bound (answered as zero
    // until a message sets it).
    cStandInNetObject(char const* name, UWORD numberOfParameters, bool scan = false,
                      eStandInValueKind defaultKind = STANDIN_WORD);
    ~cStandInNetObject() override;

    // Objects that the full versions scan every tick are scanned already; until those land
    // there is nothing to do on the tick.
    void ActionTick() override {}

    // Takes one group of cells from the store: a start sentinel (2 bytes), the cells of the
    // sizes given, an end sentinel (2 bytes). True when both sentinels held their values;
    // otherwise the group is cleared, the defaults of the bound parameters are written and
    // then both sentinels. Bindings must be given before (BindParameters). Without a store
    // (or with an allocation refused) the object keeps its values in memory. forceDefaults
    // writes the defaults even over valid settings.
    bool AllocateGroup(cNonVolatileStorageManager& storage, UWORD startSentinel, std::vector<size_t> const& sizes,
                       UWORD endSentinel, char const* blockName, bool forceDefaults = false);
    // Cells taken in order without any check or default: the layout is kept for the full
    // object, which finds its sentinels untouched and loads its own defaults.
    void AllocateCells(cNonVolatileStorageManager& storage, std::vector<size_t> const& sizes);

    void BindParameters(std::vector<sStandInBinding> const& bindings);
    // Gives an unbound parameter a payload form of its own.
    void SetParameterKind(UWORD parameter, eStandInValueKind kind, UWORD blockLength = 0);

    // Writes the defaults of every bound parameter (no message).
    void WriteDefaults();
    // Writes the defaults and tells the linked objects of every bound parameter.
    void LoadDefaults();

    // Makes 11/10/14 answer and take a status record: version, then every parameter's
    // payload in parameter order.
    void EnableStatusRecord(UBYTE version) { mStatusVersion = version; mHasStatus = true; }
    bool IsRecallProtected() const { return GetRecallFilter(); }

    // The value as it travels (word form for words and gains, byte for bytes).
    UWORD GetParameterWord(UWORD parameter) const;
    UBYTE GetParameterByte(UWORD parameter) const;
    QByteArray GetParameterPayload(UWORD parameter) const;
    // Stores a value as if it had come in a message (payload form) and tells the linked
    // objects when inform is set. False when the parameter does not exist or the payload
    // is too short for its kind.
    bool SetParameterPayload(UWORD parameter, QByteArray const& payload, bool inform);
    bool SetParameterWord(UWORD parameter, UWORD word, bool inform);

    // Every cell the object took, in order; a group's sentinels are cells of their own.
    size_t NumberOfCells() const { return mCells.size(); }
    UBYTE* Cell(size_t index) const { return index < mCells.size() ? mCells[index].mData : nullptr; }
    size_t CellSize(size_t index) const { return index < mCells.size() ? mCells[index].mSize : 0; }
    // Offset of a cell from the start of the store (for checks of the stored layout); -1 for none.
    qint64 CellOffset(size_t index) const;
    bool SentinelsWereCorrect() const { return mSentinelsCorrect; }

protected:
    // Called after a parameter message was stored (before it is passed on).
    virtual void ParameterChanged(UWORD parameter) { (void)parameter; }
    // The status record (11). Objects whose record is not their parameters in order give a
    // record and TakeStatus of their own (and enable the record all the same).
    bool GetStatusRecord(cRecordWriter& record) const override;
    // Takes a status record (10, and 14 unless recall-protected).
    virtual void TakeStatus(cTWNetMessage const& message);
    void InformParameter(UWORD parameter);

    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool HasStatusRecord() const override { return mHasStatus; }

    struct sValue {
        eStandInValueKind mKind = STANDIN_WORD;
        UWORD mBlockLength = 0;
        UBYTE* mCell = nullptr;   // bound: the place in the cell
        SLONG mDefault = 0;
        QByteArray mMemory;       // unbound: the last payload
    };
    int PayloadLength(sValue const& value) const;
    QByteArray Payload(sValue const& value) const;
    // length -1: the rest of the message (unbound values keep at most MAX_MEMORY_VALUE bytes).
    void Store(sValue& value, cTWNetMessage const& message, int offset, int length);

    struct sCellDefault {
        UBYTE* mCell;
        eStandInValueKind mKind;
        SLONG mDefault;
    };
    std::vector<sValue> mValues;
    std::vector<sCellDefault> mCellDefaults;
    std::vector<sStandInBinding> mBindings;
    bool mSentinelsCorrect = false;
    bool mHasStatus = false;
    UBYTE mStatusVersion = 1;

private:
    struct sCellPlace {
        UBYTE* mData;
        size_t mSize;
        cStoredCells const* mGroup;
    };
    // Appends the cell to the object's list.
    void AddCell(UBYTE* data, size_t size, cStoredCells const& group);
    std::vector<std::unique_ptr<cStoredCells>> mGroups;
    std::vector<sCellPlace> mCells;
};

// A relay between the application and the channel objects of one channel, or of both
// channels of a stereo pair: each parameter is linked both ways (with sync) to channel 1's
// object and one way to channel 2's; a parameter message is kept and passed on.
class cStandInIntermediate : public cStandInNetObject
{
public:
    cStandInIntermediate(char const* name, UWORD numberOfParameters, eStandInValueKind defaultKind = STANDIN_WORD);
    ~cStandInIntermediate() override;

    // Queues the links for every relayed parameter (remove undoes them).
    void CreateAssignments(char const* channel1, char const* channel2, bool remove = false);

protected:
    // The channel object's parameter that an intermediate parameter is linked to, or -1
    // when the parameter is not relayed. The default: the same number, for the first
    // SetRelayedParameters ones (all unless set).
    virtual int ChannelParameter(UWORD parameter) const { return parameter < mRelayed ? parameter : -1; }
    void SetRelayedParameters(UWORD count) { mRelayed = count; }

public:
    char const* GetChannel1() const { return mChannel1.constData(); }
    char const* GetChannel2() const { return mChannel2.isEmpty() ? nullptr : mChannel2.constData(); }

private:
    QByteArray mChannel1;
    QByteArray mChannel2;
    UWORD mRelayed;
};

// Formats a name ("%02d" style) into a fixed buffer, as the stand-ins' builders do.
QByteArray StandInName(char const* format, int number);
QByteArray StandInName(char const* format, int number1, int number2, int number3);
