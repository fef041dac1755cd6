// The processing blocks of an offline ZRX-64 as a peer on loopback reaches them, the unit
// running in a program of its own: every intermediate is found by its exact name once the
// unit has a stereo input pair, a stereo zone pair and a crossover, and the ones a mono
// channel or the right side of a pair does not have are not there.
#include "OfflineUnitPeer.h"

#include <gtest/gtest.h>

namespace test_processing_two_programs {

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
    void Configure(bool withZones = true)
    {
        QByteArray inputs(MIXES / 2, '\0');
        inputs[0] = 1;
        Tell(mConnection, mConfiguration, PARAMETER_BASE + 1, inputs, 500);
        if (!withZones)
            return;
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

namespace {

QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}

class ProcessingPages : public ProcessingTwoPrograms
{
protected:
    void TearDown() override
    {
        if (mWatcher) {
            cSyscallMessagesPollLocker lock;
            delete mWatcher;
            mWatcher = nullptr;
        }
        ProcessingTwoPrograms::TearDown();
    }
    // A second page here, so that what the unit passes on to other subscribers is seen.
    void LinkWatcher(char const* object, UWORD method)
    {
        if (!mWatcher) {
            cSyscallMessagesPollLocker lock;
            mWatcher = new cRecordingNetObject("Processing Watcher", 4);
        }
        {
            cSyscallMessagesPollLocker lock;
            mWatcher->ClearReceived();
        }
        // One way, from the unit's object to the watcher, without a sync answer.
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand((QByteArray("127.0.0.1/") + object).constData(), method, "Processing Watcher",
                                     PARAMETER_BASE, false),
            false);
        ASSERT_TRUE(TickUntil([] { return !gSystemBuilder->IsBusy(); }, 1000000, 10000));
        TickUntil([] { return false; }, 1000000, 500);
    }
    QList<QByteArray> Received(cRecordingNetObject* object, UWORD method)
    {
        QList<QByteArray> values;
        cSyscallMessagesPollLocker lock;
        for (auto const& r : object->ReceivedWithMethod(method))
            values << r.data;
        return values;
    }
    void Clear()
    {
        cSyscallMessagesPollLocker lock;
        mProbe->ClearReceived();
        if (mWatcher)
            mWatcher->ClearReceived();
    }
    QByteArray Status(char const* name)
    {
        UWORD connection = 0, handle = 0;
        EXPECT_TRUE(Find(name, connection, handle)) << name;
        return Ask(connection, handle, M_ALL_GET_CURRENT_STORE, QByteArray());
    }
    void Send(char const* name, UWORD method, QByteArray const& data, int waitMs = 300)
    {
        UWORD connection = 0, handle = 0;
        ASSERT_TRUE(Find(name, connection, handle)) << name;
        Tell(connection, handle, method, data, waitMs);
    }

    cRecordingNetObject* mWatcher = nullptr;
};

// The band record of band b in a PEQ's status (version byte, then 28 bytes a band).
QByteArray Band(QByteArray const& status, int b) { return status.mid(1 + 28 * b, 28); }

TEST_F(ProcessingPages, APeqEditReachesBothChannelsOfAPairAndIsNotSentBackToItsPage)
{
    Configure(false);
    char const* intermediate = "Parametric EQ, Input Channel 01 - Intermediate";
    QByteArray const before = Status("Parametric EQ, Input Channel 01");
    ASSERT_EQ(before.size(), 1 + 28 * 8 + 1);
    // The page edits band 2's gain; another page shows it.
    UWORD const gain2 = PARAMETER_BASE + 6 + 2;
    ASSERT_TRUE(Link(intermediate, gain2, PARAMETER_BASE + 0));
    LinkWatcher(intermediate, gain2);
    Clear();
    // The rebuilt pair's intermediate takes page edits once the channel has reported to it,
    // and reaches the second channel once the unit has linked it: the page sends again until
    // both channels show the edit.
    auto shown = [&](char const* channel) { return Band(Status(channel), 2).mid(20, 2) == Word(1536); };
    for (int attempt = 0;
         attempt < 20 && !(shown("Parametric EQ, Input Channel 01") && shown("Parametric EQ, Input Channel 02"));
         ++attempt)
        Send(intermediate, gain2, Word(0x8000 + 1536), 500);

    // The pages may also hear the channel's own reports of the band (0 dB) as the joined
    // pair's links are made; the edit itself reaches the other page, never its sender.
    EXPECT_FALSE(Received(mProbe, PARAMETER_BASE + 0).contains(Word(0x8000 + 1536)))
        << "the page's own edit is not sent back to it";
    QList<QByteArray> const heard = Received(mWatcher, PARAMETER_BASE + 0);
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.last(), Word(0x8000 + 1536));
    for (char const* channel : {"Parametric EQ, Input Channel 01", "Parametric EQ, Input Channel 02"}) {
        SCOPED_TRACE(channel);
        QByteArray const band = Band(Status(channel), 2);
        ASSERT_EQ(band.size(), 28);
        // Gain +6 dB at 400 Hz, Q 2, a bell; the words are no longer the flat band's.
        EXPECT_EQ(band.mid(20).toHex().toStdString(), "060077970200" "0000");
        EXPECT_NE(band.left(20), Band(before, 2).left(20));
        EXPECT_EQ(Band(Status(channel), 3), Band(before, 3)) << "the other bands stay";
    }
}

TEST_F(ProcessingPages, ACompressorTypeTheUnitDoesNotSupportIsEchoedButNotTaken)
{
    char const* intermediate = "Compressor Input Channel 03 - Intermediate";
    UWORD const type = PARAMETER_BASE + 8;
    ASSERT_TRUE(Link(intermediate, type, PARAMETER_BASE + 0));
    LinkWatcher(intermediate, type);
    QByteArray const before = Status("Compressor Input Channel 03");
    ASSERT_FALSE(before.isEmpty());
    Clear();
    Send(intermediate, type, QByteArray(1, char(5)), 800);
    // The other page hears the message as it was sent; the compressor keeps its type.
    EXPECT_EQ(Received(mWatcher, PARAMETER_BASE + 0), QList<QByteArray>{QByteArray(1, char(5))});
    EXPECT_EQ(Status("Compressor Input Channel 03"), before);
    // A type it supports is taken.
    Send(intermediate, type, QByteArray(1, char(0)), 800);
    EXPECT_NE(Status("Compressor Input Channel 03"), before);
}

} // namespace

}  // namespace test_processing_two_programs
