// The processing blocks of an offline ZRX-64 as a peer on loopback reaches them, the unit
// running in a program of its own: every intermediate is found by its exact name once the
// unit has a stereo input pair, a stereo zone pair and a crossover, and the ones a mono
// channel or the right side of a pair does not have are not there.
#include "OfflineUnitPeer.h"

#include <gtest/gtest.h>

namespace {

constexpr int MIXES = 64;

class ProcessingTwoPrograms : public cOfflineUnitPeerFixture
{
protected:
    void SetUp() override
    {
        SetUpUnit(nZRXUnitType::ZRX_64_BRINDLET);
        StartUnit();
        ASSERT_TRUE(Find("Mixer Configuration", mConnection, mConfiguration));
    }
    // Input pair 0 and zone pair 0 stereo, zone 1 (and so zone 2) split into two ways.
    void Configure()
    {
        QByteArray inputs(MIXES / 2, '\0');
        inputs[0] = 1;
        Tell(mConnection, mConfiguration, PARAMETER_BASE + 1, inputs, 500);
        QByteArray zones(1 + MIXES + MIXES / 2 + 1, '\0');
        zones[0] = 52;
        zones[1] = 2;
        zones[1 + MIXES] = 1;
        zones[zones.size() - 1] = 1;
        Tell(mConnection, mConfiguration, PARAMETER_BASE + 0, zones, 1500);
    }
    bool Exists(char const* name)
    {
        UWORD connection = 0, handle = 0;
        return Find(name, connection, handle);
    }

    UWORD mConnection = 0, mConfiguration = 0;
};

TEST_F(ProcessingTwoPrograms, EveryIntermediateIsFoundByItsExactName)
{
    Configure();
    struct sCase {
        char const* mName;
        bool mPresent;
    } const cases[] = {
        // The stereo input pair 1-2.
        {"Stereo Image Input Channel 01 - Intermediate", true},
        {"SCF Gate, Input Channel 01 - Intermediate", true},
        {"Gate Input Channel 01 - Intermediate", true},
        {"SC Select Gate, Input Channel 01 - Intermediate", true},
        {"Parametric EQ, Input Channel 01 - Intermediate", true},
        {"Compressor Input Channel 01 - Intermediate", true},
        {"SC Select Compressor, Input Channel 01 - Intermediate", true},
        {"Insert 1, Input Channel 01 - Intermediate", true},
        {"Insert 2, Input Channel 01 - Intermediate", true},
        {"Delay, Input Channel 01 - Intermediate", true},
        {"Gate Input Channel 02 - Intermediate", false},
        // A mono input has no stereo image intermediate.
        {"Gate Input Channel 03 - Intermediate", true},
        {"Stereo Image Input Channel 03 - Intermediate", false},
        // The stereo zone pair 1-2.
        {"Parametric EQ, Zone Channel 01 - Intermediate", true},
        {"Second Parametric EQ, Zone Channel 01 - Intermediate", true},
        {"GEQ, Zone Channel 01 - Intermediate", true},
        {"Compressor, Zone Channel 01 - Intermediate", true},
        {"SC Select Compressor, Zone Channel 01 - Intermediate", true},
        {"Delay, ZoneChannel 01 - Intermediate", true},
        {"Limiter, ZoneChannel 01 - Intermediate", true},
        {"Insert, Zone Channel 01 - Intermediate", true},
        {"Limiter, ZoneChannel 02 - Intermediate", false},
        {"Limiter, ZoneChannel 52 - Intermediate", true},
        // Its crossover's two ways.
        {"XOver 01 - Intermediate", true},
        {"Second Parametric EQ,, XOver 01 Way 01 - Intermediate", true},
        {"GEQ, XOver 01 Way 01 - Intermediate", true},
        {"Delay, XOver 01 Way 02 - Intermediate", true},
        {"Limiter, XOver 01 Way 02 - Intermediate", true},
        {"Limiter, XOver 01 Way 03 - Intermediate", false},
        {"XOver 02 - Intermediate", false},
        // The block objects the intermediates are bound to.
        {"Parametric EQ, XOver Zone 01 Way 02 - 02", true},
        {"GEQ-PEQ, XOver Zone 02 Way 01 - 02", true},
        {"Compressor side chain, Zone 02", true},
        {"SCF Gate, Input Channel 64", true},
    };
    for (sCase const& c : cases)
        EXPECT_EQ(Exists(c.mName), c.mPresent) << c.mName;
}

} // namespace
