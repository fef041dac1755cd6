// The expander links' objects of an offline unit, reached from a peer on loopback with the
// unit in a program of its own (a 64-channel and a 16-channel unit): which link status
// objects the unit has, an empty slot's record as the status pages read it on sync, the
// digital outputs at 96 kHz, and a stereo link set from the peer kept across a restart.
#include "OfflineUnitPeer.h"

#include <gtest/gtest.h>

#include <string>

namespace test_link_objects_two_programs {

namespace {

using eType = nZRXUnitType::eZRXUnitType;

constexpr char const* PORT_B = "Port B Plus Tavlex Option Card";
constexpr char const* UNIT_PORT = "YK Net Object";

class LinkObjectsTwoPrograms : public cOfflineUnitPeerFixture, public ::testing::WithParamInterface<eType>
{
protected:
    void SetUp() override
    {
        SetUpUnit(GetParam());
        StartUnit();
    }
    bool Is64() const { return GetParam() == nZRXUnitType::ZRX_64_BRINDLET; }
    // The value the unit's object sends the probe's parameter on a new sync link.
    std::string Synced(char const* object, UWORD method, UWORD probeParameter)
    {
        {
            cSyscallMessagesPollLocker lock;
            mProbe->ClearReceived();
        }
        EXPECT_TRUE(Link(object, method, UWORD(PARAMETER_BASE + probeParameter)));
        auto values = [&] {
            cSyscallMessagesPollLocker lock;
            return mProbe->ReceivedWithMethod(UWORD(PARAMETER_BASE + probeParameter));
        };
        TickUntil([&] { return !values().isEmpty(); }, 1000000, 5000);
        auto const v = values();
        return v.isEmpty() ? "none" : v.last().data.toHex().toStdString();
    }
};

TEST_P(LinkObjectsTwoPrograms, TheLinkObjectsAnswerThePeerAndKeepTheirStereoLinks)
{
    UWORD connection = 0, portB = 0, unitPort = 0;
    ASSERT_TRUE(Find(PORT_B, connection, portB));
    EXPECT_EQ(Find(UNIT_PORT, connection, unitPort), Is64()) << "only the 64-channel unit has its own port";

    // Slot 3 is empty: nothing learnt, no position, no device table row.
    std::string const empty = "03" "00000000" "00000000" "00" "ff" "00" "00" "ff" "00" "000000" "00000000"
                              "00000000" "00" "00" "00" "00" "0c";
    EXPECT_EQ(Synced(PORT_B, UWORD(4117 + 3), 0), empty);
    if (Is64())
        EXPECT_EQ(Synced(UNIT_PORT, UWORD(4117 + 3), 1), empty);
    EXPECT_EQ(Synced(PORT_B, 4116, 2), "0000000000") << "no link port up";

    // A fresh unit's digital outputs run at 96 kHz.
    EXPECT_EQ(Synced("Port B Digital Output, Number 01", PARAMETER_BASE, 3), "03");
    EXPECT_EQ(Synced("Port B Digital Output, Number 64", PARAMETER_BASE, 4), "03");
    if (Is64())
        EXPECT_EQ(Synced("Unit Mirobus Digital Output, Number 32", PARAMETER_BASE, 5), "03");

    // A stereo link from the peer, kept in the unit's store.
    Tell(connection, portB, UWORD(PARAMETER_BASE + 5), QByteArray(1, char(1)), 300);
    QByteArray const status = Ask(connection, portB, M_ALL_GET_CURRENT_STORE, QByteArray());
    ASSERT_EQ(status.size(), 21);
    EXPECT_EQ(UBYTE(status[0]), 1);
    EXPECT_EQ(UBYTE(status[1 + 5]), 1);
    EXPECT_EQ(status.count(char(1)), 2) << "the version and pair 5";

    StopUnit();
    StartUnit();
    ASSERT_TRUE(Find(PORT_B, connection, portB));
    EXPECT_EQ(Ask(connection, portB, M_ALL_GET_CURRENT_STORE, QByteArray()).toHex().toStdString(),
              status.toHex().toStdString());
    EXPECT_EQ(Synced(PORT_B, UWORD(PARAMETER_BASE + 5), 6), "01");
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, LinkObjectsTwoPrograms,
                         ::testing::Values(nZRXUnitType::ZRX_64_BRINDLET, nZRXUnitType::ZRX_16_DUNMOLE),
                         [](::testing::TestParamInfo<eType> const& info) {
                             return info.param == nZRXUnitType::ZRX_64_BRINDLET ? "ZRX64" : "ZRX16";
                         });

} // namespace

}  // namespace test_link_objects_two_programs
