// The unit's input, routing and mixing objects in their least form: values answered, passed
// on and kept in the store across a rebuild on the same file, new links given the current
// value, a stereo pair's channel objects, the intermediates' relaying to one or two
// channel objects, the stored layout of each object (cell order and sizes), the stored
// mixer configuration and the channel mapper.
#include "RecordingMixerConfigurationOwner.h"
#include "UnitFirmware/Core/ExpansionModuleType.h"
#include "UnitFirmware/Core/Inputs/DigitalAttenuator.h"
#include "UnitFirmware/Core/Inputs/InputChannel.h"
#include "UnitFirmware/Core/Mixing/MixerConfigurationNonVolatile.h"
#include "UnitFirmware/Core/Mixing/MixerConfigurationOwner.h"
#include "UnitFirmware/Core/Mixing/MultiPriorityDucker.h"
#include "UnitFirmware/Core/Processing/MixChannel.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/Routing/OutputPolarity.h"
#include "UnitFirmware/Core/Inputs/ZerodBInput.h"
#include "UnitFirmware/Core/Metering/ChromaticMeter.h"
#include "UnitFirmware/Core/Metering/SignalGenerator.h"
#include "UnitFirmware/Core/Metering/UnitMeteringRepeater.h"
#include "UnitFirmware/Core/Mixing/NameColourManager.h"
#include "UnitFirmware/Core/Processing/Compressor.h"
#include "UnitFirmware/Core/Processing/Delay.h"
#include "UnitFirmware/Core/Processing/DelaySettings.h"
#include "UnitFirmware/Core/Processing/DirectOutputGlobal.h"
#include "UnitFirmware/Core/Processing/Gate.h"
#include "UnitFirmware/Core/Processing/Insert.h"
#include "UnitFirmware/Core/Processing/Limiter.h"
#include "UnitFirmware/Core/Processing/StereoImage.h"
#include "UnitFirmware/Core/Processing/XOverLevelControl.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "RecordingNetObject.h"
#include "StandInNetObject.h"
#include "SyscallFixture.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/ValueConversions.h"

#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace test_standins {


// The stand-in channel object behind a chain's block (null once the block is real).
inline cStandInNetObject* StandIn(cProcessingBlock* block)
{
    return block ? dynamic_cast<cStandInNetObject*>(block->GetAudioObject()) : nullptr;
}

namespace {

// Passed to every open of the file in this fixture, so a reopened store has the size of the first
// one (2 MiB) and offsets taken before a restart still lie inside it.
constexpr qint64 kStoreSize = 0x200000;

// Takes ints so that values from 128 to 255 and shifted words can be listed without casts; the
// conversion to char keeps the low eight bits, so 0x94 becomes the byte 94 hex.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Message byte order, high byte first: Word(0x7800) gives 78 00. Cells in the store are in the
// processor's own order instead, which is why StoredWord does not use this.
QByteArray Word(UWORD w)
{
    return Bytes({w >> 8, w & 0xFF});
}

// Where each cell of a layout starts when the first is taken at offset: the unit's store
// starts every cell on an 8-byte boundary. The last entry is the end of the layout.
std::vector<quint64> CellStarts(quint64 offset, std::vector<size_t> const& cells)
{
    // The result has one entry more than cells. From offset 0, cells of 2, 1 and 4 bytes start at
    // 0, 8 and 16 and the last entry is 20.
    std::vector<quint64> starts;
    for (size_t size : cells) {
        // Rounding comes before a cell and not after it, so the end stays unrounded and can be
        // compared with NextFreeOffset directly; an object that follows an end of 20 starts at 24.
        offset = (offset + 7) / 8 * 8;
        starts.push_back(offset);
        offset += size;
    }
    starts.push_back(offset);
    return starts;
}

// Offsets count from StartAddress, and the caller must keep the two bytes inside the store. The
// copy through memcpy reads the word in native byte order without relying on the pointer's type.
UWORD StoredWord(cNonVolatileStorageManager& store, quint64 offset)
{
    UWORD w;
    std::memcpy(&w, store.StartAddress() + offset, sizeof(w));
    return w;
}

// Gives each test a store file in its own temporary directory and two recording objects: the page
// is the target of links, the controller sends the messages and gets the replies. With two senders
// a test can tell a change passed on to the page from one the page made itself.
class StandInTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        mPath = mDir.filePath("nv.bin");
        OpenStore();
        mPage = std::make_unique<cRecordingNetObject>("Stand-in Page", 64);
        mController = std::make_unique<cRecordingNetObject>("Stand-in Controller", 0);
    }
    void TearDown() override
    {
        // Takes down in the reverse order of SetUp: the net objects, then the store, and the base
        // fixture last. Objects built by a test are locals or inner-scope objects and are gone by
        // then.
        mController.reset();
        mPage.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    // A new manager on the same file: what a restart of the unit finds.
    void OpenStore()
    {
        // The old manager has to go first. Assigning the result of make_unique alone would build
        // the new manager while the old one still had the file open. Objects that use the old
        // store must be destroyed before this call, hence the inner scopes in the restart tests.
        mStore.reset();
        mStore = std::make_unique<cNonVolatileStorageManager>(mPath, kStoreSize, false, true);
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(mStore->IsValid());
    }
    // With sync left true the page is expected to get the source's current value as soon as the
    // link is made; tests that look at later changes pass false. The source text must be the exact
    // name the object was built with.
    void Link(char const* source, UWORD sourceMethod, UWORD pageMethod, bool sync = true)
    {
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(source, sourceMethod, "Stand-in Page", pageMethod, sync), false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // Pumps before returning, so a test can check the effect on the next line. Code that calls an
    // object directly, such as Reset, has to pump for itself.
    void Send(cNetObject const& to, UWORD method, QByteArray const& data)
    {
        mController->Send(LOCAL_CONNECTION_ID, to.GetHandle(), method, data);
        Pump();
    }
    // An empty array stands for no message at all, so a missing message fails a comparison with
    // expected bytes instead of reading past the end of an empty list.
    QByteArray LastTo(cRecordingNetObject& object, UWORD method)
    {
        auto const r = object.ReceivedWithMethod(method);
        return r.isEmpty() ? QByteArray() : r.last().data;
    }
    QByteArray Status(cNetObject const& object)
    {
        // Clearing first keeps an earlier reply from passing as the answer to this request; if the
        // object does not reply, the result is empty.
        mController->ClearReceived();
        Send(object, M_ALL_GET_CURRENT_STORE, QByteArray());
        return LastTo(*mController, M_REPLY_OK);
    }

    // Declared first and so destroyed last: the directory with the store file outlives the store
    // pointer.
    QTemporaryDir mDir;
    QString mPath;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cRecordingNetObject> mController;
};

// ---------------------------------------------------------------------------------------
// Values set by message are answered to a new link, passed on, and found again after a
// rebuild on the same store file; objects built first keep their cells.

TEST_F(StandInTest, ValuesSurviveARebuildOnTheSameFile)
{
    // Lives outside both scopes because the crossover levels of the first and the second build
    // refer to it.
    cMixerConfiguration configuration(64, 64);
    {
        // Cells are taken at the store's next free offset, so the order of construction decides
        // where each object's values lie. The second scope has to build the same four objects in
        // this same order, or they would look for their sentinels in each other's cells.
        cDelaySettings delay(*mStore);
        cXOverLevelControl levels("XOver Levels 01", *mStore, configuration, 0);
        cDigitalAttenuatorDriver attenuator("Digital Attenuator Input Channel 01", *mStore, nullptr, 3, false);
        cNameColourManager names("Input Channel Name Colour Manager", 64, 2, "Input ", *mStore, 1);
        Link("Delay Settings", PARAMETER_BASE + 3, PARAMETER_BASE + 0);
        // A temperature word is 0x8000 plus 256 per degree: 32768 + 20 * 256 = 37888.
        EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 0), Word(37888));   // 20 °C to start with

        Send(delay, PARAMETER_BASE + 3, Word(0x8000 + 25 * 256));
        Send(delay, PARAMETER_BASE + 1, Bytes({2}));
        Send(levels, PARAMETER_BASE + 2, Word(0x7000));
        // Polarities follow the four levels in the method numbers, so the polarity of index 2 is
        // method 4 + 2, just as its level above is method 2.
        Send(levels, PARAMETER_BASE + 6, Bytes({1}));
        Send(*attenuator.GetAudioObject(), PARAMETER_BASE + 0, Word(0x8000 - 6 * 256));
        // The explicit length keeps the two zero bytes, seven letters and two zeros making the
        // nine bytes of a name cell; without it the array would end at the first zero.
        Send(names, PARAMETER_BASE + 5, QByteArray("Lectern\0\0", 9));
        // Colour methods follow the 64 name methods, so this is the colour of the channel named on
        // the line before.
        Send(names, PARAMETER_BASE + 64 + 5, Bytes({7}));
        // The linked page was told of the change it did not make.
        EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 0), Word(0x8000 + 25 * 256));
    }
    OpenStore();
    {
        cDelaySettings delay(*mStore);
        cXOverLevelControl levels("XOver Levels 01", *mStore, configuration, 0);
        cDigitalAttenuatorDriver attenuator("Digital Attenuator Input Channel 01", *mStore, nullptr, 3, false);
        cNameColourManager names("Input Channel Name Colour Manager", 64, 2, "Input ", *mStore, 1);
        // Shows that the values below were read from the file: had the sentinels not matched, the
        // defaults would have been set.
        EXPECT_TRUE(delay.Cells().WereValid());
        EXPECT_EQ(delay.GetTemperature(), 0x8000 + 25 * 256);
        EXPECT_EQ(delay.GetUnits(cDelaySettings::MIX_UNITS), 2);
        EXPECT_EQ(levels.GetLevel(2), 0x7000);
        // Index 1 was not changed and keeps its default, so writing index 2 did not spill into its
        // neighbour.
        EXPECT_EQ(levels.GetLevel(1), 0x8000);
        EXPECT_TRUE(levels.GetPolarity(2));
        EXPECT_EQ(attenuator.GetTrim(), 0x8000 - 6 * 256);
        EXPECT_STREQ(names.GetChannelName(5), "Lectern");
        // An untouched channel has the prefix and its number counted from one, so index 6 is
        // "Input 7".
        EXPECT_STREQ(names.GetChannelName(6), "Input 7");
        EXPECT_EQ(names.GetChannelColour(5), 7);
        EXPECT_EQ(names.GetChannelColour(6), 2);
        // The stored trim is the gain in 1/256 dB, not the word.
        cStoredCells const& trimCells = attenuator.GetDigitalAttenuator()->Cells();
        // Cell 0 is the trim itself, not the sentinel before it. StoredWord returns an unsigned
        // word, here 64000, and the cast turns it back into -1536, which is -6 dB.
        EXPECT_EQ(SWORD(StoredWord(*mStore, quint64(trimCells.OffsetOf(trimCells.Cell(0))))), -6 * 256);

        // The page outlived the first scope and still holds the 25 degree message from it; without
        // clearing, the first check below could pass on that old message.
        mPage->ClearReceived();
        Link("Delay Settings", PARAMETER_BASE + 3, PARAMETER_BASE + 0);
        Link("XOver Levels 01", PARAMETER_BASE + 6, PARAMETER_BASE + 1);
        Link("Digital Attenuator Input Channel 01", PARAMETER_BASE + 0, PARAMETER_BASE + 2);
        EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 0), Word(0x8000 + 25 * 256));
        EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 1), Bytes({1}));
        EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 2), Word(0x8000 - 6 * 256));
    }
}

TEST_F(StandInTest, DamagedSentinelGivesDefaultsAndStatusRecord)
{
    {
        cDelaySettings delay(*mStore);
        Send(delay, PARAMETER_BASE + 0, Bytes({3}));
        QByteArray const status = Status(delay);
        // The record is a version byte, one byte for each of the three units and the temperature
        // word. It is tighter than the store, where a unit takes a cell of four bytes.
        EXPECT_EQ(status, Bytes({1, 3, 0, 0, 37888 >> 8, 37888 & 0xFF}));
        // 10 applies a record and tells the linked page of each field that changed.
        Link("Delay Settings", PARAMETER_BASE + 2, PARAMETER_BASE + 0);
        mPage->ClearReceived();
        // Input units stay at 3, crossover units go from 0 to 1 and the temperature to 0x8000,
        // which is 0 degrees. The page is linked to the crossover units alone and so expects a
        // single message.
        Send(delay, M_ALL_SET_CURRENT_STORE, Bytes({1, 3, 0, 1, 0x80, 0x00}));
        EXPECT_EQ(delay.GetUnits(cDelaySettings::XOVER_UNITS), 1);
        EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + 0).size(), 1);
        // A wrong version changes nothing.
        Send(delay, M_ALL_SET_CURRENT_STORE, Bytes({2, 0, 0, 0, 0, 0}));
        // The refused record carried 0 here, so a value of 3 shows that no field was taken from
        // it.
        EXPECT_EQ(delay.GetUnits(cDelaySettings::INPUT_UNITS), 3);
        // These settings were the first object on a fresh store, so their start sentinel is at
        // offset 0. Flipping the eight bits of one of its bytes makes a match impossible.
        mStore->StartAddress()[0] ^= 0xFF;   // the start sentinel
    }
    OpenStore();
    cDelaySettings delay(*mStore);
    // One bad sentinel discards the whole object: input units were stored as 3 and undamaged, yet
    // come back as 0.
    EXPECT_FALSE(delay.Cells().WereValid());
    EXPECT_EQ(delay.GetUnits(cDelaySettings::INPUT_UNITS), 0);
    EXPECT_EQ(delay.GetTemperature(), 37888);
}

TEST_F(StandInTest, ShortParameterMessageIsRefused)
{
    cDelaySettings delay(*mStore);
    Link("Delay Settings", PARAMETER_BASE + 3, PARAMETER_BASE + 0, false);
    mPage->ClearReceived();
    // Start-up and linking may log too; clearing here ties the error checked below to the short
    // message.
    mLog.Clear();
    // One byte where a word is needed. Taken as a high byte it would have changed the temperature,
    // so the three checks show it is refused before the value is set or passed on, and that an
    // error is logged.
    Send(delay, PARAMETER_BASE + 3, Bytes({0x81}));
    EXPECT_EQ(delay.GetTemperature(), 37888);
    EXPECT_TRUE(mPage->ReceivedWithMethod(PARAMETER_BASE + 0).isEmpty());
    EXPECT_TRUE(mLog.HasError("too short"));
}

// ---------------------------------------------------------------------------------------
// Channel objects and intermediates.

TEST_F(StandInTest, StereoPairChannelObjectsAndIntermediates)
{
    // The direct outputs follow the zone mixer's input gains.
    cRecordingNetObject mixer("Mixer", 33504);
    cInputChannel left(nullptr, 0, *mStore, true, nullptr, nullptr, nullptr);
    cInputChannel right(nullptr, 1, *mStore, true, nullptr, nullptr, nullptr);
    // Returns a value, so an ASSERT cannot be used inside it; it records the failure, returns
    // null, and the ASSERT after both calls stops the test before a null gate is used.
    auto gateOf = [](cInputChannel const& channel) {
        auto* driver = dynamic_cast<cGateDriver*>(channel.GetBlock(cInputChannel::BLOCK_GATE));
        EXPECT_NE(driver, nullptr);
        return driver ? driver->GetGate() : nullptr;
    };
    cGate* gate1 = gateOf(left);
    cGate* gate2 = gateOf(right);
    ASSERT_TRUE(gate1 && gate2);
    // Object names count channels from one with two digits while the constructor counts from zero.
    // Links are made by name, so a different format would leave the intermediate below unlinked.
    EXPECT_STREQ(gate1->GetName(), "Gate Input Channel 01");
    EXPECT_STREQ(gate2->GetName(), "Gate Input Channel 02");
    EXPECT_STREQ(right.GetDigitalAttenuatorDriver()->GetAudioObject()->GetName(),
                 "Digital Attenuator Input Channel 02");
    EXPECT_EQ(left.GetBlock(cInputChannel::BLOCK_COMPRESSOR)->GetAudioObject()->GetNumberOfParameters(), 53);
    EXPECT_EQ(left.GetBlock(cInputChannel::BLOCK_SIDE_CHAIN_GATE_FILTER)->GetAudioObject()->GetNumberOfParameters(),
              18);

    // Channel 1 has a gate threshold of its own before the pair is joined.
    Send(*gate1, PARAMETER_BASE + 1, Word(0x7000));

    cGateIntermediate gate("Gate Input Channel 01 - Intermediate");
    EXPECT_EQ(gate.GetNumberOfParameters(), 7);
    // Links the intermediate to both gates by name. The order matters: the first name is the side
    // whose values win when the pair is joined.
    gate.CreateAssignments("Gate Input Channel 01", "Gate Input Channel 02");
    ASSERT_TRUE(PumpUntilLinked());
    // The sync brings channel 1's value to the intermediate and through it to channel 2.
    EXPECT_EQ(gate.GetThreshold(), 0x7000);
    // The intermediate holds the message word while the gate holds a signed gain, hence the
    // conversion for the same threshold.
    EXPECT_EQ(gate2->GetThreshold(), UWORDToGain(0x7000));

    // A change from the application reaches both channel objects.
    Send(gate, PARAMETER_BASE + 4, Word(0x9800));
    EXPECT_EQ(gate1->GetDepth(), UWORDToGain(0x9800));
    EXPECT_EQ(gate2->GetDepth(), UWORDToGain(0x9800));
    // A change inside channel 1 reaches channel 2 through the intermediate.
    Send(*gate1, PARAMETER_BASE + 6, Bytes({1}));
    EXPECT_TRUE(gate.GetEnable());
    EXPECT_TRUE(gate2->GetEnable());
}

// A zone's compressor is the full block: its intermediate relays values to it and side-chain
// edits come back from it as band records, words included.
TEST_F(StandInTest, CompressorIntermediateRelaysToTheZonesCompressor)
{
    cMixChannel zone("Zone 01", 0, *mStore, false, nullptr, nullptr, nullptr, false, false, 0, 0);
    // The cast checks the type as well: it gives null if the zone's block holds anything but the
    // full compressor.
    auto* compressor = dynamic_cast<cCompressor*>(zone.GetBlock(cMixChannel::BLOCK_COMPRESSOR)->GetAudioObject());
    ASSERT_NE(compressor, nullptr);
    EXPECT_STREQ(compressor->GetName(), "Compressor, Zone 01");
    // With null as second name there is one channel object to relay to, and the links are made by
    // the constructor, with no CreateAssignments call as for the gate above.
    cCompressorIntermediate intermediate("Compressor, Zone Channel 01 - Intermediate", "Compressor, Zone 01", nullptr);
    ASSERT_TRUE(PumpUntilLinked());
    mLog.Clear();
    Send(intermediate, PARAMETER_BASE + cCompressor::THRESHOLD, Word(0x7800));
    // The word minus 0x8000 is the gain in 1/256 dB: 0x7800 gives -2048, which is -8 dB.
    EXPECT_EQ(compressor->GetThreshold(), GAIN(0x7800 - 0x8000));
    // The band number is added to the first band's method. The value 41314 is above 32767, so it
    // would turn negative if a relay step handled it as a signed word, and it would be cut if
    // handled as a byte.
    Send(intermediate, PARAMETER_BASE + cCompressor::SC_BAND_FREQUENCY + 1, Word(41314));
    EXPECT_EQ(compressor->SideChain().GetBandFrequency(1), 41314);
    EXPECT_FALSE(mLog.HasError("out of range"));
    // The zone's reset is the compressor's: manual RMS at -6 dB.
    zone.Reset();
    // Reset is a direct call, so the messages that carry the new values up to the intermediate
    // wait until this pump.
    Pump();
    EXPECT_EQ(compressor->GetThreshold(), -1536);
    // The same -6 dB as a word: 0x8000 - 1536 = 0x7A00. It shows that a change from below updates
    // the intermediate's cached value.
    EXPECT_EQ(intermediate.GetCachedValue(cCompressor::THRESHOLD), GainToUWORD(-1536));
}

// A zone's own limiter behind its mono intermediate: a bypass change from the application
// reaches it.
TEST_F(StandInTest, MonoLimiterIntermediateRelaysToTheZonesLimiter)
{
    cMixChannel zone("Zone 01", 0, *mStore, false, nullptr, nullptr, nullptr, false, false, 0, 0);
    auto* limiter = dynamic_cast<cLimiterDriver*>(zone.GetBlock(cMixChannel::BLOCK_LIMITER));
    ASSERT_NE(limiter, nullptr);
    EXPECT_STREQ(limiter->GetLimiter()->GetName(), "Limiter, Zone 01");
    // The limiter starts bypassed, so the 0 sent below is a real change and the later check cannot
    // pass by default.
    EXPECT_TRUE(limiter->GetLimiter()->IsBypassed());
    cLimiterIntermediate intermediate("Limiter, ZoneChannel 01 - Intermediate", "Limiter, Zone 01", nullptr);
    ASSERT_TRUE(PumpUntilLinked());
    mLog.Clear();
    Send(intermediate, PARAMETER_BASE + 3, Bytes({0}));
    EXPECT_FALSE(limiter->GetLimiter()->IsBypassed());
    EXPECT_FALSE(mLog.HasError("out of range"));
}

TEST_F(StandInTest, StereoImageIntermediateFollowsBothSides)
{
    // Declared before the channels, and so destroyed after them, because their direct outputs link
    // to an object of this name.
    cRecordingNetObject mixer("Mixer", 33504);
    cInputChannel left(nullptr, 2, *mStore, true, nullptr, nullptr, nullptr);
    cInputChannel right(nullptr, 3, *mStore, true, nullptr, nullptr, nullptr);
    auto driver = [](cInputChannel& channel) {
        return dynamic_cast<cStereoImageDriver*>(channel.GetBlock(cInputChannel::BLOCK_STEREO_IMAGE));
    };
    // Both casts are checked before the results are dereferenced below.
    ASSERT_NE(driver(left), nullptr);
    ASSERT_NE(driver(right), nullptr);
    // The even channel is the pair's left side.
    EXPECT_TRUE(driver(left)->IsLeft());
    EXPECT_FALSE(driver(right)->IsLeft());
    cStereoImage& leftImage = *driver(left)->GetStereoImage();
    cStereoImage& rightImage = *driver(right)->GetStereoImage();
    // Makes the two sides differ before they are joined: the left keeps its default of 100. If the
    // right side led, both would end at 40.
    Send(rightImage, PARAMETER_BASE + 0, Word(40));
    // The number is the left channel's index counted from zero, so 2 belongs to Input Channel 03;
    // the intermediate makes its links without a further call.
    cStereoImageIntermediate image("Stereo Image Input Channel 03 - Intermediate", 2);
    ASSERT_TRUE(PumpUntilLinked());
    // One width for both sides: the right side follows the left one's.
    EXPECT_EQ(image.GetWidth(), 100);
    EXPECT_EQ(rightImage.GetWidth(), 100);
    // After the join one message to the intermediate has to reach both images.
    Send(image, PARAMETER_BASE + 2, Bytes({2}));
    EXPECT_EQ(leftImage.GetMode(), 2);
    EXPECT_EQ(rightImage.GetMode(), 2);
}

TEST_F(StandInTest, ZeroDbMicPreRestoresItsValues)
{
    cZerodBInput zero("Zero dB Mic-Pre");
    Link("Zero dB Mic-Pre", PARAMETER_BASE + 2, PARAMETER_BASE + 0);
    EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 0), Bytes({1}));
    mPage->ClearReceived();
    // The page itself tries to clear the pad: it gets 1 back.
    mPage->Send(LOCAL_CONNECTION_ID, zero.GetHandle(), PARAMETER_BASE + 2, Bytes({0}));
    Pump();
    EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 0), Bytes({1}));
    mPage->ClearReceived();
    // The value asked for is the one held, so there is nothing to correct and the page hears
    // nothing.
    Send(zero, PARAMETER_BASE + 2, Bytes({1}));
    EXPECT_TRUE(mPage->ReceivedWithMethod(PARAMETER_BASE + 0).isEmpty());
}

// ---------------------------------------------------------------------------------------
// Stored layout: where each object's cells lie and how large they are.

TEST_F(StandInTest, CellAllocationOrder)
{
    cMixerConfiguration configuration(64, 64);
    // The metering repeater links itself to the zone mixer's input gains.
    cRecordingNetObject mixer("Mixer", 33504);
    // Holds a builder instead of a finished object, so that the loop can read the next free offset
    // before the object takes its cells and can destroy it before the next one is built.
    struct sCase {
        char const* what;
        // A shared_ptr to void still runs the right destructor, because make_shared stored the
        // deleter for the real type. That lets unrelated classes share one table.
        std::function<std::shared_ptr<void>()> build;
        std::vector<size_t> cells;   // sentinels included, in allocation order
        UWORD startSentinel;   // 0: the cells are only laid out, the sentinel is left to the full object
    };
    // Cells of a side-chain filter for a number of bands. With two bands this gives 2, 1, 1, 2, 4,
    // 4, 4, 8, 2, 2, 40, 2, 16, 2. The 2u, 4u and so on keep the products unsigned; a signed
    // product inside the braces would be a narrowing conversion and would not compile.
    auto scf = [](UBYTE bands) {
        return std::vector<size_t>{2, 1, 1, 2, 2u * bands, 2u * bands, 2u * bands, 4u * bands, bands, bands, 20u * bands,
                                   bands, 8u * bands, 2};
    };
    // The compressor's side-chain filter takes its cells before the compressor's own, so its
    // layout comes first.
    std::vector<size_t> compressor = scf(2);
    for (size_t s : {2, 1, 2, 2, 2, 2, 2, 1, 4, 2, 2, 1, 1, 1, 1, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 1, 1, 1, 2})
        compressor.push_back(s);
    // The appends that follow mirror the order in which the channel builds its blocks. From offset
    // 0 the attenuator's six cells start at 0, 8, 16, 24, 32 and 40 and end at 42, so the stereo
    // image begins at 48; moving a block would shift what comes after it.
    std::vector<size_t> input = {2, 2, 1, 1, 1, 2,   2, 2, 1, 2};   // attenuator, stereo image
    // The two arguments must be different vectors, since inserting a vector's own range into
    // itself is not allowed.
    auto append = [](std::vector<size_t>& to, std::vector<size_t> const& from) { to.insert(to.end(), from.begin(), from.end()); };
    append(input, scf(2));
    append(input, {2, 4, 2, 2, 2, 4, 2, 4, 2, 4, 2, 2});                  // gate
    append(input, {2, 1, 4, 2});                                          // insert 1
    append(input, {2, 160, 16, 16, 16, 8, 8, 1, 2});                      // PEQ
    append(input, compressor);
    append(input, {2, 2, 2});                                             // direct output
    append(input, {2, 1, 4, 2});                                          // insert 2
    append(input, {2, 4, 1, 2, 2, 4, 1, 2});                              // two side-chain selects
    append(input, {2, 2, 1, 2});                                          // delay
    std::vector<size_t> mix = {2, 1, 4, 2};
    append(mix, {2, 160, 16, 16, 16, 8, 8, 1, 2});
    append(mix, {2, 160, 16, 16, 16, 8, 8, 1, 2});
    append(mix, {2, 560, 56, 1, 1, 2});
    append(mix, compressor);
    append(mix, {2, 4, 1, 2});
    append(mix, {2, 2, 1, 2});
    append(mix, {2, 2, 2, 2, 1, 2});
    // The four tables of 512 bytes take eight bytes for each of the 64 channels; the other cells
    // have the same sizes on a unit of 32. The eleventh cell ends the mapper and the twelfth
    // starts the output polarity, which has its own pair of sentinels.
    std::vector<size_t> mapper = {2, 512, 512, 512, 512, 96, 32, 1024, 1024, 2048, 2, 2, 12, 128, 128, 2};
    std::vector<size_t> names = {2};
    // Names are 64 separate cells, not one block: nine bytes are followed by seven unused ones, so
    // a name starts every 16 bytes. The 64 colours share a single cell.
    names.insert(names.end(), 64, 9);
    names.push_back(64);
    names.push_back(2);

    std::vector<sCase> const cases = {
        {"channel mapper and output polarity",
         [&] { return std::make_shared<cChannelMapper>(*mStore, configuration, nullptr, 64, 64, true,
                                                       EXPANSION_MODULE_NONE, false); },
         mapper, 14402},
        {"mixer configuration",
         [&] { return std::make_shared<cMixerConfigurationNonVolatile>(*mStore, nullptr, 64, 64, 16); },
         {2, 1, 32, 32, 64, 2}, 7953},
        {"digital attenuator",
         [&] { return std::make_shared<cDigitalAttenuatorDriver>("Digital Attenuator Input Channel 01", *mStore,
                                                                 nullptr, 3, false); },
         {2, 2, 1, 1, 1, 2}, 21555},
        {"input channel", [&] { return std::make_shared<cInputChannel>(nullptr, 0, *mStore, false, nullptr, nullptr, nullptr); },
         input, 21555},
        {"zone mix channel",
         [&] { return std::make_shared<cMixChannel>("Zone 01", 0, *mStore, false, nullptr, nullptr, nullptr, false, false, 0, 0); },
         mix, 17553},   // the insert's start sentinel
        {"name and colour manager",
         [&] { return std::make_shared<cNameColourManager>("Input Channel Name Colour Manager", 64, 2, "Input ", *mStore, 1); },
         names, 49622},
        {"delay settings", [&] { return std::make_shared<cDelaySettings>(*mStore); }, {2, 4, 4, 4, 2, 2}, 54890},
        {"direct output global", [&] { return std::make_shared<cDirectOutputGlobal>(*mStore, 0); },
         {2, 4, 1, 1, 1, 2}, 0x982C},
        {"crossover levels",
         [&] { return std::make_shared<cXOverLevelControl>("XOver Levels 01", *mStore, configuration, 0); },
         {2, 8, 4, 2}, 4908},
        {"metering repeater",
         [&] { return std::make_shared<cUnitMeteringRepeater>("Metering Repeater", "", *mStore, 64, 64); },
         {2, 2, 2, 2, 2}, 45395},
        {"priority ducker (2 inputs, 2 zones)",
         [&] { return std::make_shared<cMultiPriorityDucker>("Multi Priority Ducker", *mStore, configuration, 1, 2, 2); },
         {2, 6, 6, 1, 1, 1, 1, 2}, 45474},
        {"chromatic meter", [&] { return std::make_shared<cChromaticMeter>("Chromatic Meter", *mStore); }, {2, 60, 2},
         26293},
        {"signal generator", [&] { return std::make_shared<cSignalGeneratorDriver>(nullptr, *mStore, 0); },
         {2, 4, 2, 2, 1, 2}, 61423},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for each case, so the expected layout starts from wherever allocation stands
        // and does not depend on what earlier cases used.
        quint64 const before = mStore->NextFreeOffset();
        std::shared_ptr<void> object = c.build();
        std::vector<quint64> const starts = CellStarts(before, c.cells);
        // A cell missing, added or resized past its 8-byte slot moves this end offset; the
        // sentinel check after it confirms where the object begins.
        EXPECT_EQ(mStore->NextFreeOffset(), starts.back());
        EXPECT_EQ(StoredWord(*mStore, starts.front()), c.startSentinel);
        // Links are allowed to settle before the object goes away.
        ASSERT_TRUE(PumpUntilLinked());
        object.reset();
        // Handles what the destruction left queued before the next case. Two cases in a row use
        // the name "Digital Attenuator Input Channel 01", the second inside the input channel, so
        // the first object must be gone by then.
        Pump();
    }
}

TEST_F(StandInTest, ChannelMapperSentinelsAndPolarityFollowTheTables)
{
    cMixerConfiguration configuration(32, 32);
    // Worked out before the mapper exists, because building it moves the next free offset. This is
    // the 32-channel layout, with 32 * 8 = 256 bytes for each of the four channel tables.
    std::vector<quint64> const at =
        CellStarts(mStore->NextFreeOffset(), {2, 256, 256, 256, 256, 96, 32, 1024, 1024, 2048, 2, 2, 12, 128, 128, 2});
    cChannelMapper mapper(*mStore, configuration, nullptr, 32, 32, false, EXPANSION_MODULE_NONE, false);
    EXPECT_EQ(StoredWord(*mStore, at[0]), 14402);
    EXPECT_EQ(StoredWord(*mStore, at[10]), 42891);
    EXPECT_EQ(StoredWord(*mStore, at[11]), 14117);   // "Output Socket Polarity" follows
    EXPECT_EQ(StoredWord(*mStore, at[15]), 28604);
    // Sixteen cells have indexes 0 to 15, so entry 16 is the end of the layout.
    EXPECT_EQ(mStore->NextFreeOffset(), at[16]);
    EXPECT_EQ(mapper.GetNumberOfParameters(), 9);
    // One parameter for each byte between the polarity's sentinels: 12 + 128 + 128 = 268.
    EXPECT_EQ(mapper.GetOutputPolarity()->GetNumberOfParameters(), 268);
}

// ---------------------------------------------------------------------------------------
// The channel mapper's tables.

TEST_F(StandInTest, ChannelMapperPatchesAreKeptAndPassedOn)
{
    cMixerConfiguration configuration(32, 32);
    {
        cChannelMapper mapper(*mStore, configuration, nullptr, 32, 32, false, EXPANSION_MODULE_NONE, false);
        // On a fresh file there is nothing to match, so the mapper sets the default map that the
        // next checks look at.
        EXPECT_FALSE(mapper.SentinelsWereCorrect());
        // Default map: input n from local input n mod 12, local outputs from the zones.
        EXPECT_EQ(mapper.GetInputChannelSource(13), sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 1));
        EXPECT_EQ(mapper.GetPatchTable(cChannelMapperBase::LOCAL_OUTPUT_PATCH)[4],
                  sAudioSource(AUDIO_SOURCE_ZONE_OUTPUT, 4));

        Link("Channel Mapper", PARAMETER_BASE + 0, PARAMETER_BASE + 0);
        QByteArray linked = LastTo(*mPage, PARAMETER_BASE + 0);
        // A patch message carries the whole table, three bytes an entry: the source type, then the
        // source number high byte first. Entry n starts at byte 3 * n.
        ASSERT_EQ(linked.size(), 3 * 32);
        EXPECT_EQ(linked.mid(3 * 13, 3), Bytes({0, 0, 1}));

        // Input 0 from playback 2, input 1 from a Mirobus input (refused on this unit).
        QByteArray patch;
        // Starts from the current map because a patch message replaces the whole table; the two
        // entries edited below are then the only differences.
        for (int n = 0; n < 32; ++n) {
            sAudioSource const s = mapper.GetInputChannelSource(UBYTE(n));
            patch.append(Bytes({int(s.mSourceType), s.mSourceNumber >> 8, s.mSourceNumber & 0xFF}));
        }
        patch.replace(0, 3, Bytes({4, 0, 2}));
        patch.replace(3, 3, Bytes({8, 0, 5}));
        mPage->ClearReceived();
        Send(mapper, PARAMETER_BASE + 0, patch);
        EXPECT_EQ(mapper.GetInputChannelSource(0), sAudioSource(AUDIO_SOURCE_PLAYBACK, 2));
        // A refused source leaves the entry empty; it does not keep the local input it had before.
        EXPECT_EQ(mapper.GetInputChannelSource(1), sAudioSource::Empty());
        // The linked objects see what was asked for.
        EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 0).mid(3, 3), Bytes({8, 0, 5}));

        mLog.Clear();
        // Thirty bytes would cover ten entries of the 32. The message is refused for its length,
        // so a table is not taken in part.
        Send(mapper, PARAMETER_BASE + 0, patch.left(30));
        EXPECT_TRUE(mLog.HasError("too short"));
    }
    OpenStore();
    cChannelMapper mapper(*mStore, configuration, nullptr, 32, 32, false, EXPANSION_MODULE_NONE, false);
    EXPECT_TRUE(mapper.SentinelsWereCorrect());
    EXPECT_EQ(mapper.GetInputChannelSource(0), sAudioSource(AUDIO_SOURCE_PLAYBACK, 2));
    // The store holds the empty source that was used, not the refused one that the linked page was
    // shown.
    EXPECT_EQ(mapper.GetInputChannelSource(1), sAudioSource::Empty());
    QByteArray const status = Status(mapper);
    // Four tables of 32 entries at three bytes make the 9 * 32 + 3 * 32; the 1588 bytes do not
    // depend on the number of channels and include four leading bytes.
    ASSERT_EQ(status.size(), 1588 + 9 * 32 + 3 * 32);
    // The version, the two channel counts and one more byte come before the tables, so the first
    // input's entry is at byte 4: playback, number 2.
    EXPECT_EQ(status.left(7), Bytes({2, 32, 32, 0, 4, 0, 2}));
}

TEST_F(StandInTest, ChannelMapperStatusHonoursTheRecallFilter)
{
    cMixerConfiguration configuration(16, 16);
    cChannelMapper mapper(*mStore, configuration, nullptr, 16, 16, false, EXPANSION_MODULE_NONE, true);
    QByteArray record = Status(mapper);
    ASSERT_EQ(record.size(), 1588 + 9 * 16 + 3 * 16);
    // Skips the four leading bytes and the four channel tables: 4 + 144 + 48 = 196. A change of
    // the record's layout has to be followed here, or the edit below lands in another table.
    int const localOutputs = 4 + 9 * 16 + 3 * 16;
    record.replace(4, 3, Bytes({5, 0, 3}));                      // input 1 from signal generator 4
    record.replace(localOutputs, 3, Bytes({2, 0, 7}));           // local output 1 from mixer output 8
    sChannelMapperSceneSafeRecallFilter filter;
    // One flag for each protected group; with 0 and 1 clear the input patch in the record may be
    // applied while the outputs are held.
    filter.mFlags[0] = 0;
    filter.mFlags[1] = 0;
    filter.mFlags[2] = 1;   // outputs protected
    mapper.SetRecallFilter(filter);
    Link("Channel Mapper", PARAMETER_BASE + 4, PARAMETER_BASE + 0, false);
    mPage->ClearReceived();

    // The record changes an input and an output, so one message shows both sides of the filter:
    // the input is taken, the output keeps its zone source, and the page linked to the outputs
    // hears nothing.
    Send(mapper, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, record);
    EXPECT_EQ(mapper.GetInputChannelSource(0), sAudioSource(AUDIO_SOURCE_SIGNAL_GENERATOR, 3));
    EXPECT_EQ(mapper.GetPatchTable(cChannelMapperBase::LOCAL_OUTPUT_PATCH)[0], sAudioSource(AUDIO_SOURCE_ZONE_OUTPUT, 0));
    EXPECT_TRUE(mPage->ReceivedWithMethod(PARAMETER_BASE + 0).isEmpty());

    // The filter is still set, but this method does not look at it, so the same record now changes
    // the output and the page is told once.
    Send(mapper, M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(mapper.GetPatchTable(cChannelMapperBase::LOCAL_OUTPUT_PATCH)[0],
              sAudioSource(AUDIO_SOURCE_MIXER_OUTPUT, 7));
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + 0).size(), 1);

    mLog.Clear();
    // The rest of the record is the one just accepted, so the error can come from the version byte
    // alone.
    record[0] = 3;
    Send(mapper, M_ALL_SET_CURRENT_STORE, record);
    EXPECT_TRUE(mLog.HasError("Mismatch version numbers"));
}

TEST_F(StandInTest, ChannelResetAndAttenuatorStatus)
{
    cRecordingNetObject mixer("Mixer", 33504);
    cInputChannel channel(nullptr, 4, *mStore, false, nullptr, nullptr, nullptr);
    // A cast to a reference throws if the block is of another type, so the test stops here instead
    // of following a null pointer.
    cStereoImage* image =
        dynamic_cast<cStereoImageDriver&>(*channel.GetBlock(cInputChannel::BLOCK_STEREO_IMAGE)).GetStereoImage();
    cDelay* delay = dynamic_cast<cDelayDriver&>(*channel.GetBlock(cInputChannel::BLOCK_DELAY)).GetDelay();
    cNetObject* attenuator = channel.GetDigitalAttenuatorDriver()->GetAudioObject();
    Send(*image, PARAMETER_BASE + 0, Word(30));
    Send(*delay, PARAMETER_BASE + 1, Bytes({0}));
    Send(*attenuator, PARAMETER_BASE + 0, Word(0x8000 + 3 * 256));
    Send(*attenuator, PARAMETER_BASE + 2, Bytes({1}));
    // A version byte, the trim as a signed gain and four more bytes. 3 dB is 768, or 03 00, where
    // the parameter message had 0x8300; the 1 is the flag set by method 2.
    EXPECT_EQ(Status(*attenuator), Bytes({1, 3, 0, 0, 1, 0, 0}));
    // A scene record is ignored while protected, applied by 10.
    channel.GetDigitalAttenuatorDriver()->SetRecallFilter(true);
    // FF 00 is -256, which is -1 dB. The driver's protection makes this method leave the trim at
    // +3 dB.
    Send(*attenuator, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 0xFF, 0x00, 1, 0, 0, 0}));
    EXPECT_EQ(channel.GetTrim(), 0x8000 + 3 * 256);
    Send(*attenuator, M_ALL_SET_CURRENT_STORE, Bytes({1, 0xFF, 0x00, 1, 0, 0, 0}));
    EXPECT_EQ(channel.GetTrim(), 0x8000 - 256);

    channel.Reset();
    Pump();
    EXPECT_EQ(image->GetWidth(), 100);
    EXPECT_TRUE(delay->GetBypass());
    EXPECT_EQ(channel.GetTrim(), 0x8000);
    // The scene record had set the first flag, so the zeros show that a reset clears the flags as
    // well as the trim.
    EXPECT_EQ(Status(*attenuator), Bytes({1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(StandInTest, AttenuatorCompensationStopsAt24dB)
{
    cDigitalAttenuatorDriver driver("Digital Attenuator Input Channel 01", *mStore, nullptr, 3, false);
    cNetObject& attenuator = *driver.GetAudioObject();
    // A change arrives by its own method, 256, as a signed number of 1/256 dB in a word: -6 dB is
    // -1536, sent as FA 00.
    auto delta = [&](int db) { Send(attenuator, 256, Word(UWORD(SWORD(db * 256)))); };
    delta(-6);
    EXPECT_EQ(driver.GetTrim(), 0x8000);   // compensation off: nothing
    Send(attenuator, PARAMETER_BASE + 3, Bytes({1}));
    // Five steps ask for -30 dB in total, but the trim stops at -24 dB, which is 0x6800.
    for (int i = 0; i < 5; ++i)
        delta(-6);
    EXPECT_EQ(driver.GetTrim(), 0x8000 - 24 * 256);
    delta(10);
    // The full -30 dB was remembered behind the limit: -30 + 10 = -20. Had the sum been cut at
    // -24, this would be -14. The first step, sent while compensation was off, does not count
    // either.
    EXPECT_EQ(driver.GetTrim(), 0x8000 - 20 * 256);
}

TEST_F(StandInTest, StereoPairRule)
{
    struct sCase {
        sAudioSource left, right;
        bool pair;
    };
    // Two empty entries pair. Local inputs pair when an even number is followed by the next one,
    // so 4 and 5 do but 5 and 6 do not. Sources of different types do not pair, and a signal
    // generator pairs with itself, not with its neighbour.
    std::vector<sCase> const cases = {
        {sAudioSource::Empty(), sAudioSource::Empty(), true},
        {{AUDIO_SOURCE_LOCAL_INPUT, 4}, {AUDIO_SOURCE_LOCAL_INPUT, 5}, true},
        {{AUDIO_SOURCE_LOCAL_INPUT, 5}, {AUDIO_SOURCE_LOCAL_INPUT, 6}, false},
        {{AUDIO_SOURCE_LOCAL_INPUT, 4}, {AUDIO_SOURCE_PLAYBACK, 5}, false},
        {{AUDIO_SOURCE_SIGNAL_GENERATOR, 3}, {AUDIO_SOURCE_SIGNAL_GENERATOR, 3}, true},
        {{AUDIO_SOURCE_SIGNAL_GENERATOR, 2}, {AUDIO_SOURCE_SIGNAL_GENERATOR, 3}, false},
    };
    for (sCase const& c : cases) {
        // The argument 1 is the pair, not the entry: pair 1 covers entries 2 and 3. The empty
        // entries in front would pair, so reading pair 0 by mistake would fail the cases that
        // expect false.
        sAudioSource const table[4] = {sAudioSource::Empty(), sAudioSource::Empty(), c.left, c.right};
        EXPECT_EQ(cChannelMapper::CheckStereoCompatiblity(table, 1), c.pair)
            << int(c.left.mSourceType) << "/" << c.left.mSourceNumber << " " << int(c.right.mSourceType) << "/"
            << c.right.mSourceNumber;
    }

    // Joining inputs 1 and 2 (pair 0) of the default map: local inputs 0 and 1 already pair;
    // joining inputs 3 and 4 after input 3 took playback 2 resets both.
    cMixerConfiguration configuration(32, 32);
    cChannelMapper mapper(*mStore, configuration, nullptr, 32, 32, false, EXPANSION_MODULE_NONE, false);
    Link("Channel Mapper", PARAMETER_BASE + 0, PARAMETER_BASE + 0, false);
    mPage->ClearReceived();
    mapper.InputsStereoed(0);
    Pump();
    // The default sources already form a pair, so joining leaves them and sends nothing.
    EXPECT_TRUE(mPage->ReceivedWithMethod(PARAMETER_BASE + 0).isEmpty());
    EXPECT_EQ(mapper.GetInputChannelSource(1), sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 1));
    QByteArray patch;
    for (int n = 0; n < 32; ++n) {
        sAudioSource const s = mapper.GetInputChannelSource(UBYTE(n));
        patch.append(Bytes({int(s.mSourceType), s.mSourceNumber >> 8, s.mSourceNumber & 0xFF}));
    }
    // Entry 2 starts at byte 6. It becomes playback 2 while entry 3 stays local input 3, two types
    // that cannot pair.
    patch.replace(6, 3, Bytes({4, 0, 2}));
    Send(mapper, PARAMETER_BASE + 0, patch);
    mapper.InputsStereoed(1);
    Pump();
    EXPECT_EQ(mapper.GetInputChannelSource(2), sAudioSource::Empty());
    EXPECT_EQ(mapper.GetInputChannelSource(3), sAudioSource::Empty());
    // An empty source goes out as type 1 with number 0. Both entries are reset, not just the one
    // that was changed, and the linked page is told.
    EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 0).mid(6, 6), Bytes({1, 0, 0, 1, 0, 0}));
}

TEST_F(StandInTest, InsertReturnsAssignTheChannelsInserts)
{
    cMixerConfiguration configuration(32, 32);
    // The zone below has index 1, so two zones must be counted for it to be in use.
    configuration.SetNumberOfZones(2);
    // Built before the channels that are given its address, and therefore destroyed after them.
    cChannelMapper mapper(*mStore, configuration, nullptr, 32, 32, false, EXPANSION_MODULE_NONE, false);
    cRecordingNetObject mixer("Mixer", 33504);
    cInputChannel input(nullptr, 1, *mStore, false, nullptr, nullptr, &mapper);
    cMixChannel zone("Zone 02", 1, *mStore, false, nullptr, nullptr, &mapper, false, false, 0, 0);
    // Called once both channels exist, to work out the assignments from the default map; later
    // changes to the return tables do this on their own.
    mapper.SetInsertAssignments();
    EXPECT_FALSE(input.IsInsert1Assigned());
    EXPECT_FALSE(zone.IsInsertAssigned());

    QByteArray returns(3 * 32, '\0');
    // Type 0 is a local input, so a table left at zero would assign local input 0 to every insert.
    // The type byte of each entry has to be set to none.
    for (int n = 0; n < 32; ++n)
        returns[3 * n] = char(AUDIO_SOURCE_NONE);
    returns.replace(3, 3, Bytes({0, 0, 2}));   // local input 3 into insert A return of input 2
    Send(mapper, PARAMETER_BASE + 1, returns);
    EXPECT_TRUE(input.IsInsert1Assigned());
    // The return went to insert A alone, so the second insert must stay unassigned.
    EXPECT_FALSE(input.IsInsert2Assigned());
    auto& insert1 = dynamic_cast<cInsertDriver&>(*input.GetBlock(cInputChannel::BLOCK_INSERT_1));
    // The assignment also has to reach the insert object behind the driver, not just the channel's
    // own answer.
    EXPECT_TRUE(insert1.GetInsert()->GetAssigned());
    // The same table sent to the zones' method: entry 1 is now the insert return of Zone 02.
    Send(mapper, PARAMETER_BASE + 3, returns);
    EXPECT_TRUE(zone.IsInsertAssigned());
}

// ---------------------------------------------------------------------------------------
// The stored mixer configuration and the top object's part in a change.

TEST_F(StandInTest, MixerConfigurationChangesAndRestart)
{
    // Records the calls made to the top object as text, in order. It is declared outside the scope
    // because both configurations are given its address.
    cRecordingOwner owner;
    {
        cMixerConfigurationNonVolatile configuration(*mStore, &owner, 16, 16, 8);
        // The link runs both ways: the configuration calls the owner, and the owner needs this
        // pointer to answer it.
        owner.mConfiguration = &configuration;
        EXPECT_EQ(configuration.GetNumberOfZones(), 8);
        Link(MIXER_CONFIGURATION_OBJECT_NAME, MIXER_CONFIGURATION_ZONES_METHOD, PARAMETER_BASE + 0);
        // The zones message is the zone count, 16 way counts, 8 pair flags and a last flag byte,
        // 26 bytes in all.
        EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 0).size(), 16 + 8 + 2);

        // Inputs: pairs 3 and 7 become stereo.
        QByteArray inputs(8, '\0');
        inputs[3] = 1;
        inputs[7] = 1;
        Send(configuration, MIXER_CONFIGURATION_INPUTS_METHOD, inputs);
        // One call for each pair that changed, in ascending order, then a single closing call for
        // the whole message.
        EXPECT_EQ(owner.mCalls, (std::vector<std::string>{"input 3", "input 7", "stereos"}));

        // Zones: only a pair flag changes, applied at once, announced with flag 0.
        owner.mCalls.clear();
        QByteArray zones(16 + 8 + 2, '\0');
        // Zone count and way counts repeat the current values, so the pair flag set next is the
        // only difference.
        zones[0] = 8;
        zones[1 + 16 + 1] = 1;
        mPage->ClearReceived();
        Send(configuration, MIXER_CONFIGURATION_ZONES_METHOD, zones);
        EXPECT_EQ(owner.mCalls, (std::vector<std::string>{"zone 1", "stereos"}));
        EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 0).right(1), Bytes({0}));

        // A new way count waits for the settings to be saved, then commits with flag 1.
        owner.mCalls.clear();
        zones[1 + 0] = 3;
        Send(configuration, MIXER_CONFIGURATION_ZONES_METHOD, zones);
        EXPECT_EQ(owner.mCalls, (std::vector<std::string>{"about"}));
        // Still the old way count: until the owner reports that the settings are stored, a change
        // of this kind is only announced to it.
        EXPECT_EQ(configuration.GetXOverWays(0), 0);
        owner.CurrentSettingsStored(false);
        Pump();
        EXPECT_EQ(owner.mCalls, (std::vector<std::string>{"about", "stored", "changed"}));
        EXPECT_EQ(configuration.GetXOverWays(0), 3);
        EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 0).right(1), Bytes({1}));

        // Too many ways for the unit: the maximum zones, no crossovers, all mono.
        zones[0] = 16;
        Send(configuration, MIXER_CONFIGURATION_ZONES_METHOD, zones);
        owner.CurrentSettingsStored(true);
        Pump();
        EXPECT_EQ(configuration.GetNumberOfZones(), 16);
        EXPECT_EQ(configuration.GetXOverWays(0), 0);
        // The request still had this pair's flag set, so a mono answer comes from the fallback and
        // not from the message.
        EXPECT_FALSE(configuration.IsZoneStereoPair(1));
        Send(configuration, MIXER_CONFIGURATION_INPUTS_METHOD, inputs);   // the fallback made them mono
        zones[0] = 6;
        zones[1 + 0] = 2;
        zones[1 + 16 + 1] = 1;
        // The last byte of the message. With it set, the change is made without waiting for
        // CurrentSettingsStored, which is not called again in this scope.
        zones[1 + 16 + 8] = 1;   // commit at once
        Send(configuration, MIXER_CONFIGURATION_ZONES_METHOD, zones);
        // The configuration is destroyed at the end of this scope while the owner lives on, so the
        // owner's pointer is cleared first.
        owner.mConfiguration = nullptr;
    }
    OpenStore();
    // Built with the same arguments as the first time, 8 included, so the 6 zones found below must
    // come from the store.
    cMixerConfigurationNonVolatile configuration(*mStore, &owner, 16, 16, 8);
    EXPECT_TRUE(configuration.SentinelsWereCorrect());
    EXPECT_EQ(configuration.GetNumberOfZones(), 6);
    EXPECT_EQ(configuration.GetXOverWays(0), 2);
    EXPECT_TRUE(configuration.IsZoneStereoPair(1));
    EXPECT_TRUE(configuration.IsInputStereoPair(3));
    EXPECT_TRUE(configuration.IsInputStereoPair(7));
}

} // namespace

}  // namespace test_standins
