// The expander return mixer of an offline ZRX-64 as a peer on loopback reaches it, the unit
// running in a program of its own: a crosspoint set from the peer opens with the gain it
// was given (the applied gain announced and answered on sync), its status record carries it,
// and the unit holds its matrix across a restart.
#include "OfflineUnitPeer.h"

#include "TWNet/Core/ValueConversions.h"

#include <gtest/gtest.h>

namespace test_expander_return_mixer_two_programs {

namespace {

constexpr int MIXES = 64;

QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}
QByteArray Byte(UBYTE b) { return QByteArray(1, char(b)); }

UWORD K(int r, int m) { return UWORD(64 * r + m); }
UWORD AppliedGain(int r, int m) { return UWORD(4096 + K(r, m)); }
UWORD Gain(int r, int m) { return UWORD(6144 + K(r, m)); }
UWORD FadeLength(int r, int m) { return UWORD(8192 + K(r, m)); }
UWORD Mute(int r, int m) { return UWORD(10240 + K(r, m)); }
UWORD On(int r, int m) { return UWORD(12288 + K(r, m)); }
int EntryOffset(int r, int m) { return 2 + 6 * (MIXES * r + m); }

class ExpanderReturnMixerTwoPrograms : public cOfflineUnitPeerFixture
{
protected:
    void SetUp() override
    {
        SetUpUnit(nZRXUnitType::ZRX_64_BRINDLET);
        StartUnit();
        ASSERT_TRUE(Find("Expander Return Mixer", mConnection, mReturns));
    }
    QByteArray Status() { return Ask(mConnection, mReturns, M_ALL_GET_CURRENT_STORE, QByteArray()); }
    QList<QByteArray> Values(UWORD n) const
    {
        QList<QByteArray> values;
        cSyscallMessagesPollLocker lock;
        for (auto const& r : mProbe->ReceivedWithMethod(UWORD(PARAMETER_BASE + n)))
            values << r.data;
        return values;
    }
    QByteArray Synced(UWORD method, UWORD probeParameter)
    {
        {
            cSyscallMessagesPollLocker lock;
            mProbe->ClearReceived();
        }
        EXPECT_TRUE(Link("Expander Return Mixer", method, UWORD(PARAMETER_BASE + probeParameter)));
        TickUntil([&] { return !Values(probeParameter).isEmpty(); }, 1000000, 5000);
        QList<QByteArray> const v = Values(probeParameter);
        return v.isEmpty() ? QByteArray() : v.last();
    }

    UWORD mConnection = 0, mReturns = 0;
};

TEST_F(ExpanderReturnMixerTwoPrograms, TheUnitAppliesReportsAndKeepsItsCrosspointsAcrossARestart)
{
    // A fresh unit: every crosspoint off.
    QByteArray const fresh = Status();
    ASSERT_EQ(fresh.size(), 2 + 192 * MIXES);
    EXPECT_EQ(UBYTE(fresh[0]), 2);
    EXPECT_EQ(UBYTE(fresh[1]), MIXES);
    EXPECT_EQ(Synced(AppliedGain(2, 5), 0).toHex().toStdString(), "0000");

    Tell(mConnection, mReturns, On(2, 5), Byte(1));
    Tell(mConnection, mReturns, FadeLength(2, 5), Word(40));
    Tell(mConnection, mReturns, Gain(2, 5), Word(GainToUWORD(-2560)), 500);
    ASSERT_FALSE(Values(0).isEmpty());
    EXPECT_EQ(Values(0).last().toHex().toStdString(), Word(GainToUWORD(-2560)).toHex().toStdString());
    Tell(mConnection, mReturns, Mute(31, 63), Byte(1));
    Tell(mConnection, mReturns, On(31, 63), Byte(1), 300);

    QByteArray const status = Status();
    ASSERT_EQ(status.size(), 2 + 192 * MIXES);
    int const at = EntryOffset(2, 5);
    EXPECT_EQ(status.mid(at, 6).toHex().toStdString(), "f6000028" "0001");
    EXPECT_EQ(status.mid(EntryOffset(31, 63), 6).toHex().toStdString(), "80010000" "0101");

    StopUnit();
    StartUnit();
    ASSERT_TRUE(Find("Expander Return Mixer", mConnection, mReturns));
    EXPECT_EQ(Status().toHex().toStdString(), status.toHex().toStdString());
    // Linked to the probe parameter of before: the restarted unit syncs it as a new link.
    EXPECT_EQ(Synced(AppliedGain(2, 5), 0).toHex().toStdString(), Word(GainToUWORD(-2560)).toHex().toStdString());
    EXPECT_EQ(Synced(AppliedGain(31, 63), 2).toHex().toStdString(), "0000") << "muted";
}

} // namespace

}  // namespace test_expander_return_mixer_two_programs
