// The PEQ band-driver interface of the input and zone strips on an offline unit in this
// process: its band edits reach the unit's PEQ and the unit's changes reach its bands, the
// unit's settings survive the connection, the unit's frequency ranges clamp the bands, reset
// loads the unit's defaults, the names follow the PEQ's place, and the section it hands the
// graph for a band is the one the unit runs. A PEQ graph bound to it draws, at every column,
// the level of the coefficient words the unit publishes.
#include "BiquadResponse.h"
#include "OfflineUnit.h"
#include "InputStripUnitFixture.h"
#include "LogCapture.h"
#include "RecordingNetObject.h"

#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ProcessingPages/GEQFormBackend.h"
#include "SystemManager/PEQ/PEQBandDriverInterface.h"
#include "SystemManager/PEQ/PEQBandDrivers.h"
#include "SystemManager/PEQ/PEQQmlBackEnd2.h"
#include "SystemManager/PEQ/PEQQmlBand2.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"
#include "UnitFirmware/Core/Processing/ParametricEq.h"

#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace test_peq_band_driver_interface {

namespace
{

// A mirror of a unit PEQ intermediate: band n's drivers as the unit sees them.
struct sUnitBand {
    cParamHubCCDriver* gain;
    cParamHubCCDriver* frequency;
    cParamHubCCDriver* width;
    cParamHubUBYTEDriver* type;
    cParamHubBoolDriver* bypass;
};

class cPEQInterfaceTest : public cInputStripUnitFixture
{
protected:
    void ReleaseTestObjects() override
    {
        mLoose.clear();
        {
            cSyscallMessagesPollLocker lock;
            mRecorder.reset();
            mIntermediate.reset();
        }
        cInputStripUnitFixture::ReleaseTestObjects();
    }
    sUnitBand UnitBand(cParamHub* unit, int n)
    {
        UWORD const b = UWORD(n);
        return {unit->CCDriverForParam(UWORD(0x1006 + b), 0, 65535, false, false),
                unit->CCDriverForParam(UWORD(0x100E + b), 0, 65535, false, false),
                unit->CCDriverForParam(UWORD(0x1016 + b), 0, 65535, false, false),
                unit->UBYTEDriverForParam(UWORD(0x101E + b)), unit->BoolDriverForParam(UWORD(0x1026 + b))};
    }
    static QByteArray Intermediate(int input) { return QByteArray("Parametric EQ, Input Channel ") + Two(input) + " - Intermediate"; }
    static QByteArray Two(int zeroBased) { return QByteArray::number(zeroBased + 1).rightJustified(2, '0'); }

    // The unit's channel PEQ object (under the message-poll lock).
    static cParametricEQ::sBand ChannelBand(char const* object, int band)
    {
        cSyscallMessagesPollLocker lock;
        auto* eq = gRegistryRouter
                       ? dynamic_cast<cParametricEQ*>(gRegistryRouter->GetObject(gRegistryRouter->FindHandle(object)))
                       : nullptr;
        return eq ? eq->GetBand(UBYTE(band)) : cParametricEQ::sBand();
    }
    static bool ChannelBypassed(char const* object)
    {
        cSyscallMessagesPollLocker lock;
        auto* eq = gRegistryRouter
                       ? dynamic_cast<cParametricEQ*>(gRegistryRouter->GetObject(gRegistryRouter->FindHandle(object)))
                       : nullptr;
        return eq && eq->IsBypassed();
    }
    // An interface of its own for an input beyond the unit's (its names are free).
    cPEQBandDriverInterface* LooseInterface(int channel)
    {
        QByteArray const seek = "SM PEQ INTERFACE Test " + Two(channel);
        cSyscallMessagesPollLocker lock;
        mLoose.push_back(std::make_unique<cPEQBandDriverInterface>(nullptr, SM(), seek.constData(),
                                                                   cPEQBandDriverInterface::PEQ_LOCATION_INPUT, channel, -1));
        return mLoose.back().get();
    }
    // Starts the plain object's lookup anew and asks for a reset before it can end: the
    // message-poll thread cannot answer while the lock is held.
    static void ResetWhileSeeking(cPEQBandDriverInterface* peq)
    {
        cSyscallMessagesPollLocker lock;
        peq->CreateAssignments();
        EXPECT_TRUE(peq->IsSeekingPlainObject());
        EXPECT_EQ(peq->PlainObjectHandle(), INVALID_HANDLE);
        peq->reset();
        EXPECT_TRUE(peq->IsResetPending());
    }

    std::vector<std::unique_ptr<cPEQBandDriverInterface>> mLoose;
    std::unique_ptr<cRecordingNetObject> mRecorder;
    std::unique_ptr<cRecordingNetObject> mIntermediate;
};

constexpr int INPUT = 2;   // input 3

TEST_F(cPEQInterfaceTest, BandEditsReachTheUnitAndTheUnitsChangesReachTheBands)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cPEQBandDriverInterface* peq = Strip(INPUT)->bandDriverInterface();
    ASSERT_NE(peq, nullptr);
    EXPECT_EQ(peq->Hub()->TargetPath(), QString::fromLatin1(Intermediate(INPUT)));
    EXPECT_EQ(peq->bands().size(), 8);
    cParamHub* unit = Mirror(Intermediate(INPUT).constData(), 62);
    sUnitBand const five = UnitBand(unit, 5);
    cParamHubBoolDriver* unitBypass = unit->BoolDriverForParam(0x1003);
    ASSERT_TRUE(WaitForBuilder());
    // The unit's values have reached both.
    ASSERT_TRUE(WaitFor([&] { return peq->GetFreq(5) != 0 && peq->GetFreq(5) == five.frequency->networkValue(); },
                        10000));

    // Edits through the band-indexed interface (as the graph makes them) and the band drivers.
    peq->SetBandGain(5, 3 * 256);
    peq->SetBandFreq(5, 40000);
    peq->SetBandQualityFactor(5, 700);
    peq->SetBandType(5, nPEQ::PEQ_HFSHELF);
    peq->Band(5)->bypassDriver()->setValue(true);
    peq->SetFullyBypassed(true);
    EXPECT_TRUE(WaitFor([&] { return UWORDToGain(five.gain->networkValue()) == 3 * 256; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return five.frequency->networkValue() == 40000; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return five.width->networkValue() == 700; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return five.type->value() == nPEQ::PEQ_HFSHELF; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return five.bypass->value(); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return unitBypass->value(); }, 5000));
    // The channel object took the band's settings.
    cParametricEQ::sBand const stored = ChannelBand("Parametric EQ, Input Channel 03", 5);
    EXPECT_EQ(stored.gain, 3 * 256);
    EXPECT_EQ(stored.frequency, 40000);
    EXPECT_EQ(stored.q, 700);
    EXPECT_EQ(stored.type, nPEQ::PEQ_HFSHELF);
    EXPECT_EQ(stored.bypass, 1);

    // The unit's changes reach the interface, with the band's number.
    QSignalSpy gains(peq, &cPEQDriverInterface::GainChanged);
    QSignalSpy frequencies(peq, &cPEQDriverInterface::FreqChanged);
    QSignalSpy widths(peq, &cPEQDriverInterface::QualityFactorChanged);
    QSignalSpy types(peq, &cPEQDriverInterface::TypeChanged);
    QSignalSpy bypasses(peq, &cPEQDriverInterface::BypassChanged);
    QSignalSpy whole(peq, &cPEQDriverInterface::FullyBypassedChanged);
    five.gain->setValueUWORD(GainToUWORD(-6 * 256));
    five.frequency->setValueUWORD(30000);
    five.width->setValueUWORD(300);
    five.type->setValue(nPEQ::PEQ_NOTCH);
    five.bypass->setValue(false);
    unitBypass->setValue(false);
    EXPECT_TRUE(WaitFor([&] { return peq->GetGain(5) == -6 * 256; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return peq->GetFreq(5) == 30000; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return peq->GetQualityFactor(5) == 300; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return peq->GetType(5) == nPEQ::PEQ_NOTCH; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return !peq->IsBypassed(5); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return !peq->IsFullyBypassed(); }, 5000));
    ASSERT_FALSE(gains.isEmpty());
    EXPECT_EQ(gains.last().at(0).toUInt(), 5u);
    EXPECT_EQ(gains.last().at(1).value<GAIN>(), -6 * 256);
    ASSERT_FALSE(frequencies.isEmpty());
    EXPECT_EQ(frequencies.last().at(1).value<UWORD>(), 30000);
    ASSERT_FALSE(widths.isEmpty());
    EXPECT_EQ(widths.last().at(0).toUInt(), 5u);
    ASSERT_FALSE(types.isEmpty());
    EXPECT_EQ(types.last().at(1).value<UBYTE>(), nPEQ::PEQ_NOTCH);
    ASSERT_FALSE(bypasses.isEmpty());
    EXPECT_FALSE(bypasses.last().at(1).toBool());
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_FALSE(whole.last().at(0).toBool());
    // The form's type choice reads the unit's type.
    EXPECT_EQ(peq->Band(5)->peqTypeValue(), 6);
}

// Settings the unit had before the application connected are shown, not overwritten.
TEST_F(cPEQInterfaceTest, ConnectingShowsTheUnitsSettingsAndKeepsThem)
{
    cParametricEQ::sBand band;
    band.gain = -5 * 256;
    band.frequency = 33333;
    band.q = 900;
    band.type = nPEQ::PEQ_BELL_CONSTANT_Q;
    band.bypass = 0;
    bool sent = false;
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE, [&] {
        sent = SendToUnit("Parametric EQ, Input Channel 04", 0x1000, cParametricEQ::BandSetRecord(2, band));
    }));
    ASSERT_TRUE(sent);
    cPEQBandDriverInterface* peq = Strip(3)->bandDriverInterface();
    EXPECT_TRUE(WaitFor([&] { return peq->GetFreq(2) == 33333; }, 10000)) << peq->GetFreq(2);
    EXPECT_EQ(peq->GetGain(2), -5 * 256);
    EXPECT_EQ(peq->GetQualityFactor(2), 900);
    EXPECT_EQ(peq->GetType(2), nPEQ::PEQ_BELL_CONSTANT_Q);
    ASSERT_TRUE(WaitForBuilder());
    QCoreApplication::processEvents();
    cParametricEQ::sBand const stored = ChannelBand("Parametric EQ, Input Channel 04", 2);
    EXPECT_EQ(stored.frequency, 33333);
    EXPECT_EQ(stored.gain, -5 * 256);
    EXPECT_EQ(stored.q, 900);
}

// The unit sends each band's frequency range; the band's frequency keeps inside it and the
// graph hears of both. A range message shorter than its five bytes, or a value shorter than its
// word, is not read past its end: nothing changes.
TEST_F(cPEQInterfaceTest, TheUnitsRangesClampTheBandsAndShortMessagesChangeNothing)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cPEQBandDriverInterface* peq = Strip(INPUT)->bandDriverInterface();
    QByteArray const hub = peq->Hub()->GetName();
    EXPECT_EQ(hub, QByteArray("SM PEQ HUB IP 03"));
    ASSERT_TRUE(WaitFor([&] { return peq->GetFreq(1) != 0; }, 10000));
    peq->SetBandFreq(1, 50000);
    ASSERT_TRUE(WaitFor([&] { return peq->GetFreq(1) == 50000; }, 5000));
    EXPECT_EQ(peq->GetFreqMin(1), 10699);
    EXPECT_EQ(peq->GetFreqMax(1), 56622);

    QSignalSpy ranges(peq, &cPEQDriverInterface::FreqRangeChanged);
    QSignalSpy frequencies(peq, &cPEQDriverInterface::FreqChanged);
    ASSERT_TRUE(SendToUnit(hub.constData(), 0x102F, Word(20000) + Word(45000) + Byte(0)));
    ASSERT_TRUE(WaitFor([&] { return peq->GetFreqMax(1) == 45000; }, 5000));
    EXPECT_EQ(peq->GetFreqMin(1), 20000);
    EXPECT_EQ(peq->GetFreq(1), 45000);
    ASSERT_FALSE(ranges.isEmpty());
    EXPECT_EQ(ranges.last().at(0).toUInt(), 1u);
    EXPECT_EQ(ranges.last().at(1).value<UWORD>(), 20000);
    EXPECT_EQ(ranges.last().at(2).value<UWORD>(), 45000);
    ASSERT_FALSE(frequencies.isEmpty());
    EXPECT_EQ(frequencies.last().at(1).value<UWORD>(), 45000);
    // Other bands keep theirs.
    EXPECT_EQ(peq->GetFreqMax(0), 56622);

    cLogCapture log;
    ranges.clear();
    ASSERT_TRUE(SendToUnit(hub.constData(), 0x102F, Word(11000) + Word(30000)));   // no flag byte
    ASSERT_TRUE(SendToUnit(hub.constData(), 0x1007, Byte(0x90)));                   // gain without its low byte
    ASSERT_TRUE(SendToUnit(hub.constData(), 0x1016 + 1, QByteArray()));             // width without a word
    ASSERT_TRUE(WaitFor([&] { return log.ErrorCount(QStringLiteral("too short")) >= 3; }, 5000)) << log.Errors().join('\n').toStdString();
    EXPECT_EQ(peq->GetFreqMin(1), 20000);
    EXPECT_EQ(peq->GetFreqMax(1), 45000);
    EXPECT_TRUE(ranges.isEmpty());
    EXPECT_EQ(peq->GetGain(1), UWORDToGain(peq->Band(1)->gainDriver()->networkValue()));
    EXPECT_NE(peq->GetGain(1), UWORDToGain(0x9000));
}

// reset() tells the unit's plain PEQ object to load its defaults: every band and the bypass go
// back to them and the interface shows them. An interface that never looked for its object
// sends nothing and says so.
TEST_F(cPEQInterfaceTest, ResetLoadsTheUnitsDefaults)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cPEQBandDriverInterface* peq = Strip(INPUT)->bandDriverInterface();
    char const* const object = "Parametric EQ, Input Channel 03";
    ASSERT_TRUE(WaitFor([&] { return peq->PlainObjectHandle() != INVALID_HANDLE; }, 10000));
    ASSERT_TRUE(WaitFor([&] { return peq->GetFreq(0) != 0; }, 10000));
    std::vector<cParametricEQ::sBand> defaults;
    for (int b = 0; b < 8; ++b)
        defaults.push_back(ChannelBand(object, b));
    for (uint b = 0; b < 8; ++b) {
        peq->SetBandGain(b, GAIN(256 * (int(b) - 4)));
        peq->SetBandFreq(b, UWORD(20000 + 3000 * b));
        peq->SetBandQualityFactor(b, 1000);
        peq->SetBandType(b, nPEQ::PEQ_BELL_CONSTANT_Q);
    }
    peq->SetFullyBypassed(true);
    // Every edit has reached the channel object: one still on its way through the intermediate
    // after the reset would put the bands back (the PEQ bypass rewrites all of them).
    ASSERT_TRUE(WaitFor([&] {
        for (uint b = 0; b < 8; ++b) {
            cParametricEQ::sBand const now = ChannelBand(object, int(b));
            if (now.gain != GAIN(256 * (int(b) - 4)) || now.frequency != 20000 + 3000 * b || now.q != 1000 ||
                now.type != nPEQ::PEQ_BELL_CONSTANT_Q)
                return false;
        }
        return ChannelBypassed(object);
    }, 20000));

    peq->reset();
    for (uint b = 0; b < 8; ++b) {
        cParametricEQ::sBand const& d = defaults[b];
        EXPECT_TRUE(WaitFor([&] {
            cParametricEQ::sBand const now = ChannelBand(object, int(b));
            return now.frequency == d.frequency && now.gain == 0 && now.q == cParametricEQ::DEFAULT_Q_WORD &&
                   peq->GetFreq(b) == d.frequency && peq->GetType(b) == d.type &&
                   peq->GetQualityFactor(b) == cParametricEQ::DEFAULT_Q_WORD && peq->GetGain(b) == 0;
        }, 20000)) << b;
        EXPECT_EQ(peq->GetGain(b), 0) << b;
        EXPECT_EQ(peq->GetQualityFactor(b), cParametricEQ::DEFAULT_Q_WORD) << b;
        cParametricEQ::sBand const now = ChannelBand(object, int(b));
        EXPECT_EQ(now.frequency, d.frequency) << b;
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(now.words[k], d.words[k]) << b << " " << k;
    }
    EXPECT_TRUE(WaitFor([&] { return !peq->IsFullyBypassed() && !ChannelBypassed(object); }, 20000));

    // An interface that has not looked for its object sends nothing.
    cLogCapture log;
    cPEQBandDriverInterface* loose = LooseInterface(40);
    EXPECT_EQ(loose->PlainObjectHandle(), INVALID_HANDLE);
    EXPECT_FALSE(loose->IsSeekingPlainObject());
    loose->reset();
    EXPECT_TRUE(log.HasError(QStringLiteral("PEQ reset of Parametric EQ, Input Channel 41: the unit's PEQ has not been found")));
    EXPECT_FALSE(loose->IsResetPending());
    loose->Retire();
    loose->CreateAssignments();   // retired: links nothing
    EXPECT_FALSE(loose->Hub()->HasTarget());
}

// A reset asked for while the plain object is still being sought (the page's button pressed
// as the strip links) waits for the lookup: it goes out once, when the object is found, and
// loads the unit's defaults. (A failed lookup's dropping it is the GEQ form test's: the same
// reset seek object.)
TEST_F(cPEQInterfaceTest, AResetAskedForWhileThePlainObjectIsSoughtGoesOutOnceItIsFound)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cPEQBandDriverInterface* peq = Strip(INPUT)->bandDriverInterface();
    char const* const object = "Parametric EQ, Input Channel 03";
    ASSERT_TRUE(WaitFor([&] { return peq->PlainObjectHandle() != INVALID_HANDLE && peq->GetFreq(2) != 0; }, 10000));
    auto edit = [&](GAIN gain, UWORD q) {
        peq->SetBandGain(2, gain);
        peq->SetBandQualityFactor(2, q);
        return WaitFor([&] { return ChannelBand(object, 2).gain == gain && ChannelBand(object, 2).q == q; }, 20000);
    };
    ASSERT_TRUE(edit(5 * 256, 1000));

    cLogCapture log;
    ResetWhileSeeking(peq);
    EXPECT_TRUE(WaitFor([&] {
        cParametricEQ::sBand const now = ChannelBand(object, 2);
        return now.gain == 0 && now.q == cParametricEQ::DEFAULT_Q_WORD && peq->GetGain(2) == 0 &&
               peq->GetQualityFactor(2) == cParametricEQ::DEFAULT_Q_WORD;
    }, 20000)) << ChannelBand(object, 2).gain;
    EXPECT_NE(peq->PlainObjectHandle(), INVALID_HANDLE);
    EXPECT_FALSE(peq->IsResetPending());
    // Once: a later lookup of the object sends no second reset. An edit made after that
    // lookup ended arrives behind anything it sent, and finds the earlier edit standing.
    ASSERT_TRUE(edit(-3 * 256, 900));
    peq->CreateAssignments();
    ASSERT_TRUE(WaitFor([&] { return peq->PlainObjectHandle() != INVALID_HANDLE; }, 10000));
    peq->SetBandFreq(2, 33000);
    ASSERT_TRUE(WaitFor([&] { return ChannelBand(object, 2).frequency == 33000; }, 20000));
    EXPECT_EQ(ChannelBand(object, 2).gain, -3 * 256);
    EXPECT_EQ(ChannelBand(object, 2).q, 900);
    EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join('\n').toStdString();

    // Counted where it arrives: an object of this program under the name a loose interface
    // seeks receives the waiting reset once, and a reset asked for once found comes at once.
    // (Its hub's intermediate is one too, so that every link it asks for is made.)
    {
        cSyscallMessagesPollLocker lock;
        mRecorder = std::make_unique<cRecordingNetObject>("Parametric EQ, Input Channel 41", 3);
        mIntermediate = std::make_unique<cRecordingNetObject>("Parametric EQ, Input Channel 41 - Intermediate", 64);
    }
    cPEQBandDriverInterface* loose = LooseInterface(40);
    ResetWhileSeeking(loose);
    auto resets = [&] { return mRecorder->ReceivedWithMethod(M_ALL_COPY_DEFAULT_TO_CURRENT_STORE).size(); };
    EXPECT_TRUE(WaitFor([&] { return resets() >= 1; }, 10000));
    EXPECT_EQ(loose->PlainObjectHandle(), mRecorder->GetHandle());
    EXPECT_FALSE(loose->IsResetPending());
    loose->reset();
    EXPECT_TRUE(WaitFor([&] { return resets() >= 2; }, 10000));
    EXPECT_EQ(resets(), 2);

    loose->Retire();
    EXPECT_TRUE(WaitForBuilder());
}

// Hub, seek and unit object names for every place a PEQ has; a zone's PEQ and its second PEQ
// never share a name, and a crossover way's object carries the zone's present way count.
TEST_F(cPEQInterfaceTest, NamesFollowThePEQsPlace)
{
    ASSERT_TRUE(RunOffline(nZRXUnitType::ZRX_16_DUNMOLE));
    using L = cPEQBandDriverInterface;
    struct sCase {
        L::ePEQLocation location;
        int channel, way;
        char const* hub;
        char const* intermediate;
        char const* plain;
    };
    // Numbers beyond the unit's strips, so that the hubs' names are free.
    sCase const cases[] = {
        {L::PEQ_LOCATION_INPUT, 40, -1, "SM PEQ HUB IP 41", "Parametric EQ, Input Channel 41 - Intermediate",
         "Parametric EQ, Input Channel 41"},
        {L::PEQ_LOCATION_ZONE, 39, -1, "SM PEQ HUB ZN 40", "Parametric EQ, Zone Channel 40 - Intermediate",
         "Parametric EQ, Zone 40"},
        {L::PEQ_LOCATION_ZONE_SECOND, 39, -1, "SM PEQ HUB ZN SEC 40",
         "Second Parametric EQ, Zone Channel 40 - Intermediate", "GEQ-PEQ, Zone 40"},
        {L::PEQ_LOCATION_ZONE_SECOND, 39, 1, "SM PEQ HUB ZN SEC XO 02 40",
         "Second Parametric EQ,, XOver 40 Way 02 - Intermediate", "GEQ-PEQ, XOver Zone 40 Way 02 - 00"},
    };
    std::vector<std::unique_ptr<cPEQBandDriverInterface>> made;
    for (sCase const& c : cases) {
        QByteArray const seek = "SM PEQ INTERFACE Test " + QByteArray::number(int(made.size()));
        made.push_back(std::make_unique<cPEQBandDriverInterface>(nullptr, SM(), seek.constData(), c.location,
                                                                 c.channel, c.way));
        cPEQBandDriverInterface* peq = made.back().get();
        EXPECT_EQ(QByteArray(peq->Hub()->GetName()), QByteArray(c.hub));
        EXPECT_EQ(peq->IntermediateName(), QByteArray(c.intermediate));
        EXPECT_EQ(peq->PlainObjectName(), QByteArray(c.plain));
        EXPECT_FALSE(peq->Hub()->HasTarget());
    }
    // The strips' own interfaces found their unit objects by these names.
    cPEQBandDriverInterface* zone = SM().zoneChannelBackend(11)->bandDriverInterface();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(QByteArray(zone->Hub()->GetName()), QByteArray("SM PEQ HUB ZN 12"));
    EXPECT_EQ(zone->Hub()->TargetPath(), QStringLiteral("Parametric EQ, Zone Channel 12 - Intermediate"));
    EXPECT_TRUE(WaitFor([zone] { return zone->PlainObjectHandle() != INVALID_HANDLE; }, 10000));
    cPEQBandDriverInterface* input = Strip(0)->bandDriverInterface();
    EXPECT_TRUE(WaitFor([input] { return input->PlainObjectHandle() != INVALID_HANDLE; }, 10000));
    QStringList const names = nOfflineUnit::RegisteredNames();
    for (char const* own : {"SM PEQ HUB IP 01", "SM PEQ HUB IP 16", "SM PEQ HUB ZN 01", "SM PEQ HUB ZN 16",
                            "SM PEQ INTERFACE Input 05", "SM PEQ INTERFACE Zone 05"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(own))) << own;

    // The way count is read when the name is made: three ways on zone 1 (fewer zones make
    // room for them among the 16 mixes).
    SM().setZonesConfig(12, SM().zonesStereoConfig(), SM().zonesXOverConfig());
    ASSERT_TRUE(WaitFor([&] { return SM().numberOfZones() == 12 && !SM().isBusy(); }, 60000));
    EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
    SM().zoneChannelBackend(0)->setXOversConfig(3);
    ASSERT_TRUE(WaitFor([&] {
        return SM().zoneChannelBackend(0)->numberOfXOvers() == 3 && SM().zonesXOverConfig().value(0) == 3 &&
               !SM().isBusy();
    }, 60000));
    EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
    ASSERT_TRUE(WaitForBuilder());
    // Zone 1's second way: its EQ slot's PEQ.
    cPEQBandDriverInterface* way = SM().zoneChannelBackend(0)->GEQForm(1)->PEQInterface();
    EXPECT_EQ(QByteArray(way->Hub()->GetName()), QByteArray("SM PEQ HUB ZN SEC XO 02 01"));
    EXPECT_EQ(way->PlainObjectName(), QByteArray("GEQ-PEQ, XOver Zone 01 Way 02 - 03"));
    way->CreateAssignments();
    EXPECT_EQ(way->Hub()->TargetPath(), QStringLiteral("Second Parametric EQ,, XOver 01 Way 02 - Intermediate"));
    EXPECT_TRUE(WaitFor([&] { return way->PlainObjectHandle() != INVALID_HANDLE; }, 10000))
        << way->PlainObjectName().constData();
}

// A stereo pair's right half links nothing of its own; a cleared strip's PEQ leaves the
// network at once.
TEST_F(cPEQInterfaceTest, APairsRightHalfLinksNothingAndClearedStripsLeaveTheNetwork)
{
    mUnitStereoPairs = {2};
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_64_BRINDLET, [this] { SM().InputStereoChanged(2, true); }));
    cPEQBandDriverInterface* left = Strip(4)->bandDriverInterface();
    cPEQBandDriverInterface* right = Strip(5)->bandDriverInterface();
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(left->Hub()->HasTarget());
    EXPECT_FALSE(right->Hub()->HasTarget());
    EXPECT_EQ(right->PlainObjectHandle(), INVALID_HANDLE);

    QPointer<cPEQBandDriverInterface> gone = Strip(0)->bandDriverInterface();
    SM().ClearModels();
    for (QString const& name : nOfflineUnit::RegisteredNames())
        EXPECT_FALSE(name.startsWith(QStringLiteral("SM PEQ"))) << name.toStdString();
    ASSERT_FALSE(gone.isNull());
    EXPECT_TRUE(gone->IsRetired());
    gone->CreateAssignments();   // retired: links and seeks nothing
    for (QString const& name : nOfflineUnit::RegisteredNames())
        EXPECT_FALSE(name.startsWith(QStringLiteral("SM PEQ"))) << name.toStdString();
    EXPECT_TRUE(WaitForBuilder());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Mends: band numbers from QML or the graph outside 0..7 are logged and change nothing, and a
// type choice beyond the form's seven is ignored.
TEST_F(cPEQInterfaceTest, BandNumbersOutsideTheBandsAreIgnored)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cPEQBandDriverInterface* peq = Strip(INPUT)->bandDriverInterface();
    ASSERT_TRUE(WaitFor([&] { return peq->GetFreq(7) != 0; }, 10000));
    cLogCapture log;
    QSignalSpy any(peq, &cPEQDriverInterface::GainChanged);
    for (uint band : {8u, 9u, 100u, 0xFFFFFFFFu}) {
        EXPECT_EQ(peq->GetGain(band), 0);
        EXPECT_EQ(peq->GetFreq(band), 0);
        EXPECT_EQ(peq->GetQualityFactor(band), 0);
        EXPECT_EQ(peq->GetFreqMin(band), 0);
        EXPECT_EQ(peq->GetFreqMax(band), 0);
        EXPECT_EQ(peq->GetType(band), 0);
        EXPECT_FALSE(peq->IsBypassed(band));
        peq->SetBandGain(band, 512);
        peq->SetBandFreq(band, 30000);
        peq->SetBandQualityFactor(band, 300);
        peq->SetBandType(band, 3);
        peq->SetBandBypassed(band, true);
        peq->SetBandFreqRange(band, 1, 2);
        sPEQBandSection section;
        EXPECT_FALSE(peq->GetBandSection(band, 0, 30000, 512, 0, section));
    }
    EXPECT_EQ(peq->Band(8), nullptr);
    EXPECT_EQ(peq->Band(-1), nullptr);
    EXPECT_GE(log.ErrorCount(QStringLiteral("ignored (bands 0..7)")), 4 * 13);
    QCoreApplication::processEvents();
    EXPECT_TRUE(any.isEmpty());

    cPEQBandDrivers* band = peq->Band(3);
    band->setPEQTypeValue(2);
    ASSERT_TRUE(WaitFor([&] { return peq->GetType(3) == nPEQ::PEQ_LFSHELF; }, 5000));
    log.Clear();
    for (int choice : {-1, 7, 100})
        band->setPEQTypeValue(choice);
    EXPECT_EQ(log.ErrorCount(QStringLiteral("type choice")), 3);
    EXPECT_EQ(band->bandTypeDriver()->value(), nPEQ::PEQ_LFSHELF);
    band->bandTypeDriver()->setValue(nPEQ::PEQ_LPASS_BUTT_24);   // not among the form's choices
    EXPECT_EQ(band->peqTypeValue(), -1);
}

// Copy takes the other PEQ's bypass and every band's settings, not the band bypasses.
TEST_F(cPEQInterfaceTest, CopyTakesTheOtherPEQsSettings)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cPEQBandDriverInterface* from = Strip(0)->bandDriverInterface();
    cPEQBandDriverInterface* to = Strip(1)->bandDriverInterface();
    ASSERT_TRUE(WaitFor([&] { return from->GetFreq(0) != 0 && to->GetFreq(0) != 0; }, 30000));
    for (uint b = 0; b < 8; ++b) {
        from->SetBandGain(b, GAIN(100 * b));
        from->SetBandFreq(b, UWORD(15000 + 4000 * b));
        from->SetBandQualityFactor(b, UWORD(200 + 50 * b));
        from->SetBandType(b, b % 2 ? nPEQ::PEQ_BELL_CONSTANT_Q : nPEQ::PEQ_NOTCH);
    }
    from->SetBandBypassed(4, true);
    from->SetFullyBypassed(true);
    ASSERT_TRUE(WaitFor([&] { return ChannelBand("Parametric EQ, Input Channel 01", 7).frequency == 15000 + 28000; }, 30000));
    to->CopyFrom(from);
    to->CopyFrom(to);        // itself: nothing
    to->CopyFrom(nullptr);   // nothing
    EXPECT_TRUE(WaitFor([&] { return ChannelBand("Parametric EQ, Input Channel 02", 7).frequency == 15000 + 28000; }, 30000));
    for (uint b = 0; b < 8; ++b) {
        cParametricEQ::sBand const now = ChannelBand("Parametric EQ, Input Channel 02", int(b));
        EXPECT_EQ(now.gain, GAIN(100 * b)) << b;
        EXPECT_EQ(now.frequency, 15000 + 4000 * b) << b;
        EXPECT_EQ(now.q, 200 + 50 * b) << b;
        EXPECT_EQ(now.type, b % 2 ? nPEQ::PEQ_BELL_CONSTANT_Q : nPEQ::PEQ_NOTCH) << b;
    }
    EXPECT_FALSE(to->IsBypassed(4));
    EXPECT_TRUE(WaitFor([&] { return to->IsFullyBypassed(); }, 30000));
}

// The section handed to the graph is, word for word, what the unit stores and runs for the
// band, for every filter type and for both halves of the steep slopes; for the types the unit
// has no design for it hands none (the unit runs zero words).
TEST_F(cPEQInterfaceTest, TheBandSectionIsTheUnitsOwnWords)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cPEQBandDriverInterface* peq = Strip(INPUT)->bandDriverInterface();
    ASSERT_TRUE(WaitFor([&] { return peq->GetFreq(0) != 0; }, 10000));
    struct sCase {
        uint band;
        int type;
        GAIN gain;
        UWORD freq, width;
    };
    std::vector<sCase> cases;
    for (int type = 0; type <= nPEQ::PEQ_HIGH_CONTOUR; ++type)
        for (uint band : {0u, 3u})
            cases.push_back({band, type, GAIN(type % 3 == 0 ? -2000 : 1500), UWORD(20000 + 1500 * type), UWORD(200 + 40 * type)});
    cases.push_back({1, nPEQ::PEQ_LPASS_BUTT_12, 0, 10699, 128});   // the low-pass's lower limit
    cases.push_back({2, nPEQ::PEQ_BELL, 3840, 56622, 1536});
    int designed = 0;
    for (sCase const& c : cases) {
        peq->SetBandGain(c.band, c.gain);
        peq->SetBandFreq(c.band, c.freq);
        peq->SetBandQualityFactor(c.band, c.width);
        peq->SetBandType(c.band, UBYTE(c.type));
        ASSERT_TRUE(WaitFor([&] {
            cParametricEQ::sBand const b = ChannelBand("Parametric EQ, Input Channel 03", int(c.band));
            return b.type == c.type && b.frequency == c.freq && b.q == c.width && b.gain == c.gain;
        }, 5000)) << c.type;
        cParametricEQ::sBand const stored = ChannelBand("Parametric EQ, Input Channel 03", int(c.band));
        sPEQBandSection s;
        bool const known = peq->GetBandSection(c.band, c.gain, c.freq, c.width, UBYTE(c.type), s);
        if (c.type == nPEQ::PEQ_LOW_CONTOUR || c.type == nPEQ::PEQ_HIGH_CONTOUR) {
            EXPECT_FALSE(known) << c.type;
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(stored.words[k], cBiquadFunctions::CoefficientWord(0.0)) << c.type;
            continue;
        }
        ASSERT_TRUE(known) << c.type;
        ++designed;
        EXPECT_EQ(s.sampleRate, 96000.0);
        double const got[5] = {s.b0, s.b1, s.b2, s.a1, s.a2};
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(got[k] * 268435456.0, double(stored.words[k])) << "type " << c.type << " band " << c.band << " k " << k;
    }
    EXPECT_EQ(designed, 2 * 17 + 2);
}

// A band the unit holds at its defaults runs the plain object's own flat words, which the
// interface takes from the object's all-bands record; once the band is edited it runs the
// unit's design again (also when the edit goes back to the default settings), and a reset
// publishes the defaults' words anew. A record shorter than its length is not read.
TEST_F(cPEQInterfaceTest, AtItsDefaultsABandUsesTheWordsThePlainObjectPublished)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cPEQBandDriverInterface* peq = Strip(INPUT)->bandDriverInterface();
    char const* const object = "Parametric EQ, Input Channel 03";
    auto sectionIsStored = [&](uint b) {
        sPEQBandSection s;
        if (!peq->GetBandSection(b, peq->GetGain(b), peq->GetFreq(b), peq->GetQualityFactor(b), peq->GetType(b), s))
            return false;
        cParametricEQ::sBand const stored = ChannelBand(object, int(b));
        double const got[5] = {s.b0, s.b1, s.b2, s.a1, s.a2};
        for (int k = 0; k < 5; ++k)
            if (got[k] * 268435456.0 != double(stored.words[k]))
                return false;
        return true;
    };
    QSignalSpy sections(peq, &cPEQDriverInterface::BandSectionsChanged);
    ASSERT_TRUE(WaitFor([&] {
        for (uint b = 0; b < 8; ++b)
            if (!peq->UsesPublishedWords(b))
                return false;
        return true;
    }, 10000));
    EXPECT_EQ(peq->WordsHub()->TargetPath(), QString::fromLatin1(object));
    for (uint b = 0; b < 8; ++b)
        EXPECT_TRUE(sectionIsStored(b)) << b;
    // The defaults' own words differ from a design of the same settings.
    sBiquadWords designed;
    ASSERT_TRUE(cBiquadFunctions().PEQBandWords(0, peq->GetType(0), peq->GetGain(0), peq->GetFreq(0),
                                                peq->GetQualityFactor(0), designed));
    EXPECT_NE(designed.b1, ChannelBand(object, 0).words[1]);

    // An edit: the design; back to the default settings: still the design, as the unit runs it.
    UWORD const freq = peq->GetFreq(2);
    peq->SetBandFreq(2, UWORD(freq + 1000));
    ASSERT_TRUE(WaitFor([&] { return ChannelBand(object, 2).frequency == freq + 1000; }, 5000));
    EXPECT_FALSE(peq->UsesPublishedWords(2));
    EXPECT_TRUE(sectionIsStored(2));
    peq->SetBandFreq(2, freq);
    ASSERT_TRUE(WaitFor([&] { return ChannelBand(object, 2).frequency == freq && peq->GetFreq(2) == freq; }, 5000));
    EXPECT_FALSE(peq->UsesPublishedWords(2));
    EXPECT_TRUE(sectionIsStored(2));
    EXPECT_TRUE(peq->UsesPublishedWords(3));

    // A reset publishes the defaults again.
    ASSERT_TRUE(WaitFor([&] { return peq->PlainObjectHandle() != INVALID_HANDLE; }, 10000));
    sections.clear();
    peq->reset();
    ASSERT_TRUE(WaitFor([&] { return !sections.isEmpty() && peq->UsesPublishedWords(2); }, 5000));
    EXPECT_TRUE(sectionIsStored(2));

    // A record cut short is logged and changes nothing.
    cLogCapture log;
    sections.clear();
    ASSERT_TRUE(SendToUnit(peq->WordsHub()->GetName(), 0x1001, QByteArray(100, char(0x7F))));
    ASSERT_TRUE(WaitFor([&] { return log.HasError(QStringLiteral("all-bands record of 100 bytes ignored")); }, 5000))
        << log.Errors().join('\n').toStdString();
    EXPECT_TRUE(sections.isEmpty());
    for (uint b = 0; b < 8; ++b)
        EXPECT_TRUE(sectionIsStored(b)) << b;
}

// A graph bound to a strip's interface draws, at every pixel column, the sum of the levels of
// the coefficient words the unit publishes for its bands (read here from the unit's all-bands
// record as another client reads it, and evaluated on their own).
TEST_F(cPEQInterfaceTest, AGraphOnTheInterfaceDrawsTheUnitsPublishedWords)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cPEQBandDriverInterface* peq = Strip(INPUT)->bandDriverInterface();
    ASSERT_TRUE(WaitFor([&] { return peq->GetFreq(0) != 0; }, 10000));
    cParamHub* channel = Mirror("Parametric EQ, Input Channel 03", 3);
    cParamHubMultiValDriver* record = channel->MultiUBYTEDriverForParam(0x1001, 225);
    ASSERT_TRUE(WaitForBuilder());

    struct sBandSetting {
        int type;
        GAIN gain;
        UWORD freq, width;
        bool bypass;
    };
    sBandSetting const settings[8] = {
        {nPEQ::PEQ_HPASS_BUTT_12, 0, 14000, 512, false},  {nPEQ::PEQ_LFSHELF, 1200, 20000, 400, false},
        {nPEQ::PEQ_BELL, -2500, 30000, 300, false},       {nPEQ::PEQ_BELL_CONSTANT_Q, 2000, 36000, 1200, false},
        {nPEQ::PEQ_NOTCH, 0, 40000, 256, false},          {nPEQ::PEQ_HFSHELF, -1500, 48000, 512, false},
        {nPEQ::PEQ_LPASS_BUTT_24, 0, 54000, 512, false},  {nPEQ::PEQ_BELL, 3000, 25000, 700, true},
    };
    for (uint b = 0; b < 8; ++b) {
        if (b == 4 || b == 6)
            continue;   // left at the unit's defaults
        peq->SetBandType(b, UBYTE(settings[b].type));
        peq->SetBandGain(b, settings[b].gain);
        peq->SetBandFreq(b, settings[b].freq);
        peq->SetBandQualityFactor(b, settings[b].width);
        peq->SetBandBypassed(b, settings[b].bypass);
    }
    ASSERT_TRUE(WaitFor([&] { return ChannelBand("Parametric EQ, Input Channel 03", 7).bypass == 1; }, 5000));

    cPEQQmlBackEnd2 graph;
    std::vector<std::unique_ptr<cPEQQmlBand2>> bands;
    for (int b = 0; b < 8; ++b) {
        bands.push_back(std::make_unique<cPEQQmlBand2>());
        graph.AppendBand(bands.back().get());
    }
    graph.setDriver(peq);
    graph.setQMLPEQObjectAndStart(nullptr);
    graph.setHeight(300);
    graph.setWidth(500);
    graph.setAllowSizeChanges(true);
    ASSERT_EQ(graph.PixelWidth(), 500);
    graph.InternalActionTick();

    // The unit's record as it is published now.
    channel->RefreshLink(0x1001);
    std::vector<nBiquadResponse::sWords> words;
    ASSERT_TRUE(WaitFor([&] {
        std::vector<nBiquadResponse::sSettings> const s = nBiquadResponse::SettingsOfAllBandsRecord(record->value());
        if (s.size() != 8 || s[7].bypass != 1 || s[5].frequency != 48000)
            return false;
        words = nBiquadResponse::WordsOfAllBandsRecord(record->value());
        return true;
    }, 5000));
    std::vector<double> const& drawn = graph.CombinedResponse();
    ASSERT_EQ(drawn.size(), 501u);
    double worst = 0;
    for (int x = 0; x <= 500; ++x) {
        double const hz = nBiquadResponse::ColumnHz(x, 500);
        double sum = 0;
        for (nBiquadResponse::sWords const& w : words)
            sum += nBiquadResponse::LevelDB(w, hz);
        // The notch's zero can fall on a column: both then read far below the scale.
        if (sum < -60) {
            EXPECT_LT(drawn[size_t(x)], -40) << x;
            continue;
        }
        worst = std::max(worst, std::abs(drawn[size_t(x)] - sum));
        EXPECT_NEAR(drawn[size_t(x)], sum, 1e-6) << "column " << x << " " << hz << " Hz";
    }
    for (auto const& band : bands)
        EXPECT_TRUE(band->DrewUnitSection());
    // The bypassed band is drawn with its shape but the unit runs it flat.
    EXPECT_GT(*std::max_element(bands[7]->Response().begin(), bands[7]->Response().end()), 11.0);
    EXPECT_LT(worst, 1e-6);
    graph.setDriver(nullptr);
}

} // namespace

}  // namespace test_peq_band_driver_interface
