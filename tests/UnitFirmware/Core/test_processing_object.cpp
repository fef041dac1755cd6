// The common shape of the unit's processing objects on a small object of two parameters and
// one stored word: the echo to every subscriber but the sender, sync answers, the status
// methods under the recall filter, short records, and cells between sentinels that start
// from the defaults when a sentinel is damaged.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCellWords.h"
#include "UnitFirmware/Core/StoredCells.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace test_processing_object {

namespace {

// The sentinel pair framing the object's cells in the store. The damage test reads both back at
// their offsets after the group has been started afresh.
constexpr UWORD START = 0x1234;
constexpr UWORD END = 0x5678;

// Parameter 0: a stored word (default 0x8000); parameter 1: a read-out the object computes
// (the word plus one), not settable. Status: version 3, then the word.
class cSmallObject : public cProcessingObject
{
public:
    // The order and sizes of the Take calls fix where each cell lies, so changing them moves the
    // values a stored group already holds. When Close returns false the cells have been zeroed, so
    // only the word, whose default is not zero, is written before Seal.
    cSmallObject(cNonVolatileStorageManager* store) : cProcessingObject("Small Object", 2), mCells(store, START, END, "Small")
    {
        mWord = mCells.Take(2);
        // Five bytes take up eight in the store: with the word at 8 these start at 16 and the end
        // sentinel lands at 24, the offsets the damage test pokes.
        mPadding = mCells.Take(5);
        if (!mCells.Close()) {
            WriteCellWord(mWord, 0x8000);
            mCells.Seal();
        }
    }
    // Unregistering here, not in a base destructor, happens while the overrides and the cells
    // still exist.
    ~cSmallObject() override { Unregister(); }

    UWORD Word() const { return ReadCellWord(mWord); }
    cStoredCells& Cells() { return mCells; }

protected:
    // The return value says whether the parameter is settable at all, not whether the value was
    // usable. False for the read-out ends in the "Unknown Method" error; a short word still
    // returns true and is therefore echoed, but leaves the cell alone.
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override
    {
        if (parameter != 0)
            return false;
        if (HasWord(message))
            SetWord(message.GetDataBufferUWORD(0));
        return true;
    }
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override
    {
        // The sum is cut back to 16 bits, so a word of 0xFFFF reads out as 0.
        value.Word(parameter == 0 ? Word() : UWORD(Word() + 1));
        return true;
    }
    bool GetStatusRecord(cRecordWriter& record) const override
    {
        record.Byte(3);
        record.Word(Word());
        return true;
    }
    // The recall filter is not looked at here: a protected object's recall must be stopped before
    // this call. A refused record also returns true, after logging.
    bool SetStatus(cTWNetMessage const& message, bool) override
    {
        cRecordReader r(message);
        UBYTE const version = r.Byte();
        UWORD const word = r.Word();
        // Both fields are read before the one check, so "04B000" fails on its version, "03B0" on
        // the missing half of its word and an empty record on everything, each with the same
        // logged message.
        if (r.Failed() || version != 3) {
            TRACE_ERR("Invalid version number");
            return true;
        }
        // A record equal to the current word announces nothing. Otherwise parameter 0 is informed
        // explicitly, because a status record, unlike a parameter message, brings no echo of it.
        if (word != Word()) {
            SetWord(word);
            InformWord(0, word);
        }
        return true;
    }

private:
    // Announces only the computed read-out; telling others about parameter 0 is left to the caller
    // or to the echo.
    void SetWord(UWORD word)
    {
        WriteCellWord(mWord, word);
        InformWord(1, UWORD(word + 1));
    }
    cStoredCells mCells;
    UBYTE* mWord;
    UBYTE* mPadding;
};

class ProcessingObjectTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        mPath = mDir.filePath("nv.bin");
        mStore = std::make_unique<cNonVolatileStorageManager>(mPath, 4096, false, true);
        mObject = std::make_unique<cSmallObject>(mStore.get());
        mA = std::make_unique<cRecordingNetObject>("Subscriber A", 2);
        mB = std::make_unique<cRecordingNetObject>("Subscriber B", 2);
        // Four links, each subscriber receiving parameter p under its own parameter p.
        for (char const* who : {"Subscriber A", "Subscriber B"})
            for (UWORD p : {UWORD(0), UWORD(1)})
                gSystemBuilder->AddLinkCommandToList(
                    sParameterLinkingCommand("Small Object", PARAMETER_BASE + p, who, PARAMETER_BASE + p, true), true);
        ASSERT_TRUE(PumpUntilLinked());
        // Drops what arrived while linking, so the tests can count exact numbers of messages.
        mA->ClearReceived();
        mB->ClearReceived();
    }
    // The object goes before the store because its cells lie in the store's memory.
    void TearDown() override
    {
        mA.reset();
        mB.reset();
        mObject.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    void Send(cRecordingNetObject& from, UWORD method, QByteArray const& data)
    {
        from.Send(LOCAL_CONNECTION_ID, mObject->GetHandle(), method, data);
        Pump();
    }
    // Setting bit 16 forces five hex digits and mid(1) drops the first: 0x0010 becomes "10010",
    // then "0010", giving two bytes where plain formatting would give one.
    static QByteArray Word(UWORD w) { return QByteArray::fromHex(QByteArray::number(0x10000 | w, 16).mid(1)); }

    QTemporaryDir mDir;
    QString mPath;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cSmallObject> mObject;
    std::unique_ptr<cRecordingNetObject> mA;
    std::unique_ptr<cRecordingNetObject> mB;
};

TEST_F(ProcessingObjectTest, AParameterIsEchoedToEveryoneButItsSenderAndAnAnnouncementReachesEveryone)
{
    Send(*mA, PARAMETER_BASE + 0, Word(0x9000));
    EXPECT_EQ(mObject->Word(), 0x9000);
    EXPECT_TRUE(mA->ReceivedWithMethod(PARAMETER_BASE + 0).isEmpty()) << "no echo to the sender";
    ASSERT_EQ(mB->ReceivedWithMethod(PARAMETER_BASE + 0).size(), 1);
    EXPECT_EQ(mB->ReceivedWithMethod(PARAMETER_BASE + 0).last().data, Word(0x9000));
    // The read-out the object computed reaches the sender too.
    ASSERT_EQ(mA->ReceivedWithMethod(PARAMETER_BASE + 1).size(), 1);
    EXPECT_EQ(mA->ReceivedWithMethod(PARAMETER_BASE + 1).last().data, Word(0x9001));

    // A short value is echoed all the same and changes nothing; a read-out is not settable.
    cLogCapture log;
    Send(*mA, PARAMETER_BASE + 0, QByteArray(1, '\x01'));
    EXPECT_EQ(mObject->Word(), 0x9000);
    Send(*mA, PARAMETER_BASE + 1, Word(0x1111));
    EXPECT_EQ(mObject->Word(), 0x9000);
    EXPECT_TRUE(log.HasError("Unknown Method"));
}

TEST_F(ProcessingObjectTest, SyncStatusAndTheRecallFilter)
{
    // A new sync link is answered with the current value.
    auto c = std::make_unique<cRecordingNetObject>("Subscriber C", 2);
    // The link crosses parameters: the read-out, 0x8000 + 1, arrives under C's parameter 0.
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Small Object", PARAMETER_BASE + 1, "Subscriber C", PARAMETER_BASE + 0, true), false);
    ASSERT_TRUE(PumpUntilLinked());
    ASSERT_FALSE(c->ReceivedWithMethod(PARAMETER_BASE + 0).isEmpty());
    EXPECT_EQ(c->ReceivedWithMethod(PARAMETER_BASE + 0).last().data, Word(0x8001));

    Send(*mA, M_ALL_GET_CURRENT_STORE, {});
    ASSERT_EQ(mA->ReceivedWithMethod(M_REPLY_OK).size(), 1);
    EXPECT_EQ(mA->ReceivedWithMethod(M_REPLY_OK).last().data, QByteArray::fromHex("038000"));

    mObject->SetRecallFilter(true);
    Send(*mA, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, QByteArray::fromHex("03A000"));
    EXPECT_EQ(mObject->Word(), 0x8000) << "a protected object ignores a recall";
    Send(*mA, M_ALL_SET_CURRENT_STORE, QByteArray::fromHex("03A000"));
    EXPECT_EQ(mObject->Word(), 0xA000) << "10 applies whatever the filter says";
    EXPECT_EQ(mA->ReceivedWithMethod(PARAMETER_BASE + 0).last().data, Word(0xA000)) << "announced to the sender too";

    cLogCapture log;
    for (char const* bad : {"04B000", "03B0", ""})
        Send(*mA, M_ALL_SET_CURRENT_STORE, QByteArray::fromHex(bad));
    EXPECT_EQ(mObject->Word(), 0xA000) << "an unknown version or a short record changes nothing";
    EXPECT_EQ(log.ErrorCount("Invalid version number"), 3);
    c.reset();
}

TEST_F(ProcessingObjectTest, CellsKeepTheirValuesAndADamagedSentinelClearsExactlyTheGroup)
{
    // Differs from the default 0x8000, so finding it later proves it was stored.
    Send(*mA, PARAMETER_BASE + 0, Word(0x7000));
    qint64 const first = mObject->Cells().FirstOffset();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(mObject->Cells().OffsetOf(mObject->Cells().Cell(0)), 8) << "the store rounds regions up to 8 bytes";
    mA.reset();
    mB.reset();
    mObject.reset();
    mStore.reset();

    mStore = std::make_unique<cNonVolatileStorageManager>(mPath, 4096, false, true);
    mObject = std::make_unique<cSmallObject>(mStore.get());
    EXPECT_TRUE(mObject->Cells().WereValid());
    EXPECT_EQ(mObject->Word(), 0x7000) << "found again after a restart";
    mObject.reset();

    // Damage the start sentinel and mark the byte just past the end sentinel (start 0, word
    // at 8, five bytes at 16, end sentinel at 24).
    UBYTE* base = mStore->StartAddress();
    base[0] ^= 0xFF;
    // Offset 26 follows the two-byte end sentinel at 24; offset 17 below lies inside the five-byte
    // cell, so its return to zero shows the clearing.
    base[26] = 0x5A;
    base[17] = 0x33;
    // The same store is still open, so its allocation is rewound to give the new object the old
    // offsets.
    mStore->SetNextFreeOffset(0);
    mObject = std::make_unique<cSmallObject>(mStore.get());
    EXPECT_FALSE(mObject->Cells().WereValid());
    EXPECT_EQ(mObject->Word(), 0x8000) << "defaults";
    EXPECT_EQ(ReadCellWord(base), START);
    EXPECT_EQ(ReadCellWord(base + 24), END);
    EXPECT_EQ(base[26], 0x5A) << "nothing past the group is touched";
    for (int i = 16; i < 21; ++i)
        EXPECT_EQ(base[i], 0) << i;
}

TEST(StoredCells, AStoreThatRefusesGivesMemoryAndTheDefaults)
{
    cLogCapture log;
    cStoredCells cells(nullptr, START, END, "No store");
    UBYTE* cell = cells.Take(4);
    ASSERT_NE(cell, nullptr);
    // A non-zero byte, so the zero read after Close can only come from clearing.
    cell[3] = 1;
    EXPECT_FALSE(cells.Close());
    EXPECT_EQ(cell[3], 0);
    EXPECT_EQ(cells.FirstOffset(), -1);
    cells.Seal();
}

} // namespace

}  // namespace test_processing_object
