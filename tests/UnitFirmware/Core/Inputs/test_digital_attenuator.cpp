// The input channel's digital attenuator on an input processor whose command queue the test
// reads: the trim coefficient as a table of trims, polarity and mute; what muting does to
// later changes; pre-amp compensation with its +-24 dB limit and its running trim; status
// records (short, foreign, identical) and scene change tracking; defaults, reset and the
// settings found again after a rebuild over the same store file.
#include "HardwareFakes.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Inputs/DigitalAttenuator.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace test_digital_attenuator {

namespace {

constexpr UBYTE CHANNEL = 5;
constexpr char const* NAME = "Digital Attenuator Input Channel 06";

QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}

QByteArray Status(SWORD trim, UBYTE polarity, UBYTE mute)
{
    QByteArray b(7, '\0');
    b[0] = 1;
    b[1] = char(UWORD(trim) >> 8);
    b[2] = char(UWORD(trim) & 0xFF);
    b[3] = char(polarity);
    b[4] = char(mute);
    return b;
}

class DigitalAttenuatorTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mPath = mDir.filePath("nv.bin");
        mProcessor = std::make_unique<cFPGAInputProc>(&mFDSP);
        mFDSP.Drain(FDSP_INPUT_PROCESSOR);
        mPage = std::make_unique<cRecordingNetObject>("Page", 0);
        mChannel = std::make_unique<cRecordingNetObject>("Channel", 4);
        Build();
        EXPECT_EQ(Written(), std::vector<ULONG>{0x0404DE60}) << "a new attenuator writes its 0 dB trim";
    }
    void TearDown() override
    {
        mChannel.reset();
        mPage.reset();
        mDriver.reset();
        mStore.reset();
        mProcessor.reset();
        cSyscallFixture::TearDown();
    }
    // (Re)builds store, driver and object over the same file, and links every parameter to
    // the channel object.
    void Build(bool reset = false)
    {
        mDriver.reset();
        mStore.reset();
        mStore = std::make_unique<cNonVolatileStorageManager>(mPath, 0x10000, false, true);
        mDriver = std::make_unique<cDigitalAttenuatorDriver>(NAME, *mStore, mProcessor.get(), Address(), reset);
        for (UWORD p = 0; p < 4; ++p)
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(NAME, UWORD(PARAMETER_BASE + p), "Channel", UWORD(PARAMETER_BASE + p)), false);
        ASSERT_TRUE(PumpUntilLinked());
        mChannel->ClearReceived();
    }
    static UWORD Address() { return cFPGAInputProc::GetChannelBaseAddress(CHANNEL) + 3; }
    cDigitalAttenuator& Object() { return *mDriver->GetDigitalAttenuator(); }
    void Send(UWORD method, QByteArray const& data = QByteArray())
    {
        mPage->ClearReceived();
        mChannel->ClearReceived();
        mPage->Send(LOCAL_CONNECTION_ID, Object().GetHandle(), method, data);
        Pump();
    }
    // The coefficient words written since the last call.
    std::vector<ULONG> Written()
    {
        std::vector<ULONG> words;
        for (sQueuedCommand const& c : mFDSP.Drain(FDSP_INPUT_PROCESSOR)) {
            EXPECT_EQ(c.mAddress, Address());
            EXPECT_EQ(c.mWords.size(), 1u);
            if (!c.mWords.empty())
                words.push_back(c.mWords[0]);
        }
        return words;
    }
    // The parameters announced to the channel object since the last Send, with their data.
    std::vector<std::pair<UWORD, std::string>> Announced() const
    {
        std::vector<std::pair<UWORD, std::string>> out;
        for (auto const& r : mChannel->Received())
            if (r.method >= PARAMETER_BASE)
                out.push_back({UWORD(r.method - PARAMETER_BASE), r.data.toHex().toStdString()});
        return out;
    }
    std::pair<UWORD, std::string> Reply() const
    {
        auto const r = mPage->Received();
        if (r.size() != 1)
            return {0, "replies: " + std::to_string(r.size())};
        return {r[0].method, r[0].data.toHex().toStdString()};
    }

    QTemporaryDir mDir;
    QString mPath;
    cQueueingFDSPDriver mFDSP;
    std::unique_ptr<cFPGAInputProc> mProcessor;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cDigitalAttenuatorDriver> mDriver;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cRecordingNetObject> mChannel;
};

} // namespace

// Each row is applied as a status record and must write exactly the word given: the gain
// table's 2^28 word of the trim less 12.04 dB (0 dB reads the -12.0 dB entry), negated for
// an inverted polarity before the low four bits are cleared.
TEST_F(DigitalAttenuatorTest, TrimCoefficientsAsATable)
{
    struct sCase {
        char const* what;
        SWORD trim;
        UBYTE polarity;
        UBYTE mute;
        ULONG word;
    } const cases[] = {
        {"0 dB", 0, 0, 0, 0x0404DE60},
        {"+0.15 dB is 0 dB", 38, 0, 0, 0x0404DE60},
        {"+51/256 dB is 0 dB", 51, 0, 0, 0x0404DE60},
        {"-51/256 dB is 0 dB", -51, 0, 0, 0x0404DE60},
        {"+52/256 dB", 52, 0, 0, 0x041D3680},
        {"-52/256 dB", -52, 0, 0, 0x03ED8A00},
        {"0 dB inverted", 0, 1, 0, 0xFBFB2190},
        {"+1 dB", 256, 0, 0, 0x048268D0},
        {"-1 dB inverted", -256, 1, 0, 0xFC6B0510},
        {"+6 dB", 1536, 0, 0, 0x0804DCE0},
        {"-6 dB", -1536, 0, 0, 0x0203A7E0},
        {"+24 dB", 6144, 0, 0, 0x3FB27830},
        {"-24 dB inverted", -6144, 1, 0, 0xFFBF1530},
        {"+30.04 dB: the table's top", 7690, 0, 0, 0x7F17AF30},
        {"above the top inverted", 32767, 1, 0, 0x80E850C0},
        {"muted", 6144, 0, 1, 0},
        {"off", -32767, 0, 0, 0},
        {"-32768 is off too", -32768, 1, 0, 0},
        {"-115.96 dB reads off in the table", -29685, 0, 0, 0},
        {"-115.96 dB less 1/256 reads the last entry", -29686, 0, 0, 0x60},
        {"-117.19 dB: the last entry, not the top of the table", -30000, 0, 0, 0x60},
        {"-117.19 dB inverted", -30000, 1, 0, 0xFFFFFF90},
    };
    Send(PARAMETER_BASE + 2, QByteArray(1, '\1'));   // so that the first row differs
    Written();
    for (sCase const& c : cases) {
        EXPECT_EQ(cDigitalAttenuator::Coefficient(c.trim, c.polarity != 0, c.mute != 0), c.word) << c.what;
        Send(M_ALL_SET_CURRENT_STORE, Status(c.trim, c.polarity, c.mute));
        EXPECT_EQ(Written(), std::vector<ULONG>{c.word}) << c.what;
    }
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("|").toStdString();
}

// A parameter message is stored, written (unless muted) and echoed to the other
// subscribers; muting writes 0, a trim or polarity change while muted writes nothing, and
// unmuting writes the coefficient of what was set meanwhile.
TEST_F(DigitalAttenuatorTest, MuteHoldsBackTrimAndPolarityChanges)
{
    struct sStep {
        char const* what;
        UWORD parameter;
        QByteArray value;
        std::vector<ULONG> written;
    } const steps[] = {
        {"trim +6 dB", 0, Word(GainToUWORD(1536)), {0x0804DCE0}},
        {"polarity inverted", 1, QByteArray(1, '\2'), {0xF7FB2310}},
        {"mute", 2, QByteArray(1, '\1'), {0}},
        {"trim -6 dB while muted", 0, Word(GainToUWORD(-1536)), {}},
        {"polarity normal while muted", 1, QByteArray(1, '\0'), {}},
        {"compensation on", 3, QByteArray(1, '\1'), {}},
        {"unmute", 2, QByteArray(1, '\0'), {0x0203A7E0}},
        {"trim word 0 is off", 0, Word(0), {0}},
        {"short trim is refused", 0, QByteArray(1, '\x80'), {}},
    };
    for (sStep const& s : steps) {
        Send(UWORD(PARAMETER_BASE + s.parameter), s.value);
        EXPECT_EQ(Written(), s.written) << s.what;
        // The sender is not echoed; the channel object is.
        EXPECT_TRUE(mPage->Received().isEmpty()) << s.what;
        EXPECT_EQ(Announced(), (std::vector<std::pair<UWORD, std::string>>{
                                   {s.parameter, s.value.toHex().toStdString()}}))
            << s.what;
    }
    EXPECT_EQ(Object().GetTrim(), 0);
    EXPECT_FALSE(Object().GetPolarity());
    EXPECT_FALSE(Object().GetMute());
    EXPECT_TRUE(Object().GetPreAmpCompensation());
    EXPECT_TRUE(mLog.HasError("parameter 0 of 1 bytes"));
}

// Compensation follows the mic pre's deltas: the trim stops at +-24 dB while the running
// trim goes on; every step announces the trim and writes it unless muted. A trim that is
// off stays off, and no run of steps turns the trim round.
TEST_F(DigitalAttenuatorTest, PreAmpCompensation)
{
    auto delta = [&](int value) {
        Send(cDigitalAttenuator::M_PRE_AMP_COMPENSATION_DELTA, Word(UWORD(SWORD(value))));
    };
    delta(-6 * 256);
    EXPECT_EQ(Object().GetTrimGain(), 0) << "compensation off: nothing";
    EXPECT_TRUE(Announced().empty());
    EXPECT_TRUE(Written().empty());

    Send(PARAMETER_BASE + 3, QByteArray(1, '\1'));
    struct sStep {
        int delta;
        SWORD trim;
        SWORD running;
    } const steps[] = {
        {-6 * 256, -1536, -1536}, {-12 * 256, -4608, -4608}, {-12 * 256, -6144, -7680},
        {10 * 256, -5120, -5120}, {20 * 256, 0, 0},          {32512, 6144, 32512},
        {32512, 6144, 32767},     {-32768, -1, -1},          {1, 0, 0},
    };
    for (sStep const& s : steps) {
        delta(s.delta);
        EXPECT_EQ(Object().GetTrimGain(), s.trim) << s.delta;
        EXPECT_EQ(Object().GetRunningTrim(), s.running) << s.delta;
        EXPECT_EQ(Announced(), (std::vector<std::pair<UWORD, std::string>>{
                                   {0, Word(GainToUWORD(s.trim)).toHex().toStdString()}}))
            << s.delta;
        EXPECT_EQ(Written(), std::vector<ULONG>{cDigitalAttenuator::Coefficient(s.trim, false, false)}) << s.delta;
    }

    // Muted: the trim follows, nothing is written.
    Send(PARAMETER_BASE + 2, QByteArray(1, '\1'));
    Written();
    delta(-3 * 256);
    EXPECT_EQ(Object().GetTrimGain(), -3 * 256);
    EXPECT_TRUE(Written().empty());
    Send(PARAMETER_BASE + 2, QByteArray(1, '\0'));
    EXPECT_EQ(Written(), std::vector<ULONG>{cDigitalAttenuator::Coefficient(-3 * 256, false, false)});

    // An off trim is not brought up by a step of the mic pre.
    Send(PARAMETER_BASE + 0, Word(0));
    Written();
    delta(-20 * 256);
    delta(-20 * 256);
    EXPECT_EQ(Object().GetTrimGain(), GAIN_OFF);
    EXPECT_EQ(Object().GetRunningTrim(), GAIN_OFF);
    EXPECT_EQ(Written(), (std::vector<ULONG>{0, 0}));

    mLog.Clear();
    Send(PARAMETER_BASE + 0, Word(GainToUWORD(0)));
    Written();
    Send(cDigitalAttenuator::M_PRE_AMP_COMPENSATION_DELTA, QByteArray(1, '\xF0'));
    EXPECT_EQ(Object().GetTrimGain(), 0);
    EXPECT_TRUE(Announced().empty());
    EXPECT_TRUE(Written().empty());
    EXPECT_TRUE(mLog.HasError("compensation step of 1 bytes"));
}

// Status: 11 answers the 7-byte record; a short or foreign record changes nothing; an
// identical one writes nothing and informs nobody; a different one is written once and all
// four parameters are announced; 14 is ignored while the recall filter protects the trim.
TEST_F(DigitalAttenuatorTest, StatusRecords)
{
    Send(PARAMETER_BASE + 0, Word(GainToUWORD(3 * 256)));
    Send(PARAMETER_BASE + 1, QByteArray(1, '\1'));
    Send(M_ALL_GET_CURRENT_STORE);
    EXPECT_EQ(Reply(), (std::pair<UWORD, std::string>{M_REPLY_OK, "01030001000000"}));
    Written();

    for (QByteArray const& bad : {QByteArray(), QByteArray::fromHex("01"), QByteArray::fromHex("01ff000100"),
                                  QByteArray::fromHex("01ff0001000000").left(6), QByteArray::fromHex("02ff0001000000"),
                                  QByteArray::fromHex("00ff0001000000")}) {
        mLog.Clear();
        Send(M_ALL_SET_CURRENT_STORE, bad);
        EXPECT_EQ(Object().GetTrimGain(), 3 * 256) << bad.toHex().toStdString();
        EXPECT_TRUE(Object().GetPolarity());
        EXPECT_TRUE(Announced().empty());
        EXPECT_TRUE(Written().empty());
        EXPECT_FALSE(mLog.Errors().isEmpty()) << bad.toHex().toStdString();
    }
    EXPECT_TRUE(mLog.HasError("Mismatched version numbers"));

    Send(M_ALL_SET_CURRENT_STORE, Status(3 * 256, 1, 0));
    EXPECT_TRUE(Announced().empty());
    EXPECT_TRUE(Written().empty());

    Send(M_ALL_SET_CURRENT_STORE, Status(-2 * 256, 0, 0));
    EXPECT_EQ(Written(), std::vector<ULONG>{cDigitalAttenuator::Coefficient(-512, false, false)});
    EXPECT_EQ(Announced(), (std::vector<std::pair<UWORD, std::string>>{{0, "7e00"}, {1, "00"}, {2, "00"}, {3, "00"}}));
    EXPECT_EQ(Object().GetRunningTrim(), -512);

    mDriver->SetRecallFilter(true);
    Send(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Status(12 * 256, 0, 1));
    EXPECT_EQ(Object().GetTrimGain(), -512) << "a protected trim ignores a scene";
    EXPECT_TRUE(Written().empty());
    Send(M_ALL_SET_CURRENT_STORE, Status(12 * 256, 0, 1));
    EXPECT_EQ(Object().GetTrimGain(), 12 * 256) << "10 applies whatever the filter says";
    EXPECT_TRUE(Object().GetMute());
    EXPECT_EQ(Written(), (std::vector<ULONG>{0}));
    mDriver->SetRecallFilter(false);
    Send(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Status(12 * 256, 0, 0));
    EXPECT_FALSE(Object().GetMute());

    // A new sync link is answered with each parameter in its own form.
    cRecordingNetObject late("Late Page", 4);
    for (UWORD p = 0; p < 4; ++p)
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(NAME, UWORD(PARAMETER_BASE + p), "Late Page", UWORD(PARAMETER_BASE + p), true),
            false);
    ASSERT_TRUE(PumpUntilLinked());
    std::vector<std::pair<UWORD, std::string>> answers;
    for (auto const& r : late.Received())
        if (r.method >= PARAMETER_BASE)
            answers.push_back({UWORD(r.method - PARAMETER_BASE), r.data.toHex().toStdString()});
    EXPECT_EQ(answers, (std::vector<std::pair<UWORD, std::string>>{{0, "8c00"}, {1, "00"}, {2, "00"}, {3, "00"}}));
}

// 18 switches tracking and clears the changed flag; while nothing changed, 15 answers an
// empty 3, otherwise the status. Parameter messages and status records count as changes;
// MIDI and compensation steps do not.
TEST_F(DigitalAttenuatorTest, SceneChangeTracking)
{
    Send(PARAMETER_BASE + 3, QByteArray(1, '\1'));
    Send(M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
    EXPECT_EQ(Reply(), (std::pair<UWORD, std::string>{M_REPLY_OK, "01000000000000"})) << "not tracking: the status";

    Send(M_CURRENT_STORE_TRACKING_CHANGES, QByteArray(1, '\1'));
    EXPECT_TRUE(mPage->Received().isEmpty()) << "18 is not answered";
    mDriver->MIDITrim(GainToUWORD(5 * 256));
    Send(cDigitalAttenuator::M_PRE_AMP_COMPENSATION_DELTA, Word(UWORD(SWORD(-256))));
    Send(M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
    EXPECT_EQ(Reply(), (std::pair<UWORD, std::string>{M_REPLY_FAIL, ""}));
    EXPECT_EQ(Object().GetTrimGain(), 4 * 256);

    struct sChange {
        UWORD method;
        QByteArray data;
        char const* status;
    } const changes[] = {
        {PARAMETER_BASE + 0, Word(GainToUWORD(256)), "01010000000000"},
        {PARAMETER_BASE + 1, QByteArray(1, '\1'), "01010001000000"},
        {PARAMETER_BASE + 2, QByteArray(1, '\0'), "01010001000000"},
        {M_ALL_SET_CURRENT_STORE, Status(256, 1, 0), "01010001000000"},
    };
    for (sChange const& c : changes) {
        Send(M_CURRENT_STORE_TRACKING_CHANGES, QByteArray(1, '\1'));
        Send(M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
        EXPECT_EQ(Reply().first, M_REPLY_FAIL) << c.method;
        Send(c.method, c.data);
        Send(M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
        EXPECT_EQ(Reply(), (std::pair<UWORD, std::string>{M_REPLY_OK, c.status})) << c.method << ": a change, even to the same value";
    }
    Send(M_CURRENT_STORE_TRACKING_CHANGES, QByteArray(1, '\0'));
    Send(M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
    EXPECT_EQ(Reply().first, M_REPLY_OK);
    mLog.Clear();
    Send(M_CURRENT_STORE_TRACKING_CHANGES);
    EXPECT_TRUE(mLog.HasError("tracking request without data"));
}

// Defaults (12) keep the compensation, reset clears it; a MIDI trim is applied and
// announced; the settings are found again after a rebuild over the same store file, their
// coefficient written at once; a rebuild with reset, or a damaged sentinel, starts from the
// defaults.
TEST_F(DigitalAttenuatorTest, DefaultsResetAndStoredSettings)
{
    Send(PARAMETER_BASE + 0, Word(GainToUWORD(-9 * 256)));
    Send(PARAMETER_BASE + 1, QByteArray(1, '\1'));
    Send(PARAMETER_BASE + 3, QByteArray(1, '\1'));
    Written();

    Send(M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    EXPECT_EQ(Announced(), (std::vector<std::pair<UWORD, std::string>>{{0, "8000"}, {1, "00"}, {2, "00"}, {3, "01"}}));
    EXPECT_EQ(Written(), std::vector<ULONG>{0x0404DE60});
    mDriver->Reset();
    EXPECT_FALSE(Object().GetPreAmpCompensation());

    mDriver->MIDITrim(GainToUWORD(-4 * 256));
    Pump();
    EXPECT_EQ(mDriver->GetTrim(), GainToUWORD(-4 * 256));
    EXPECT_EQ(Object().GetRunningTrim(), -4 * 256);
    EXPECT_EQ(mChannel->ReceivedWithMethod(PARAMETER_BASE + 0).last().data, Word(GainToUWORD(-4 * 256)));

    Send(PARAMETER_BASE + 2, QByteArray(1, '\1'));
    Send(PARAMETER_BASE + 3, QByteArray(1, '\1'));
    Written();
    Build();
    EXPECT_TRUE(Object().Cells().WereValid());
    EXPECT_EQ(Object().GetTrimGain(), -4 * 256);
    EXPECT_EQ(Object().GetRunningTrim(), -4 * 256);
    EXPECT_TRUE(Object().GetMute());
    EXPECT_TRUE(Object().GetPreAmpCompensation());
    EXPECT_EQ(Written(), std::vector<ULONG>{0}) << "the stored (muted) settings are written at construction";
    // The stored trim is the gain in 1/256 dB.
    qint64 const trimCell = Object().Cells().OffsetOf(Object().Cells().Cell(0));
    ASSERT_GE(trimCell, 0);
    EXPECT_EQ(SWORD(ReadCellWord(mStore->StartAddress() + trimCell)), -4 * 256);
    Object().Refresh();
    EXPECT_EQ(Written(), std::vector<ULONG>{0});

    Build(true);
    EXPECT_EQ(Object().GetTrimGain(), 0);
    EXPECT_FALSE(Object().GetMute());
    EXPECT_FALSE(Object().GetPreAmpCompensation());
    EXPECT_EQ(Written(), std::vector<ULONG>{0x0404DE60});

    Send(PARAMETER_BASE + 0, Word(GainToUWORD(7 * 256)));
    mStore->StartAddress()[Object().Cells().FirstOffset()] ^= 0xFF;
    Build();
    EXPECT_FALSE(Object().Cells().WereValid());
    EXPECT_EQ(Object().GetTrimGain(), 0);
}

}  // namespace test_digital_attenuator
