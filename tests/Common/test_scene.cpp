// Scene headers, scene data and scene files: message forms, file records and their byte
// layouts, and what the readers do with short, oversized or damaged input.
#include "Common/MixerConfiguration.h"
#include "Common/Scene.h"
#include "LogCapture.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <memory>

namespace test_scene {

namespace {

class cSceneTest : public ::testing::Test
{
protected:
    cLogCapture mLog;
};

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

QByteArray MessageBytes(cTWNetMessage const& m)
{
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
}

// The length is set before the copy, so the message ends with the given bytes even when the same
// object held a longer one before.
void SetMessage(cTWNetMessage& m, QByteArray const& bytes)
{
    m.SetLength(static_cast<UWORD>(bytes.size()));
    memcpy(m.GetDataBuffer(), bytes.constData(), static_cast<size_t>(bytes.size()));
}

template <class T>
QByteArray FileBytes(T const& record)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    buffer << record;
    return buffer.data();
}

// This helper drops the outcome of the read, so it serves where the record or the log tells the
// result. Tests that need the verdict call ReadFileRecord themselves.
template <class T>
void ReadFileBytes(QByteArray const& bytes, T& record)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    buffer >> record;
}

// Flags are set from index 0 in list order, so {1, 0, 1} sets 0 and 2 and clears 1. Flags beyond
// the end of the list keep their constructed values, so a test that compares headers should list
// all seven.
cSceneHeader MakeHeader(QString const& name, QString const& description, std::initializer_list<int> flags)
{
    cSceneHeader h;
    h.SetName(name);
    h.SetDescription(description);
    int i = 0;
    for (int f : flags)
        h.SetFlag(i++, f != 0);
    return h;
}

// --------------------------------------------------------------------------------------
// Headers

struct sHeaderCase {
    char const* what;
    cSceneHeader header;
    cSceneHeader expected;   // after a round trip
    bool reportsLength;      // the file writer reports a text too long
};

TEST_F(cSceneTest, HeaderRoundTripsThroughMessageAndFile)
{
    QString const name20 = "ABCDEFGHIJKLMNOPQRST";
    QString const desc300 = QString(300, 'd');
    // The literal is split before "bung" because b is a hexadecimal digit and would otherwise be
    // read as part of the escape in front of it.
    QString const umlauts = QString::fromUtf8("Z\xC3\xBCrich \xC3\x9C" "bung");   // 10 characters, 12 bytes
    // A cut at the field's 20 bytes would split the two-byte last character, so the whole
    // character is dropped and 19 letters remain.
    QString const longUtf8 = QString(19, 'a') + QString::fromUtf8("\xC3\xA9");      // 21 bytes
    sHeaderCase const cases[] = {
        {"empty", cSceneHeader(), cSceneHeader(), false},
        {"all flags", MakeHeader("Evening", "Bar and lounge", {1, 1, 0, 0, 1, 1, 1}),
         MakeHeader("Evening", "Bar and lounge", {1, 1, 0, 0, 1, 1, 1}), false},
        {"full widths", MakeHeader(name20, desc300, {0, 1, 1, 0, 0, 1, 0}),
         MakeHeader(name20, desc300, {0, 1, 1, 0, 0, 1, 0}), false},
        {"UTF-8 text", MakeHeader(umlauts, umlauts, {0, 0, 1, 1, 0, 0, 0}),
         MakeHeader(umlauts, umlauts, {0, 0, 1, 1, 0, 0, 0}), false},
        {"name too long", MakeHeader(name20 + "XYZ", "ok", {1, 0, 1, 1, 0, 0, 0}),
         MakeHeader(name20, "ok", {1, 0, 1, 1, 0, 0, 0}), true},
        {"description too long", MakeHeader("n", desc300 + "tail", {0, 0, 0, 0, 0, 0, 1}),
         MakeHeader("n", desc300, {0, 0, 0, 0, 0, 0, 1}), true},
        {"cut between characters", MakeHeader(longUtf8, "", {0, 0, 1, 1, 0, 0, 0}),
         MakeHeader(QString(19, 'a'), "", {0, 0, 1, 1, 0, 0, 0}), true},
    };
    for (sHeaderCase const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        cTWNetMessage m;
        c.header.CreateTWNetMessage(m);
        // The message keeps room for a NUL after each text: 21 + 301 + 7 flags = 329 bytes.
        ASSERT_EQ(m.GetLength(), 329);
        // The target starts with other texts and every flag set, so a field the reader fails to
        // overwrite shows up in the comparison.
        cSceneHeader fromMessage = MakeHeader("old", "old", {1, 1, 1, 1, 1, 1, 1});
        ASSERT_TRUE(fromMessage.UnpackTWNetMessage(m));
        EXPECT_EQ(fromMessage, c.expected);

        QByteArray const file = FileBytes(c.header);
        // The file record reaches the same 329 by another sum: 1 version byte, 20 + 300 bytes of
        // text without terminators, 7 flags and the ';'. Equal lengths do not make the two layouts
        // interchangeable.
        ASSERT_EQ(file.size(), 329);
        EXPECT_EQ(file[0], 2);
        EXPECT_EQ(file[328], ';');
        EXPECT_EQ(mLog.HasError("Unexpected SceneHeader Data length"), c.reportsLength);
        cSceneHeader fromFile = MakeHeader("old", "old", {1, 1, 1, 1, 1, 1, 1});
        // The writer may just have reported a text that is too long. That must go before the check
        // below that reading reports nothing.
        mLog.Clear();
        ReadFileBytes(file, fromFile);
        EXPECT_EQ(fromFile, c.expected);
        EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
    }
}

TEST_F(cSceneTest, HeaderByteLayouts)
{
    // An empty header's file record: version 2, 320 zero bytes, the default flags, ';'.
    QByteArray expected = Bytes({2}) + QByteArray(320, '\0') + Bytes({0, 0, 1, 1, 0, 0, 0, ';'});
    EXPECT_EQ(FileBytes(cSceneHeader()), expected);

    // A name of exactly 20 characters fills its field with no terminator.
    cSceneHeader h = MakeHeader("ABCDEFGHIJKLMNOPQRST", "x", {1, 0, 0, 0, 0, 0, 1});
    QByteArray const file = FileBytes(h);
    EXPECT_EQ(file.mid(1, 20), QByteArray("ABCDEFGHIJKLMNOPQRST"));
    // The description starts at 1 + 20 = 21, right behind the last letter of the name, so a reader
    // must go by the field's width and cannot wait for a NUL.
    EXPECT_EQ(file[21], 'x');
    EXPECT_EQ(file.mid(321, 8), Bytes({1, 0, 0, 0, 0, 0, 1, ';'}));

    // Message form: name at 0, description at 21, flags at 322.
    cTWNetMessage m;
    h.CreateTWNetMessage(m);
    QByteArray const msg = MessageBytes(m);
    EXPECT_EQ(msg.left(21), QByteArray("ABCDEFGHIJKLMNOPQRST") + Bytes({0}));
    EXPECT_EQ(msg.mid(21, 2), Bytes({'x', 0}));
    EXPECT_EQ(msg.mid(322, 7), Bytes({1, 0, 0, 0, 0, 0, 1}));
}

TEST_F(cSceneTest, VersionOneHeaderReadsFourFlags)
{
    // Version 1: name, description, flags 0, 1, 2 and 4, ';' (326 bytes in all).
    QByteArray v1 = Bytes({1}) + QByteArray("Old show") + QByteArray(12, '\0') + QByteArray("desc") +
                    QByteArray(296, '\0') + Bytes({1, 1, 0, 1, ';'});
    // The sum is 1 + 20 + 300 + 4 + 1, three bytes less than version 2 because three flags are
    // absent.
    ASSERT_EQ(v1.size(), 326);
    cSceneHeader h = MakeHeader("x", "y", {0, 0, 1, 1, 0, 1, 0});
    // Bytes follow the record, as they do in a scene file. A reader that assumed the longer
    // version 2 record would run into them and miss the ';'.
    ReadFileBytes(v1 + QByteArray("next"), h);
    EXPECT_TRUE(mLog.Errors().isEmpty());
    // The file's fourth flag byte lands in flag 4, not 3. Flag 2 was set before and is now clear,
    // which shows that the file's values replace the old ones.
    EXPECT_EQ(h, MakeHeader("Old show", "desc", {1, 1, 0, 1, 1, 1, 0}));   // 3, 5, 6 kept
}

TEST_F(cSceneTest, DamagedHeaderRecordsAreReported)
{
    cSceneHeader const original = MakeHeader("keep", "me", {1, 0, 1, 0, 1, 0, 1});
    // Texts and flags all differ from the original's, so even one field taken over by a refused
    // read would break the comparison.
    QByteArray const good = FileBytes(MakeHeader("new", "one", {0, 1, 0, 1, 0, 1, 0}));

    // Here the sizes in the truncation message include the version byte: 329 is the whole record.
    struct sCase {
        char const* what;
        QByteArray bytes;
        char const* error;
        bool changed;
    } const cases[] = {
        {"unknown version", Bytes({7}) + good.mid(1), "Invalid Scene Header Version: 7", false},
        {"empty device", QByteArray(), "Truncated Scene Header", false},
        {"cut short", good.left(200), "Truncated Scene Header (Expected 329, got 200)", false},
        {"bad sentinel", good.left(328) + "!", "Unexpected SceneHeader Data sentinel: 33", true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        cSceneHeader h = original;
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_FALSE(h.ReadFileRecord(buffer));
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join('\n').toStdString();
        // Only the wrong sentinel may alter the header, because the ';' stands behind the fields
        // and is judged after they have been taken over.
        EXPECT_EQ(h == original, !c.changed);
    }
}

TEST_F(cSceneTest, HeaderMessageReadersStayInsideTheMessage)
{
    // Too short: refused, nothing changed.
    cTWNetMessage m;
    // One byte less than the 329 that a full header needs.
    SetMessage(m, QByteArray(328, 'a'));
    cSceneHeader h = MakeHeader("keep", "me", {1, 1, 1, 1, 1, 1, 1});
    EXPECT_FALSE(h.UnpackTWNetMessage(m));
    EXPECT_TRUE(mLog.HasError("Scene header message too short: 328"));
    EXPECT_EQ(h, MakeHeader("keep", "me", {1, 1, 1, 1, 1, 1, 1}));

    // Texts without their NUL are cut to their fields; a flag byte 2 reads as set and is reported.
    QByteArray bytes(322, 'n');
    // The 322 text bytes also fill the places of both NULs, so the flags still begin at 322.
    // Without a limit on the name, the reader would run on into the description.
    bytes += Bytes({0, 2, 1, 0, 0, 0, 1});
    SetMessage(m, bytes);
    mLog.Clear();
    ASSERT_TRUE(h.UnpackTWNetMessage(m));
    EXPECT_EQ(h.GetName(), QString(20, 'n'));
    EXPECT_EQ(h.GetDescription(), QString(300, 'n'));
    EXPECT_EQ(h, MakeHeader(QString(20, 'n'), QString(300, 'n'), {0, 1, 1, 0, 0, 0, 1}));
    EXPECT_TRUE(mLog.HasError("Bad conversion to boolean for UBYTE with value 0x2"));

    // The limited reader takes flags 0-2, clears 3 and leaves 4-6.
    cSceneHeader source = MakeHeader("Lim", "ited", {1, 0, 1, 1, 1, 1, 1});
    source.CreateTWNetMessage(m);
    // The starting flags are chosen to tell the three treatments apart. Flags 0 to 2 turn from 0,
    // 1, 0 into the message's 1, 0, 1. Flag 3 is set on both sides and must still come out clear.
    // Flags 4 to 6 keep 0, 1, 0 although the message has them all set.
    cSceneHeader limited = MakeHeader("x", "y", {0, 1, 0, 1, 0, 1, 0});
    ASSERT_TRUE(limited.UnpackTWNetMessageLimited(m));
    EXPECT_EQ(limited, MakeHeader("Lim", "ited", {1, 0, 1, 0, 0, 1, 0}));
    // These bytes end after flag 1; flag 2 would be at 324, so even the limited reader has to
    // refuse.
    SetMessage(m, QByteArray(324, '\0'));
    EXPECT_FALSE(limited.UnpackTWNetMessageLimited(m));
}

// --------------------------------------------------------------------------------------
// Data

void FillData(cSceneData& data, ULONG length, int seed)
{
    // The pattern repeats every 256 bytes. A chunk put down 35,000 bytes away from its place would
    // not match, since 35,000 is no multiple of 256. The loop writes straight into the buffer, so
    // the length must not exceed kCapacity.
    for (ULONG i = 0; i < length; ++i)
        data.GetDataBuffer()[i] = static_cast<UBYTE>((i * 7 + static_cast<ULONG>(seed)) & 0xFF);
    data.SetUsedLength(length);
}

TEST_F(cSceneTest, DataRoundTripsThroughChunksAndFile)
{
    // A chunk carries up to 35,000 bytes and the last one takes the rest: 70,001 gives two full
    // chunks and one of a single byte, and the full 400,000 gives eleven and one of 15,000. Empty
    // data sends no chunk at all.
    struct sCase {
        ULONG length;
        QVector<int> chunks;
    } const cases[] = {
        {0, {}},
        {1, {1}},
        {35000, {35000}},
        {70001, {35000, 35000, 1}},
        {cSceneData::kCapacity, {35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000, 15000}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.length);
        auto data = std::make_unique<cSceneData>();
        FillData(*data, c.length, static_cast<int>(c.length));

        // Message form: chunks cut at fixed positions, reassembled at the running offset.
        auto received = std::make_unique<cSceneData>();
        ULONG sendOffset = 0;
        ULONG receiveOffset = 0;
        QVector<int> chunks;
        cTWNetMessage m;
        while (sendOffset < data->GetUsedLength()) {
            // The call moves sendOffset on by the bytes it took, which is what ends the loop. The
            // receiver advances its own offset in the same way, so chunks must arrive in order.
            data->CreateTWNetMessage(m, sendOffset);
            chunks << m.GetLength();
            ASSERT_TRUE(received->UnpackTWNetMessage(m, receiveOffset));
        }
        EXPECT_EQ(chunks, c.chunks);
        EXPECT_EQ(receiveOffset, c.length);
        // The total is set separately once the chunks are in; the comparison with the source
        // follows only then.
        received->SetUsedLength(c.length);
        EXPECT_EQ(*received, *data);

        // File form: version, length, bytes, 'I'.
        QByteArray const file = FileBytes(*data);
        ASSERT_EQ(file.size(), static_cast<int>(c.length) + 6);
        // The length is stored with its high byte first. For 70,001, or 0x00011171, the record
        // starts 1, 0, 1, 0x11, 0x71.
        EXPECT_EQ(file.left(5), Bytes({1, int(c.length >> 24), int((c.length >> 16) & 0xFF), int((c.length >> 8) & 0xFF),
                                       int(c.length & 0xFF)}));
        EXPECT_EQ(file.right(1), QByteArray("I"));
        auto fromFile = std::make_unique<cSceneData>();
        // Older data of another length and pattern must be replaced completely, also when the
        // record read is empty.
        FillData(*fromFile, 100, 99);
        ReadFileBytes(file, *fromFile);
        EXPECT_EQ(*fromFile, *data);
        EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
    }
    // An empty scene's data record.
    EXPECT_EQ(FileBytes(cSceneData()), Bytes({1, 0, 0, 0, 0, 'I'}));
}

TEST_F(cSceneTest, OversizedDataIsRefused)
{
    auto data = std::make_unique<cSceneData>();
    FillData(*data, 1000, 1);

    // A file record that claims more than a scene holds.
    QByteArray big = Bytes({1, 0x00, 0x06, 0x1A, 0x81}) + QByteArray(400001, 'x') + "I";   // 400,001
    QBuffer buffer;
    buffer.setData(big);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(data->ReadFileRecord(buffer));
    // A refused length also drops the 1000 bytes held before, so the scene is empty afterwards and
    // not stale.
    EXPECT_EQ(data->GetUsedLength(), 0u);
    EXPECT_TRUE(mLog.HasError("Scene data length 400001 exceeds the maximum of 400000"));

    // A length that would pass the end, set by a receiver.
    FillData(*data, 1000, 1);
    // The setter treats an excessive length the same way: it returns false and falls back to 0
    // instead of clamping to the maximum.
    EXPECT_FALSE(data->SetUsedLength(400001));
    EXPECT_EQ(data->GetUsedLength(), 0u);

    // A chunk that would pass the buffer's end: nothing is copied beyond it.
    FillData(*data, 1000, 1);
    cTWNetMessage chunk;
    SetMessage(chunk, QByteArray(35000, 'c'));
    // 380,000 + 35,000 = 415,000, which is 15,000 past the end.
    ULONG offset = 380000;
    mLog.Clear();
    EXPECT_FALSE(data->UnpackTWNetMessage(chunk, offset));
    EXPECT_EQ(data->GetUsedLength(), 0u);
    EXPECT_TRUE(mLog.HasError("would pass the maximum of 400000"));
    // Exactly up to the end is fine.
    offset = 365000;
    // 365,000 + 35,000 is exactly 400,000, so the limit itself is allowed.
    EXPECT_TRUE(data->UnpackTWNetMessage(chunk, offset));
    EXPECT_EQ(offset, 400000u);
}

TEST_F(cSceneTest, DamagedDataRecordsLeaveNoData)
{
    auto source = std::make_unique<cSceneData>();
    FillData(*source, 300, 5);
    QByteArray const good = FileBytes(*source);
    // An unknown version is refused before the held data is touched. Every later failure leaves a
    // used length of 0, so a half-read record cannot pass for a scene. The counts follow from the
    // layout: 100 bytes less 1 for the version and 4 for the length leave the 95 in the message.
    struct sCase {
        char const* what;
        QByteArray bytes;
        char const* error;
        ULONG used;   // afterwards; 1000 = unchanged
    } const cases[] = {
        {"unknown version", Bytes({2}) + good.mid(1), "Invalid Scene Data Version: 2", 1000},
        {"cut in the length", good.left(3), "Truncated Scene Required 4 Actual 2", 0},
        {"cut in the bytes", good.left(100), "Truncated Scene Required 300 Actual 95", 0},
        {"no sentinel", good.left(good.size() - 1), "Invalid Scene SentinelData: 0, Bytes: 300", 0},
        {"wrong sentinel", good.left(good.size() - 1) + "J", "Invalid Scene SentinelData: 74, Bytes: 300", 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        auto data = std::make_unique<cSceneData>();
        FillData(*data, 1000, 1);
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_FALSE(data->ReadFileRecord(buffer));
        EXPECT_EQ(data->GetUsedLength(), c.used);
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join('\n').toStdString();
    }
}

TEST_F(cSceneTest, FindObjectWalksRecords)
{
    auto data = std::make_unique<cSceneData>();
    ULONG offset = 77;
    // With no data the search fails and sets the offset to 0, whatever the caller passed in.
    EXPECT_FALSE(data->FindObjectInScene("Mixer", offset));
    EXPECT_EQ(offset, 0u);

    UBYTE const status[] = {1, 2, 3};
    ASSERT_TRUE(data->AddRecord("Input 1", status, 3));    // 2 + 8 + 3 = 13 bytes
    ASSERT_TRUE(data->AddRecord("Mixer", status, 1));      // 2 + 6 + 1 = 9
    ASSERT_TRUE(data->AddRecord("Mixer", status, 2));
    EXPECT_EQ(data->GetDataBuffer()[0], 0);
    // A record starts with a two-byte length, high byte first, that does not count itself: 8 for
    // the name with its NUL and 3 for the status make 11.
    EXPECT_EQ(data->GetDataBuffer()[1], 11);
    // Two records bear this name and the first one is found, right after the 13 bytes of "Input
    // 1".
    EXPECT_TRUE(data->FindObjectInScene("Mixer", offset));
    EXPECT_EQ(offset, 13u);
    // The offset is still 13 from the last search, yet the record at 0 is found: each search
    // starts at the beginning and uses the offset only for its result.
    EXPECT_TRUE(data->FindObjectInScene("Input 1", offset));
    EXPECT_EQ(offset, 0u);
    EXPECT_FALSE(data->FindObjectInScene("Input", offset));   // exact names only
    // After a failed search the offset stands at the end of the used part, here 13 + 9 + 10 = 32,
    // so callers must go by the return value.
    EXPECT_EQ(offset, data->GetUsedLength());
    EXPECT_FALSE(data->FindObjectInScene("Mixer 2", offset));

    // A record whose length runs past the used part ends the walk inside the data.
    data->GetDataBuffer()[13] = 0xFF;
    EXPECT_FALSE(data->FindObjectInScene("Mixer", offset));
    EXPECT_LE(offset, data->GetUsedLength());
}

// --------------------------------------------------------------------------------------
// Scene files

TEST_F(cSceneTest, EmptySceneFileLayout)
{
    auto scene = std::make_unique<cUnitScene>();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(scene->WriteSceneFile(buffer));
    QByteArray const file = buffer.data();
    // 1 version + 329 header + 33,141 filter + 6 data.
    ASSERT_EQ(file.size(), 33477);
    EXPECT_EQ(file.left(2), Bytes({1, 2}));
    // The header record starts at 1, behind the scene version, so its flags move from 321 to 322.
    EXPECT_EQ(file.mid(322, 8), Bytes({0, 0, 1, 1, 0, 0, 0, ';'}));
    // The header ends at 329. The filter's version byte follows at 330 and its first flag at 331.
    EXPECT_EQ(file.mid(330, 2), Bytes({3, 1}));
    // The filter's sentinel comes directly before the six bytes of the empty data record.
    EXPECT_EQ(file.right(7), Bytes({0xBA, 1, 0, 0, 0, 0, 'I'}));
    EXPECT_EQ(file.mid(331, 33139), QByteArray(33139, '\1'));
}

TEST_F(cSceneTest, SceneFileRoundTrip)
{
    auto scene = std::make_unique<cUnitScene>();
    scene->mSceneHeader = MakeHeader("Wedding", "Main hall", {1, 1, 0, 0, 0, 1, 0});
    scene->mSceneSafesOrRecallFilter.mInputs[3].XPoint(9) = false;
    scene->mSceneSafesOrRecallFilter.mExpander.mFlags[63] = false;
    UBYTE status[500];
    for (int i = 0; i < 500; ++i)
        status[i] = static_cast<UBYTE>(i);
    // The record's length is 17 + 500 = 517, or 0x0205, so both length bytes are in use.
    scene->mSceneData.AddRecord("Playback Manager", status, 500);
    scene->mSceneData.AddRecord("Zone 1", status, 20);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Writing and reading go through the base class on purpose: the recall filter belongs to
    // cUnitScene and must be carried along all the same.
    buffer << *static_cast<cScene*>(scene.get());
    auto back = std::make_unique<cUnitScene>();
    back->mSceneHeader.SetName("stale");
    ReadFileBytes(buffer.data(), *static_cast<cScene*>(back.get()));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
    EXPECT_EQ(back->mSceneHeader, scene->mSceneHeader);
    EXPECT_EQ(back->mSceneSafesOrRecallFilter, scene->mSceneSafesOrRecallFilter);
    EXPECT_EQ(back->mSceneData, scene->mSceneData);

    // An unknown scene version leaves the scene as it was.
    QByteArray bad = buffer.data();
    bad[0] = 9;
    ReadFileBytes(bad, *static_cast<cScene*>(back.get()));
    EXPECT_TRUE(mLog.HasError("Invalid Scene Version: 9"));

    // A plain scene has no recall filter to write.
    cScene plain;
    QBuffer other;
    other.open(QIODevice::WriteOnly);
    // The write must fail and say so, because a file without the filter block could not be read
    // back.
    EXPECT_FALSE(plain.WriteSceneFile(other));
    EXPECT_TRUE(mLog.HasError("Base class should never be called"));
}

TEST_F(cSceneTest, RescanDerivesFlagsFromDataAndFilter)
{
    cMixerConfiguration configuration(64, 64);
    configuration.SetNumberOfZones(16);
    UBYTE const status[] = {9};
    // Flag 1 follows from any record being present, 2 and 3 from any and all recall filters being
    // set. Flag 4 stands for an embedded recall, 5 for playback, and 6 for either custom record.
    // With one filter cleared, the playback case keeps 2 and loses 3. Names must match exactly, so
    // "Playback Manager 2" sets nothing but flag 1.
    struct sCase {
        char const* what;
        QStringList records;
        bool clearOneFilter;
        bool clearAllFilters;
        std::initializer_list<int> flags;   // 0-6 afterwards (flag 0 as set before)
    } const cases[] = {
        {"empty", {}, false, false, {1, 0, 1, 1, 0, 0, 0}},
        {"custom IP only", {"Custom IP Send"}, false, false, {1, 1, 1, 1, 0, 0, 1}},
        {"custom MIDI", {"Zone 1", "Scene Custom MIDI"}, false, false, {1, 1, 1, 1, 0, 0, 1}},
        {"embedded recall", {"Embedded Scene Recall"}, false, false, {1, 1, 1, 1, 1, 0, 0}},
        {"playback", {"Input 1", "Playback Manager"}, true, false, {1, 1, 1, 0, 0, 1, 0}},
        {"nothing recalled", {"Input 1"}, false, true, {1, 1, 0, 0, 0, 0, 0}},
        {"near names", {"Playback Manager 2", "Custom IP"}, false, false, {1, 1, 1, 1, 0, 0, 0}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto scene = std::make_unique<cUnitScene>();
        // The derived flags start as 0, 0, 0, 1, 1, 1, so each of them has to change in at least
        // one case. Flag 0 is not derived and must survive.
        scene->mSceneHeader = MakeHeader("keep", "this", {1, 0, 0, 0, 1, 1, 1});
        for (QString const& r : c.records)
            scene->mSceneData.AddRecord(r.toLatin1().constData(), status, 1);
        if (c.clearOneFilter)
            scene->mSceneSafesOrRecallFilter.mGroups[0].mFlags[0] = false;
        if (c.clearAllFilters) {
            QByteArray zeros(33139, '\0');
            cTWNetMessage m;
            SetMessage(m, zeros);
            int offset = 0;
            scene->mSceneSafesOrRecallFilter.GetSceneSafesOrRecallFilterFromTWNetMessage(m, offset);
        }
        EXPECT_TRUE(scene->Rescan(configuration));
        EXPECT_EQ(scene->mSceneHeader, MakeHeader("keep", "this", c.flags));
        // The return value tells whether a flag changed. Every case starts with some wrong flag,
        // so the first call returns true, and a second call on the same data must find nothing to
        // do.
        EXPECT_FALSE(scene->Rescan(configuration));   // nothing left to change
    }
}

TEST_F(cSceneTest, FileNames)
{
    // Numbers count from 0 while file names count from 1.
    EXPECT_EQ(SceneFileName(0), "Scene1.dat");
    EXPECT_EQ(SceneFileName(499), "Scene500.dat");
    EXPECT_EQ(SceneFileName(65534), "CurrentSettings.dat");
    // 499 is the last ordinary scene. A number past it gives an empty name, except 65534, which
    // stands for the current settings.
    EXPECT_EQ(SceneFileName(500), QString());
}

} // namespace

}  // namespace test_scene
