// Firmware updates over the simulated link: the built-in images chunked into data messages,
// the window of chunks that opens the data phase, the old protocol's one time-out, and the
// time limit of a whole update.
#include "UnitFirmware/Core/Expanders/KelvastorFirmwareImages.h"
#include "UnitFirmware/Core/Expanders/TavlexDeviceManager.h"

#include "ExpanderLinkFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace test_expander_update {

// Each test here gives the manager its firmware table before adding the device, and then only
// ticks. No call starts an update: the manager begins one by itself once the device is present, so
// the table has to be in place first.
class ExpanderUpdateTest : public ExpanderLinkTest
{
};

// Walks the static table row by row for consistency, then pins sizes, time limits and start
// addresses. It needs no link, so it runs without the fixture.
TEST(KelvastorFirmware, TheBuiltInTableNamesAnImageOfItsSizeForEveryDeviceButTheDualMasters)
{
    sKelvastorFirmware const* table = cTavlexDeviceManager::KelvastorFirmware();
    std::set<UBYTE const*> images;
    for (int i = 0; i < cTavlexDeviceManager::FIRMWARE_ROWS; ++i)
    {
        // The type code alone does not name a device, so the family is part of the lookup. Code 1,
        // for instance, is a QV-32 among the Tavlex devices and a DA84 among the Prellix ones.
        sKelvastorDevice const* row = cKelvastorDeviceTable::FindRow(UBYTE(table[i].mDeviceTypeCode),
                                                                     cKelvastorDeviceTable::IsTavlexDevice(table[i].mProductType));
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(ULONG(row->mProductType), table[i].mProductType);
        ASSERT_NE(table[i].mImage, nullptr);
        images.insert(table[i].mImage);
        // A device's major tells the unit its protocol, so an image keeps its family's.
        EXPECT_EQ(table[i].mVersionMajor >= cTavlexDeviceManager::TAVLEX_FIRMWARE_MAJOR,
                  cKelvastorDeviceTable::IsTavlexDevice(table[i].mProductType));
    }
    // The set holds pointers, so rows that share an image count once. Rows 0 and 2 share one, as
    // do 6 and 7.
    EXPECT_EQ(images.size(), 8u);
    // One row for each of the eight distinct images; a new or resized image needs its figures
    // changed here.
    struct
    {
        int row;
        ULONG size, timeOut, start;
    } const rows[] = {
        {0, 465028, 200000, 0x080000},  {3, 445558, 200000, 0x080000}, {4, 465028, 200000, 0x080000},
        {5, 465028, 200000, 0x080000},  {6, 1138296, 300000, 0x200000}, {8, 139368, 360000, 0x040000},
        {11, 465304, 360000, 0x080000}, {13, 275791, 200000, 0x000000},
    };
    for (auto const& r : rows)
    {
        EXPECT_EQ(table[r.row].mImageSize, r.size) << r.row;
        EXPECT_EQ(table[r.row].mUpdateTimeOut, r.timeOut) << r.row;
        EXPECT_EQ(table[r.row].mStartAddress, r.start) << r.row;
    }
    EXPECT_EQ(table[0].mImage, table[2].mImage);
    EXPECT_NE(table[0].mImage, table[4].mImage);   // the same size, another image
    EXPECT_EQ(table[6].mImage, table[7].mImage);
    // The same bytes every time.
    EXPECT_EQ(table[0].mImage, cKelvastorFirmwareImages::Image(cKelvastorFirmwareImages::QV32));
    // IMAGES is the number of images, so as an index it is the first one out of range and must
    // give null.
    EXPECT_EQ(cKelvastorFirmwareImages::Image(cKelvastorFirmwareImages::IMAGES), nullptr);
    EXPECT_EQ(cTavlexDeviceManager(nullptr).GetFirmware(cKelvastorDeviceTable::ForName("YK-DualMaster")), nullptr);
}

TEST_F(ExpanderUpdateTest, AQV32ImageTakes29065DataMessagesTheLastCarryingFourBytes)
{
    // Some 29,000 messages follow, so the link's own records are switched off. The device still
    // keeps what it received, which the checks below read through Received().
    mLink.mKeepSent = false;
    mLink.mKeepFrames = false;
    Manager().SetFirmwareTable(cTavlexDeviceManager::KelvastorFirmware(), cTavlexDeviceManager::FIRMWARE_ROWS);
    sKelvastorFirmware const& row = cTavlexDeviceManager::KelvastorFirmware()[1];
    sSimulatedExpander& d = mLink.AddDevice(0x61, 1, 0, {1, 1, 1, 1});   // QV-32 at 48.0
    // The simulated device needs the base to place the image at the start of mFlash, and the new
    // version to report after its restart. With a version other than the row's, the
    // mFirmwareDiffers check at the end would not hold.
    d.mFlashBase = row.mStartAddress;
    d.mUpdatedMajor = row.mVersionMajor;
    d.mUpdatedMinor = row.mVersionMinor;

    // The window: eight chunks queued the moment the device confirms it is in update mode.
    ASSERT_TRUE(StepUntil([&] { return Manager().GetUpdatePhase() == 2; }, 4 * kSecond));
    // Taken before the chunks go out, while the whole window is still queued. Bytes 6 to 8 of a
    // data message hold the flash address, high byte first: 08 00 10 is 0x080010, the second chunk
    // of 16 bytes.
    std::deque<tMessage> const q = Manager().QueuedMessages();
    std::vector<ULONG> addresses;
    for (tMessage const& m : q)
        if (m.Command() == tManager::CMD_UPDATE_DATA)
            addresses.push_back((ULONG(m.mBytes[6]) << 16) | (ULONG(m.mBytes[7]) << 8) | m.mBytes[8]);
    EXPECT_EQ(addresses, (std::vector<ULONG>{0x080000, 0x080010, 0x080020, 0x080030, 0x080040, 0x080050, 0x080060,
                                             0x080070}));

    ASSERT_GT(TickUntil([&] { return d.mUpdated; }, 200 * kSecond), 0);
    std::vector<tMessage> const data = d.Received(tManager::CMD_UPDATE_DATA);
    // 465028 bytes are 29064 chunks of 16, which cover 465024, and one of 4. The extra message is
    // the closing one, which mDataMessages does not count.
    ASSERT_EQ(data.size(), 29065u + 1u);
    EXPECT_EQ(d.mDataMessages, 29065);
    // The closing message is last in the list, so the final chunk is the one before it. Its
    // payload starts at byte 9.
    tMessage const& last = data[data.size() - 2];
    EXPECT_EQ((ULONG(last.mBytes[6]) << 16) | (ULONG(last.mBytes[7]) << 8) | last.mBytes[8], 0x080000u + 465024u);
    UBYTE const* image = row.mImage;
    EXPECT_TRUE(std::equal(image + 465024, image + 465028, last.mBytes + 9));
    // Byte 4 set to 1 marks the message that ends the data.
    EXPECT_EQ(data.back().mBytes[4], 1);
    // The size must be asserted first, because std::equal reads mImageSize bytes from mFlash
    // without checking where it ends.
    ASSERT_GE(d.mFlash.size(), size_t(row.mImageSize));
    EXPECT_TRUE(std::equal(image, image + row.mImageSize, d.mFlash.begin()));

    // The end of the update and the device's return are separate steps: the slot has to become
    // present again before its version can be compared with the table's.
    ASSERT_GT(TickUntil([&] { return !Manager().IsUpdateRunning(); }, kSecond), 0);
    ASSERT_GT(TickUntil([&] { return Present(0); }, 3 * kSecond), 0);
    EXPECT_EQ(Manager().GetDeviceDetails(0).mUpdateState, sDiscoveredVezirDevice::UPDATE_COMPLETE);
    EXPECT_FALSE(Manager().GetDeviceDetails(0).mFirmwareDiffers);
    EXPECT_TRUE(mLog.Others().filter("Tavlex Device Update Failed.").isEmpty());
}

TEST_F(ExpanderUpdateTest, AnOldProtocolDeviceIsAllowedOneTimeOut)
{
    // The same silence is given to both protocols. The DA84 survives its first unanswered message
    // and fails on the second; the QV-1608 fails on the first.
    struct
    {
        UBYTE code, major;   // a DA84 of the Prellix family, a QV-1608 of the Tavlex one
        bool failsAtFirst;
    } const cases[] = {{1, 12, false}, {4, 48, true}};
    for (auto const& c : cases)
    {
        SCOPED_TRACE(int(c.code));
        // Both cases share one manager and one log. The slots are emptied before the log is
        // cleared, so that the count of failure lines below belongs to this case alone.
        for (int s = 0; s < tManager::SLOTS; ++s)
            Manager().DisconnectDevice(s, tManager::LOST_LINK);
        mLink.mDevices.clear();
        mLog.Clear();
        // The contents do not matter, since a device that never enters update mode is sent no
        // data. The limit of 600000 ms lies beyond the 400 s and 100 s waited below, so the
        // unanswered messages end the update and not the limit.
        UBYTE const image[32] = {};
        sKelvastorFirmware const table[] = {{c.code, c.major < 48 ? ULONG(KELVASTOR_PXN_DA84) : ULONG(KELVASTOR_QV1608),
                                             image, 32, 600000, 0, UBYTE(c.major), 9}};
        Manager().SetFirmwareTable(table, 1);
        sSimulatedExpander& d = mLink.AddDevice(0x70, c.code, 0, {});
        d.mMajor = c.major;
        // Silent from the moment it is present: it never answers its Enter Update Mode.
        ASSERT_GT(TickUntil([&] { return Present(0); }, 3 * kSecond), 0);
        d.mSilent = true;
        ASSERT_GT(TickUntil([&] { return Manager().IsUpdateRunning(); }, 2 * kSecond), 0);
        // Counts both forms of the enter message, whether queued or awaiting a reply. One that
        // goes back to the queue for a retry still counts, so the number falls only when a message
        // is given up.
        auto enters = [&] {
            int n = 0;
            for (tMessage const& m : Manager().AwaitingReply())
                n += (m.Command() == tManager::CMD_ENTER_UPDATE_MODE || m.Command() == tManager::CMD_ENTER_UPDATE_MODE_48K) ? 1 : 0;
            for (tMessage const& m : Manager().QueuedMessages())
                n += (m.Command() == tManager::CMD_ENTER_UPDATE_MODE || m.Command() == tManager::CMD_ENTER_UPDATE_MODE_48K) ? 1 : 0;
            return n;
        };
        int const sentAtFirst = enters();
        EXPECT_EQ(sentAtFirst, c.failsAtFirst ? 1 : 2);   // the old protocol is asked both ways
        ASSERT_GT(TickUntil([&] { return enters() < sentAtFirst; }, 400 * kSecond), 0);
        EXPECT_EQ(Manager().IsUpdateRunning(), !c.failsAtFirst);
        if (!c.failsAtFirst)
        {
            // The first time-out is only remembered in this flag, with no failure logged. The
            // second enter message then runs out too and ends the update, after which the flag is
            // clear again.
            EXPECT_TRUE(Manager().GetDeviceDetails(0).mUpdateTimeOutSeen);
            EXPECT_TRUE(mLog.Others().filter("Tavlex Device Update Failed.").isEmpty());
            ASSERT_GT(TickUntil([&] { return !Manager().IsUpdateRunning(); }, 100 * kSecond), 0);
        }
        EXPECT_EQ(Manager().GetDeviceDetails(0).mUpdateState, sDiscoveredVezirDevice::UPDATE_FAILED);
        EXPECT_FALSE(Manager().GetDeviceDetails(0).mUpdateTimeOutSeen);
        EXPECT_EQ(mLog.Others().filter("Tavlex Device Update Failed.").size(), 1);
        EXPECT_TRUE(mLog.HasError("an update message went unanswered"));
    }
}

TEST_F(ExpanderUpdateTest, AWholeUpdateEndsAtItsTimeLimit)
{
    UBYTE const image[32] = {};
    sKelvastorFirmware const table[] = {{4, KELVASTOR_QV1608, image, 32, 2000, 0, 48, 9}};
    Manager().SetFirmwareTable(table, 1);
    sSimulatedExpander& d = mLink.AddDevice(0x71, 4, 0, {});
    ASSERT_GT(TickUntil([&] { return Present(0); }, 3 * kSecond), 0);
    d.mSilent = true;   // Enter Update Mode waits 30 s for its answer; the whole update only 2 s
    ASSERT_GT(TickUntil([&] { return Manager().IsUpdateRunning(); }, 2 * kSecond), 0);
    // The limit of 2000 ms is reached after about 100 ticks, 20 ms each; one tick either way is
    // allowed for where the count starts.
    long const ticks = TickUntil([&] { return !Manager().IsUpdateRunning(); }, 10 * kSecond);
    EXPECT_GE(ticks, 99);
    EXPECT_LE(ticks, 101);
    // The slot is emptied, yet its update state stays readable as failed.
    EXPECT_FALSE(Manager().GetDeviceDetails(0).IsOccupied());
    EXPECT_EQ(Manager().GetDeviceDetails(0).mUpdateState, sDiscoveredVezirDevice::UPDATE_FAILED);
    EXPECT_EQ(mLog.Others().filter("Tavlex Device Update Failed.").size(), 1);
    EXPECT_TRUE(mLog.HasError("Update timed out"));
    EXPECT_EQ(Manager().GetPollInterval(), 5u);

    // Nothing to cancel now; a reset of a state that is not complete is refused.
    Manager().CancelUpdate();
    // Still one line: cancelling with no update running reports no second failure.
    EXPECT_EQ(mLog.Others().filter("Tavlex Device Update Failed.").size(), 1);
    Manager().ResetUpdateState(0);
    EXPECT_TRUE(mLog.HasError("Attempting to reset from invalid update state"));
    EXPECT_EQ(Manager().GetDeviceDetails(0).mUpdateState, sDiscoveredVezirDevice::UPDATE_FAILED);
}

TEST_F(ExpanderUpdateTest, AnOldProtocolDeviceThatTakesBothWaysIntoUpdateModeIsSentTheImageOnce)
{
    std::vector<UBYTE> image(100);
    // The bytes run from 200 down to 101 and none repeats, so a chunk written to the wrong place
    // would show in the comparison with mFlash.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = UBYTE(200 - i);
    sKelvastorFirmware const table[] = {{1, KELVASTOR_PXN_DA84, image.data(), 100, 360000, 0x040000, 12, 9}};
    Manager().SetFirmwareTable(table, 1);
    sSimulatedExpander& d = mLink.AddDevice(0x72, 1, 0, {});
    d.mMajor = 12;
    d.mFlashBase = 0x040000;
    d.mUpdatedMajor = 12;
    d.mUpdatedMinor = 9;
    ASSERT_GT(TickUntil([&] { return d.mUpdated; }, 10 * kSecond), 0);
    // The device answers both enter messages, so two confirmations arrive. The second must not
    // start the data again, or mDataMessages would exceed 7.
    EXPECT_EQ(d.Received(tManager::CMD_ENTER_UPDATE_MODE_48K).size(), 1u);
    EXPECT_EQ(d.Received(tManager::CMD_ENTER_UPDATE_MODE).size(), 1u);
    EXPECT_EQ(d.mDataMessages, 7);   // six chunks of 16 bytes and one of 4, each once
    ASSERT_GE(d.mFlash.size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), d.mFlash.begin()));
    ASSERT_GT(TickUntil([&] { return !Manager().IsUpdateRunning(); }, kSecond), 0);
    EXPECT_EQ(Manager().GetDeviceDetails(0).mUpdateState, sDiscoveredVezirDevice::UPDATE_COMPLETE);
    EXPECT_TRUE(mLog.Others().filter("Tavlex Device Update Failed.").isEmpty());
}

}  // namespace test_expander_update
