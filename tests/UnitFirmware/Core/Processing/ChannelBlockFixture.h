#pragma once
// What the tests of the channel blocks share: a store on a file that a test reopens to see
// what a restart finds, the input and mix processors over a recording FDSP driver (the words
// each block writes, read back by address), a delay unit that records its writes, two pages
// (recording objects) that link to a block's parameters, and the message helpers.
#include "RecordingMixerEngine.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/FPGADelayUnit.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// In a namespace of its own: the dynamics blocks' tests, built with these in one unity file,
// have message helpers of the same names.
namespace nChannelBlockTest {

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

inline QByteArray Word(UWORD w) { return Bytes({w >> 8, w & 0xFF}); }

// Every WriteDelayAmount, in order.
class cRecordingDelayUnit : public cFPGADelayUnitBase
{
public:
    void WriteDelayAmount(UWORD channel, ULONG samples) override { mWrites.push_back({channel, samples}); }
    std::vector<std::pair<UWORD, ULONG>> Take()
    {
        std::vector<std::pair<UWORD, ULONG>> out;
        out.swap(mWrites);
        return out;
    }
    std::vector<std::pair<UWORD, ULONG>> mWrites;
};

// An object on the tick list that runs a step once, on the first round it is ticked: what a
// block does when another object's tick changes it in the middle of a round.
class cOneTickStep : public cNetObject
{
public:
    explicit cOneTickStep(std::function<void()> step) : cNetObject("One Tick Step", 0, true), mStep(std::move(step)) {}
    ~cOneTickStep() override { Unregister(); }
    void ActionTick() override
    {
        if (mStep)
            mStep();
        mStep = nullptr;
    }

private:
    std::function<void()> mStep;
};

using tWrites = std::vector<std::pair<UWORD, ULONG>>;   // address, word
using tAnnounced = std::vector<std::pair<UWORD, std::string>>;   // method, data in hex

class cChannelBlockFixture : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mPath = mDir.filePath("nv.bin");
        OpenStore();
        mInputProcessor = std::make_unique<cFPGAInputProc>(&mFDSP);
        mMixProcessor = std::make_unique<cFPGAMixProcBrindlet>(&mFDSP);
        mPage = std::make_unique<cRecordingNetObject>("Page", 16);
        mOther = std::make_unique<cRecordingNetObject>("Other Page", 16);
        Mark();
    }
    void TearDown() override
    {
        mOther.reset();
        mPage.reset();
        mMixProcessor.reset();
        mInputProcessor.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    // A new manager on the same file: what the unit finds after a restart. Blocks built over
    // the old one must be gone first.
    void OpenStore()
    {
        mStore.reset();
        mStore = std::make_unique<cNonVolatileStorageManager>(mPath, 0x10000, false, true);
        ASSERT_TRUE(mStore->IsValid());
    }
    // Links a block's parameter to a page's (sync: the page gets the current value at once).
    static void Link(char const* source, UWORD sourceParameter, char const* page, UWORD pageParameter, bool sync = true,
                     bool bidirect = false)
    {
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(source, UWORD(PARAMETER_BASE + sourceParameter),
                                                                      page, UWORD(PARAMETER_BASE + pageParameter), sync),
                                             bidirect);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // A message from a page to an object, delivered; both pages' records start empty.
    void Send(cRecordingNetObject& from, cNetObject const& to, UWORD method, QByteArray const& data = QByteArray())
    {
        mPage->ClearReceived();
        mOther->ClearReceived();
        from.Send(LOCAL_CONNECTION_ID, to.GetHandle(), method, data);
        Pump();
    }
    void Send(cNetObject const& to, UWORD method, QByteArray const& data = QByteArray())
    {
        Send(*mPage, to, method, data);
    }
    static void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Tick();
    }

    // Only the DSP words written after this call are new.
    void Mark() { mMark = mFDSP.mCommands.size(); }
    // The one-word coefficient writes of a processor since the mark, in order; the mark moves on.
    tWrites Written(eFPGAProcessors processor)
    {
        tWrites out;
        for (size_t n = mMark; n < mFDSP.mCommands.size(); ++n) {
            sRecordedDSPCommand const& c = mFDSP.mCommands[n];
            if (c.mProcessor == processor)
                for (size_t k = 0; k < c.mWords.size(); ++k)
                    out.push_back({UWORD(c.mAddress + k), c.mWords[k]});
        }
        Mark();
        return out;
    }
    tWrites InputWritten() { return Written(FDSP_INPUT_PROCESSOR); }
    tWrites MixWritten() { return Written(FDSP_MIX_PROCESSOR); }

    // Parameter messages a page received since the last Send, with their data.
    static tAnnounced Announced(cRecordingNetObject const& page)
    {
        tAnnounced out;
        for (auto const& r : page.Received())
            if (r.method >= PARAMETER_BASE)
                out.push_back({r.method, r.data.toHex().toStdString()});
        return out;
    }
    // The one reply the page received since the last Send (method and data in hex).
    static std::pair<UWORD, std::string> Reply(cRecordingNetObject const& page)
    {
        auto const r = page.Received();
        if (r.size() != 1)
            return {0, "replies: " + std::to_string(r.size())};
        return {r[0].method, r[0].data.toHex().toStdString()};
    }

    QTemporaryDir mDir;
    QString mPath;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    cRecordingFDSPDriver mFDSP;
    std::unique_ptr<cFPGAInputProc> mInputProcessor;
    std::unique_ptr<cFPGAMixProcBrindlet> mMixProcessor;
    cRecordingDelayUnit mDelayUnit;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cRecordingNetObject> mOther;
    size_t mMark = 0;
};

}  // namespace nChannelBlockTest
