// The echo canceller of an offline ZRX-64 as a peer on loopback reaches it, the unit running
// in a program of its own: the twelve "AEC Channel %d" objects and "AEC Ganging" are found by
// their names, and no channel beyond them; a channel's 45-byte status record carries its
// defaults, then what the peer set; a record of another version or length changes nothing,
// a whole one is taken; a linked parameter comes with its value on sync; and the settings
// survive a restart. No module ticks in an offline unit, so nothing else happens (its AEC
// meters stay off: the metering test sees them so in the unit's meter blocks).
#include "OfflineUnitPeer.h"

#include <gtest/gtest.h>

namespace test_aec_two_programs {

namespace {

QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}
QByteArray Byte(UBYTE b) { return QByteArray(1, char(b)); }
std::string Hex(QByteArray const& b) { return b.toHex().toStdString(); }

// Version 1, then the 26 parameters in their message widths (gains as gain words).
char const* const DEFAULT_STATUS = "01"
                                   "00" "8000" "0014" "01f4" "0006" "0028" "000a" "3a00"
                                   "01" "01" "00" "7700" "00" "4400" "6200" "7a00" "01"
                                   "01" "0004" "00" "0004" "0008" "0000" "0000" "0064" "0005";

class AECTwoPrograms : public cOfflineUnitPeerFixture
{
protected:
    void SetUp() override
    {
        SetUpUnit(nZRXUnitType::ZRX_64_BRINDLET);
        StartUnit();
        ASSERT_TRUE(Find("AEC Channel 7", mConnection, mChannel));
    }
    QByteArray Status() { return Ask(mConnection, mChannel, M_ALL_GET_CURRENT_STORE, QByteArray()); }

    UWORD mConnection = 0, mChannel = 0;
};

TEST_F(AECTwoPrograms, TheChannelsAnswerByNameKeepWhatThePeerSetsAndTakeOnlyWholeRecords)
{
    for (int c = 1; c <= 12; ++c) {
        UWORD connection = 0, handle = 0;
        EXPECT_TRUE(Find(QStringLiteral("AEC Channel %1").arg(c).toLatin1().constData(), connection, handle)) << c;
    }
    UWORD connection = 0, handle = 0, reply = 0;
    EXPECT_TRUE(Find("AEC Ganging", connection, handle));
    for (char const* absent : {"AEC Channel 0", "AEC Channel 13", "AEC Channel 01"}) {
        EXPECT_FALSE(Find(absent, connection, handle, &reply)) << absent;
        EXPECT_EQ(reply, M_REPLY_FAIL) << absent;
    }

    ASSERT_EQ(Status().size(), 45);
    EXPECT_EQ(Hex(Status()), DEFAULT_STATUS);

    // Parameters from the peer, each in its width; one without its value changes nothing.
    Tell(mConnection, mChannel, PARAMETER_BASE + 0x01, Word(0x8300), 0);   // far-end trim +3 dB
    Tell(mConnection, mChannel, PARAMETER_BASE + 0x02, Word(21), 0);
    Tell(mConnection, mChannel, PARAMETER_BASE + 0x08, Byte(0), 0);
    Tell(mConnection, mChannel, PARAMETER_BASE + 0x13, Byte(1), 0);
    Tell(mConnection, mChannel, PARAMETER_BASE + 0x04, QByteArray(), 0);
    std::string changed = DEFAULT_STATUS;
    changed.replace(2 * 2, 4, "8300");
    changed.replace(2 * 4, 4, "0015");
    changed.replace(2 * 16, 2, "00");
    changed.replace(2 * 32, 2, "01");
    EXPECT_EQ(Hex(Status()), changed);

    ASSERT_TRUE(Link("AEC Channel 7", PARAMETER_BASE + 0x01, PARAMETER_BASE + 1));
    TickUntil(
        [this] {
            cSyscallMessagesPollLocker lock;
            return !mProbe->ReceivedWithMethod(PARAMETER_BASE + 1).isEmpty();
        },
        1000000, 5000);
    {
        cSyscallMessagesPollLocker lock;
        auto const synced = mProbe->ReceivedWithMethod(PARAMETER_BASE + 1);
        ASSERT_FALSE(synced.isEmpty());
        EXPECT_EQ(Hex(synced.last().data), "8300");
    }

    // A record of another version, or one byte short, is refused whole.
    QByteArray record = QByteArray::fromHex(
        "01" "01" "7d00" "0001" "0002" "000a" "0003" "0004" "2600"
        "00" "00" "01" "8000" "01" "5000" "6000" "7000" "00"
        "00" "000a" "01" "0001" "0009" "0007" "0006" "0005" "0004");
    ASSERT_EQ(record.size(), 45);
    QByteArray otherVersion = record;
    otherVersion[0] = 2;
    Tell(mConnection, mChannel, M_ALL_SET_CURRENT_STORE, otherVersion, 0);
    Tell(mConnection, mChannel, M_ALL_SET_CURRENT_STORE, record.left(44), 0);
    EXPECT_EQ(Hex(Status()), changed);
    Tell(mConnection, mChannel, M_ALL_SET_CURRENT_STORE, record, 0);
    EXPECT_EQ(Hex(Status()), Hex(record));

    StopUnit();
    StartUnit();
    ASSERT_TRUE(Find("AEC Channel 7", mConnection, mChannel));
    EXPECT_EQ(Hex(Status()), Hex(record));
    ASSERT_TRUE(Find("AEC Channel 8", mConnection, handle));
    EXPECT_EQ(Hex(Ask(mConnection, handle, M_ALL_GET_CURRENT_STORE, QByteArray())), DEFAULT_STATUS);
}

} // namespace

}  // namespace test_aec_two_programs
