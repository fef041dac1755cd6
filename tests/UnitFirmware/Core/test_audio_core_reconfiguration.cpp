// The audio core after start-up: mixer-configuration and stereo changes rebuild exactly the
// objects a fresh build of the new configuration has (nothing left behind, nothing twice),
// the rebuilt mix channels take the cells of the ones they replace, recall filters reach
// their objects, and the MIDI manager's requests are answered through the router.
#include "AudioCoreTestUnit.h"
#include "RecordingNetObject.h"

#include <algorithm>
#include <functional>

#include "UnitFirmware/Core/Inputs/AnalogueInput.h"
#include "UnitFirmware/Core/Inputs/DigitalAttenuator.h"
#include "UnitFirmware/Core/Inputs/InputChannel.h"
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"
#include "UnitFirmware/Core/Mixing/MultiPriorityDucker.h"
#include "UnitFirmware/Core/Processing/Insert.h"
#include "UnitFirmware/Core/Processing/MixChannel.h"
#include "UnitFirmware/Core/Processing/Compressor.h"
#include "UnitFirmware/Core/Processing/SideChainPEQ.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/Routing/OutputPolarity.h"
#include "UnitFirmware/Core/Mixing/SourceSelectorController.h"
#include "UnitFirmware/Core/Mixing/AmbientNoiseCompensator.h"
#include "UnitFirmware/Core/Mixing/AutoMicMixer.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusTavlexDriver.h"
#include "UnitFirmware/Core/Processing/Crossover.h"
#include "UnitFirmware/Core/Processing/XOverLevelControl.h"
#include "StandInNetObject.h"

#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/ValueConversions.h"

#include <gtest/gtest.h>

namespace test_audio_core_reconfiguration {


// The stand-in channel object behind a chain's block (null once the block is real).
inline cStandInNetObject* StandIn(cProcessingBlock* block)
{
    return block ? dynamic_cast<cStandInNetObject*>(block->GetAudioObject()) : nullptr;
}

namespace {

class AudioCoreReconfiguration : public cAudioCoreFixture
{
protected:
    // What a fresh build of layout registers (built and destroyed again on the same store).
    std::set<std::string> FreshNames(sTestLayout const& layout)
    {
        Build(layout);
        std::set<std::string> names = CoreNames();
        Destroy();
        return names;
    }

    void ChangeConfiguration(sTestLayout const& layout)
    {
        SyscallMessagesPollLock();
        mCore->MixerConfigAboutToChange();
        ApplyLayout(*mConfiguration, layout);
        mCore->MixerConfigChanged();
        SyscallMessagesPollUnLock();
    }

    // The offsets of every cell the store gives out while f runs, in order.
    static std::vector<quint64> Allocations(std::function<void()> const& f)
    {
        std::vector<quint64> offsets;
        cNonVolatileStorageManager::SetAllocationObserver(
            [&offsets](cNonVolatileStorageManager const&, quint64 offset, size_t) { offsets.push_back(offset); });
        f();
        cNonVolatileStorageManager::SetAllocationObserver(nullptr);
        return offsets;
    }

    cStandInNetObject* Object(char const* name)
    {
        UWORD handle = gRegistryRouter->FindHandle(name);
        return handle == INVALID_HANDLE ? nullptr : dynamic_cast<cStandInNetObject*>(gRegistryRouter->GetObject(handle));
    }
};

sTestLayout Layout(UBYTE zones, std::set<int> zonePairs, std::vector<std::pair<int, int>> ways,
                   std::set<int> inputPairs = {})
{
    sTestLayout layout;
    layout.mChannels = 64;
    layout.mZones = zones;
    layout.mZonePairs = zonePairs;
    layout.mXOverWays = ways;
    layout.mInputPairs = inputPairs;
    return layout;
}

TEST_F(AudioCoreReconfiguration, AMixerConfigurationChangeRebuildsTheZoneSideAsAFreshBuild)
{
    std::vector<sTestLayout> sequence = {
        Layout(4, {}, {{0, 3}}),
        Layout(8, {0, 2}, {}),
        Layout(3, {0}, {{0, 2}, {1, 2}, {2, 4}}),
        Layout(52, {}, {}),
        Layout(1, {}, {{0, 4}}),
    };
    std::vector<std::set<std::string>> expected;
    for (sTestLayout const& layout : sequence)
        expected.push_back(FreshNames(layout));

    std::vector<quint64> const built = Allocations([&] { Build(sequence[0]); });
    const quint64 mark = mCore->GetMixChannelStorageMark();
    const quint64 next = mStorage->NextFreeOffset();
    // The mix channels' cells are the first the build gave out from the mark on.
    auto const first = std::find_if(built.begin(), built.end(), [mark](quint64 o) { return o >= mark; });
    ASSERT_NE(first, built.end());

    for (size_t i = 1; i < sequence.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<quint64> const rebuilt = Allocations([&] { ChangeConfiguration(sequence[i]); });
        EXPECT_EQ(CoreNames(), expected[i]);
        EXPECT_EQ(mCore->GetMixChannelStorageMark(), mark);
        // Every layout has as many mix channels, and the rebuilt ones take exactly the cells
        // the first build gave them: nothing of the objects stored after them is touched.
        ASSERT_LE(rebuilt.size(), size_t(built.end() - first));
        EXPECT_EQ(rebuilt, std::vector<quint64>(first, first + long(rebuilt.size())));
        EXPECT_FALSE(rebuilt.empty());
        EXPECT_EQ(mStorage->NextFreeOffset(), next);
    }
}

// The last zone marked as the left of a pair whose right zone is beyond the zone count is
// built mono, its crossover too: nothing links to the right zone's way objects, which are
// never made, so the system builder ends idle with every link made, at a build and at a
// change of configuration.
TEST_F(AudioCoreReconfiguration, ALoneLeftZonesCrossoverLinksOnlyItsOwnWays)
{
    struct sCase {
        sTestLayout layout;
        int zone;
    };
    for (sCase const& c : {sCase{Layout(1, {0}, {{0, 2}}), 0}, sCase{Layout(3, {1}, {{2, 1}}), 2}}) {
        SCOPED_TRACE(c.zone);
        for (bool change : {false, true}) {
            SCOPED_TRACE(change ? "changed to" : "built");
            if (change) {
                Build(Layout(4, {}, {}));
                ASSERT_TRUE(PumpUntilLinked(1000));
                mLog.Clear();
                ChangeConfiguration(c.layout);
            } else {
                Build(c.layout);
            }
            ASSERT_TRUE(PumpUntilLinked(1000));
            EXPECT_FALSE(gSystemBuilder->IsWaitingForLocalObject());
            EXPECT_FALSE(mLog.HasError("Can't find")) << mLog.Errors().join("\n").toStdString();
            EXPECT_FALSE(mLog.HasError("for the crossover"));
            ASSERT_NE(mCore->GetXOverIntermediate(c.zone), nullptr);
            EXPECT_FALSE(mCore->GetXOverIntermediate(c.zone)->IsStereo());
            mLog.Clear();
        }
    }
}

// A rebuilt zone side starts from its blocks' defaults (the top object restores the current
// settings afterwards with method 10); the cells are the same, so a limiter set before the
// change is back at its default, not at some other object's value.
TEST_F(AudioCoreReconfiguration, RebuiltMixChannelsStartFromTheirDefaults)
{
    Build(Layout(4, {}, {}));
    ASSERT_TRUE(PumpUntilLinked(1000));
    int pages = 0;
    // The threshold a new subscriber is answered with (a sync link to a new page).
    auto threshold = [&](char const* name) {
        cRecordingNetObject page(("Limiter Page " + std::to_string(++pages)).c_str(), 1);
        QByteArray link = QByteArray::fromHex("0000") + QByteArray(2, '\0') + QByteArray::fromHex("1000") +
                          QByteArray::fromHex("1000") + QByteArray::fromHex("0001");
        link[2] = char(page.GetHandle() >> 8);
        link[3] = char(page.GetHandle() & 0xFF);
        page.Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle(name), M_OBJECT_ADD_TO_INFORM_LIST, link);
        Pump();
        auto const values = page.ReceivedWithMethod(PARAMETER_BASE + 0);
        QByteArray const value = values.isEmpty() ? QByteArray() : values.last().data;
        page.Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle(name), M_OBJECT_REMOVE_FROM_INFORM_LIST, link);
        Pump();
        return value;
    };
    QByteArray const byDefault = threshold("Limiter, Zone 03");
    ASSERT_FALSE(byDefault.isEmpty());
    // A limiter threshold of -6 dB on zone 3.
    QByteArray const changed = QByteArray::fromHex("7a00");
    ASSERT_NE(byDefault, changed);
    {
        cRecordingNetObject page("Limiter Setter", 1);
        page.Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle("Limiter, Zone 03"), PARAMETER_BASE + 0, changed);
        Pump();
    }
    EXPECT_EQ(threshold("Limiter, Zone 03"), changed);

    // Each change is linked before the next, as on the unit.
    ChangeConfiguration(Layout(6, {}, {{0, 2}}));
    ASSERT_TRUE(PumpUntilLinked(1000));
    ChangeConfiguration(Layout(4, {}, {}));
    ASSERT_TRUE(PumpUntilLinked(1000));
    EXPECT_EQ(threshold("Limiter, Zone 03"), byDefault);
    EXPECT_EQ(threshold("Limiter, Zone 04"), byDefault);
}

// The zones' mix channels are rebuilt with force-defaults over their own cells; a spare
// mix is built without it and finds its stored insert settings again.
TEST_F(AudioCoreReconfiguration, ASpareMixKeepsItsStoredInsertWhileTheZonesStartFromDefaults)
{
    Build(Layout(4, {}, {}));
    ASSERT_TRUE(PumpUntilLinked(1000));
    auto insert = [&](int mix) {
        return dynamic_cast<cInsertDriver*>(mCore->GetMixChannel(mix)->GetBlock(cMixChannel::BLOCK_INSERT));
    };
    ASSERT_NE(insert(2), nullptr);
    ASSERT_NE(insert(10), nullptr);
    qint64 const zoneCells = insert(2)->GetInsert()->Cells().FirstOffset();
    qint64 const spareCells = insert(10)->GetInsert()->Cells().FirstOffset();
    SyscallMessagesPollLock();
    for (int mix : {2, 10}) {
        insert(mix)->GetInsert()->InsertBypass(true);
        EXPECT_TRUE(insert(mix)->GetInsert()->InsertLevelMode(INSERT_LEVEL_ANALOGUE));
    }
    SyscallMessagesPollUnLock();

    ChangeConfiguration(Layout(6, {}, {{0, 2}}));
    ASSERT_TRUE(PumpUntilLinked(1000));
    ChangeConfiguration(Layout(4, {}, {}));
    ASSERT_TRUE(PumpUntilLinked(1000));
    ASSERT_NE(insert(2), nullptr);
    EXPECT_EQ(insert(2)->GetInsert()->Cells().FirstOffset(), zoneCells);
    EXPECT_FALSE(insert(2)->GetInsert()->GetBypass());
    EXPECT_EQ(insert(2)->GetInsert()->GetLevelMode(), INSERT_LEVEL_DIGITAL);
    ASSERT_NE(insert(10), nullptr);
    EXPECT_EQ(insert(10)->GetInsert()->Cells().FirstOffset(), spareCells);
    EXPECT_TRUE(insert(10)->GetInsert()->GetBypass());
    EXPECT_EQ(insert(10)->GetInsert()->GetLevelMode(), INSERT_LEVEL_ANALOGUE);
}

TEST_F(AudioCoreReconfiguration, AStereoChangeRebuildsThePairAsAFreshBuild)
{
    struct sCase {
        const char* mLabel;
        sTestLayout mFrom;
        sTestLayout mTo;
        bool mInput;
        UBYTE mPair;
    };
    std::vector<sCase> cases = {
        {"join inputs 3+4", Layout(4, {}, {}), Layout(4, {}, {}, {1}), true, 1},
        {"split inputs 1+2", Layout(4, {}, {}, {0}), Layout(4, {}, {}), true, 0},
        {"join zones 1+2", Layout(4, {}, {}), Layout(4, {0}, {}), false, 0},
        {"split zones 3+4", Layout(4, {1}, {}), Layout(4, {}, {}), false, 1},
        {"join zones 1+2 with crossovers", Layout(4, {}, {{0, 2}, {1, 2}}), Layout(4, {0}, {{0, 2}, {1, 2}}), false, 0},
        {"split zones 1+2 with crossovers", Layout(4, {0}, {{0, 3}, {1, 3}}), Layout(4, {}, {{0, 3}, {1, 3}}), false, 0},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.mLabel);
        std::set<std::string> expected = FreshNames(c.mTo);
        Build(c.mFrom);
        SyscallMessagesPollLock();
        ApplyLayout(*mConfiguration, c.mTo);
        if (c.mInput)
            mCore->InputStereoChanged(c.mPair);
        else
            mCore->ZoneStereoChanged(c.mPair);
        SyscallMessagesPollUnLock();
        EXPECT_EQ(CoreNames(), expected);
    }
}

TEST_F(AudioCoreReconfiguration, JoiningResetsBothInputsAndLinksTheAttenuatorsSplittingKeepsSettings)
{
    Build(Layout(4, {}, {}));
    ASSERT_TRUE(PumpUntilLinked(50));
    auto attenuator = [](char const* name) {
        UWORD handle = gRegistryRouter->FindHandle(name);
        return handle == INVALID_HANDLE ? nullptr : dynamic_cast<cDigitalAttenuator*>(gRegistryRouter->GetObject(handle));
    };
    cDigitalAttenuator* first = attenuator("Digital Attenuator Input Channel 01");
    cDigitalAttenuator* second = attenuator("Digital Attenuator Input Channel 02");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const UWORD defaultTrim = second->GetTrim();
    const UWORD linksBefore = first->GetNumberOfInformListItems(PARAMETER_BASE);
    const UWORD linksBefore3 = first->GetNumberOfInformListItems(PARAMETER_BASE + 3);

    SyscallMessagesPollLock();
    first->MIDITrim(0x9000);
    second->MIDITrim(0x7000);
    mConfiguration->SetInputStereoPair(0, true);
    mCore->InputStereoChanged(0);
    SyscallMessagesPollUnLock();
    ASSERT_TRUE(PumpUntilLinked(50));
    EXPECT_EQ(first->GetTrim(), defaultTrim);
    EXPECT_EQ(second->GetTrim(), defaultTrim);
    EXPECT_EQ(first->GetNumberOfInformListItems(PARAMETER_BASE), linksBefore + 1);
    EXPECT_EQ(first->GetNumberOfInformListItems(PARAMETER_BASE + 3), linksBefore3 + 1);

    // Joined, the first channel's trim reaches the second.
    SyscallMessagesPollLock();
    first->MIDITrim(0x9100);
    SyscallMessagesPollUnLock();
    Pump();
    EXPECT_EQ(second->GetTrim(), 0x9100);
    SyscallMessagesPollLock();
    mConfiguration->SetInputStereoPair(0, false);
    mCore->InputStereoChanged(0);
    SyscallMessagesPollUnLock();
    ASSERT_TRUE(PumpUntilLinked(50));
    EXPECT_EQ(first->GetTrim(), 0x9100);
    EXPECT_EQ(second->GetTrim(), 0x9100);
    EXPECT_EQ(first->GetNumberOfInformListItems(PARAMETER_BASE), linksBefore);
    EXPECT_EQ(first->GetNumberOfInformListItems(PARAMETER_BASE + 3), linksBefore3);
}

// A zone's compressor rebuilt by a mixer-configuration change starts from its defaults over
// the cells it finds (its stored layout stays where it was); an input's keeps its settings.
TEST_F(AudioCoreReconfiguration, RebuiltZoneCompressorsStartFromTheirDefaults)
{
    Build(Layout(4, {}, {}));
    ASSERT_TRUE(PumpUntilLinked(50));
    auto compressor = [](char const* name) {
        UWORD handle = gRegistryRouter->FindHandle(name);
        return handle == INVALID_HANDLE ? nullptr : dynamic_cast<cCompressor*>(gRegistryRouter->GetObject(handle));
    };
    cCompressor* zone = compressor("Compressor, Zone 03");
    cCompressor* input = compressor("Compressor Input Channel 03");
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(input, nullptr);
    const qint64 zoneCells = zone->Cells().FirstOffset();
    SyscallMessagesPollLock();
    cTWNetMessage m(2);
    m.mConnectionId = 0xFFFF;
    m.mMethod = PARAMETER_BASE + cCompressor::THRESHOLD;
    m.SetDataBufferUWORD(0x7000, 0);
    zone->EntrypointMessage(m);
    input->EntrypointMessage(m);
    SyscallMessagesPollUnLock();
    ASSERT_EQ(zone->GetThreshold(), -4096);

    ChangeConfiguration(Layout(4, {}, {{0, 2}}));
    ASSERT_TRUE(PumpUntilLinked(50));
    zone = compressor("Compressor, Zone 03");
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetThreshold(), -1536);
    EXPECT_EQ(zone->Cells().FirstOffset(), zoneCells);
    EXPECT_EQ(compressor("Compressor Input Channel 03")->GetThreshold(), -4096);
}

// A joined input pair's compressors and key filters follow their intermediates, which the
// audio core builds for the pair: the second channel takes what the first designs.
TEST_F(AudioCoreReconfiguration, AJoinedInputPairsCompressorsAndKeyFiltersFollowTheFirst)
{
    Build(Layout(4, {}, {}, {0}));
    ASSERT_TRUE(PumpUntilLinked(50));
    auto object = [](char const* name) {
        UWORD handle = gRegistryRouter->FindHandle(name);
        return handle == INVALID_HANDLE ? nullptr : gRegistryRouter->GetObject(handle);
    };
    auto* first = dynamic_cast<cCompressor*>(object("Compressor Input Channel 01"));
    auto* second = dynamic_cast<cCompressor*>(object("Compressor Input Channel 02"));
    auto* filter2 = dynamic_cast<cSideChainPEQNetObject*>(object("SCF Gate, Input Channel 02"));
    cNetObject* compressorIntermediate = object("Compressor Input Channel 01 - Intermediate");
    cNetObject* filterIntermediate = object("SCF Gate, Input Channel 01 - Intermediate");
    ASSERT_TRUE(first && second && filter2 && compressorIntermediate && filterIntermediate);
    EXPECT_EQ(object("Compressor Input Channel 02 - Intermediate"), nullptr);

    cRecordingNetObject page("Page", 64);
    auto send = [&](cNetObject* to, UWORD parameter, QByteArray const& data) {
        page.Send(LOCAL_CONNECTION_ID, to->GetHandle(), UWORD(PARAMETER_BASE + parameter), data);
        Pump();
    };
    send(compressorIntermediate, cCompressor::RATIO, QByteArray("\x00\x10", 2));
    EXPECT_EQ(first->GetRatio(), 16);
    EXPECT_EQ(second->GetRatio(), 16);
    send(compressorIntermediate, cCompressor::SC_BYPASSED, QByteArray(1, '\0'));
    EXPECT_FALSE(second->SideChain().IsBypassed());
    send(filterIntermediate, 8 + 1, QByteArray("\xA1\x62", 2));   // band 1 at 2 kHz
    EXPECT_EQ(filter2->Unit().GetBandFrequency(1), 0xA162);
    sSideChainBand const b = filter2->Unit().GetBand(1);
    auto* filter1 = dynamic_cast<cSideChainPEQNetObject*>(object("SCF Gate, Input Channel 01"));
    ASSERT_NE(filter1, nullptr);
    sSideChainBand const a = filter1->Unit().GetBand(1);
    EXPECT_TRUE(std::equal(std::begin(a.mWords), std::end(a.mWords), std::begin(b.mWords)));
}

TEST_F(AudioCoreReconfiguration, RecallFiltersReachTheirObjects)
{
    Build(Layout(6, {1}, {{2, 2}, {3, 2}}, {0}), cAudioCoreDM::ECHO_CANCELLER_MODULE);
    cUnitSceneSafesOrRecallFilter filter;
    for (auto& input : filter.mInputs)
        std::fill(std::begin(input.mFlags), std::end(input.mFlags), false);
    for (auto& mix : filter.mMixes)
        std::fill(std::begin(mix.mFlags), std::end(mix.mFlags), false);
    std::fill(std::begin(filter.mANC.mFlags), std::end(filter.mANC.mFlags), false);
    std::fill(std::begin(filter.mOther.mFlags), std::end(filter.mOther.mFlags), false);
    std::fill(std::begin(filter.mChannelMapper.mFlags), std::end(filter.mChannelMapper.mFlags), false);

    filter.mMixes[2].mFlags[sMixSceneSafeRecallFilter::SOURCE_SELECTOR] = true;   // pair 3+4 follows zone 3
    filter.mMixes[3].mFlags[sMixSceneSafeRecallFilter::SPEAKER_PROCESSING] = true;   // zone 4 keeps its own
    filter.mMixes[5].mFlags[sMixSceneSafeRecallFilter::SOURCE_SELECTOR] = true;
    filter.mMixes[7].mFlags[sMixSceneSafeRecallFilter::SOURCE_SELECTOR] = true;   // not a configured zone
    filter.mInputs[0].mFlags[sInputSceneSafeRecallFilter::PEQ] = true;   // pair 1+2 follows input 1
    filter.mInputs[3].mFlags[sInputSceneSafeRecallFilter::PEQ] = true;
    filter.mANC.mFlags[40] = true;
    filter.mOther.mFlags[sOtherSceneSafeRecallFilter::AUTO_MIC_MIXERS] = true;
    filter.mOther.mFlags[sOtherSceneSafeRecallFilter::OUTPUT_POLARITY] = true;
    filter.mOther.mFlags[sOtherSceneSafeRecallFilter::PRIORITY_INPUT_SETTINGS] = true;
    filter.mChannelMapper.mFlags[sChannelMapperSceneSafeRecallFilter::INSERT_PATCH] = true;

    const bool spareBefore = mCore->GetSourceSelectorController(7)->GetRecallFilter();
    SyscallMessagesPollLock();
    mCore->SetRecallFilters(filter);
    SyscallMessagesPollUnLock();

    struct sCheck {
        const char* mWhat;
        bool mActual;
        bool mExpected;
    };
    auto inputPEQ = [this](int n) {
        cProcessingBlock* block = mCore->GetInputChannel(n)->GetBlock(cInputChannel::BLOCK_PARAMETRIC_EQ);
        auto* object = block ? dynamic_cast<cProcessingObject*>(block->GetAudioObject()) : nullptr;
        EXPECT_NE(object, nullptr);
        return object && object->GetRecallFilter();
    };
    std::vector<sCheck> checks = {
        {"input 1 PEQ", inputPEQ(0), true},
        {"input 2 PEQ (second of the pair)", inputPEQ(1), true},
        {"input 3 PEQ", inputPEQ(2), false},
        {"input 4 PEQ", inputPEQ(3), true},
        {"source selector 3", mCore->GetSourceSelectorController(2)->GetRecallFilter(), true},
        {"source selector 4 (second of the pair)", mCore->GetSourceSelectorController(3)->GetRecallFilter(), true},
        {"source selector 6", mCore->GetSourceSelectorController(5)->GetRecallFilter(), true},
        {"source selector 1", mCore->GetSourceSelectorController(0)->GetRecallFilter(), false},
        {"source selector 8 (no zone: untouched)", mCore->GetSourceSelectorController(7)->GetRecallFilter(),
         spareBefore},
        {"crossover levels 3", mCore->GetXOverLevelControl(2)->IsRecallProtected(), false},
        {"crossover levels 4 (own flag)", mCore->GetXOverLevelControl(3)->IsRecallProtected(), true},
        {"noise compensator 41", mCore->GetAmbientNoiseCompensator(40)->GetRecallFilter(), true},
        {"noise compensator 40", mCore->GetAmbientNoiseCompensator(39)->GetRecallFilter(), false},
        {"automatic mic mixer", mCore->GetAutoMicMixer()->IsRecallProtected(), true},
        {"output polarity", mCore->GetChannelMapper()->GetOutputPolarity()->IsRecallProtected(), true},
        {"ducker priority settings", mCore->GetMultiPriorityDucker()->IsOtherAreaProtected(), true},
        {"router insert patch",
         mCore->GetChannelMapper()->GetRecallFilter().mFlags[sChannelMapperSceneSafeRecallFilter::INSERT_PATCH], true},
        {"router input patch",
         mCore->GetChannelMapper()->GetRecallFilter().mFlags[sChannelMapperSceneSafeRecallFilter::INPUT_PATCH], false},
    };
    for (sCheck const& c : checks)
        EXPECT_EQ(c.mActual, c.mExpected) << c.mWhat;

    // The unit's own mic pres take their twelve flags.
    filter.mUnitMicPres[4].mFlags[0] = true;
    filter.mUnitMicPres[5].mFlags[0] = false;
    SyscallMessagesPollLock();
    mCore->SetRecallFilters(filter);
    SyscallMessagesPollUnLock();
    ASSERT_NE(mMicPre->GetAnalogueInput(4), nullptr);
    EXPECT_TRUE(mMicPre->GetAnalogueInput(4)->GetRecallFilter());
    EXPECT_FALSE(mMicPre->GetAnalogueInput(5)->GetRecallFilter());
}

// The input-channel patch as a message to the router: every input from the unit's own mic
// pre n % 12, except those given.
void PatchInputs(cChannelMapper& router, std::vector<std::pair<int, sAudioSource>> const& sources)
{
    const int inputs = router.GetNumberOfInputs();
    cTWNetMessage message(UWORD(3 * inputs));
    message.mMethod = cChannelMapperBase::MethodForPatchType(cChannelMapperBase::INPUT_CHANNEL_PATCH);
    message.SetLength(UWORD(3 * inputs));
    for (int n = 0; n < inputs; ++n) {
        sAudioSource source(AUDIO_SOURCE_LOCAL_INPUT, UWORD(n % 12));
        for (auto const& s : sources)
            if (s.first == n)
                source = s.second;
        message.SetDataBufferUBYTE(UBYTE(source.mSourceType), 3 * n);
        message.SetDataBufferUWORD(source.mSourceNumber, 3 * n + 1);
    }
    router.EntrypointMessage(message);
}

TEST_F(AudioCoreReconfiguration, MIDIMicPreRequestsGoThroughTheRouter)
{
    Build(Layout(4, {}, {}));
    cChannelMapper* router = mCore->GetChannelMapper();
    cUnitMIDIManager* midi = mCore->GetMIDIManager();
    ASSERT_NE(midi, nullptr);
    SyscallMessagesPollLock();
    PatchInputs(*router, {{1, sAudioSource(AUDIO_SOURCE_PLAYBACK, 0)},
                          {2, sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 7)},
                          {3, sAudioSource(AUDIO_SOURCE_IO_PORT_INPUT, 5)}});
    ASSERT_EQ(router->GetInputChannelSource(2), sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 7));

    // Input 3 is fed by mic pre 8: gain, pad and phantom power reach that analogue input.
    mCore->MIDIInputMicPreGain(2, 30 * 256);
    mCore->MIDIInputMicPrePad(2, true);
    mCore->MIDIInputMicPrePP(2, true);
    cAnalogueInput* pre8 = mMicPre->GetAnalogueInput(7);
    ASSERT_NE(pre8, nullptr);
    EXPECT_TRUE(pre8->GetPad());
    EXPECT_TRUE(pre8->GetPhantomPower());
    mCore->MIDIGetMicPreGain(2);
    mCore->MIDIGetMicPrePad(2);
    mCore->MIDIGetMicPrePP(2);
    EXPECT_EQ(midi->GetMicPreGain(2), cUnitMIDIManager::MicPreGainToMIDIByte(pre8->GetGain()));
    EXPECT_TRUE(midi->GetMicPrePad(2));
    EXPECT_TRUE(midi->GetMicPrePP(2));

    // Input 2 is fed by playback: nothing changes and nothing is sent.
    const UBYTE before = midi->GetMicPreGain(1);
    mCore->MIDIInputMicPrePad(1, true);
    mCore->MIDIGetMicPreGain(1);
    mCore->MIDIGetMicPrePad(1);
    EXPECT_EQ(midi->GetMicPreGain(1), before);
    EXPECT_FALSE(midi->GetMicPrePad(1));
    EXPECT_FALSE(mMicPre->GetAnalogueInput(1)->GetPad());

    // Input 4 is fed by port 6 of the Port B expander link: that analogue input answers.
    cPortBPlusTavlexDriver* portB = mCore->GetPortBPlusTavlexDriver();
    ASSERT_NE(portB, nullptr);
    ASSERT_NE(portB->GetAnalogueInput(5), nullptr);
    mCore->MIDIInputMicPrePad(3, true);
    mCore->MIDIGetMicPreGain(3);
    EXPECT_EQ(midi->GetMicPreGain(3), cUnitMIDIManager::MicPreGainToMIDIByte(portB->GetAnalogueInput(5)->GetGain()));
    EXPECT_TRUE(portB->GetAnalogueInput(5)->GetPad());

    // A change on mic pre 1 is reported for every input it feeds (inputs 1, 13, 25, ...).
    mCore->NewMicPreGain(AUDIO_SOURCE_LOCAL_INPUT, 0, 40 * 256);
    for (int n = 0; n < 64; ++n) {
        sAudioSource source = router->GetInputChannelSource(UBYTE(n));
        bool fed = source == sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 0);
        EXPECT_EQ(midi->GetMicPreGain(UBYTE(n)) == cUnitMIDIManager::MicPreGainToMIDIByte(40 * 256), fed) << n;
    }
    SyscallMessagesPollUnLock();
}

TEST_F(AudioCoreReconfiguration, MIDITrimAndSourceSelectorRequests)
{
    sTestLayout layout;
    layout.mChannels = 16;
    layout.mZones = 8;
    Build(layout);
    cUnitMIDIManager* midi = mCore->GetMIDIManager();
    SyscallMessagesPollLock();
    mCore->MIDIInputTrim(5, 0x8A00);
    mCore->MIDISendInputTrim(5);
    EXPECT_EQ(midi->GetInputTrim(5), cUnitMIDIManager::CCTrimValueToMIDIByte(0x8A00));
    EXPECT_EQ(mCore->GetInputChannel(5)->GetTrim(), 0x8A00);
    mCore->MIDISendInputTrim(40);   // no such input on this unit
    EXPECT_EQ(midi->GetInputTrim(40), cUnitMIDIManager::CCTrimValueToMIDIByte(cAudioCoreDM::NO_INPUT_TRIM));
    // Requests for zones the unit does not have do nothing.
    mCore->MIDINewSourceSelectorSource(3, 2);
    mCore->MIDINewSourceSelectorSource(20, 2);
    mCore->MIDIGetSourceSelectorSource(20);
    SyscallMessagesPollUnLock();
}

TEST_F(AudioCoreReconfiguration, NamesColoursAndInsertsAreBoundedByTheUnit)
{
    sTestLayout layout;
    layout.mChannels = 32;
    layout.mZones = 10;
    Build(layout);
    EXPECT_NE(mCore->GetInputChannelName(31), nullptr);
    EXPECT_EQ(mCore->GetInputChannelName(32), nullptr);
    EXPECT_NE(mCore->GetZoneChannelName(9), nullptr);
    EXPECT_EQ(mCore->GetZoneChannelName(10), nullptr);
    EXPECT_NE(mCore->GetControlGroupChannelName(31), nullptr);
    EXPECT_EQ(mCore->GetControlGroupChannelName(32), nullptr);
    EXPECT_EQ(mCore->GetZoneChannelColour(10), 0);

    mCore->AssignInputInsert2(4, true);
    EXPECT_TRUE(mCore->GetInputChannel(4)->IsInsert2Assigned());
    mCore->AssignZoneInsert(9, true);
    mCore->AssignZoneInsert(10, true);   // spare mix, not a zone
    EXPECT_TRUE(mCore->GetMixChannel(9)->IsInsertAssigned());
    EXPECT_FALSE(mCore->GetMixChannel(10)->IsInsertAssigned());
}

} // namespace

}  // namespace test_audio_core_reconfiguration
