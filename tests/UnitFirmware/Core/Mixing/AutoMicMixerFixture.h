#pragma once
// The automatic mic mixer built as the audio core builds it, over a store file of its own
// (kept across rebuilds unless fresh), a heap mixer configuration, an input processor on the
// recording FDSP driver and a metering driver whose AMM levels the test sets. A stand-in
// "Mixer" takes the mixer's static links (its input mutes and totals), and two page objects
// stand for the application (A sends, B sees the echo). The hardware tick is driven by the
// test: HardwareTick() runs the real-time half once with the levels as they are set.
#include "RecordingMixerEngine.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/MeteringDriver.h"
#include "UnitFirmware/Core/Mixing/AutoMicMixer.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/ProcessorConstantTables.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace nAMMTest {

using eP = cAutoMicMixer::eParameter;

inline QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}
inline QByteArray Byte(UBYTE v) { return QByteArray(1, char(v)); }
inline QByteArray GainWord(SWORD g) { return Word(GainToUWORD(g)); }
inline UWORD WordAt(QByteArray const& b, int offset = 0)
{
    return UWORD((UBYTE(b[offset]) << 8) | UBYTE(b[offset + 1]));
}
inline UWORD Method(int parameter) { return UWORD(PARAMETER_BASE + parameter); }

// The raw AMM meter word whose level is the first entry of the meter table at or above
// level, and the level the mixer reads from a raw word.
inline ULONG RawAtLeast(SWORD level)
{
    for (int k = 1; k < cMeterLevelTodBConvertLookup::ENTRIES; ++k)
        if (gMeterTodBLookup[k] >= level)
            return ULONG(k) << 7;
    return ULONG(cMeterLevelTodBConvertLookup::ENTRIES - 1) << 7;
}
inline SWORD LevelOf(ULONG raw)
{
    ULONG const v = raw >> 6;
    SWORD const l = v > 32767 ? SWORD(0) : gMeterTodBLookup[int(v / 2)];
    return l == GAIN_OFF ? cAutoMicMixer::SILENCE : l;
}
constexpr ULONG SILENT = 0;

// The AMM gain coefficient the input processor should hold for a gain (the writer clears
// the low four bits).
inline ULONG GainCoefficient(SWORD gain) { return ULONG(COEFF_LOOKUP.GetCoeffS3d24(gain, false)) & ~ULONG(0xF); }

} // namespace nAMMTest

// A metering driver whose table the test fills: the AMM threshold and side-chain levels of
// each input.
class cInjectedMeteringDriver : public cMeteringDriverBase
{
public:
    explicit cInjectedMeteringDriver(UBYTE inputs) : cMeteringDriverBase("AMM Test Meters", inputs, inputs) {}
    void TickEvent() override {}
    void SetLevels(int input, ULONG threshold, ULONG sideChain)
    {
        mMeterTable[INPUT_OFFSET + cAutoMicMixer::THRESHOLD_METER_SET * CHANNELS_PER_BLOCK + ULONG(input)] = threshold;
        mMeterTable[INPUT_OFFSET + cAutoMicMixer::SIDE_CHAIN_METER_SET * CHANNELS_PER_BLOCK + ULONG(input)] = sideChain;
    }
    void SetAll(ULONG threshold, ULONG sideChain)
    {
        for (int i = 0; i < GetInputCount(); ++i)
            SetLevels(i, threshold, sideChain);
    }
};

class cAutoMicMixerFixture : public cSyscallFixture
{
protected:
    static constexpr char const* PAGE_A = "AMM Page A";
    static constexpr char const* PAGE_B = "AMM Page B";

    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mFolder.isValid());
    }
    void TearDown() override
    {
        EXPECT_FALSE(mLog.HasError("not unique")) << mLog.Errors().join("\n").toStdString();
        Destroy();
        cSyscallFixture::TearDown();
    }

    // Builds the mic mixer (and links the pages to the parameters given, both A and B).
    void Build(UBYTE inputs = 16, bool fresh = false, std::initializer_list<int> links = {})
    {
        Destroy();
        mInputs = inputs;
        mStore.reset(new cNonVolatileStorageManager(mFolder.filePath("amm.bin"), 0x10000, fresh, true));
        if (!mConfiguration || mConfiguration->GetMaxInputs() != inputs)
            mConfiguration.reset(new cMixerConfiguration(inputs, inputs));
        mFDSP.reset(new cRecordingFDSPDriver);
        mInputProcessor.reset(new cFPGAInputProc(mFDSP.get()));
        mMeters.reset(new cInjectedMeteringDriver(inputs));
        mMixer.reset(new cRecordingNetObject(cMixer::OBJECT_NAME, cMixer::NUMBER_OF_PARAMETERS));
        mAMM.reset(new cAutoMicMixer(*mStore, *mConfiguration, mInputProcessor.get(), inputs, mMeters.get()));
        mA.reset(new cRecordingNetObject(PAGE_A, cAutoMicMixer::NUMBER_OF_PARAMETERS));
        mB.reset(new cRecordingNetObject(PAGE_B, cAutoMicMixer::NUMBER_OF_PARAMETERS));
        ASSERT_TRUE(PumpUntilLinked());
        LinkPages(links);
        Mark();
    }

    void Destroy()
    {
        mA.reset();
        mB.reset();
        mAMM.reset();
        mMixer.reset();
        mMeters.reset();
        mInputProcessor.reset();
        mFDSP.reset();
        mStore.reset();
    }

    // Links parameters of the mic mixer to both pages (optionally with sync).
    void LinkPages(std::initializer_list<int> parameters, bool sync = false)
    {
        for (int p : parameters)
            for (char const* page : {PAGE_A, PAGE_B})
                gSystemBuilder->AddLinkCommandToList(
                    sParameterLinkingCommand(cAutoMicMixer::OBJECT_NAME, nAMMTest::Method(p), page,
                                             nAMMTest::Method(p), sync),
                    false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    void LinkRange(int first, int count, bool sync = false)
    {
        for (int k = 0; k < count; ++k)
            LinkPages({first + k}, sync);
    }

    // Page A sends a parameter message (or any method) to the mic mixer.
    void Send(int parameter, QByteArray const& data) { SendMethod(nAMMTest::Method(parameter), data); }
    void SendMethod(UWORD method, QByteArray const& data)
    {
        mA->Send(LOCAL_CONNECTION_ID, mAMM->GetHandle(), method, data);
        Pump();
    }
    // The mixer announces an input's mute or total gain; the mic mixer hears it through its
    // static links.
    void MixerMute(int input, bool mute)
    {
        FromMixer(UWORD(cMixer::INPUT_MUTE + input), nAMMTest::Byte(mute ? 1 : 0));
    }
    void MixerTotal(int input, SWORD gain)
    {
        FromMixer(UWORD(cMixer::INPUT_TOTAL + input), nAMMTest::GainWord(gain));
    }
    void FromMixer(UWORD method, QByteArray const& data)
    {
        cTWNetMessage m(UWORD(data.size()));
        m.SetLength(UWORD(data.size()));
        for (int i = 0; i < data.size(); ++i)
            m.SetDataBufferUBYTE(UBYTE(data[i]), i);
        m.mConnectionId = 0xFFFF;
        m.mDestination = 0xFFFF;
        m.mSource = mMixer->GetHandle();
        m.mMethod = method;
        mMixer->InformOtherObjects(m);
        Pump();
    }

    // Assigns inputs to slots (one byte per slot; unnamed slots empty).
    void AssignTable(std::vector<std::pair<int, int>> const& slotInputs)
    {
        QByteArray table(mInputs, char(cAutoMicMixer::EMPTY_SLOT));
        for (auto const& si : slotInputs)
            table[si.first] = char(si.second);
        Send(cAutoMicMixer::AMM_CHANNELS, table);
    }

    // One run of the real-time half.
    void HardwareTick(int ticks = 1)
    {
        for (int k = 0; k < ticks; ++k)
            mAMM->TickEvent();
    }

    // Only what is written after this call counts as new.
    void Mark()
    {
        mMark = mFDSP->mCommands.size();
        if (mA)
            mA->ClearReceived();
        if (mB)
            mB->ClearReceived();
        mLog.Clear();
    }
    static UWORD Base(int input) { return cFPGAInputProc::GetChannelBaseAddress(UBYTE(input)); }
    // The AMM gain coefficient of an input in the input processor, and its input gain.
    ULONG AMMGainWord(int input) const
    {
        return mFDSP->Latest(FDSP_INPUT_PROCESSOR, UWORD(Base(input) + cAutoMicMixer::OUTPUT_GAIN_ADDRESS_OFFSET));
    }
    ULONG InputGainWord(int input) const
    {
        return mFDSP->Latest(FDSP_INPUT_PROCESSOR, UWORD(Base(input) + cAutoMicMixer::INPUT_GAIN_ADDRESS_OFFSET));
    }
    // The inputs whose AMM gain was written since the mark, in order.
    std::vector<int> AMMGainWrites() const
    {
        std::vector<int> inputs;
        for (size_t k = mMark; k < mFDSP->mCommands.size(); ++k) {
            sRecordedDSPCommand const& c = mFDSP->mCommands[k];
            if (c.mProcessor != FDSP_INPUT_PROCESSOR)
                continue;
            for (int i = 0; i < mInputs; ++i)
                if (c.mAddress == Base(i) + cAutoMicMixer::OUTPUT_GAIN_ADDRESS_OFFSET)
                    inputs.push_back(i);
        }
        return inputs;
    }

    // The output gains (4096) that the next action tick sends, read from page B (linked to
    // 4096 by the caller); empty when none was sent.
    std::vector<SWORD> OutputGainsOnNextActionTick()
    {
        mB->ClearReceived();
        Tick();
        auto const sent = mB->ReceivedWithMethod(nAMMTest::Method(cAutoMicMixer::OUTPUT_GAINS));
        std::vector<SWORD> gains;
        if (sent.isEmpty())
            return gains;
        QByteArray const& data = sent.back().data;
        for (int i = 0; i + 1 < data.size(); i += 2)
            gains.push_back(SWORD(nAMMTest::WordAt(data, i)));
        return gains;
    }

    // The status record as the mic mixer answers 11 to page A.
    QByteArray Status()
    {
        mA->ClearReceived();
        SendMethod(M_ALL_GET_CURRENT_STORE, QByteArray());
        auto const replies = mA->ReceivedWithMethod(M_REPLY_OK);
        return replies.isEmpty() ? QByteArray() : replies.back().data;
    }

    // Values page B received for a parameter, in order.
    QVector<QByteArray> SeenByB(int parameter) const
    {
        QVector<QByteArray> values;
        for (auto const& r : mB->ReceivedWithMethod(nAMMTest::Method(parameter)))
            values.append(r.data);
        return values;
    }

    QTemporaryDir mFolder;
    UBYTE mInputs = 16;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cMixerConfiguration> mConfiguration;
    std::unique_ptr<cRecordingFDSPDriver> mFDSP;
    std::unique_ptr<cFPGAInputProc> mInputProcessor;
    std::unique_ptr<cInjectedMeteringDriver> mMeters;
    std::unique_ptr<cRecordingNetObject> mMixer;
    std::unique_ptr<cAutoMicMixer> mAMM;
    std::unique_ptr<cRecordingNetObject> mA;
    std::unique_ptr<cRecordingNetObject> mB;
    size_t mMark = 0;
};
