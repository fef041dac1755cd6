// Copy and paste of one object's whole status onto others, on a ZRX-16 offline unit in this
// process: a compressor's settings land on two other compressors; a copy whose source or
// destination is missing, whose source refuses or never answers, ends idle, and the next
// copy is taken.
#include "../../fixtures/ConnectedUnitFixture.h"
#include "../../fixtures/RecordingNetObject.h"

#include "SystemManager/ScenePages/CopyPasteSeekObject.h"

#include <gtest/gtest.h>

namespace test_copy_paste_seek_object
{
namespace
{
using nOfflineUnit::HandleOf;

// An object that refuses to give its status.
class cRefusingObject : public cNetObject
{
public:
    explicit cRefusingObject(char const* name) : cNetObject(name, 0) {}
    // Unregister runs in this destructor, while the override of EntrypointMessage below is still
    // in force; once the body has ended, a virtual call would reach the base class instead.
    ~cRefusingObject() override { Unregister(); }
    void EntrypointMessage(cTWNetMessage& message) override
    {
        // Only the request for the whole status gets an answer, and that is a failure. Other
        // messages are dropped without a reply.
        if (message.mMethod == M_ALL_GET_CURRENT_STORE)
            ReplyFail(message);
    }
};
} // namespace

class CopyPasteTest : public cConnectedUnitFixture<>
{
protected:
    void SetUp() override
    {
        cConnectedUnitFixture::SetUp();
        // If the build fails, ASSERT_TRUE leaves SetUp here and the four pointers keep their null
        // initialisers, so the deletes in ReleaseTestObjects do nothing.
        ASSERT_TRUE(BuildUnit(nZRXUnitType::ZRX_16_DUNMOLE));
        cSyscallMessagesPollLocker lock;
        mProbe = new cRecordingNetObject("Copy Paste Test Probe", 1);
        mCopier = new cCopyPasteSeekObject("SM Controller Copy Paste");
        mSilent = new cRecordingNetObject("Silent Object", 1);
        mRefusing = new cRefusingObject("Refusing Object");
    }
    void ReleaseTestObjects() override
    {
        delete mCopier;
        delete mProbe;
        delete mSilent;
        delete mRefusing;
    }
    // Reads the whole status of a named object by asking for it through the probe and waiting for
    // the reply. The lock covers only the clearing and the sending, and is released before the
    // wait so that the reply can be delivered.
    QByteArray Status(char const* name)
    {
        UWORD const handle = HandleOf(name);
        EXPECT_NE(handle, INVALID_HANDLE) << name;
        {
            cSyscallMessagesPollLocker lock;
            // Without this, the M_REPLY_OK of an earlier call would end the wait at once and
            // first() would return that older status.
            mProbe->ClearReceived();
            mProbe->Send(LOCAL_CONNECTION_ID, handle, M_ALL_GET_CURRENT_STORE);
        }
        EXPECT_TRUE(WaitFor([this] { return !mProbe->ReceivedWithMethod(M_REPLY_OK).isEmpty(); }));
        auto const replies = mProbe->ReceivedWithMethod(M_REPLY_OK);
        // After a timeout the result is empty. Two empty results compare equal, but the
        // expectation above has failed the test by then.
        return replies.isEmpty() ? QByteArray() : replies.first().data;
    }
    bool Idle()
    {
        // The limit of 15 seconds also covers the source that never answers: the copier has to
        // give up on its own within that time.
        return WaitFor([this] { return mCopier->State() == cCopyPasteSeekObject::IDLE; }, 15000);
    }

    cRecordingNetObject* mProbe = nullptr;
    cCopyPasteSeekObject* mCopier = nullptr;
    cRecordingNetObject* mSilent = nullptr;
    cRefusingObject* mRefusing = nullptr;
};

TEST_F(CopyPasteTest, OneCompressorsSettingsLandOnTwoOthers)
{
    char const* source = "Compressor Input Channel 01";
    UWORD const handle = HandleOf(source);
    {
        cSyscallMessagesPollLocker lock;
        QByteArray threshold(2, '\0');
        // The value is sent high byte first: F0 00 is -4096 as a signed word, and -4096 / 256
        // gives the -16 dB.
        threshold[0] = char(0xF0);   // -16 dB
        mProbe->Send(LOCAL_CONNECTION_ID, handle, PARAMETER_BASE, threshold);
    }
    // The source has to differ from a destination before the copy starts, otherwise finding them
    // equal afterwards would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return Status(source) != Status("Compressor Input Channel 02"); }));
    QByteArray const copied = Status(source);
    // Channel 04 stands in for channel 05 as well in the last check, which relies on the two
    // starting out with equal statuses.
    QByteArray const untouched = Status("Compressor Input Channel 04");

    std::vector<std::string> destinations{"Compressor Input Channel 02", "Compressor Input Channel 03"};
    {
        // One lock spans both starts, so the second is tried while the first copy is still under
        // way.
        cSyscallMessagesPollLocker lock;
        ASSERT_TRUE(mCopier->StartCopyPaste(source, destinations));
        EXPECT_FALSE(mCopier->StartCopyPaste("Compressor Input Channel 04", "Compressor Input Channel 05"))
            << "a start while a copy runs";
    }
    ASSERT_TRUE(Idle());
    EXPECT_EQ(mCopier->Pasted(), 2);
    EXPECT_TRUE(WaitFor([&] { return Status("Compressor Input Channel 03") == copied; }));
    EXPECT_EQ(Status("Compressor Input Channel 02"), copied);
    EXPECT_EQ(Status("Compressor Input Channel 04"), untouched);
    EXPECT_EQ(Status("Compressor Input Channel 05"), untouched) << "the refused start changed nothing";
}

TEST_F(CopyPasteTest, EveryFailedCopyEndsIdleAndTheNextIsTaken)
{
    struct sCase {
        char const* source;
        std::vector<std::string> destinations;
        char const* what;
    } const cases[] = {
        {"No Such Compressor", {"Compressor Input Channel 02"}, "a source that is not found"},
        {"127.0.0.2/Compressor Input Channel 01", {"Compressor Input Channel 02"}, "a unit that does not answer"},
        {"Refusing Object", {"Compressor Input Channel 02"}, "a source that refuses its status"},
        {"Silent Object", {"Compressor Input Channel 02"}, "a source that never answers"},
        {"Compressor Input Channel 01", {"Compressor Input Channel 02", "No Such Compressor"},
         "a destination that is not found"},
    };
    int failures = 0;
    for (sCase const& c : cases) {
        // The case table is const, so each run hands over a modifiable copy of its list.
        std::vector<std::string> destinations = c.destinations;
        {
            cSyscallMessagesPollLocker lock;
            ASSERT_TRUE(mCopier->StartCopyPaste(c.source, destinations)) << c.what;
        }
        EXPECT_TRUE(Idle()) << c.what;
        // The same copier serves all five cases, so its count adds up: 1 after the first case, 5
        // after the last.
        EXPECT_EQ(mCopier->Failures(), ++failures) << c.what;
    }
    // The last case wrote nothing before the missing destination (the last queued goes first).
    EXPECT_EQ(mCopier->Pasted(), 0);
    // This start only has to be accepted after five failures; the test does not wait for its end.
    cSyscallMessagesPollLocker lock;
    EXPECT_TRUE(mCopier->StartCopyPaste("Compressor Input Channel 01", "Compressor Input Channel 02"));
}

} // namespace test_copy_paste_seek_object
