// The echo canceller's controller, its channel objects and the ganging object, against a
// simulated module on the SPI master: the channels' parameters, defaults and host commands,
// the commands' queues and the 50-byte records that carry them, the meters coming back,
// ganging by far-end source, status records, and settings kept across a restart.
#include "ProcessingFixture.h"
#include "SimulatedAECModule.h"

#include "Common/ChannelMapperDiscovery.h"
#include "UnitFirmware/Core/Processing/AECController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace test_aec_controller {

using namespace nProcessingTest;

namespace {

using tCommand = cAECController::sHostCommand;

// The commands a channel queues when it is built, and after a status record, in order.
std::vector<std::pair<ULONG, ULONG>> DefaultCommands()
{
    // Pairs of command number and value, in the order a status record is applied, so command 5
    // (parameter 0x07) comes before command 6 (parameter 0x04). Signed values are sign-extended to
    // 32 bits: -17920 is -70 dB in steps of 1/256 dB.
    return {{2, 0}, {1, 0}, {5, ULONG(SLONG(-17920))}, {6, 6}, {9, 1}, {10, 1}, {18, 1}, {19, 4}, {20, 0}, {21, 4}};
}

// Runs a real controller on a simulated module and a store on a file. The module is a plain
// member, so it lives on through Build and Restart, while the controller is rebuilt on the same
// store or on a reopened one.
class AECController : public cProcessingFixture
{
protected:
    void SetUp() override
    {
        cProcessingFixture::SetUp();
        // What the ganging object links to (the real mapper's patch message is its table).
        mMapper = std::make_unique<cRecordingNetObject>("Channel Mapper", 9);
        Build();
    }
    void TearDown() override
    {
        // The controller goes first: it was built on the store, which the base TearDown destroys,
        // and its ganging object is linked to the mapper.
        mController.reset();
        mMapper.reset();
        cProcessingFixture::TearDown();
    }
    void Build()
    {
        // Assigning the new controller directly would construct it while the old one still held
        // the same object names and store cells, so the old one is destroyed beforehand.
        mController.reset();
        mController = std::make_unique<cAECController>(&mModule, *mStore, "AEC Channel %d");
        ASSERT_TRUE(PumpUntilLinked());
    }
    void Restart()
    {
        // OpenStore destroys the storage manager, so the controller that uses it has to be gone by
        // then.
        mController.reset();
        OpenStore();
        Build();
    }
    cAECNetObject& Channel(UBYTE c) { return *mController->GetChannel(c); }
    // Ticks until both queues are empty (bounded), then forgets what the module took.
    void Drain()
    {
        // Each tick serves one processor and takes at most two commands from its queue. The 60
        // start-up commands of a queue need 30 records, so 60 ticks for both; even a full queue of
        // 257 needs 129 records, or 258 ticks, which stays within the bound.
        for (int i = 0; i < 400 && !(mController->GetQueue(0).empty() && mController->GetQueue(1).empty()); ++i)
            mController->TickEvent();
        ASSERT_TRUE(mController->GetQueue(0).empty() && mController->GetQueue(1).empty());
        // One more tick brings the turn back to processor 0, so a test can count on its first tick
        // after Drain going there.
        if (mController->GetProcessorIndex() != 0)
            mController->TickEvent();
        for (auto& p : mModule.mProcessors) {
            p.mCommands.clear();
            p.mRecords = 0;
        }
        mModule.mTransactions.clear();
    }
    // Picks one channel's commands as (command, value) and keeps their queue order. The channel is
    // the controller's number 0-11, also in the second queue; only the record on the wire uses a
    // number local to the processor.
    static std::vector<std::pair<ULONG, ULONG>> Of(std::deque<tCommand> const& queue, UBYTE channel)
    {
        std::vector<std::pair<ULONG, ULONG>> out;
        for (tCommand const& c : queue)
            if (c.mChannel == channel)
                out.push_back({c.mCommand, c.mValue});
        return out;
    }
    // A patch of the channel mapper's expansion-module table (256 entries, all empty but the ones given).
    static QByteArray Patch(std::vector<std::tuple<int, int, int>> const& entries)
    {
        QByteArray patch(3 * 256, 0);
        // An entry is three bytes: the source type, then the channel with its high byte first.
        // Only the type needs filling here, as the channel bytes are already 0.
        for (int e = 0; e < 256; ++e)
            patch[3 * e] = char(AUDIO_SOURCE_NONE);
        for (auto const& [entry, type, channel] : entries) {
            patch[3 * entry] = char(type);
            patch[3 * entry + 1] = char(channel >> 8);
            patch[3 * entry + 2] = char(channel & 0xFF);
        }
        return patch;
    }

    // The controller holds a plain pointer to this module, so the module must outlive it.
    cSimulatedAECModule mModule;
    std::unique_ptr<cRecordingNetObject> mMapper;
    std::unique_ptr<cAECController> mController;
};

struct sParameterCase {
    // Offset from PARAMETER_BASE, also the index that GetValue takes.
    UWORD parameter;
    QByteArray defaultValue;   // as it travels
    int command;               // -1: none queued
    QByteArray message;        // a new value
    // Not looked at when command is -1. For the words centred on 0x8000 it is the word less
    // 0x8000: 0x8300 gives 768, which is 3 x 256.
    ULONG commandValue;        // what the command then carries
};

// The defaults, message widths and host commands of the 26 parameters.
std::vector<sParameterCase> const PARAMETER_CASES = {
    {0x00, Bytes({0}), 2, Bytes({1}), 1},
    {0x01, Word(0x8000), 1, Word(0x8300), 768},   // +3 dB
    {0x02, Word(20), -1, Word(21), 0},
    {0x03, Word(500), -1, Word(600), 0},
    {0x04, Word(6), 6, Word(9), 9},
    {0x05, Word(40), -1, Word(41), 0},
    {0x06, Word(10), -1, Word(11), 0},
    {0x07, Word(0x8000 - 17920), 5, Word(9728), ULONG(SLONG(-23040))},   // -90 dB
    {0x08, Bytes({1}), 9, Bytes({0}), 0},
    {0x09, Bytes({1}), 10, Bytes({0}), 0},
    {0x0A, Bytes({0}), -1, Bytes({1}), 0},
    {0x0B, Word(0x8000 - 2304), -1, Word(0x8000), 0},
    {0x0C, Bytes({0}), -1, Bytes({1}), 0},
    {0x0D, Word(0x8000 - 15360), -1, Word(0x8000), 0},
    {0x0E, Word(0x8000 - 7680), -1, Word(0x8000), 0},
    {0x0F, Word(0x8000 - 1536), -1, Word(0x8000), 0},
    {0x10, Bytes({1}), -1, Bytes({0}), 0},
    {0x11, Bytes({1}), 18, Bytes({0}), 0},
    {0x12, Word(4), 19, Word(10), 10},
    {0x13, Bytes({0}), 20, Bytes({1}), 1},
    {0x14, Word(4), 21, Word(1), 1},
    {0x15, Word(8), -1, Word(9), 0},
    {0x16, Word(0), -1, Word(1), 0},
    {0x17, Word(0), -1, Word(1), 0},
    {0x18, Word(100), -1, Word(99), 0},
    {0x19, Word(5), -1, Word(6), 0},
};

TEST_F(AECController, EveryChannelStartsWithTheDefaultsAndQueuesItsTenCommands)
{
    EXPECT_EQ(mController->GetChannel(11)->GetName(), std::string("AEC Channel 12"));
    EXPECT_NE(gRegistryRouter->FindHandle("AEC Ganging"), INVALID_HANDLE);
    // A status record is the version byte 1 followed by the parameters in number order: 8 single
    // bytes and 18 words, so 1 + 8 + 36 = 45 bytes.
    QByteArray expected = Bytes({1});
    for (auto const& c : PARAMETER_CASES)
        expected += c.defaultValue;
    ASSERT_EQ(expected.size(), cAECNetObject::STATUS_LENGTH);
    Send(Channel(3), M_ALL_GET_CURRENT_STORE);
    EXPECT_EQ(Reply(*mPage).toHex(), expected.toHex());
    for (UBYTE c = 0; c < 12; ++c) {
        SCOPED_TRACE(int(c));
        // Channels 0-5 belong to queue 0 and 6-11 to queue 1, hence c / 6; the other queue must
        // hold nothing for the channel.
        EXPECT_EQ(Of(mController->GetQueue(c / 6), c), DefaultCommands());
        EXPECT_TRUE(Of(mController->GetQueue(1 - c / 6), c).empty());
    }
    EXPECT_TRUE(Channel(0).GetRecallFilter()) << "protected from scene records until the filter comes";
}

TEST_F(AECController, AParameterIsStoredEchoedAndQueuedWithItsCommand)
{
    // Without this the ten start-up commands would still be queued and hide what a single
    // parameter message adds.
    Drain();
    cRecordingNetObject& page = *mPage;
    for (auto const& c : PARAMETER_CASES)
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("AEC Channel 2", UWORD(PARAMETER_BASE + c.parameter),
                                                                      "Other Page", UWORD(PARAMETER_BASE + c.parameter)),
                                             false);
    ASSERT_TRUE(PumpUntilLinked());
    for (auto const& c : PARAMETER_CASES) {
        SCOPED_TRACE(testing::Message() << std::hex << c.parameter);
        // Send clears both recording objects first, so the single message expected at Other Page
        // is the echo of this one change.
        Send(page, Channel(1), UWORD(PARAMETER_BASE + c.parameter), c.message);
        auto const told = Told(*mOther);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].second.toHex(), c.message.toHex());
        auto const queued = Of(mController->GetQueue(0), 1);
        if (c.command < 0) {
            EXPECT_TRUE(queued.empty());
        } else {
            ASSERT_EQ(queued.size(), 1u);
            EXPECT_EQ(queued[0], std::make_pair(ULONG(c.command), c.commandValue));
        }
        // Empties the queue so that the next parameter finds only its own command there.
        Drain();
        page.ClearReceived();
        // A link made with sync set delivers the current value when it is established. That shows
        // the parameter was stored and not merely echoed.
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("AEC Channel 2", UWORD(PARAMETER_BASE + c.parameter),
                                                                      "Page", UWORD(PARAMETER_BASE + c.parameter), true),
                                             false);
        ASSERT_TRUE(PumpUntilLinked());
        auto const synced = page.ReceivedWithMethod(UWORD(PARAMETER_BASE + c.parameter));
        ASSERT_FALSE(synced.isEmpty());
        EXPECT_EQ(synced.last().data.toHex(), c.message.toHex());
    }
}

TEST_F(AECController, AShortParameterMessageChangesNothing)
{
    Drain();
    // One byte for a word parameter, then none for a byte parameter. Both must be refused before
    // anything is stored or queued.
    Send(Channel(0), PARAMETER_BASE + 0x01, Bytes({0x83}));
    Send(Channel(0), PARAMETER_BASE + 0x00, QByteArray());
    EXPECT_TRUE(mController->GetQueue(0).empty());
    // GetValue gives the signed value, so the default that travels as 0x8000 reads as 0.
    EXPECT_EQ(Channel(0).GetValue(0x01), 0);
    EXPECT_EQ(Channel(0).GetValue(0x00), 0);
}

TEST_F(AECController, TheNewestValueOfACommandReplacesTheQueuedOne)
{
    Drain();
    // A queued command is identified by its channel and command number, so the second message
    // overwrites the value of the first and adds no entry.
    Send(Channel(4), PARAMETER_BASE + 0x07, Word(0x8000 - 7680));
    Send(Channel(4), PARAMETER_BASE + 0x07, Word(0x8000 - 5120));
    EXPECT_EQ(Of(mController->GetQueue(0), 4), (std::vector<std::pair<ULONG, ULONG>>{{5, ULONG(SLONG(-5120))}}));
}

TEST_F(AECController, TheRecordsCarryTwoCommandsToEachProcessorInTurnAndBringItsMeters)
{
    Drain();
    // Each processor reports 24 words, four meters for each of its six channels. The two ranges
    // differ so that a mix-up between processors would show.
    for (int i = 0; i < 24; ++i) {
        mModule.mProcessors[0].mMeters[i] = UWORD(0x0100 + i);
        mModule.mProcessors[1].mMeters[i] = UWORD(0xA000 + i);
    }
    Send(Channel(8), PARAMETER_BASE + 0x04, Word(7));            // queue B, local channel 2
    Send(Channel(8), PARAMETER_BASE + 0x07, Word(0x8000 - 256)); // -1 dB
    Send(Channel(8), PARAMETER_BASE + 0x12, Word(3));
    Send(Channel(0), PARAMETER_BASE + 0x13, Bytes({1}));

    mController->TickEvent();   // processor 0
    ASSERT_EQ(mModule.mTransactions.size(), 1u);
    auto const& first = mModule.mTransactions[0];
    EXPECT_EQ(first.mConfig.mClockKHz, 2000);
    EXPECT_EQ(first.mConfig.mChipSelect, SPI_CS_EXPANSION_MODULE_MESSAGES);
    EXPECT_FALSE(first.mConfig.mDeferredRead);
    // Record layout: processor index, a byte of 1, then two six-byte slots of command, local
    // channel and a 32-bit value with its high byte first. Here it is command 20, channel 0, value
    // 1; the remaining bytes up to 50 are zero.
    std::vector<UBYTE> expected = {0, 1, 20, 0, 0, 0, 0, 1};
    expected.resize(50, 0);
    EXPECT_EQ(first.mData, expected);
    // A meter word is kept shifted left by 8 bits, so 0x0100 is read back as 0x010000.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(mController->GetMeterDataPointer()[i], ULONG(0x0100 + i) << 8) << i;
    EXPECT_EQ(mController->GetMeterDataPointer()[24], 0u) << "processor 1 not read yet";

    mController->TickEvent();   // processor 1: two of its three commands
    // Channel 8 travels as local channel 2 (8 - 6). The second slot holds -256 as FF FF FF 00, and
    // the third command has to wait for this processor's next turn.
    expected = {1, 1, 6, 2, 0, 0, 0, 7, 5, 2, 0xFF, 0xFF, 0xFF, 0x00};
    expected.resize(50, 0);
    EXPECT_EQ(mModule.mTransactions[1].mData, expected);
    EXPECT_EQ(mController->GetMeter(6, 0), ULONG(0xA000) << 8);
    EXPECT_EQ(mController->GetMeter(11, 3), ULONG(0xA017) << 8);
    EXPECT_EQ(mController->GetMeter(12, 0), 0u) << "no channel 12";
    EXPECT_EQ(mController->GetMeter(0, 4), 0u) << "four meters a channel";

    mController->TickEvent();   // processor 0, empty queue: the transfer still runs
    // Set after processor 0 has had its transfer, so the new value can only appear on its
    // following turn. Word 5 is channel 1, meter 1 (1 x 4 + 1).
    mModule.mProcessors[0].mMeters[5] = 0x7FFF;
    mController->TickEvent();   // processor 1: the last command
    expected = {1, 1, 19, 2, 0, 0, 0, 3};
    expected.resize(50, 0);
    EXPECT_EQ(mModule.mTransactions[3].mData, expected);
    mController->TickEvent();
    expected = {0, 1};
    expected.resize(50, 0);
    EXPECT_EQ(mModule.mTransactions[4].mData, expected);
    EXPECT_EQ(mController->GetMeter(1, 1), ULONG(0x7FFF) << 8);
    // Processor 1 was served on the second and fourth of the five ticks.
    EXPECT_EQ(mModule.mProcessors[1].mRecords, 2);
}

TEST_F(AECController, AFullQueueDropsTheCommandWithAnError)
{
    Drain();
    // Numbers above the known ones are sent, so they fill a queue.
    for (ULONG n = 0; n < 257; ++n)
        mController->AddCommandToQueue(UBYTE(n % 6), 27 + n / 6, n, false);
    EXPECT_EQ(mController->GetQueue(0).size(), 257u);
    EXPECT_FALSE(mLog.HasError("AEC command queue full"));
    // A pair not yet queued, so it needs a 258th place and is dropped.
    mController->AddCommandToQueue(0, 200, 1, false);
    EXPECT_EQ(mController->GetQueue(0).size(), 257u);
    EXPECT_TRUE(mLog.HasError("AEC command queue full"));
    // Channel 0 with command 27 was the first pair added. Its value changes in place from 0 to 99,
    // which needs no free place.
    mController->AddCommandToQueue(0, 27, 99, false);   // an update still lands
    EXPECT_EQ(mController->GetQueue(0).front().mValue, 99u);
    mController->AddCommandToQueue(12, 1, 1, false);    // no such channel
    mController->AddCommandToQueue(255, 1, 1, true);
    EXPECT_TRUE(mController->GetQueue(1).empty());
    // Channel 7 feeds the second queue, which is empty at this point, so any number wrongly
    // accepted would show up there.
    for (ULONG command : {0u, 3u, 4u, 7u, 8u, 11u, 17u, 22u, 26u})
        mController->AddCommandToQueue(7, command, 1, false);
    EXPECT_TRUE(mController->GetQueue(1).empty()) << "commands the module never takes";
}

TEST_F(AECController, ChannelsWithOneFarEndSourceShareTheirFarEndTrim)
{
    // The patch comes through the ganging object's link from the channel mapper.
    cRecordingNetObject& mapper = *mMapper;
    Drain();
    mPage->ClearReceived();
    // A channel's reference is at entry 4 x channel, so 8 and 28 belong to channels 2 and 7, which
    // both take letter 5. Entry 12 belongs to channel 3 but has another source type, and entry 1
    // belongs to no channel.
    mapper.Send(LOCAL_CONNECTION_ID, mapper.GetHandle(), PARAMETER_BASE + 8,
                Patch({{8, AUDIO_SOURCE_INPUT_INSERT_SEND_B, 5}, {28, AUDIO_SOURCE_INPUT_INSERT_SEND_B, 5},
                       {12, AUDIO_SOURCE_LOCAL_INPUT, 5}, {1, AUDIO_SOURCE_INPUT_INSERT_SEND_B, 5}}));
    Pump();
    EXPECT_EQ(mController->GetGangLetter(2), 5);
    EXPECT_EQ(mController->GetGangLetter(7), 5);
    // A channel without a reference keeps a letter of its own, '@' plus its number, so 'C' is 64 +
    // 3. As these letters all differ, such channels are not ganged.
    EXPECT_EQ(mController->GetGangLetter(3), 'C') << "another type leaves the letter";
    EXPECT_EQ(mController->GetGangLetter(0), '@') << "only every fourth entry is a reference";
    Drain();

    Send(Channel(2), PARAMETER_BASE + 0x01, Word(0x8000 + 1024));   // +4 dB
    // The gang reaches across the processors: a trim set on channel 2 in the first queue is also
    // queued for channel 7 in the second.
    EXPECT_EQ(Of(mController->GetQueue(0), 2), (std::vector<std::pair<ULONG, ULONG>>{{1, 1024}}));
    EXPECT_EQ(Of(mController->GetQueue(1), 7), (std::vector<std::pair<ULONG, ULONG>>{{1, 1024}}));
    Send(Channel(7), PARAMETER_BASE + 0x00, Bytes({1}));
    // Ganging works from either member. Command 2 from channel 7 is added behind the command 1
    // already waiting for channel 2.
    EXPECT_EQ(Of(mController->GetQueue(0), 2), (std::vector<std::pair<ULONG, ULONG>>{{1, 1024}, {2, 1}}));
    Send(Channel(7), PARAMETER_BASE + 0x04, Word(8));   // not a far-end trim command
    EXPECT_EQ(Of(mController->GetQueue(0), 2).size(), 2u);
    EXPECT_TRUE(Of(mController->GetQueue(0), 3).empty());
    Drain();

    // A new reference: the channel takes it and sends its trim settings to its new gang.
    mController->SetFarEndSourceChannel(3, 5);
    // Channel 3 still has its defaults for commands 2 and 1, so the gang is sent 0 and 0 and no
    // longer the 1 and 1024 set before.
    EXPECT_EQ(Of(mController->GetQueue(0), 2), (std::vector<std::pair<ULONG, ULONG>>{{2, 0}, {1, 0}}));
    EXPECT_EQ(Of(mController->GetQueue(1), 7), (std::vector<std::pair<ULONG, ULONG>>{{2, 0}, {1, 0}}));
    EXPECT_EQ(Of(mController->GetQueue(0), 3), (std::vector<std::pair<ULONG, ULONG>>{{2, 0}, {1, 0}}));
    Drain();

    // Input 12's insert B send on entry 8 makes 12 the letter of channel 2.
    Send(*mController->GetGanging(), PARAMETER_BASE, Patch({{8, AUDIO_SOURCE_INPUT_INSERT_SEND_B, 12}}));
    // This patch went straight to the ganging object. Entry 28 is empty in it, which does not
    // clear the letter channel 7 took earlier.
    EXPECT_EQ(mController->GetGangLetter(2), 12);
    EXPECT_EQ(mController->GetGangLetter(7), 5) << "entries of other types change nothing";
}

TEST_F(AECController, AReferenceThatIsNoInputChannelGangsWithNoOne)
{
    Drain();
    // 65 is channel 1's own letter: taking it would gang channel 2 with channel 1.
    mController->SetFarEndSourceChannel(2, 65);
    EXPECT_EQ(mController->GetGangLetter(2), 'B');
    EXPECT_TRUE(mController->GetQueue(0).empty());
    // Channel 1 would receive this trim if the two channels shared a letter.
    Send(Channel(2), PARAMETER_BASE + 0x01, Word(0x8100));
    EXPECT_TRUE(Of(mController->GetQueue(0), 1).empty());
    // The first 100 bytes still contain entry 8 (bytes 24-26), so only a check of the whole length
    // can refuse this patch.
    Send(*mController->GetGanging(), PARAMETER_BASE, Patch({{8, AUDIO_SOURCE_INPUT_INSERT_SEND_B, 5}}).left(100));
    EXPECT_EQ(mController->GetGangLetter(2), 'B') << "a short patch is refused";
}

TEST_F(AECController, AStatusRecordIsTakenWholeOrNotAtAll)
{
    Drain();
    QByteArray record = Bytes({1});
    for (auto const& c : PARAMETER_CASES)
        record += c.message;
    // The filter is on after construction. It is switched off so that the refusals below come from
    // the record's version and length alone.
    mController->SetRecallFilter(5, false);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("AEC Channel 6", PARAMETER_BASE + 0x19, "Other Page",
                                                                  PARAMETER_BASE + 0x19),
                                         false);
    ASSERT_TRUE(PumpUntilLinked());

    QByteArray wrongVersion = record;
    wrongVersion[0] = 2;
    Send(Channel(5), M_ALL_SET_CURRENT_STORE, wrongVersion);
    EXPECT_TRUE(mLog.HasError("Mismatched version numbers"));
    // One byte short, one byte long and empty: three length errors. The wrong version before them
    // is logged under its own message and does not count here.
    Send(Channel(5), M_ALL_SET_CURRENT_STORE, record.left(44));
    Send(Channel(5), M_ALL_SET_CURRENT_STORE, record + Bytes({0}));
    Send(Channel(5), M_ALL_SET_CURRENT_STORE, QByteArray());
    EXPECT_EQ(mLog.ErrorCount("Problem with message length"), 3);
    EXPECT_TRUE(mController->GetQueue(0).empty());
    EXPECT_EQ(Channel(5).GetValue(0x19), 5);

    mController->SetRecallFilter(5, true);
    Send(Channel(5), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, record);
    EXPECT_EQ(Channel(5).GetValue(0x19), 5) << "the recall filter protects the channel";
    mController->SetRecallFilter(5, false);
    Send(Channel(5), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, record);
    EXPECT_EQ(Channel(5).GetValue(0x19), 6);
    // Only parameter 0x19 is linked to Other Page, so one message is expected although the record
    // changes all 26 values.
    EXPECT_EQ(Told(*mOther), (std::vector<std::pair<UWORD, QByteArray>>{{0x19, Word(6)}}));
    std::vector<std::pair<ULONG, ULONG>> commands;
    // The order in which a record's commands are queued, the same as at start-up: 0x07 goes before
    // 0x04, the rest by number. Parameters without a host command are left out.
    for (auto const& c : {0x00, 0x01, 0x07, 0x04, 0x08, 0x09, 0x11, 0x12, 0x13, 0x14})
        for (auto const& p : PARAMETER_CASES)
            if (p.parameter == c)
                commands.push_back({ULONG(p.command), p.commandValue});
    EXPECT_EQ(Of(mController->GetQueue(0), 5), commands);
    Send(Channel(5), M_ALL_GET_CURRENT_STORE);
    EXPECT_EQ(Reply(*mPage).toHex(), record.toHex());

    mController->SetRecallFilter(5, true);
    QByteArray next = record;
    // The last word of the 45-byte record starts at offset 43 and is parameter 0x19.
    next.replace(43, 2, Word(7));
    Send(Channel(5), M_ALL_SET_CURRENT_STORE, next);
    EXPECT_EQ(Channel(5).GetValue(0x19), 7) << "10 ignores the recall filter";
}

TEST_F(AECController, SettingsSurviveARestartAndGoToTheModuleAgain)
{
    // These commands are queued but never sent before the restart, so what comes back afterwards
    // can only be from the store.
    Send(Channel(9), PARAMETER_BASE + 0x12, Word(9));
    Send(Channel(9), PARAMETER_BASE + 0x01, Word(0x8000 - 512));
    Send(Channel(9), PARAMETER_BASE + 0x18, Word(77));
    Restart();
    EXPECT_TRUE(Channel(9).Cells().WereValid());
    EXPECT_EQ(Channel(9).GetValue(0x18), 77);
    auto expected = DefaultCommands();
    // Indexes 1 and 7 in the default list are commands 1 and 19, the two changed settings that
    // have a host command. Parameter 0x18 has none and is checked through GetValue.
    expected[1].second = ULONG(SLONG(-512));
    expected[7].second = 9;
    EXPECT_EQ(Of(mController->GetQueue(1), 9), expected);
    EXPECT_EQ(Of(mController->GetQueue(1), 10), DefaultCommands());
    Drain();
    mController->PushBatteryBackedSettings();
    // Twelve channels with ten commands each, all queued again although no setting has changed.
    EXPECT_EQ(mController->GetQueue(0).size() + mController->GetQueue(1).size(), 120u);

    // A channel whose cells were spoilt starts from the defaults.
    Channel(10).Cells().EndSentinelCell()[0] ^= 0xFF;
    // One flipped byte in the end sentinel makes channel 10's cells invalid on the next start.
    // Channel 9 keeps its settings, so the check is made for each channel separately.
    Restart();
    EXPECT_FALSE(Channel(10).Cells().WereValid());
    EXPECT_EQ(Channel(10).GetValue(0x18), 100);
    EXPECT_EQ(Channel(9).GetValue(0x18), 77);
}

TEST_F(AECController, ASyncOfAnotherMethodIsReported)
{
    // The parameters run from 0 to 25, so 26 is the first number past them. The second call names
    // a method that is no parameter at all; both are logged and send nothing.
    Channel(0).UpdateNewObject(LOCAL_CONNECTION_ID, mPage->GetHandle(), PARAMETER_BASE, PARAMETER_BASE + 26);
    Channel(0).UpdateNewObject(LOCAL_CONNECTION_ID, mPage->GetHandle(), PARAMETER_BASE, M_ALL_GET_CURRENT_STORE);
    Pump();
    EXPECT_EQ(mLog.ErrorCount("No matching method at this level."), 2);
    EXPECT_TRUE(mPage->Received().isEmpty());
}

TEST_F(AECController, WithoutAModuleTheMetersStayZero)
{
    // The controller from SetUp must be gone before another takes the same names and store.
    mController.reset();
    mController = std::make_unique<cAECController>(nullptr, *mStore, "AEC Channel %d");
    // Ticking with a null SPI master has to do no transfer and leave both the meters and the
    // queued commands as they are.
    for (int i = 0; i < 4; ++i)
        mController->TickEvent();
    for (int i = 0; i < cAECController::METER_WORDS; ++i)
        EXPECT_EQ(mController->GetMeterDataPointer()[i], 0u);
    EXPECT_FALSE(mController->GetQueue(0).empty()) << "the commands wait for the module";
}

} // namespace

}  // namespace test_aec_controller
