// The input strips of a system manager connected to an offline ZRX-64 in this process: what
// the unit's objects report reaches the strips' drivers, what the strips' drivers are set to
// reaches the unit's objects on the next tick, and stereo pairs share one set of controls.
#include "InputStripUnitFixture.h"
#include "LogCapture.h"

#include "SystemManager/MixerPages/InputChannelBackend.h"

#include <QPointer>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace test_input_channel_backend {

namespace
{

using cInputStripTest = cInputStripUnitFixture;

constexpr int INPUT = 2;   // input 3: local input 3 feeds it, with a mic pre of its own

TEST_F(cInputStripTest, ChangesMadeOnTheUnitReachTheStripsDrivers)
{
    ASSERT_TRUE(Connect());
    cInputChannelBackend* strip = Strip(INPUT);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->channelConnectionCompleted());
    EXPECT_EQ(SM().connectionCompletionPercent(), 100);
    // The unit's patch reached the strip through the channel mapper: its own mic pre.
    ASSERT_TRUE(WaitFor([strip] { return strip->micPreActive(); }, 5000)) << strip->sourceString().toStdString();
    EXPECT_EQ(strip->sourceString(), QStringLiteral("Local Input 3"));
    EXPECT_EQ(strip->MicPreHub()->TargetPath(), QStringLiteral("Unit Analogue Input, Number 03"));
    ASSERT_TRUE(WaitForBuilder());

    struct sCase {
        char const* object;
        UWORD method;
        QByteArray data;
        std::function<bool()> arrived;
    };
    std::vector<sCase> const cases = {
        {"Mixer", UWORD(0x7080 + INPUT), Byte(0), [strip] { return !strip->muteSwitchDriver()->value(); }},
        {"Mixer", UWORD(0x7080 + INPUT), Byte(1), [strip] { return strip->muteSwitchDriver()->value(); }},
        {"Mixer", UWORD(0x7000 + INPUT), Word(30000),
         [strip] { return strip->faderDriver()->networkValue() == 30000; }},
        {"Unit Analogue Input, Number 03", 0x1003, Byte(1), [strip] { return strip->micPre48VDriver()->GetValue(); }},
        {"Unit Analogue Input, Number 03", 0x1001, Word(40000),
         [strip] { return strip->micPreGainDriver()->GetValue() == 40000; }},
        {"Digital Attenuator Input Channel 03", 0x1000, Word(30000),
         [strip] { return strip->trimDriver()->GetNetworkValue() == 30000; }},
        {"Digital Attenuator Input Channel 03", 0x1001, Byte(1), [strip] { return strip->polarityDriver()->GetValue(); }},
        {"Delay, Input Channel 03 - Intermediate", 0x1000, Word(480),
         [strip] { return strip->delayValueDriver()->GetNetworkValue() == 480; }},
        {"Multi Priority Ducker", UWORD(0x1040 + INPUT), Word(40000),
         [strip] { return strip->priorityDepthDriver()->networkValue() == 40000; }},
        {"Compressor Input Channel 03 - Intermediate", 0x1000, Word(30000),
         [strip] { return strip->compressorBackend()->thresholdDriver()->networkValue() == 30000; }},
    };
    for (sCase const& c : cases) {
        ASSERT_TRUE(SendToUnit(c.object, c.method, c.data)) << c.object;
        EXPECT_TRUE(WaitFor(c.arrived, 5000)) << c.object << " 0x" << std::hex << c.method;
    }
}

TEST_F(cInputStripTest, EditsInTheStripsDriversReachTheUnitsObjects)
{
    ASSERT_TRUE(Connect());
    cInputChannelBackend* strip = Strip(INPUT);
    ASSERT_TRUE(WaitFor([strip] { return strip->micPreActive(); }, 5000));
    ASSERT_TRUE(WaitForBuilder());

    cParamHub* mixer = Mirror("Mixer", 33504);
    cParamHubBoolDriver* mute = mixer->BoolDriverForParam(UWORD(0x7080 + INPUT));
    cParamHubCCDriver* fader = mixer->CCDriverForParam(UWORD(0x7000 + INPUT), 0, 65535, false, false);
    cParamHub* micPre = Mirror("Unit Analogue Input, Number 03", 6);
    cParamHubBoolDriver* phantom = micPre->BoolDriverForParam(0x1003);
    cParamHub* attenuator = Mirror("Digital Attenuator Input Channel 03", 2);
    cParamHubCCDriver* trim = attenuator->CCDriverForParam(0x1000, 0, 65535, false, false);
    cParamHub* names = Mirror("Input Channel Name Colour Manager", 128);
    cParamHubStringDriver* name = names->StringDriverForParam(UWORD(0x1000 + INPUT));
    ASSERT_TRUE(WaitForBuilder());
    bool const muted = !mute->value();

    strip->muteSwitchDriver()->setValue(muted);
    strip->faderDriver()->setValueUWORD(31000);
    strip->micPre48VDriver()->SetValue(true);
    strip->trimDriver()->SetNetworkValue(29000);
    strip->setName(QStringLiteral("Vox"));
    EXPECT_TRUE(WaitFor([mute, muted] { return mute->value() == muted; }, 5000));
    EXPECT_TRUE(WaitFor([fader] { return fader->networkValue() == 31000; }, 5000));
    EXPECT_TRUE(WaitFor([phantom] { return phantom->value(); }, 5000));
    EXPECT_TRUE(WaitFor([trim] { return trim->networkValue() == 29000; }, 5000));
    EXPECT_TRUE(WaitFor([name] { return name->value() == QStringLiteral("Vox"); }, 5000));
    EXPECT_EQ(strip->numberedName(), QStringLiteral("3: Vox"));

    // A blank name is refused with an error and the name kept; the views are told to show it
    // again.
    cLogCapture log;
    QSignalSpy named(strip, &cInputChannelBackend::nameChanged);
    for (QString const& blank : {QString(), QStringLiteral("   ")}) {
        strip->setName(blank);
        EXPECT_EQ(strip->name(), QStringLiteral("Vox"));
        EXPECT_EQ(strip->numberedName(), QStringLiteral("3: Vox"));
    }
    EXPECT_EQ(named.count(), 2);
    EXPECT_EQ(log.ErrorCount(QStringLiteral("blank name ignored")), 2);
}

// Inputs 5/6 become a pair before the strips first link: the right half links nothing of its
// own, reports its link at once, and shows its partner's numbered name.
TEST_F(cInputStripTest, AStereoPairsRightHalfLinksNothingAndShowsItsPartnersName)
{
    mUnitStereoPairs = {2};
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_64_BRINDLET, [this] { SM().InputStereoChanged(2, true); }));
    cInputChannelBackend* left = Strip(4);
    cInputChannelBackend* right = Strip(5);
    ASSERT_TRUE(left->isStereoLHS());
    ASSERT_TRUE(right->isStereoRHS());
    EXPECT_TRUE(right->channelConnectionCompleted());
    EXPECT_FALSE(right->compressorBackend()->CompressorHub()->HasTarget());
    EXPECT_FALSE(right->compressorBackend()->SideChainSelectHub()->HasTarget());
    EXPECT_FALSE(right->InsertHub(0)->HasTarget());
    EXPECT_TRUE(left->compressorBackend()->CompressorHub()->HasTarget());
    EXPECT_TRUE(left->InsertHub(1)->HasTarget());
    EXPECT_EQ(left->stereoRHSBackend(), right);
    EXPECT_EQ(left->rhsMeterDriver(), right->meterPostFaderDriver());
    EXPECT_EQ(right->stereoRHSBackend(), nullptr);
    EXPECT_EQ(Strip(6)->rhsMeterDriver(), nullptr);   // mono, though it has a partner

    ASSERT_TRUE(WaitFor([left] { return left->micPreActive(); }, 5000));
    left->setName(QStringLiteral("Keys"));
    EXPECT_EQ(left->numberedName(), QStringLiteral("5/6: Keys"));
    EXPECT_EQ(right->numberedName(), QStringLiteral("5/6: Keys"));
    EXPECT_EQ(left->sourceString(), QStringLiteral("Local Input 5/6"));

    // The mic-pre controls of the left half set both halves; a mono strip's only its own.
    left->micPrePadDriver()->SetValue(true);
    EXPECT_TRUE(left->MicPrePadHubDriver()->value());
    EXPECT_TRUE(right->MicPrePadHubDriver()->value());
    left->micPreGainDriver()->SetValue(0x10000 + 41000);   // the low 16 bits
    EXPECT_EQ(right->MicPreGainHubDriver()->networkValue(), 41000);
    Strip(6)->micPrePadDriver()->SetValue(true);
    EXPECT_FALSE(Strip(7)->MicPrePadHubDriver()->value());
    right->micPre48VDriver()->SetValue(true);
    EXPECT_FALSE(left->MicPre48VHubDriver()->value());

}

// Inputs 1/2 as a pair: the left half's direct-out level is written to both halves' direct
// outputs, and the right half's own link is gone.
TEST_F(cInputStripTest, APairsDirectOutLevelReachesBothHalvesDirectOutputs)
{
    mUnitStereoPairs = {0};
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_64_BRINDLET, [this] { SM().InputStereoChanged(0, true); }));
    cParamHubCCDriver* first = Mirror("Direct Output, Input Channel 01", 2)->CCDriverForParam(0x1001, 0, 65535,
                                                                                               false, false);
    cParamHubCCDriver* second = Mirror("Direct Output, Input Channel 02", 2)->CCDriverForParam(0x1001, 0, 65535,
                                                                                                false, false);
    ASSERT_TRUE(WaitForBuilder());
    UWORD const level = first->networkValue() == 30000 ? 31000 : 30000;
    Strip(0)->directOutLevelDriver()->SetNetworkValue(level);
    EXPECT_TRUE(WaitFor([first, level] { return first->networkValue() == level; }, 5000));
    EXPECT_TRUE(WaitFor([second, level] { return second->networkValue() == level; }, 5000));
}

// A new connection's strips take the same names at once: the retired ones leave the network
// when they are cleared, not when they are deleted.
TEST_F(cInputStripTest, ClearedStripsLeaveTheNetworkBeforeTheyAreDeleted)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    QPointer<cInputChannelBackend> strip = Strip(0);
    SM().ClearModels();
    ASSERT_FALSE(strip.isNull());   // deleted later
    QStringList const names = nOfflineUnit::RegisteredNames();
    for (QString const& name : names)
        EXPECT_FALSE(name.startsWith(QStringLiteral("SM Input")) || name.startsWith(QStringLiteral("SM Comp")) ||
                     name.startsWith(QStringLiteral("SM Insert")))
            << name.toStdString();
    strip->becameVisible(false);   // a retired strip links nothing
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(strip.isNull());
}

// Names, sizes and hub parameters as the unit's objects and the pages expect them.
TEST_F(cInputStripTest, DriversAreNamedAndLinkedByTheInputsNumber)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cInputChannelBackend* strip = Strip(4);
    QStringList const names = nOfflineUnit::RegisteredNames();
    for (char const* own : {"SM Input MicPreHub 05", "SM Insert Intermediate Input A 5",
                            "SM Insert Intermediate Input B 5", "SM Input Polarity 05", "SM Input Trim 05",
                            "SM Input SRCBypass 05", "SM Input Delay Bypass 05", "SM Input Delay Value 05",
                            "SM Input StereoImage Width 05", "SM Input StereoImage Mode 05",
                            "SM Input 05 Direct Out Level", "SM Input Meter PostDigAtt 05", "SM Input Meter PostPEQ 05",
                            "SM Input Meter PostComp 05", "SM Input Meter PostDelay 05", "SM Input Meter PostFader 05",
                            "SM Comp Intermediate I 5", "SM CompSCSelect Inter Hub Input 5",
                            "SM Input Meter CompSC 05", "SM Input Meter CompGR 05"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(own))) << own;
    EXPECT_EQ(strip->InsertHub(0)->TargetPath(), QStringLiteral("Insert 1, Input Channel 05 - Intermediate"));
    EXPECT_EQ(strip->compressorBackend()->CompressorHub()->TargetPath(),
              QStringLiteral("Compressor Input Channel 05 - Intermediate"));
    EXPECT_EQ(strip->faderDriver(), SM().MixerHub()->DriverOfParam(0x7004));
    EXPECT_EQ(strip->muteSwitchDriver(), SM().MixerHub()->DriverOfParam(0x7084));
    EXPECT_EQ(strip->GroupAssignmentDriver(31), SM().MixerHub()->DriverOfParam(UWORD(0x72E0 + 32 * 4 + 31)));
    EXPECT_EQ(strip->priorityThresholdDriver(), SM().PriorityDuckerHub()->DriverOfParam(0x1004));
    EXPECT_EQ(strip->faderDriver()->min(), 17408);
    EXPECT_EQ(strip->faderDriver()->max(), 35328);
    EXPECT_TRUE(strip->faderDriver()->zeroAtMin());
    EXPECT_EQ(strip->trimDriver()->GetMin(), 26624);
    EXPECT_EQ(strip->trimDriver()->GetMax(), 38912);
    EXPECT_EQ(strip->micPreGainDriver()->min(), 34048);
    EXPECT_EQ(strip->micPreGainDriver()->max(), 48128);

    // A second becameVisible links nothing again.
    QSignalSpy completed(strip, &cInputChannelBackend::channelConnectionCompletedChanged);
    strip->becameVisible(true);
    EXPECT_EQ(completed.count(), 0);
}

// Mends: what QML or the unit hands a strip out of range is logged and changes nothing.
TEST_F(cInputStripTest, IndicesAndSourcesOutOfRangeAreIgnored)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cInputChannelBackend* strip = Strip(3);
    EXPECT_EQ(strip->GroupAssignmentDriver(-1), nullptr);
    EXPECT_EQ(strip->GroupAssignmentDriver(32), nullptr);
    EXPECT_EQ(strip->InsertHub(2), nullptr);
    strip->setColourIndex(3);
    EXPECT_EQ(strip->colourIndex(), 3);
    strip->setColourIndex(8);
    strip->setColourIndex(-1);
    EXPECT_EQ(strip->colourIndex(), 3);

    // A local input beyond the unit's 8 mic pres has no mic-pre object: no target.
    strip->SetSourceFromNW(AUDIO_SOURCE_LOCAL_INPUT, 8);
    EXPECT_FALSE(strip->MicPreHub()->HasTarget());
    EXPECT_EQ(strip->sourceString(), QStringLiteral("Local Input 9"));
    strip->SetSourceFromNW(AUDIO_SOURCE_LOCAL_INPUT, 7);
    EXPECT_EQ(strip->MicPreHub()->TargetPath(), QStringLiteral("Unit Analogue Input, Number 08"));
    // A source type or number the unit cannot have keeps the source.
    strip->SetSourceFromNW(99, 0);
    strip->SetSourceFromNW(AUDIO_SOURCE_PLAYBACK, 70000);
    EXPECT_EQ(strip->sourceNumber(), 7);
    EXPECT_EQ(strip->sourceType(), int(AUDIO_SOURCE_LOCAL_INPUT));
    strip->SetSourceFromNW(AUDIO_SOURCE_PLAYBACK, 0);
    EXPECT_FALSE(strip->MicPreHub()->HasTarget());
    EXPECT_EQ(strip->sourceString(), QStringLiteral("Playback 1"));
}

} // namespace

}  // namespace test_input_channel_backend
