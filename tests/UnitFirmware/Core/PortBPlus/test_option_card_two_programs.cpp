// The option-card slot of an offline unit, reached from another program over loopback: the
// unit finds no card, so "Option Card Discovery" answers card id 0 and refuses a set, no card
// object exists, and "Port B Socket Type" answers each of its 128 types and takes a set.
#include "OfflineUnitPeer.h"
#include "OfflineUnitTypeFixture.h"

#include <gtest/gtest.h>

namespace test_option_card_two_programs {

namespace {

class OptionCardTwoPrograms : public cOfflineUnitPeerFixture,
                              public ::testing::WithParamInterface<nZRXUnitType::eZRXUnitType>
{
protected:
    void SetUp() override
    {
        SetUpUnit(GetParam());
        StartUnit();
    }
    // Links a parameter of the unit's object to a probe parameter not used before (a link made
    // before is not made again) and answers the value the unit synced it with.
    QByteArray Synced(char const* object, UWORD method)
    {
        UWORD const probe = UWORD(PARAMETER_BASE + (mNextProbeParameter++ % 64));
        {
            cSyscallMessagesPollLocker lock;
            mProbe->ClearReceived();
        }
        EXPECT_TRUE(Link(object, method, probe));
        TickUntil([&] { return !Values(probe).isEmpty(); }, 1000000, 5000);
        QList<QByteArray> const v = Values(probe);
        return v.isEmpty() ? QByteArray("none") : v.last();
    }
    QList<QByteArray> Values(UWORD method) const
    {
        QList<QByteArray> values;
        cSyscallMessagesPollLocker lock;
        for (auto const& r : mProbe->ReceivedWithMethod(method))
            values << r.data;
        return values;
    }
    int mNextProbeParameter = 0;
};

TEST_P(OptionCardTwoPrograms, DiscoveryAnswersNoCardAndRefusesASet)
{
    UWORD connection = 0, discovery = 0;
    ASSERT_TRUE(Find("Option Card Discovery", connection, discovery));
    EXPECT_EQ(Synced("Option Card Discovery", 0x1000).toHex().toStdString(), "00");

    Tell(connection, discovery, 0x1000, QByteArray(1, char(42)));
    EXPECT_EQ(Synced("Option Card Discovery", 0x1000).toHex().toStdString(), "00");

    // Without a card there is no card object.
    UWORD handle = 0;
    UWORD reply = 0;
    for (char const* card : {"Port B Dante", "Port B MADI Mk2", "Port B Waves3"}) {
        EXPECT_FALSE(Find(card, connection, handle, &reply)) << card;
        EXPECT_EQ(reply, M_REPLY_FAIL) << card;
    }
}

TEST_P(OptionCardTwoPrograms, SocketTypesAnswerAll128AndTakeASet)
{
    UWORD connection = 0, socketTypes = 0;
    ASSERT_TRUE(Find("Port B Socket Type", connection, socketTypes));
    for (UWORD n = 0; n < 128; ++n)
        ASSERT_EQ(Synced("Port B Socket Type", UWORD(PARAMETER_BASE + n)).toHex().toStdString(), "00") << n;

    Tell(connection, socketTypes, 0x107F, QByteArray(1, char(2)));
    EXPECT_EQ(Synced("Port B Socket Type", 0x107F).toHex().toStdString(), "02");
    EXPECT_EQ(Synced("Port B Socket Type", 0x107E).toHex().toStdString(), "00");
}

INSTANTIATE_TEST_SUITE_P(OfflineUnits, OptionCardTwoPrograms,
                         ::testing::Values(nZRXUnitType::ZRX_64_BRINDLET, nZRXUnitType::ZRX_16_DUNMOLE),
                         UnitTypeCaseName);

} // namespace

}  // namespace test_option_card_two_programs
