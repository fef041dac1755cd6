// The scene transfer object: the message sequence of an upload, and a download that is fed
// well-formed, short or overlong replies.
#include "Common/SceneUploaderDownloader.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace test_scene_transfer {

namespace {

// The base fixture gives these tests Pump and the error log. An upload is recorded by a net object
// in the same process, and the recorded parts are wrapped as replies and fed to a download by
// hand, so the download's unit side is played by the test.
class cSceneTransferTest : public cSyscallFixture
{
};

// The length goes through a UWORD, so one reply carries at most 65535 bytes; the largest part used
// here is a 35000 byte chunk.
cTWNetMessage Reply(QByteArray const& data)
{
    cTWNetMessage m(static_cast<UWORD>(data.size()));
    if (!data.isEmpty())
        memcpy(m.GetDataBuffer(), data.constData(), static_cast<size_t>(data.size()));
    m.mMethod = M_REPLY_OK;
    return m;
}

// The message's own setter writes the value, so the four bytes have the order the transfer code
// uses on the wire.
QByteArray Ulong(ULONG v)
{
    cTWNetMessage m(4);
    m.SetDataBufferULONG(v, 0);
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), 4);
}

// The byte count is not checked against the buffer, so callers must stay within its 400000 bytes.
// The pattern repeats after 256 bytes while a chunk is 35000 long, which is no multiple of 256, so
// swapped or shifted chunks show up in a comparison.
void Fill(cUnitScene& scene, int bytes)
{
    scene.mSceneHeader.SetName("Sent");
    scene.mSceneSafesOrRecallFilter.mGroups[3].mFlags[1] = false;
    for (int i = 0; i < bytes; ++i)
        scene.mSceneData.GetDataBuffer()[i] = static_cast<UBYTE>(i * 13);
    scene.mSceneData.SetUsedLength(static_cast<ULONG>(bytes));
}

TEST_F(cSceneTransferTest, UploadSequenceAndDownloadOfTheSameScene)
{
    cRecordingNetObject unit("Unit Scene Manager", 0);
    auto scene = std::make_unique<cUnitScene>();
    Fill(*scene, 70001);
    cSceneUploaderDownloader upload(*scene);
    // Set before SendScene, because every recorded part is checked for this source.
    upload.SetSourceHandle(77);
    upload.SendScene(LOCAL_CONNECTION_ID, unit.GetHandle(), 42);
    Pump();

    auto const received = unit.Received();
    // An assertion, since the loop below indexes seven entries.
    ASSERT_EQ(received.size(), 7);   // 1 + 3 + ceil(70,001 / 35,000)
    // In order: scene number, header, recall filter, data length, then 70001 bytes cut as 35000 +
    // 35000 + 1.
    int const lengths[] = {2, 329, 33139, 4, 35000, 35000, 1};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(received[i].method, i == 0 ? SCENE_MANAGER_UPLOAD_START : SCENE_MANAGER_UPLOAD_PART) << i;
        EXPECT_EQ(received[i].data.size(), lengths[i]) << i;
        EXPECT_EQ(received[i].source, 77) << i;
    }
    // The explicit size keeps the leading zero byte; scene 42 travels as 0x00 0x2a, high byte
    // first.
    EXPECT_EQ(received[0].data, QByteArray("\0\x2a", 2));
    EXPECT_EQ(received[3].data, Ulong(70001));

    // The same parts, taken as the replies of a download, give the scene back.
    auto back = std::make_unique<cUnitScene>();
    cSceneUploaderDownloader download(*back);
    download.NewScene();
    // Starts at 1 because the upload's start message has no counterpart among the download
    // replies.
    for (int i = 1; i < 7; ++i) {
        cTWNetMessage m = Reply(received[i].data);
        EXPECT_EQ(download.SceneGotInfo(m), i == 6) << i;
    }
    // Completion is not success: SceneGotInfo also returns true at the end of a failed transfer,
    // so the flag is checked separately.
    EXPECT_FALSE(download.TransferFailed());
    EXPECT_EQ(back->mSceneHeader, scene->mSceneHeader);
    EXPECT_EQ(back->mSceneSafesOrRecallFilter, scene->mSceneSafesOrRecallFilter);
    EXPECT_EQ(back->mSceneData, scene->mSceneData);

    // A scene without data: three parts after the start, the third completes it.
    unit.ClearReceived();
    // The uploader was built on this scene and picks up the emptied data at the next send.
    scene->mSceneData.Reset();
    upload.SendScene(LOCAL_CONNECTION_ID, unit.GetHandle(), 0);
    Pump();
    ASSERT_EQ(unit.Received().size(), 4);
    download.NewScene();
    cTWNetMessage header = Reply(unit.Received()[1].data);
    cTWNetMessage filter = Reply(unit.Received()[2].data);
    cTWNetMessage length = Reply(unit.Received()[3].data);
    EXPECT_FALSE(download.SceneGotInfo(header));
    EXPECT_FALSE(download.SceneGotInfo(filter));
    EXPECT_TRUE(download.SceneGotInfo(length));
    // The scene still held 70001 bytes from the first download, so zero shows that the old length
    // was replaced.
    EXPECT_EQ(back->mSceneData.GetUsedLength(), 0u);
}

// At the chunk boundaries and at a full scene, the upload cuts the data as a download of the
// same replies expects it, and two downloads in a row each start from the header.
TEST_F(cSceneTransferTest, ChunkBoundariesAndAFullSceneTravelWhole)
{
    cRecordingNetObject unit("Unit Scene Manager", 0);
    auto scene = std::make_unique<cUnitScene>();
    auto back = std::make_unique<cUnitScene>();
    cSceneUploaderDownloader upload(*scene);
    cSceneUploaderDownloader download(*back);
    struct sCase {
        int bytes;
        // An exact multiple gets no empty chunk at the end: 35000 gives one, 35001 gives two. A
        // full scene is 11 * 35000 = 385000 plus a last chunk of 15000.
        int chunks;
        int lastChunk;
    } const cases[] = {{35000, 1, 35000}, {35001, 2, 1}, {400000, 12, 15000}, {1, 1, 1}};
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The same two scenes serve all cases. The last one shrinks from 400000 bytes to 1, so
        // leftovers of the longer scene must not count.
        Fill(*scene, c.bytes);
        unit.ClearReceived();
        upload.SendScene(LOCAL_CONNECTION_ID, unit.GetHandle(), 7);
        Pump();
        auto const received = unit.Received();
        // Four messages come before the data: start, header, filter and length.
        ASSERT_EQ(received.size(), 4 + c.chunks);
        EXPECT_EQ(received.last().data.size(), c.lastChunk);
        download.NewScene();
        for (int i = 1; i < received.size(); ++i) {
            cTWNetMessage m = Reply(received[i].data);
            EXPECT_EQ(download.SceneGotInfo(m), i == received.size() - 1) << i;
        }
        EXPECT_FALSE(download.TransferFailed());
        EXPECT_EQ(back->mSceneData, scene->mSceneData);
    }
}

TEST_F(cSceneTransferTest, MalformedDownloadsFailAndEndWithTheSequence)
{
    auto source = std::make_unique<cUnitScene>();
    Fill(*source, 10);
    cTWNetMessage headerMessage;
    source->mSceneHeader.CreateTWNetMessage(headerMessage);
    QByteArray const header(reinterpret_cast<char const*>(headerMessage.GetDataBuffer()), 329);
    QByteArray const filter(33139, '\1');

    struct sCase {
        char const* what;
        QVector<QByteArray> replies;   // the last one completes the transfer
        // A part of the logged text. The oversized case sends 11 * 35000 + 15001 = 400001 bytes,
        // matching its announced length; in the last case the second chunk would end at 12 of 10.
        char const* error;
    } const cases[] = {
        {"short header", {header.left(100), filter, Ulong(3), "abc"}, "Scene header message too short: 100"},
        {"short filter", {header, filter.left(33138), Ulong(3), "abc"}, "Recall filter message too short"},
        {"short length", {header, filter, QByteArray("\0\0", 2)}, "Scene data length reply too short"},
        {"length above the capacity",
         {header, filter, Ulong(400001), QByteArray(35000, 'x'), QByteArray(35000, 'x'), QByteArray(35000, 'x'),
          QByteArray(35000, 'x'), QByteArray(35000, 'x'), QByteArray(35000, 'x'), QByteArray(35000, 'x'),
          QByteArray(35000, 'x'), QByteArray(35000, 'x'), QByteArray(35000, 'x'), QByteArray(35000, 'x'),
          QByteArray(15001, 'x')},
         "Scene data length 400001 exceeds the maximum of 400000"},
        {"chunk past the length", {header, filter, Ulong(10), QByteArray(6, 'a'), QByteArray(6, 'b')},
         "passes the scene's length 10"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        auto scene = std::make_unique<cUnitScene>();
        cSceneUploaderDownloader download(*scene);
        download.NewScene();
        for (int i = 0; i < c.replies.size(); ++i) {
            cTWNetMessage m = Reply(c.replies[i]);
            // A bad part does not end the exchange: the remaining replies are still counted off,
            // so they cannot be taken for the next scene. A short length reply is the exception
            // and ends it at once, as there is no length to count chunks by.
            ASSERT_EQ(download.SceneGotInfo(m), i == c.replies.size() - 1) << i;
        }
        EXPECT_TRUE(download.TransferFailed());
        EXPECT_EQ(scene->mSceneData.GetUsedLength(), 0u);
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join('\n').toStdString();
    }
}

} // namespace

}  // namespace test_scene_transfer
