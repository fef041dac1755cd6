// The digital inputs and outputs of an expander link through the real router: the stored
// value applied to the driver at construction and found again after a rebuild, parameter
// messages, status records (version, length), defaults and scene change tracking, and a
// rate the expanders do not know kept as sent.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "UnitFirmware/Core/Inputs/InputDriverBase.h"
#include "UnitFirmware/Core/Mirobus/DigitalInput.h"
#include "UnitFirmware/Core/Mirobus/DigitalOutput.h"
#include "UnitFirmware/Core/Mirobus/OutputDriverBase.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_digital_io {

namespace {

// Records, in call order, what the input and output objects ask of their driver. It takes both
// driver roles because one pair has an input half (bypass) and an output half (sample rate). Each
// test sends messages through the router to the real cDigitalInput and cDigitalOutput, then
// compares these lists, the replies and the announced values. The remaining setters do nothing,
// since the tests here look at bypass and rate alone.
class cRecordingPairDriver : public cInputDriverBase, public cOutputDriverBase
{
public:
    void SetGain(UWORD, SWORD) override {}
    void SetPad(UWORD, bool) override {}
    void SetPhPwr(UWORD, bool) override {}
    void SendMIDIPad(UWORD, bool) override {}
    void SendMIDIPhPwr(UWORD, bool) override {}
    cAnalogueInput* GetAnalogueInput(UWORD) const override { return nullptr; }
    void SetSRCBypass(UWORD pair, bool on) override { mBypass.push_back({pair, on}); }
    // The rate is stored as a plain number so that a value such as 7 can be compared directly.
    void SetSampleRate(UWORD pair, eDigitalOutputSampleRate rate) override { mRates.push_back({pair, ULONG(rate)}); }
    // Pair 5 is the pair the fixture builds; another number gives null, which is how the test
    // reaches the case of a pair the driver lacks.
    cDigitalOutput* GetDigitalOutput(UWORD pair) const override { return pair == 5 ? mOutput : nullptr; }

    std::vector<std::pair<UWORD, bool>> mBypass;
    std::vector<std::pair<UWORD, ULONG>> mRates;
    // Not owned. It is null while Build() constructs the objects and is set once the output
    // exists.
    cDigitalOutput* mOutput = nullptr;
};

std::string Hex(QByteArray const& b) { return b.toHex().toStdString(); }
QByteArray Bytes(std::vector<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

class DigitalIOTest : public cSyscallFixture
{
protected:
    // The two recorders must exist before Build(), which links the parameters to "Pages" by name.
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mPage = std::make_unique<cRecordingNetObject>("Page", 0);
        mPages = std::make_unique<cRecordingNetObject>("Pages", 4);
        Build();
    }
    // The objects go before the store they were built on, and all of them before the base fixture
    // is taken down. Left to the member destructors, they would outlive that step.
    void TearDown() override
    {
        mInput.reset();
        mOutput.reset();
        mStore.reset();
        mPages.reset();
        mPage.reset();
        cSyscallFixture::TearDown();
    }
    // Acts as a restart: the old objects and store go first, then a store is opened on the same
    // file, so values written earlier are found again. The driver is overwritten in place, which
    // empties its lists but keeps its address; afterwards they hold just the calls made since this
    // rebuild. The links are made anew, and whatever arrived while linking is cleared.
    void Build()
    {
        mInput.reset();
        mOutput.reset();
        mStore.reset();
        mDriver = cRecordingPairDriver();
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 0x10000, false, true);
        mInput = std::make_unique<cDigitalInput>(*mStore, &mDriver, 5, "Port B Digital Input, Number 06");
        mOutput = std::make_unique<cDigitalOutput>(*mStore, &mDriver, 5, "Port B Digital Output, Number 06");
        mDriver.mOutput = mOutput.get();
        // The input reports to parameter 0 of "Pages" and the output to parameter 1; Announced()
        // returns these numbers.
        Link("Port B Digital Input, Number 06", 0, false);
        Link("Port B Digital Output, Number 06", 1, false);
        mPages->ClearReceived();
    }
    // An ASSERT that fails here ends this helper, not the calling test, and it needs the void
    // return type.
    void Link(char const* name, UWORD pagesParameter, bool sync)
    {
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(name, PARAMETER_BASE, "Pages", UWORD(PARAMETER_BASE + pagesParameter), sync),
            false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // Reads a parameter's present value by linking it once more, this time with sync set, to
    // parameter 3, which the links from Build() don't use. The last value to arrive is returned as
    // hex: "03" for a fresh output, or "none" if nothing came.
    std::string Synced(char const* name)
    {
        mPages->ClearReceived();
        Link(name, 3, true);
        auto const r = mPages->ReceivedWithMethod(PARAMETER_BASE + 3);
        return r.isEmpty() ? "none" : Hex(r.last().data);
    }
    // Both recorders are cleared first, so Reply() and Announced() describe this one message.
    // "Page" is the sender and therefore receives the replies, while "Pages" receives the
    // parameter changes.
    void Send(cNetObject& to, UWORD method, QByteArray const& data = QByteArray())
    {
        mPage->ClearReceived();
        mPages->ClearReceived();
        mPage->Send(LOCAL_CONNECTION_ID, to.GetHandle(), method, data);
        Pump();
    }
    // Expects exactly one reply. With none or several it returns method 0 and the count as text,
    // so the comparison fails readably instead of indexing an empty list.
    std::pair<UWORD, std::string> Reply() const
    {
        auto const r = mPage->Received();
        if (r.size() != 1)
            return {0, "replies: " + std::to_string(r.size())};
        return {r[0].method, Hex(r[0].data)};
    }
    std::vector<std::pair<UWORD, std::string>> Announced() const
    {
        std::vector<std::pair<UWORD, std::string>> out;
        for (auto const& r : mPages->Received())
            out.push_back({UWORD(r.method - PARAMETER_BASE), Hex(r.data)});
        return out;
    }

    // Declared first and so destroyed last: the directory outlives the store whose file lies in
    // it.
    QTemporaryDir mDir;
    cRecordingPairDriver mDriver;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cRecordingNetObject> mPages;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cDigitalInput> mInput;
    std::unique_ptr<cDigitalOutput> mOutput;
};

TEST_F(DigitalIOTest, AFreshPairRunsAt96kWithoutBypassAndKeepsWhatItIsGiven)
{
    EXPECT_EQ(mDriver.mBypass, (std::vector<std::pair<UWORD, bool>>{{5, false}}));
    // One call at construction, with rate 3, which is 96 kHz.
    EXPECT_EQ(mDriver.mRates, (std::vector<std::pair<UWORD, ULONG>>{{5, 3}}));
    EXPECT_EQ(Synced("Port B Digital Output, Number 06"), "03");
    EXPECT_EQ(Synced("Port B Digital Input, Number 06"), "00");
    EXPECT_EQ(ReadCellWord(mInput->Cells().StartSentinelCell()), 4672);
    EXPECT_EQ(ReadCellWord(mInput->Cells().EndSentinelCell()), 44297);
    EXPECT_EQ(ReadCellWord(mOutput->Cells().StartSentinelCell()), 44016);
    EXPECT_EQ(ReadCellWord(mOutput->Cells().EndSentinelCell()), 47634);
    EXPECT_EQ(mOutput->Cells().CellSize(0), 4u);

    Send(*mInput, PARAMETER_BASE, Bytes({1}));
    Send(*mOutput, PARAMETER_BASE, Bytes({7}));
    // Selecting by method leaves out what may arrive through the extra link Synced() made to
    // parameter 3. It is an ASSERT because the next line indexes the first entry.
    ASSERT_EQ(mPages->ReceivedWithMethod(PARAMETER_BASE + 1).size(), 1) << "echoed";
    EXPECT_EQ(Hex(mPages->ReceivedWithMethod(PARAMETER_BASE + 1)[0].data), "07");
    EXPECT_EQ(mDriver.mRates.back(), (std::pair<UWORD, ULONG>{5, 7})) << "kept and passed on as sent";
    EXPECT_EQ(mDriver.mBypass.back(), (std::pair<UWORD, bool>{5, true}));
    Send(*mOutput, PARAMETER_BASE);
    EXPECT_TRUE(Announced().empty()) << "a short message is refused";

    // The output driver sets the recall filter of its pairs; nothing for a pair it lacks.
    mDriver.SetDigitalOutputRecallFilter(5, true);
    EXPECT_TRUE(mOutput->GetRecallFilter());
    // No result to compare: the call has to get past the null output for pair 6.
    mDriver.SetDigitalOutputRecallFilter(6, true);

    // From here on the values can come from nowhere but the file, as the objects and the driver's
    // lists are new.
    Build();
    EXPECT_EQ(mDriver.mBypass, (std::vector<std::pair<UWORD, bool>>{{5, true}}));
    EXPECT_EQ(mDriver.mRates, (std::vector<std::pair<UWORD, ULONG>>{{5, 7}}));
    Send(*mOutput, M_ALL_GET_CURRENT_STORE);
    // A record is a version byte followed by the value: 01, then the rate 07 sent before the
    // rebuild. The empty message in between has left it alone.
    EXPECT_EQ(Reply(), std::make_pair(UWORD(M_REPLY_OK), std::string("0107")));
}

TEST_F(DigitalIOTest, StatusRecordsDefaultsAndChangeTracking)
{
    // The cases run in order on the same pair, and each starts from what the last one left. "Same
    // value" is silent because the case before it has already set the bypass to 1. The version 2
    // records carry values that differ from the current ones (0 against 1, 2 against 1), so
    // accepting one would show up as an announcement.
    struct sCase {
        char const* what;
        bool output;
        QByteArray record;
        std::string announced;   // "" for none
    } const cases[] = {
        {"input, new value", false, Bytes({1, 1}), "01"},
        {"input, same value", false, Bytes({1, 1}), ""},
        {"input, version 2", false, Bytes({2, 0}), ""},
        {"input, short", false, Bytes({1}), ""},
        {"output, new rate", true, Bytes({1, 1}), "01"},
        {"output, version 2", true, Bytes({2, 2}), ""},
        {"output, short", true, Bytes({1}), ""},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // Casting one branch to the base gives the conditional a common type; the two classes are
        // otherwise unrelated operands.
        cNetObject& to = c.output ? static_cast<cNetObject&>(*mOutput) : *mInput;
        Send(to, M_ALL_SET_CURRENT_STORE, c.record);
        auto const a = Announced();
        if (c.announced.empty())
            EXPECT_TRUE(a.empty());
        else
            EXPECT_EQ(a, (std::vector<std::pair<UWORD, std::string>>{{UWORD(c.output ? 1 : 0), c.announced}}));
    }
    EXPECT_TRUE(mLog.HasError("Mismatched version numbers"));
    // Both values are those of the accepted records, so the refused ones changed nothing.
    EXPECT_TRUE(mInput->GetSRCBypass());
    EXPECT_EQ(mOutput->GetSampleRate(), 1u);

    for (cNetObject* o : {static_cast<cNetObject*>(mInput.get()), static_cast<cNetObject*>(mOutput.get())}) {
        SCOPED_TRACE(o->GetName());
        // With tracking on, an update request fails while nothing has changed, however often it is
        // asked. The records accepted above don't count, as they came before this message.
        Send(*o, M_CURRENT_STORE_TRACKING_CHANGES, Bytes({1}));
        Send(*o, M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
        EXPECT_EQ(Reply(), std::make_pair(UWORD(M_REPLY_FAIL), std::string()));
        Send(*o, M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
        EXPECT_EQ(Reply(), std::make_pair(UWORD(M_REPLY_FAIL), std::string()));
        // The defaults, 0 for the bypass and 3 for the rate, differ from the 1 both objects hold
        // at this point, so this is a real change and the next request returns the record.
        Send(*o, M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
        Send(*o, M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
        EXPECT_EQ(Reply(), std::make_pair(UWORD(M_REPLY_OK), std::string(o == mInput.get() ? "0100" : "0103")));
        // Tracking off: the record, changed or not.
        Send(*o, M_CURRENT_STORE_TRACKING_CHANGES, Bytes({0}));
        Send(*o, M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
        EXPECT_EQ(Reply().first, M_REPLY_OK);
    }
    EXPECT_FALSE(mInput->GetSRCBypass());
    EXPECT_EQ(mOutput->GetSampleRate(), 3u);

    // A status record that changes nothing still counts for the output, not for the input.
    Send(*mInput, M_CURRENT_STORE_TRACKING_CHANGES, Bytes({1}));
    Send(*mOutput, M_CURRENT_STORE_TRACKING_CHANGES, Bytes({1}));
    // Both records repeat what the defaults left behind: bypass 0 and rate 3. Other values would
    // be a change for either object and hide the difference.
    Send(*mInput, M_ALL_SET_CURRENT_STORE, Bytes({1, 0}));
    Send(*mOutput, M_ALL_SET_CURRENT_STORE, Bytes({1, 3}));
    Send(*mInput, M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
    EXPECT_EQ(Reply().first, M_REPLY_FAIL);
    Send(*mOutput, M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
    EXPECT_EQ(Reply().first, M_REPLY_OK);

    // 14 is ignored while the recall filter is set.
    mOutput->SetRecallFilter(true);
    // Rate 0 differs from the current 3, so a record that got past the filter would be visible in
    // the next check.
    Send(*mOutput, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 0}));
    EXPECT_EQ(mOutput->GetSampleRate(), 3u);
}

} // namespace

}  // namespace test_digital_io
