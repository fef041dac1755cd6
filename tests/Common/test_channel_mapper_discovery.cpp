// Channel-mapper discovery against a stand-in for the unit's "Channel Mapper": the sync
// links bring every table, each changed entry is reported once, tables are passed on to
// linked objects, whole tables go back to the unit, and bad indexes, types and short
// messages are reported without reading past anything.
#include "Common/ChannelMapperDiscovery.h"
#include "FakeChannelMapperUnit.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_channel_mapper_discovery {

namespace {

// One recorded SourceChanged call. The tests compare whole vectors of these, so the number of
// calls, their order and both sources must all match. The type is a plain int so that the expected
// lists can give table numbers directly.
struct sChange {
    int type;
    UWORD index;
    sAudioSource next;
    sAudioSource previous;
    bool operator==(sChange const& o) const
    {
        return type == o.type && index == o.index && next == o.next && previous == o.previous;
    }
};

// Lets gtest print readable entries when a comparison fails. It has to stay in the namespace of
// sChange, because gtest finds it by argument-dependent lookup and would otherwise print raw
// bytes.
std::ostream& operator<<(std::ostream& os, sChange const& c)
{
    return os << "{type " << c.type << " index " << c.index << " new (" << c.next.mSourceType << ","
              << c.next.mSourceNumber << ") old (" << c.previous.mSourceType << "," << c.previous.mSourceNumber
              << ")}";
}

class cRecordingChannelMapper : public cChannelMapperDiscovery
{
public:
    cRecordingChannelMapper(UBYTE inputs, UBYTE zones)
        : cChannelMapperDiscovery(CHANNEL_MAPPER_MANAGER_NAME, CHANNEL_MAPPER_OBJECT_NAME, inputs, zones)
    {
    }
    // Appends each report in the order it arrives, so the vector shows the order of tables as well
    // as the order of entries inside a table.
    void SourceChanged(ePatchType type, UWORD index, sAudioSource next, sAudioSource previous) override
    {
        changes.push_back({type, index, next, previous});
    }
    // For the test: the table itself, as a manager that stores before it sends.
    sAudioSource* TableOf(int type) { return Table(type); }
    std::vector<sChange> changes;
};

// A default-constructed source, used as the value of an entry that nothing is patched to. The
// expectations rely on it being equal to the entries of a table that has not been filled yet.
sAudioSource const kEmpty;

// Builds the bytes a table has in a message: three per entry, the source type and then the source
// number with its high byte first. Number 0x0302 becomes 03 02, and a table of 12 entries takes 36
// bytes.
QByteArray TableBytes(std::vector<sAudioSource> const& entries)
{
    QByteArray b;
    for (auto const& e : entries) {
        b += char(e.mSourceType);
        b += char(e.mSourceNumber >> 8);
        b += char(e.mSourceNumber & 0xFF);
    }
    return b;
}

class ChannelMapperDiscoveryTest : public cSyscallFixture
{
};

} // namespace

TEST_F(ChannelMapperDiscoveryTest, SyncBringsEveryTableAndReportsWhatDiffers)
{
    // The unit is filled before the mapper exists, so these entries can reach the mapper only
    // through the sync when the link comes up.
    cFakeChannelMapperUnit unit(32, 16);
    unit.Set(cChannelMapperBase::INPUT_CHANNEL_PATCH, 0, {AUDIO_SOURCE_LOCAL_INPUT, 0});
    unit.Set(cChannelMapperBase::INPUT_CHANNEL_PATCH, 31, {AUDIO_SOURCE_PLAYBACK, 2});
    unit.Set(cChannelMapperBase::ZONE_INSERT_RETURN_PATCH, 15, {AUDIO_SOURCE_ZONE_INSERT_SEND, 15});
    // The two bytes of this number differ, so a swapped byte order would show up as 0x0203.
    unit.Set(cChannelMapperBase::LOCAL_OUTPUT_PATCH, 11, {AUDIO_SOURCE_ZONE_XOVER_OUTPUT, 0x0302});
    unit.Set(cChannelMapperBase::MIROBUS_OUTPUT_PATCH, 127, {AUDIO_SOURCE_ZONE_OUTPUT, 4});
    unit.Set(cChannelMapperBase::IO_PORT_OUTPUT_PATCH, 5, {AUDIO_SOURCE_MONITOR_OUTPUT, 1});
    // Index 255 is the last of this table, and 300 does not fit in one byte, so the high byte of
    // the number must survive the transfer.
    unit.Set(cChannelMapperBase::AEC_CHANNEL_PATCH, 255, {AUDIO_SOURCE_AEC_OUTPUT, 300});
    cRecordingChannelMapper mapper(32, 16);
    ASSERT_TRUE(PumpUntilLinked());

    // Tables sized by the unit's counts.
    EXPECT_EQ(mapper.GetNumberOfEntries(cChannelMapperBase::INPUT_CHANNEL_PATCH), 32);
    EXPECT_EQ(mapper.GetNumberOfEntries(cChannelMapperBase::INPUT_INSERT_RETURN_B_PATCH), 32);
    EXPECT_EQ(mapper.GetNumberOfEntries(cChannelMapperBase::ZONE_INSERT_RETURN_PATCH), 16);

    // The order is that in which the tables arrive, which follows the parameter number and not the
    // type, so type 7 comes before type 6. Entries that are empty on both sides give no call,
    // which leaves seven calls for the seven entries set above.
    std::vector<sChange> const expected = {
        {0, 0, {AUDIO_SOURCE_LOCAL_INPUT, 0}, kEmpty},
        {0, 31, {AUDIO_SOURCE_PLAYBACK, 2}, kEmpty},
        {3, 15, {AUDIO_SOURCE_ZONE_INSERT_SEND, 15}, kEmpty},
        {4, 11, {AUDIO_SOURCE_ZONE_XOVER_OUTPUT, 0x0302}, kEmpty},
        {7, 5, {AUDIO_SOURCE_MONITOR_OUTPUT, 1}, kEmpty},   // parameter 6 carries the I/O port outputs
        {6, 127, {AUDIO_SOURCE_ZONE_OUTPUT, 4}, kEmpty},    // parameter 7 the Mirobus outputs
        {8, 255, {AUDIO_SOURCE_AEC_OUTPUT, 300}, kEmpty},
    };
    EXPECT_EQ(mapper.changes, expected);
    EXPECT_EQ(mapper.GetSourceForPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, 31),
              sAudioSource(AUDIO_SOURCE_PLAYBACK, 2));
    EXPECT_EQ(mapper.GetSourceForPatch(cChannelMapperBase::LOCAL_OUTPUT_PATCH, 11),
              sAudioSource(AUDIO_SOURCE_ZONE_XOVER_OUTPUT, 0x0302));
    EXPECT_EQ(mapper.GetSourceForPatch(cChannelMapperBase::IO_PORT_OUTPUT_PATCH, 5),
              sAudioSource(AUDIO_SOURCE_MONITOR_OUTPUT, 1));
    EXPECT_EQ(mapper.GetSourceForPatch(cChannelMapperBase::MIROBUS_OUTPUT_PATCH, 127),
              sAudioSource(AUDIO_SOURCE_ZONE_OUTPUT, 4));
    EXPECT_EQ(mapper.GetInputChannelSource(0), sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 0));
    // 32 is one past the last input. This getter answers with the empty source and logs nothing,
    // as the check for errors below confirms, whereas GetSourceForPatch reports the same index as
    // an error.
    EXPECT_EQ(mapper.GetInputChannelSource(32), kEmpty);
    EXPECT_EQ(unit.GetInputChannelSource(31), sAudioSource(AUDIO_SOURCE_PLAYBACK, 2));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

TEST_F(ChannelMapperDiscoveryTest, OnlyChangedEntriesAreReportedAndEveryTableIsPassedOn)
{
    cFakeChannelMapperUnit unit(64, 64);
    cRecordingChannelMapper mapper(64, 64);
    cRecordingNetObject listener("Patch Listener", 9);
    ASSERT_TRUE(PumpUntilLinked());
    {
        // A page linked to the mirror's local-output parameter.
        sParameterLinkingCommand link(CHANNEL_MAPPER_MANAGER_NAME, 4100, "Patch Listener", 4100);
        gSystemBuilder->AddLinkCommandToList(link, false);
    }
    // The link was added after the first round of linking, so it needs a second round before the
    // listener can receive anything.
    ASSERT_TRUE(PumpUntilLinked());
    // Drops whatever linking delivered, so that the counts below start from zero.
    mapper.changes.clear();
    listener.ClearReceived();

    // The same table again: no call, still passed on.
    SyscallMessagesPollLock();
    unit.Publish(cChannelMapperBase::LOCAL_OUTPUT_PATCH);
    SyscallMessagesPollUnLock();
    Pump();
    EXPECT_TRUE(mapper.changes.empty());
    ASSERT_EQ(listener.ReceivedWithMethod(4100).size(), 1);
    // Twelve local outputs at three bytes each.
    EXPECT_EQ(listener.ReceivedWithMethod(4100)[0].data.size(), 36);

    // Entries 3 and 7 change: two calls, in index order, with the new and the previous source.
    unit.Set(cChannelMapperBase::LOCAL_OUTPUT_PATCH, 7, {AUDIO_SOURCE_ZONE_OUTPUT, 1});
    unit.Set(cChannelMapperBase::LOCAL_OUTPUT_PATCH, 3, {AUDIO_SOURCE_MIXER_OUTPUT, 9});
    SyscallMessagesPollLock();
    unit.Publish(cChannelMapperBase::LOCAL_OUTPUT_PATCH);
    SyscallMessagesPollUnLock();
    Pump();
    std::vector<sChange> const expected = {{4, 3, {AUDIO_SOURCE_MIXER_OUTPUT, 9}, kEmpty},
                                           {4, 7, {AUDIO_SOURCE_ZONE_OUTPUT, 1}, kEmpty}};
    EXPECT_EQ(mapper.changes, expected);
    // The listener was not cleared, so this counts the earlier message too. Both changes travel in
    // one whole table, which is the second message, at index 1.
    ASSERT_EQ(listener.ReceivedWithMethod(4100).size(), 2);
    std::vector<sAudioSource> table(12);
    table[3] = {AUDIO_SOURCE_MIXER_OUTPUT, 9};
    table[7] = {AUDIO_SOURCE_ZONE_OUTPUT, 1};
    EXPECT_EQ(listener.ReceivedWithMethod(4100)[1].data.toHex(), TableBytes(table).toHex());

    // From 3 to another source, then back to empty: the previous source is the one held.
    mapper.changes.clear();
    unit.Set(cChannelMapperBase::LOCAL_OUTPUT_PATCH, 3, {AUDIO_SOURCE_SIGNAL_GENERATOR, 2});
    unit.Set(cChannelMapperBase::LOCAL_OUTPUT_PATCH, 7, kEmpty);
    SyscallMessagesPollLock();
    unit.Publish(cChannelMapperBase::LOCAL_OUTPUT_PATCH);
    SyscallMessagesPollUnLock();
    Pump();
    // Going back to empty is a change like any other, reported with the empty source as the new
    // one.
    std::vector<sChange> const again = {
        {4, 3, {AUDIO_SOURCE_SIGNAL_GENERATOR, 2}, {AUDIO_SOURCE_MIXER_OUTPUT, 9}},
        {4, 7, kEmpty, {AUDIO_SOURCE_ZONE_OUTPUT, 1}}};
    EXPECT_EQ(mapper.changes, again);
}

TEST_F(ChannelMapperDiscoveryTest, AWholeTableGoesBackToTheUnit)
{
    cFakeChannelMapperUnit unit(16, 16);
    cRecordingChannelMapper mapper(16, 16);
    ASSERT_TRUE(PumpUntilLinked());
    mapper.changes.clear();

    // Stored first, then sent, as the manager does; the unit's answer changes nothing more.
    sAudioSource* outputs = mapper.TableOf(cChannelMapperBase::MIROBUS_OUTPUT_PATCH);
    // Writing into the table directly makes no SourceChanged call. When the unit's answer arrives
    // it equals what is already stored, so no entry differs; sending without storing first would
    // have the answer reported as a change.
    outputs[100] = {AUDIO_SOURCE_ZONE_XOVER_OUTPUT, 0x0F03};
    // The method is looked up rather than computed from the type, because type 6 travels as
    // parameter 7. The full table is sent even though one entry changed.
    mapper.SendNewPatch(cChannelMapperBase::MethodForPatchType(cChannelMapperBase::MIROBUS_OUTPUT_PATCH), outputs,
                        mapper.GetNumberOfEntries(cChannelMapperBase::MIROBUS_OUTPUT_PATCH));
    Pump();
    EXPECT_EQ(unit.mTablesTaken, 1);
    EXPECT_EQ(unit.Entry(cChannelMapperBase::MIROBUS_OUTPUT_PATCH, 100),
              sAudioSource(AUDIO_SOURCE_ZONE_XOVER_OUTPUT, 0x0F03));
    // The I/O port outputs have the neighbouring parameter and also hold 128 entries, so a mix-up
    // of the two would land at this same index.
    EXPECT_EQ(unit.Entry(cChannelMapperBase::IO_PORT_OUTPUT_PATCH, 100), kEmpty);
    EXPECT_TRUE(mapper.changes.empty());

    // Sent from another thread: the lock is taken inside.
    sAudioSource* inputs = mapper.TableOf(cChannelMapperBase::INPUT_CHANNEL_PATCH);
    inputs[15] = {AUDIO_SOURCE_IO_PORT_INPUT, 127};
    QThread* sender = QThread::create([&] {
        mapper.SendNewPatch(4096, inputs, 16);
        EXPECT_EQ(mapper.GetSourceForPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, 15),
                  sAudioSource(AUDIO_SOURCE_IO_PORT_INPUT, 127));
    });
    sender->start();
    // The test thread must not hold the poll lock here, since SendNewPatch needs it and would
    // block until the wait ran out. A finished wait also keeps the captured references valid and
    // allows the thread to be deleted.
    ASSERT_TRUE(sender->wait(5000));
    delete sender;
    Pump();
    EXPECT_EQ(unit.GetInputChannelSource(15), sAudioSource(AUDIO_SOURCE_IO_PORT_INPUT, 127));
}

TEST_F(ChannelMapperDiscoveryTest, BadIndexesAndTypesGiveTheEmptySource)
{
    cFakeChannelMapperUnit unit(32, 16);
    cRecordingChannelMapper mapper(32, 16);
    ASSERT_TRUE(PumpUntilLinked());
    mLog.Clear();
    struct sCase {
        int type;
        UWORD index;
        char const* text;
    };
    // Nearly every index is the first one past its table: 32 for the inputs, 16 for the zones,
    // then the fixed sizes 12, 4, 128, 128 and 256. Type 2 goes further past the end with 40, and
    // types 9 and -1 lie on either side of the valid range 0 to 8.
    std::vector<sCase> const cases = {
        {0, 32, "Requested audio source for invalid input channel"},
        {1, 32, "Requested audio source for invalid input channel insert return 1"},
        {2, 40, "Requested audio source for invalid input channel insert return 2"},
        {3, 16, "Requested audio source for invalid zone insert return"},
        {4, 12, "Requested audio source for invalid local output channel"},
        {5, 4, "Requested audio source for invalid imx6 channel"},
        {6, 128, "Requested audio source for invalid Mirobus Output channel"},
        {7, 128, "Requested audio source for invalid IO Port channel"},
        {8, 256, "Requested audio source for invalid AEC Output channel"},
        {9, 0, "Requested audio source for invalid patch type PatchType = 9"},
        {-1, 0, "Requested audio source for invalid patch type PatchType = -1"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case so that the count of one belongs to this lookup alone.
        mLog.Clear();
        EXPECT_EQ(mapper.GetSourceForPatch(static_cast<cChannelMapperBase::ePatchType>(c.type), c.index), kEmpty);
        EXPECT_EQ(mLog.ErrorCount(c.text), 1) << mLog.Errors().join("\n").toStdString();
    }
    // The last valid index of each table answers without a report.
    mLog.Clear();
    for (int type = 0; type < 9; ++type)
        EXPECT_EQ(mapper.GetSourceForPatch(static_cast<cChannelMapperBase::ePatchType>(type),
                                           UWORD(mapper.GetNumberOfEntries(type) - 1)),
                  kEmpty);
    EXPECT_TRUE(mLog.Errors().isEmpty());
}

TEST_F(ChannelMapperDiscoveryTest, ShortPatchMessagesAreIgnored)
{
    cFakeChannelMapperUnit unit(64, 64);
    cRecordingChannelMapper mapper(64, 64);
    // A sender other than the unit, which lets the test put messages of any length on the mapper's
    // handle.
    cRecordingNetObject peer("Peer", 0);
    cRecordingNetObject listener("Patch Listener", 9);
    {
        sParameterLinkingCommand link(CHANNEL_MAPPER_MANAGER_NAME, 4096, "Patch Listener", 4096);
        gSystemBuilder->AddLinkCommandToList(link, false);
    }
    ASSERT_TRUE(PumpUntilLinked());
    mLog.Clear();

    // One entry short of the 64 input channels; an empty one; a longer one is read for its table only.
    std::vector<sAudioSource> entries(64, sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 1));
    QByteArray const full = TableBytes(entries);
    // The full table is 64 times 3, or 192 bytes. This sends 189, so 63 entries are complete, yet
    // the message is refused as a whole and not applied in part.
    peer.Send(LOCAL_CONNECTION_ID, mapper.GetHandle(), 4096, full.left(full.size() - 3));
    peer.Send(LOCAL_CONNECTION_ID, mapper.GetHandle(), 4104, QByteArray());
    Pump();
    EXPECT_TRUE(mapper.changes.empty());
    EXPECT_EQ(mLog.ErrorCount("shorter than its table"), 2);
    EXPECT_TRUE(listener.ReceivedWithMethod(4096).isEmpty());   // not passed on either
    EXPECT_EQ(unit.mTablesTaken, 0);

    // The 30 extra bytes would make ten more entries if they were read. The 64 changes expected
    // below show that reading stops at the end of the table.
    peer.Send(LOCAL_CONNECTION_ID, mapper.GetHandle(), 4096, full + QByteArray(30, '\x07'));
    Pump();
    EXPECT_EQ(mapper.changes.size(), 64u);
    EXPECT_EQ(mapper.GetSourceForPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, 63),
              sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 1));
    // Passed on to the page and to the unit, whose answer is passed on to the page again.
    EXPECT_EQ(unit.mTablesTaken, 1);
    EXPECT_EQ(listener.ReceivedWithMethod(4096).size(), 2);
    // The unit's answer holds the same table as the one stored, so it is passed on without adding
    // any change.
    EXPECT_EQ(mapper.changes.size(), 64u);
}

}  // namespace test_channel_mapper_discovery
