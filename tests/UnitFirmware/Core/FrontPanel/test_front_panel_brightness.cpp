// "Unit Front Panel Brightness": the status record of a fresh store, level messages, the
// status messages with and without the recall protection, a wrong version, short
// messages, new links, and the levels kept in the store file across a restart.
#include "UnitFirmware/Core/FrontPanel/FrontPanelBrightness.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace test_front_panel_brightness {

namespace {

// Runs the brightness object against a real store file in a temporary directory, with two
// recording net objects around it. The controller sends level and status messages and asks for the
// status record, while the page is linked to the three levels and collects the change messages.
// Each check therefore looks at two results: what the linked page was told, and what the status
// reply says afterwards. Queued messages must be pumped before either is read. The brightness
// object is a local of each test, so it is gone before TearDown closes the store.
class FrontPanelBrightnessTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        mPath = mDir.filePath("nv.bin");
        mStore = std::make_unique<cNonVolatileStorageManager>(mPath, 4096, false, false);
        mPage = std::make_unique<cRecordingNetObject>("Brightness Page", 3);
        mController = std::make_unique<cRecordingNetObject>("Brightness Controller", 0);
    }
    void TearDown() override
    {
        // The net objects and the store go before the base fixture's TearDown, the reverse of the
        // order in which SetUp made them.
        mController.reset();
        mPage.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    void LinkAll()
    {
        // The same method number is used at both ends of a link, so the method of a message
        // received by the page tells which level it carries.
        for (UWORD m : {cFrontPanelBrightness::METHOD_SCREEN, cFrontPanelBrightness::METHOD_LEDS,
                        cFrontPanelBrightness::METHOD_BACKLIGHT})
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand("Unit Front Panel Brightness", m, "Brightness Page", m, true), false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // From another object than the linked page, so that the page is told of the change.
    void Send(cFrontPanelBrightness& b, UWORD method, QByteArray const& data)
    {
        mController->Send(LOCAL_CONNECTION_ID, b.GetHandle(), method, data);
        Pump();
    }
    QByteArray Status(cFrontPanelBrightness& b)
    {
        // Only the controller's list is cleared, so messages already collected by the page stay
        // readable. Without an M_REPLY_OK the result is an empty array, which matches no expected
        // record.
        mController->ClearReceived();
        mController->Send(LOCAL_CONNECTION_ID, b.GetHandle(), M_ALL_GET_CURRENT_STORE);
        Pump();
        auto const r = mController->ReceivedWithMethod(M_REPLY_OK);
        return r.isEmpty() ? QByteArray() : r.last().data;
    }
    // Parameter messages received since the last clear, as (method, value).
    std::vector<std::pair<UWORD, UWORD>> Informs()
    {
        std::vector<std::pair<UWORD, UWORD>> out;
        // Values travel high byte first: the bytes 0x12, 0xFF become 0x12FF. The UBYTE casts keep
        // a byte such as 0x80 from being sign-extended where char is signed.
        for (auto const& r : mPage->Received())
            if (r.method >= PARAMETER_BASE && r.data.size() == 2)
                out.push_back({r.method, UWORD((UBYTE(r.data[0]) << 8) | UBYTE(r.data[1]))});
        return out;
    }
    // Takes ints so that values above 127, such as 0xFF, can be listed without a narrowing error.
    static QByteArray Bytes(std::initializer_list<int> b)
    {
        QByteArray out;
        for (int v : b)
            out.append(char(v));
        return out;
    }

    QTemporaryDir mDir;
    QString mPath;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cRecordingNetObject> mController;
};

TEST_F(FrontPanelBrightnessTest, RequestsAndAnswers)
{
    cFrontPanelBrightness b(nullptr, nullptr, *mStore);
    EXPECT_EQ(b.GetNumberOfParameters(), 3);
    EXPECT_EQ(Status(b), Bytes({1, 0x80, 0xFF, 0x40}));
    mPage->ClearReceived();
    LinkAll();
    // Linking alone delivers the current levels. Each status byte appears as the high byte of its
    // word, so 0x80 is sent as 0x8000.
    std::vector<std::pair<UWORD, UWORD>> const linked = {{0x1000, 0x8000}, {0x1001, 0xFF00}, {0x1002, 0x4000}};
    EXPECT_EQ(Informs(), linked);

    struct sCase {
        char const* name;
        bool protectedFlag;
        UWORD method;
        QByteArray data;
        QByteArray statusAfter;
        std::vector<std::pair<UWORD, UWORD>> informs;
        char const* error;
    };
    // The cases share one object and build on each other, so their order matters: a rejected
    // message must leave the levels of the case before it. After the LED word 0x12FF the status
    // holds only 0x12, though the page receives the whole word.
    std::vector<sCase> const cases = {
        {"LED level keeps its low byte on the way on", false, 0x1001, Bytes({0x12, 0xFF}), Bytes({1, 0x80, 0x12, 0x40}),
         {{0x1001, 0x12FF}}, nullptr},
        {"screen level", false, 0x1000, Bytes({0xC8, 0}), Bytes({1, 0xC8, 0x12, 0x40}), {{0x1000, 0xC800}}, nullptr},
        {"backlight level", false, 0x1002, Bytes({0x05, 0}), Bytes({1, 0xC8, 0x12, 0x05}), {{0x1002, 0x0500}}, nullptr},
        {"short level message", false, 0x1002, Bytes({0x09}), Bytes({1, 0xC8, 0x12, 0x05}), {}, "Brightness message too short"},
        {"scene status while protected", true, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 1, 2, 3}),
         Bytes({1, 0xC8, 0x12, 0x05}), {}, nullptr},
        {"forced status while protected", true, M_ALL_SET_CURRENT_STORE, Bytes({1, 1, 2, 3}), Bytes({1, 1, 2, 3}),
         {{0x1000, 0x0100}, {0x1001, 0x0200}, {0x1002, 0x0300}}, nullptr},
        {"scene status", false, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 4, 5, 6}), Bytes({1, 4, 5, 6}),
         {{0x1000, 0x0400}, {0x1001, 0x0500}, {0x1002, 0x0600}}, nullptr},
        {"version 2", false, M_ALL_SET_CURRENT_STORE, Bytes({2, 7, 8, 9}), Bytes({1, 4, 5, 6}), {},
         "Version number mismatch, Version  = 2"},
        {"short status", false, M_ALL_SET_CURRENT_STORE, Bytes({1, 7}), Bytes({1, 4, 5, 6}), {}, "Status message too short"},
        {"empty status", false, M_ALL_SET_CURRENT_STORE, QByteArray(), Bytes({1, 4, 5, 6}), {}, "Status message too short"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        b.SetRecallProtected(c.protectedFlag);
        mLog.Clear();
        mPage->ClearReceived();
        Send(b, c.method, c.data);
        EXPECT_EQ(Informs(), c.informs);
        EXPECT_EQ(Status(b), c.statusAfter);
        // A null error means that nothing at all may be logged, not merely that no particular text
        // is expected.
        if (c.error)
            EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("\n").toStdString();
        else
            EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
    }
}

TEST_F(FrontPanelBrightnessTest, LevelsSurviveARestartAndABrokenSentinelRestoresDefaults)
{
    {
        cFrontPanelBrightness b(nullptr, nullptr, *mStore);
        Send(b, M_ALL_SET_CURRENT_STORE, Bytes({1, 10, 20, 30}));
    }
    // The first store is closed before the file is opened again, so the levels 10, 20 and 30 can
    // reach the new object only through the file.
    mStore.reset();
    mStore = std::make_unique<cNonVolatileStorageManager>(mPath, 4096, false, false);
    {
        cFrontPanelBrightness b(nullptr, nullptr, *mStore);
        EXPECT_EQ(Status(b), Bytes({1, 10, 20, 30}));
    }
    // The cells are the store's first seven bytes: sentinel, three levels, sentinel.
    mStore->StartAddress()[6] ^= 0xFF;
    // Flipping the last sentinel byte leaves the level bytes intact, yet a newly built object must
    // discard all three and start from the defaults.
    cFrontPanelBrightness b(nullptr, nullptr, *mStore);
    EXPECT_EQ(Status(b), Bytes({1, 0x80, 0xFF, 0x40}));
}

} // namespace

}  // namespace test_front_panel_brightness
