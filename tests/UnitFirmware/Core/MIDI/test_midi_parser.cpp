// The MIDI byte parser and the walker of network MIDI, through a manager with a port of the
// test's own and a listener linked to its MIDI parameter: what the handlers are offered, what
// leaves as off-node MIDI and what goes out of the port.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/MIDI/MIDIManager.h"

#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace test_midi_parser {

// Drives a MIDI manager by two routes and compares what comes out with tables of expected texts.
// Port bytes wait in the test port until a tick fetches them, while network bytes are sent by a
// second linked object and pumped through. The probe writes down each handler call and answers
// whether it consumes it, which decides whether the message travels on to the listener or out of
// the port. One probe and one port serve a whole test, so the records are cleared between rows and
// the links must exist before the first byte is sent.
QByteArray Bytes(std::vector<int> const& b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

class cTestPort : public cAbstractMIDISendReceiver
{
public:
    // Hands over at most BUFFER_SIZE bytes and keeps the remainder for the next call, so the
    // caller's buffer can't be overrun. With nothing pending it returns 0.
    UWORD GetData(UBYTE* buffer) override
    {
        int const n = qMin(mPending.size(), int(BUFFER_SIZE));
        std::memcpy(buffer, mPending.constData(), size_t(n));
        mPending.remove(0, n);
        return UWORD(n);
    }
    // Makes a deep copy, so the caller may reuse its buffer afterwards. Each call becomes one
    // entry, which lets the tests check where one transmission ends and the next begins.
    void SendData(UBYTE* bytes, UWORD length) override { mSent.append(QByteArray(reinterpret_cast<char*>(bytes), length)); }

    QByteArray mPending;
    QStringList mSentHex() const
    {
        QStringList out;
        for (QByteArray const& s : mSent)
            out << QString::fromLatin1(s.toHex(' ')).toUpper();
        return out;
    }
    QList<QByteArray> mSent;
};

// Records every offer as text; consumes the kinds it is told to.
class cProbe : public cMIDIManager
{
public:
    cProbe(cAbstractMIDISendReceiver* port) : cMIDIManager("MIDI Probe", port) {}
    // Runs while the overrides and both lists still exist; once the base destructor is reached,
    // virtual calls no longer arrive here.
    ~cProbe() override { Unregister(); }

    // Records the offer before deciding, so consumed messages show up in mOffers too. The kind
    // must match an entry of mConsume exactly: "cc" doesn't consume "ccn".
    bool Note(char const* kind, int a, int b, int c)
    {
        mOffers << QString("%1 %2 %3 %4").arg(kind).arg(a).arg(b).arg(c);
        return mConsume.contains(kind);
    }
    bool ProcessNoteOff(UBYTE ch, UBYTE n, UBYTE v) override { return Note("off", ch, n, v); }
    bool ProcessNoteOn(UBYTE ch, UBYTE n, UBYTE v) override { return Note("on", ch, n, v); }
    // The net flag picks the kind, so a row can tell a control change that came over the network
    // ("ccn") from one that came from the port ("cc").
    bool ProcessControlChange(UBYTE ch, UBYTE c, UBYTE v, bool net) override { return Note(net ? "ccn" : "cc", ch, c, v); }
    bool ProcessProgramChange(UBYTE p) override { return Note("pc", p, 0, 0); }
    bool ProcessPitchChange(UBYTE ch, UBYTE l, UBYTE m) override { return Note("pitch", ch, l, m); }
    bool ProcessSongPositionPointer(UBYTE l, UBYTE m) override { return Note("spp", l, m, 0); }
    bool ProcessMTCQFrame(UBYTE d) override { return Note("mtc", d, 0, 0); }
    bool SystemRealtime(UBYTE s) override { return Note("rt", s, 0, 0); }
    // Notes the length and the last byte instead of the content: F0 01 02 F7 gives "sysex 4 247
    // 0", where 247 is the closing F7. The length must be at least 1 here.
    bool ProcessSysex() override { return Note("sysex", GetSysexLength(), GetSysex()[GetSysexLength() - 1], 0); }

    QStringList mOffers;
    QStringList mConsume;
};

class MIDIParserTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        mProbe = new cProbe(&mPort);
        mListener = new cRecordingNetObject("MIDI Listener", 2);
        mSender = new cRecordingNetObject("MIDI Sender", 2);
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("MIDI Probe", PARAMETER_BASE, "MIDI Listener", PARAMETER_BASE), false);
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("MIDI Probe", PARAMETER_BASE, "MIDI Sender", PARAMETER_BASE), false);
        // A fatal failure in SetUp keeps the test body from running, so no case sends bytes over
        // links that aren't there yet.
        ASSERT_TRUE(PumpUntilLinked());
    }
    void TearDown() override
    {
        // The probe holds a pointer to mPort, which is a member of the fixture and so is still
        // alive here.
        delete mProbe;
        delete mListener;
        delete mSender;
        cSyscallFixture::TearDown();
    }
    // The off-node messages the listener got, as hex texts.
    QStringList OffNode() const
    {
        QStringList out;
        for (auto const& r : mListener->ReceivedWithMethod(PARAMETER_BASE))
            out << QString::fromLatin1(r.data.toHex(' ')).toUpper();
        return out;
    }
    // Replaces what is pending and runs a single tick. A test that spreads its bytes over several
    // ticks fills mPending itself.
    void FromPort(QByteArray const& bytes)
    {
        mPort.mPending = bytes;
        Tick();
    }
    // The sender is itself linked to the probe's parameter, so an echo of its own bytes would show
    // up among what it received.
    void FromNetwork(QByteArray const& bytes, UWORD method = PARAMETER_BASE)
    {
        mSender->Send(LOCAL_CONNECTION_ID, mProbe->GetHandle(), method, bytes);
        Pump();
    }

    cTestPort mPort;
    cProbe* mProbe = nullptr;
    cRecordingNetObject* mListener = nullptr;
    cRecordingNetObject* mSender = nullptr;
};

TEST_F(MIDIParserTest, PortBytesAreAssembledOfferedAndPassedOn)
{
    struct sCase {
        char const* what;
        std::vector<int> bytes;
        QStringList consume;
        QStringList offers;
        QStringList offNode;
    };
    // In the first row 3C 00 arrives without a status and takes over the earlier 90: the offer is
    // "on 0 60 0", and the outgoing bytes have the status written out again. The low four bits of
    // a status are the channel, so 91 and C3 are passed on without being offered. The parser isn't
    // reset between rows, so each row starts from the state the one before left behind.
    std::vector<sCase> const cases = {
        {"running status", {0x90, 0x3C, 0x7F, 0x3C, 0x00}, {}, {"on 0 60 127", "on 0 60 0"}, {"90 3C 7F 90 3C 00"}},
        {"clock inside a note", {0x90, 0xF8, 0x3C, 0x7F}, {"on"}, {"rt 248 0 0", "on 0 60 127"}, {"F8"}},
        {"consumed leaves nothing", {0xB0, 0x07, 0x40, 0xE0, 0x01, 0x02}, {"cc", "pitch"},
         {"cc 0 7 64", "pitch 0 1 2"}, {}},
        {"other channel not offered", {0x91, 0x01, 0x02, 0xC3, 0x05}, {}, {}, {"91 01 02 C3 05"}},
        {"program change on the base channel", {0xC0, 0x05}, {"pc"}, {"pc 5 0 0"}, {}},
        {"sysex offered whole", {0xF0, 0x01, 0x02, 0xF7}, {"sysex"}, {"sysex 4 247 0"}, {}},
        {"sysex not consumed", {0xF0, 0x01, 0xF7}, {}, {"sysex 3 247 0"}, {"F0 01 F7"}},
        {"stray F7 and data without status", {0xF7, 0x01, 0x02}, {}, {}, {}},
        {"song position then stray data", {0xF2, 0x01, 0x02, 0x03, 0x04}, {}, {"spp 1 2 0"}, {"F2 01 02"}},
        {"tune request passes at once", {0xF6, 0x05}, {}, {}, {"F6"}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        mProbe->mConsume = c.consume;
        mProbe->mOffers.clear();
        mListener->ClearReceived();
        FromPort(Bytes(c.bytes));
        EXPECT_EQ(mProbe->mOffers, c.offers);
        // The real-time byte leaves at once, the rest of the tick as one message.
        EXPECT_EQ(OffNode(), c.offNode);
    }
}

TEST_F(MIDIParserTest, LongSysexIsDroppedWholeAndNothingIsWrittenPastTheBuffers)
{
    mProbe->mConsume = QStringList{};
    QByteArray sysex(1, char(0xF0));
    sysex.append(QByteArray(1999, char(0x11)));
    sysex.append(char(0xF7));
    sysex.append(Bytes({0x90, 0x01, 0x02}));
    // Over several ticks, as a slow port would deliver it.
    for (int k = 0; k < sysex.size(); k += 700) {
        mPort.mPending = sysex.mid(k, 700);
        Tick();
    }
    EXPECT_EQ(mProbe->mOffers, QStringList{"on 0 1 2"});
    EXPECT_EQ(OffNode(), QStringList{"90 01 02"});

    // 1023 bytes with the F7 fit; one more does not.
    for (int length : {1024, 1025}) {
        mProbe->mOffers.clear();
        mListener->ClearReceived();
        // The length counts both F0 and F7: 1 + 1022 + 1 = 1024 is offered and passed on whole,
        // while at 1025 neither happens.
        QByteArray s(1, char(0xF0));
        s.append(QByteArray(length - 2, char(0x22)));
        s.append(char(0xF7));
        FromPort(s);
        if (length == 1024) {
            EXPECT_EQ(mProbe->mOffers, QStringList{"sysex 1024 247 0"});
            ASSERT_EQ(mListener->ReceivedWithMethod(PARAMETER_BASE).size(), 1);
            EXPECT_EQ(mListener->ReceivedWithMethod(PARAMETER_BASE)[0].data, s);
        } else {
            EXPECT_TRUE(mProbe->mOffers.isEmpty());
            EXPECT_TRUE(mListener->ReceivedWithMethod(PARAMETER_BASE).isEmpty());
        }
    }
}

TEST_F(MIDIParserTest, OffNodeMIDIGrowsKeepingWhatItHolds)
{
    // Far more than the message reserves at first, then more than one message may carry
    // between flushes: every byte arrives, in order, and no message exceeds the limit.
    for (int messages : {1000, 14000}) {
        SCOPED_TRACE(messages);
        mListener->ClearReceived();
        QByteArray all;
        for (int k = 0; k < messages; ++k) {
            // Spreads k over two data bytes of seven bits, both below 0x80 so that neither reads
            // as a status. For k = 1000 they are 0x68 and 0x07. As 14000 is less than 16384, no
            // two messages are equal, and a lost or swapped one breaks the comparison.
            QByteArray const m = Bytes({0xA0, k & 0x7F, (k >> 7) & 0x7F});
            all.append(m);
            // The bytes go straight into the parser, past GetData and its buffer size. Where char
            // is signed, A0 is negative until the cast makes it 160 again.
            for (char b : m)
                mProbe->ProcessMessage(UBYTE(b));
        }
        Tick();
        QByteArray got;
        std::vector<int> sizes;
        for (auto const& r : mListener->ReceivedWithMethod(PARAMETER_BASE)) {
            got.append(r.data);
            sizes.push_back(r.data.size());
        }
        EXPECT_EQ(got, all);
        // 14000 messages are 42000 bytes. The first part holds 13333 whole messages, 39999 bytes,
        // and the other 667 make 2001, so the split never cuts a MIDI message in two.
        std::vector<int> const expected = messages == 1000 ? std::vector<int>{3000} : std::vector<int>{39999, 2001};
        EXPECT_EQ(sizes, expected);
    }
}

TEST_F(MIDIParserTest, NetworkMIDIIsWalkedOfferedAndTransmitted)
{
    struct sCase {
        char const* what;
        std::vector<int> bytes;
        QStringList consume;
        QStringList offers;
        QStringList sent;
    };
    // Unlike port input, running status leaves the port as it came: 62 17 is offered as controller
    // 98 with value 23 and sent without its B0. A sysex without an end is transmitted but not
    // offered, whereas one cut by a status byte is discarded and the walk goes on from that byte.
    // A leading data byte stops the walk, so even the complete note after it is ignored.
    std::vector<sCase> const cases = {
        {"clock then note", {0xF8, 0x90, 0x3C, 0x7F}, {}, {"rt 248 0 0", "on 0 60 127"}, {"F8", "90 3C 7F"}},
        {"running status keeps its bytes", {0xB0, 0x63, 0x00, 0x62, 0x17}, {}, {"ccn 0 99 0", "ccn 0 98 23"},
         {"B0 63 00", "62 17"}},
        {"consumed goes nowhere", {0xB0, 0x63, 0x00}, {"ccn"}, {"ccn 0 99 0"}, {}},
        {"sysex out of the port", {0xF0, 0x01, 0x02, 0xF7}, {}, {"sysex 4 247 0"}, {"F0 01 02 F7"}},
        {"unended sysex passed on", {0xF0, 0x01, 0x02}, {}, {}, {"F0 01 02"}},
        {"sysex cut by a status byte", {0xF0, 0x01, 0x90, 0x01, 0x02}, {}, {"on 0 1 2"}, {"90 01 02"}},
        {"starts with a data byte", {0x01, 0x90, 0x01, 0x02}, {}, {}, {}},
        {"short note ends the walk", {0x90, 0x01}, {}, {}, {}},
        {"stray F7 passed over", {0xF7, 0xF2, 0x05, 0x06}, {}, {"spp 5 6 0"}, {"F2 05 06"}},
        {"MTC quarter frame", {0xF1, 0x33}, {"mtc"}, {"mtc 51 0 0"}, {}},
        {"other channel goes out", {0x95, 0x01, 0x02}, {}, {}, {"95 01 02"}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        mProbe->mConsume = c.consume;
        mProbe->mOffers.clear();
        mPort.mSent.clear();
        mListener->ClearReceived();
        FromNetwork(Bytes(c.bytes));
        EXPECT_EQ(mProbe->mOffers, c.offers);
        EXPECT_EQ(mPort.mSentHex(), c.sent);
        // Passed on to the other linked objects as it came, never back to its sender.
        ASSERT_EQ(mListener->ReceivedWithMethod(PARAMETER_BASE).size(), 1);
        // Holds for every row, including those where the probe consumed the message or the walk
        // handled nothing.
        EXPECT_EQ(mListener->ReceivedWithMethod(PARAMETER_BASE)[0].data, Bytes(c.bytes));
    }
    // The sender's record is never cleared in the loop, so this one check covers all the rows.
    EXPECT_TRUE(mSender->ReceivedWithMethod(PARAMETER_BASE).isEmpty());
}

TEST_F(MIDIParserTest, BadNetworkMIDIIsDroppedWithAnEntry)
{
    // A sysex too long for the buffer is dropped; what follows it is still handled.
    QByteArray s(1, char(0xF0));
    // 1100 data bytes with F0 and F7 make the 1102 that the log entry must name.
    s.append(QByteArray(1100, char(0x33)));
    s.append(char(0xF7));
    s.append(Bytes({0x90, 0x07, 0x08}));
    FromNetwork(s, PARAMETER_BASE + 1);
    EXPECT_EQ(mProbe->mOffers, QStringList{"on 0 7 8"});
    EXPECT_EQ(mPort.mSentHex(), QStringList{"90 07 08"});
    EXPECT_TRUE(mLog.HasError("system exclusive message of 1102 bytes"));

    // An undefined status byte ends the walk; what came before it was handled.
    mProbe->mOffers.clear();
    mPort.mSent.clear();
    // The second note, 90 03 04, stands behind the F4 and must not be offered.
    FromNetwork(Bytes({0x90, 0x01, 0x02, 0xF4, 0x90, 0x03, 0x04}));
    EXPECT_EQ(mProbe->mOffers, QStringList{"on 0 1 2"});
    EXPECT_TRUE(mLog.HasError("Invalid MIDI status byte: 0xF4"));

    // Paused, nothing is walked.
    mProbe->mOffers.clear();
    // Nothing resumes the probe afterwards, so this part has to stay last. Both routes are tried,
    // since network and port bytes reach the probe differently.
    mProbe->SetPaused(true);
    FromNetwork(Bytes({0x90, 0x01, 0x02}));
    FromPort(Bytes({0x90, 0x01, 0x02}));
    EXPECT_TRUE(mProbe->mOffers.isEmpty());
}

} // namespace test_midi_parser
