// The expander link's status object through the real router and system builder: stereo
// links taken, echoed and kept in the store, 0x1014 left to the base class, status records
// (version, length), defaults, scene change tracking, the slot records gathered to one per
// slot and action tick, the empty record and a completed update on sync, and the local
// status. A link driver stands in for the device manager's slot records.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "UnitFirmware/Core/Mirobus/TavlexDriverBase.h"
#include "UnitFirmware/Core/Mirobus/TavlexNetObject.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test_tavlex_net_object {

namespace {

constexpr char const* NAME = "YK Net Object";

// A link driver whose slot records the test writes; a published completed update goes back
// to no update, as the device manager does.
class cScriptedSlotsDriver : public cTavlexDriverBase
{
public:
    explicit cScriptedSlotsDriver(cNonVolatileStorageManager& storage)
        : cTavlexDriverBase(nullptr, SPI_CS_11, NAME, nullptr, storage)
    {
    }
    sDiscoveredVezirDevice GetDeviceDetails(UBYTE slot) const override
    {
        auto const it = mRecords.find(slot);
        return it == mRecords.end() ? cTavlexDriverBase::GetDeviceDetails(slot) : it->second;
    }
    void UpdateCompleteStateSent(UBYTE slot) override
    {
        mCompletesSent.push_back(slot);
        auto const it = mRecords.find(slot);
        if (it != mRecords.end())
            it->second.mUpdateState = sDiscoveredVezirDevice::UPDATE_NONE;
    }
    void NewDeviceStatus(sDiscoveredVezirDevice& device) override { mNewStatus.push_back(device.mDeviceID); }
    void SetLinkUp(UBYTE port, bool up) { mLinkUpFlags[port] = up; }

    std::map<UBYTE, sDiscoveredVezirDevice> mRecords;
    std::vector<UBYTE> mCompletesSent;
    std::vector<UBYTE> mNewStatus;
};

std::string Hex(QByteArray const& b) { return b.toHex().toStdString(); }

class TavlexNetObjectTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mPage = std::make_unique<cRecordingNetObject>("Page", 0);
        mPages = std::make_unique<cRecordingNetObject>("Status Pages", 40);
        Build();
    }
    void TearDown() override
    {
        mDriver.reset();
        mStore.reset();
        mPages.reset();
        mPage.reset();
        cSyscallFixture::TearDown();
    }
    // (Re)builds store and driver over the same file; every parameter is followed by the pages.
    void Build()
    {
        mDriver.reset();
        mStore.reset();
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 0x10000, false, true);
        mDriver = std::make_unique<cScriptedSlotsDriver>(*mStore);
        for (UWORD p = 0; p < 31; ++p)
            Link(p, p, false);
        mPages->ClearReceived();
    }
    void Link(UWORD parameter, UWORD pagesParameter, bool sync)
    {
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(NAME, UWORD(PARAMETER_BASE + parameter),
                                                                      "Status Pages",
                                                                      UWORD(PARAMETER_BASE + pagesParameter), sync),
                                             false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // The value a new sync link to pages parameter 32 + n is sent.
    std::string Synced(UWORD parameter, UWORD n)
    {
        mPages->ClearReceived();
        Link(parameter, UWORD(32 + n), true);
        auto const r = mPages->ReceivedWithMethod(UWORD(PARAMETER_BASE + 32 + n));
        return r.isEmpty() ? "none" : Hex(r.last().data);
    }
    cTavlexNetObject& Object() { return *mDriver->GetTavlexNetObject(); }
    void Send(UWORD method, QByteArray const& data = QByteArray())
    {
        mPage->ClearReceived();
        mPages->ClearReceived();
        mPage->Send(LOCAL_CONNECTION_ID, Object().GetHandle(), method, data);
        Pump();
    }
    std::vector<std::pair<UWORD, std::string>> Announced() const
    {
        std::vector<std::pair<UWORD, std::string>> out;
        for (auto const& r : mPages->Received())
            if (r.method >= PARAMETER_BASE)
                out.push_back({UWORD(r.method - PARAMETER_BASE), Hex(r.data)});
        return out;
    }
    std::pair<UWORD, std::string> Reply() const
    {
        auto const r = mPage->Received();
        if (r.size() != 1)
            return {0, "replies: " + std::to_string(r.size())};
        return {r[0].method, Hex(r[0].data)};
    }
    static QByteArray Record(UBYTE version, std::vector<int> linked)
    {
        QByteArray b(21, '\0');
        b[0] = char(version);
        for (int k : linked)
            b[1 + k] = 1;
        return b;
    }

    QTemporaryDir mDir;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cRecordingNetObject> mPages;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cScriptedSlotsDriver> mDriver;
};

TEST_F(TavlexNetObjectTest, StereoLinksAreTakenEchoedAndKeptInTheStore)
{
    EXPECT_EQ(Object().GetNumberOfParameters(), 31);
    EXPECT_EQ(ReadCellWord(Object().Cells().StartSentinelCell()), 43862);
    EXPECT_EQ(ReadCellWord(Object().Cells().EndSentinelCell()), 6113);
    EXPECT_EQ(Object().Cells().CellSize(0), 20u);

    Send(PARAMETER_BASE + 3, QByteArray(1, char(7)));
    EXPECT_TRUE(Object().GetStereoLink(3));
    EXPECT_EQ(Announced(), (std::vector<std::pair<UWORD, std::string>>{{3, "07"}})) << "echoed as sent";
    Send(PARAMETER_BASE + 19, QByteArray(1, char(1)));
    Send(PARAMETER_BASE + 5, QByteArray());
    EXPECT_TRUE(Announced().empty()) << "a short message is neither taken nor echoed";
    EXPECT_TRUE(mDriver->GetStereoLink(19));

    // Pair 20 does not exist: 0x1014 is the local status, which a page cannot set.
    Send(PARAMETER_BASE + 20, QByteArray(5, char(1)));
    for (UBYTE k = 0; k < 20; ++k)
        EXPECT_EQ(Object().GetStereoLink(k), k == 3 || k == 19) << int(k);
    EXPECT_TRUE(Announced().empty());

    // The slot records are the unit's: passed on, never kept.
    Send(PARAMETER_BASE + 21, QByteArray(31, char(9)));
    EXPECT_EQ(Announced().size(), 1u);
    EXPECT_EQ(Synced(21, 0).substr(0, 4), "00" "00");

    Build();
    EXPECT_TRUE(Object().GetStereoLink(3));
    EXPECT_TRUE(Object().GetStereoLink(19));
    EXPECT_FALSE(Object().GetStereoLink(4));
    EXPECT_EQ(Synced(3, 1), "01");
}

TEST_F(TavlexNetObjectTest, StatusRecordsDefaultsAndChangeTracking)
{
    Send(M_ALL_GET_CURRENT_STORE);
    EXPECT_EQ(Reply(), std::make_pair(UWORD(M_REPLY_OK), Hex(Record(1, {}))));

    Send(M_ALL_SET_CURRENT_STORE, Record(1, {0, 19}));
    EXPECT_EQ(Announced(), (std::vector<std::pair<UWORD, std::string>>{{0, "01"}, {19, "01"}}));
    Send(M_ALL_SET_CURRENT_STORE, Record(2, {1, 2}));
    EXPECT_TRUE(mLog.HasError("Mismatched version numbers"));
    EXPECT_FALSE(Object().GetStereoLink(1)) << "a version 2 record changes nothing";
    Send(M_ALL_SET_CURRENT_STORE, Record(1, {1, 2}).left(20));
    EXPECT_FALSE(Object().GetStereoLink(1)) << "a short record changes nothing";
    EXPECT_TRUE(Announced().empty());

    // Tracking: no change since it began answers an empty M_REPLY_FAIL.
    Send(M_CURRENT_STORE_TRACKING_CHANGES, QByteArray(1, char(1)));
    Send(M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
    EXPECT_EQ(Reply(), std::make_pair(UWORD(M_REPLY_FAIL), std::string()));
    Send(M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
    EXPECT_EQ(Reply(), std::make_pair(UWORD(M_REPLY_FAIL), std::string()));
    Send(PARAMETER_BASE + 7, QByteArray(1, char(1)));
    Send(M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
    EXPECT_EQ(Reply(), std::make_pair(UWORD(M_REPLY_OK), Hex(Record(1, {0, 7, 19}))));

    // Tracking again, then the defaults: a change too.
    Send(M_CURRENT_STORE_TRACKING_CHANGES, QByteArray(1, char(1)));
    Send(M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    EXPECT_EQ(Announced().size(), 20u);
    Send(M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
    EXPECT_EQ(Reply(), std::make_pair(UWORD(M_REPLY_OK), Hex(Record(1, {}))));

    // While the recall filter protects the links, 14 is ignored and 10 is not.
    Object().SetRecallFilter(true);
    Send(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Record(1, {4}));
    EXPECT_FALSE(Object().GetStereoLink(4));
    Send(M_ALL_SET_CURRENT_STORE, Record(1, {4}));
    EXPECT_TRUE(Object().GetStereoLink(4));
}

TEST_F(TavlexNetObjectTest, SlotChangesGoOutOncePerTickWithTheLatestRecord)
{
    // An empty slot as the pages read it on sync.
    EXPECT_EQ(Synced(21 + 4, 0), "04" "00000000" "00000000" "00" "ff" "00" "00" "ff" "00" "000000" "00000000"
                                 "00000000" "00" "00" "00" "00" "0c");

    sDiscoveredVezirDevice device;
    device.mDevice = cKelvastorDeviceTable::ForProductType(KELVASTOR_QV1608);
    device.mState = sDiscoveredVezirDevice::PRESENT;
    device.mMACAddress = 0x0011223344556677ull;
    device.mDeviceID = 2;
    device.mLink = 1;
    device.mPosition = 2;
    device.mStatusFlag[0] = true;
    device.mStatusFlag[3] = true;
    device.mLinkFlag[1] = true;
    device.mCardKind[0] = 1;
    device.mCardKind[1] = 0xFE;
    device.mStartInputPort = 32;
    device.mStartOutputPort = 32;
    mDriver->mRecords[2] = device;
    Object().TavlexDeviceStatusChanged(2);
    mDriver->mRecords[2].mThru = true;
    Object().TavlexDeviceStatusChanged(2);
    Object().TavlexDeviceStatusChanged(10);   // no such slot: nothing
    mPages->ClearReceived();
    Tick();
    auto const sent = mPages->ReceivedWithMethod(PARAMETER_BASE + 23);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(Hex(sent[0].data), "02" "00112233" "44556677" "01" "04" "02" "01" "02" "00" "010000" "00010000"
                                 "01fe0000" "01" "01" "20" "20" "01");
    EXPECT_EQ(mDriver->mNewStatus, std::vector<UBYTE>{2});
    EXPECT_EQ(Announced().size(), 1u);
    Tick();
    EXPECT_EQ(Announced().size(), 1u) << "nothing new";

    // A completed update is published once.
    mDriver->mRecords[2].mUpdateState = sDiscoveredVezirDevice::UPDATE_COMPLETE;
    EXPECT_EQ(Synced(23, 1).substr(28, 2), "03");
    EXPECT_EQ(Synced(23, 2).substr(28, 2), "00");
    EXPECT_EQ(mDriver->mCompletesSent, std::vector<UBYTE>{2});

    // The local status follows the link ports.
    mDriver->SetLinkUp(0, true);
    mDriver->SetLinkUp(3, true);
    Object().TavlexLocalStatusChanged();
    mPages->ClearReceived();
    Tick();
    EXPECT_EQ(Announced(), (std::vector<std::pair<UWORD, std::string>>{{20, "0100000100"}}));
    EXPECT_EQ(Synced(20, 3), "0100000100");
}

} // namespace

}  // namespace test_tavlex_net_object
