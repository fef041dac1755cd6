// The soft-control factory: which switch and which LED every function code makes (or none,
// and what is logged), and the records it refuses because they name channels that are not
// on the unit: the right half of a stereo pair, an input, zone or control group past the
// last, a paging input or zone outside the unit's counts.
#include "SyscallFixture.h"

#include "Common/MixerConfiguration.h"
#include "UnitFirmware/Core/SoftControls/CustomMIDISoftControl.h"
#include "UnitFirmware/Core/SoftControls/LayerSoftControl.h"
#include "UnitFirmware/Core/SoftControls/LayerSoftLED.h"
#include "UnitFirmware/Core/SoftControls/LevelSensingSoftLED.h"
#include "UnitFirmware/Core/SoftControls/LevelSoftControl.h"
#include "UnitFirmware/Core/SoftControls/MuteSoftControl.h"
#include "UnitFirmware/Core/SoftControls/MuteSoftLED.h"
#include "UnitFirmware/Core/SoftControls/PagingSoftControl.h"
#include "UnitFirmware/Core/SoftControls/PagingSoftLED.h"
#include "UnitFirmware/Core/SoftControls/PlaybackSoftControl.h"
#include "UnitFirmware/Core/SoftControls/PlaybackSoftLED.h"
#include "UnitFirmware/Core/SoftControls/SceneRecallSoftControl.h"
#include "UnitFirmware/Core/SoftControls/SceneSoftLED.h"
#include "UnitFirmware/Core/SoftControls/StaticSoftLED.h"
#include "UnitFirmware/Core/SoftControls/UnitSoftControlSetting.h"
#include "UnitFirmware/Core/SoftControls/UnusedSoftLED.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>

namespace test_soft_control_factory {

namespace {

using S = cSoftControlSetting;

// No object has the dynamic type void, so this value can stand for "nothing was made" and cannot
// match a real switch or LED class.
std::type_index const NONE = typeid(void);

// The checks here are EXPECT and not ASSERT because ASSERT needs a function that returns void.
// SetMute accepts channel numbers that are not on the unit (the tables below pass zone 16 of 16
// and group 255), so a bad channel is refused when the switch or LED is created, not when the
// record is filled in.
cUnitSoftControlSetting Mute(S::eSoftControlFunction function, UBYTE a, UBYTE b = 0, bool invert = false)
{
    cUnitSoftControlSetting r;
    EXPECT_TRUE(r.SetMute(function, S::sMuteData{a, b, S::MUTE_TOGGLE, invert}));
    return r;
}

// The two numbers after the channels are the maximum, 0x8000, and then the minimum, 0x4000; the
// last field turns minus infinity off. The tables in this file depend only on the function and the
// channels, so the range stays fixed.
cUnitSoftControlSetting Level(S::eSoftControlFunction function, UBYTE a, UBYTE b = 0)
{
    cUnitSoftControlSetting r;
    EXPECT_TRUE(r.SetLevel(function, S::sLevelData{a, b, 0x8000, 0x4000, false}));
    return r;
}

cUnitSoftControlSetting Paging(UBYTE input, std::initializer_list<int> zones)
{
    // The empty braces clear the whole zone map, so just the zones in the list are set.
    S::sPagingData data{};
    data.mInputChannel = input;
    // The zone number is used as an index without a check. The callers here go up to 63, which is
    // past the 16 zones in use but still a flag the record can hold.
    for (int z : zones)
        data.mZones[z] = true;
    cUnitSoftControlSetting r;
    r.SetPaging(data);
    return r;
}

// A record as the store holds one, with a function code no setter makes.
cUnitSoftControlSetting WithCode(SLONG code)
{
    // The copy overwrites the first bytes of a default record, so it relies on the function code
    // being the first thing stored in it. If that layout changes, the cases for 31 and -1 fail,
    // because the log would no longer name those codes. The cast to void* tells the compiler that
    // writing raw bytes over a class object is intended.
    cUnitSoftControlSetting r;
    std::memcpy(static_cast<void*>(&r), &code, sizeof(code));
    return r;
}

// Because the pointer is dereferenced, typeid gives the class of the actual object and not that of
// the base pointer. The null test has to come first: typeid on a dereferenced null pointer of a
// polymorphic type throws std::bad_typeid.
template <typename T>
std::type_index TypeOf(T* object)
{
    return object ? std::type_index(typeid(*object)) : NONE;
}

// One row of a table: how to build the record, and what the factory must make of it.
struct sFactoryCase {
    char const* what;
    // A function rather than a finished record, so that the record is built inside Check. A setter
    // that fails there is then reported under the name of its case.
    std::function<cUnitSoftControlSetting()> record;
    std::type_index switchClass;
    std::type_index ledClass;
    char const* error;   // logged by the factory, or null when it logs nothing
};

// A 64-input unit with 16 zones in use; input pair 1 (inputs 2, 3) and zone pair 2 (zones
// 4, 5) stereo.
class SoftControlFactory : public cSyscallFixture
{
protected:
    // Pair n covers channels 2n and 2n + 1, so pair 1 is inputs 2 and 3, and pair 2 is zones 4 and
    // 5. The odd channel of each is the right half that the factory refuses.
    SoftControlFactory()
    {
        mConfiguration.SetNumberOfZones(16);
        mConfiguration.SetInputStereoPair(1, true);
        mConfiguration.SetZoneStereoPair(2, true);
    }
    // Builds the record, asks it for both a switch and an LED, and compares the classes and the
    // log with the row. Both are requested even where one is expected to be missing, since a
    // missing one is part of the result.
    void Check(sFactoryCase const& c)
    {
        SCOPED_TRACE(c.what);
        // Without this, an error logged by an earlier row could satisfy the check of this one.
        mLog.Clear();
        cUnitSoftControlSetting const record = c.record();
        std::unique_ptr<cSoftSwitchControl> key(
            record.CreateSoftControl("Factory Key", true, "Factory Owner", mConfiguration));
        // The LED is created while the switch's log entries are still there, so the single error
        // text of a row may come from either call. Level sensing, for instance, logs its error for
        // the switch and still gets its LED.
        std::unique_ptr<cSoftLEDControl> led(
            record.CreateSoftLED("Factory LED", "Factory Key", "Factory Owner", 0x1010, mConfiguration));
        EXPECT_EQ(TypeOf(key.get()), c.switchClass) << (key ? typeid(*key).name() : "none");
        EXPECT_EQ(TypeOf(led.get()), c.ledClass) << (led ? typeid(*led).name() : "none");
        // A row with an error needs that text somewhere in the log. A row without one only rules
        // out messages containing "Invalid Soft"; an error with other wording does not fail it.
        if (c.error)
            EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("\n").toStdString();
        else
            EXPECT_EQ(mLog.ErrorCount("Invalid Soft"), 0) << mLog.Errors().join("\n").toStdString();
        // The activation state was passed to CreateSoftControl as true and must arrive in the key
        // unchanged, whatever its class.
        if (key)
            EXPECT_EQ(key->GetActivationState(), true);
    }

    // This initializer runs before the constructor body, so the zone count and stereo pairs set
    // there are applied to a 64 by 64 configuration.
    cMixerConfiguration mConfiguration{64, 64};
};

// The number that opens each row's name is the function code, which is also the number in the
// logged text. Level codes make a switch but no LED, and level sensing makes an LED but no switch;
// both leave an error for the half that is missing.
TEST_F(SoftControlFactory, EveryFunctionCodeMakesItsSwitchAndItsLED)
{
    // After the meter type and index come the on level, the off level and the hold. In 1/256 dB,
    // -4608 is -18 dB and -7680 is -30 dB.
    S::sLevelSensingData const sensing{METER_TYPE_INPUT_POST_PEQ, 2, -4608, -7680, 50};
    // Cleared first, so the fields other than the address are zero. The lambda below captures a
    // copy.
    sCustomIPMessage ip{};
    std::strcpy(ip.mAddress, "127.0.0.1");
    // Code 31 has two rows because a row checks one text, and the switch and the LED each log
    // their own. Code 23 differs from an unknown code: it makes no switch either, but it gets a
    // dark LED and no "Invalid Soft" error.
    sFactoryCase const cases[] = {
        {"0 unused", [] { return cUnitSoftControlSetting(); }, NONE, typeid(cUnusedSoftLED), nullptr},
        {"1 input mute", [] { return Mute(S::INPUT_MUTE, 0); }, typeid(cMuteSoftControl), typeid(cMuteSoftLED), nullptr},
        {"2 zone mute", [] { return Mute(S::ZONE_MUTE, 15); }, typeid(cMuteSoftControl), typeid(cMuteSoftLED), nullptr},
        {"3 preset recall",
         [] {
             cUnitSoftControlSetting r;
             r.SetSceneRecall(4);
             return r;
         },
         typeid(cSceneRecallSoftControl), typeid(cSceneSoftLED), nullptr},
        {"4 external control",
         [] {
             cUnitSoftControlSetting r;
             // The array can be local to the lambda because the record is returned by value, after
             // SetMIDIString has read the bytes.
             UBYTE const bytes[] = {0x90, 0x05, 0x7F};
             r.SetMIDIString(bytes, 3);
             return r;
         },
         typeid(cCustomMIDISoftControl), typeid(cUnusedSoftLED), nullptr},
        {"5 layer change",
         [] {
             cUnitSoftControlSetting r;
             r.SetLayer(1);
             return r;
         },
         typeid(cLayerSoftControl), typeid(cLayerSoftLED), nullptr},
        {"6 audio playback",
         [] {
             cUnitSoftControlSetting r;
             r.SetAudioPlayback(4, cPlayback::Mono2);
             return r;
         },
         typeid(cPlaybackSoftControl), typeid(cPlaybackSoftLED), nullptr},
        {"7 control group mute", [] { return Mute(S::CONTROL_GROUP_MUTE, 31); }, typeid(cMuteSoftControl),
         typeid(cMuteSoftLED), nullptr},
        {"8 level sensing",
         [sensing] {
             cUnitSoftControlSetting r;
             r.SetLevelSensing(sensing);
             return r;
         },
         NONE, typeid(cLevelSensingSoftLED), "Invalid Soft Control Function = 8"},
        {"9 input crosspoint mute", [] { return Mute(S::INPUT_XPOINT_MUTE, 63, 15); }, typeid(cMuteSoftControl),
         typeid(cMuteSoftLED), nullptr},
        {"10 zone crosspoint mute", [] { return Mute(S::ZONE_XPOINT_MUTE, 4, 15); }, typeid(cMuteSoftControl),
         typeid(cMuteSoftLED), nullptr},
        {"11 input level up", [] { return Level(S::INPUT_LEVEL_UP, 0); }, typeid(cLevelSoftControl), NONE,
         "Invalid Soft LED Function = 11"},
        {"14 zone level down", [] { return Level(S::ZONE_LEVEL_DOWN, 0); }, typeid(cLevelSoftControl), NONE,
         "Invalid Soft LED Function = 14"},
        {"16 group level down", [] { return Level(S::CONTROL_GROUP_LEVEL_DOWN, 0); }, typeid(cLevelSoftControl), NONE,
         "Invalid Soft LED Function = 16"},
        {"17 input crosspoint up", [] { return Level(S::INPUT_XPOINT_UP, 0, 1); }, typeid(cLevelSoftControl), NONE,
         "Invalid Soft LED Function = 17"},
        {"20 zone crosspoint down", [] { return Level(S::ZONE_XPOINT_DOWN, 0, 1); }, typeid(cLevelSoftControl), NONE,
         "Invalid Soft LED Function = 20"},
        {"21 paging", [] { return Paging(0, {0, 15}); }, typeid(cPagingSoftControl), typeid(cPagingSoftLED), nullptr},
        {"22 static LED",
         [] {
             cUnitSoftControlSetting r;
             r.SetStaticLED(RGB_LED_BLUE);
             return r;
         },
         NONE, typeid(cStaticSoftLED), nullptr},
        {"23 IP control",
         [ip] {
             cUnitSoftControlSetting r;
             r.SetCustomIPMessage(ip);
             return r;
         },
         NONE, typeid(cUnusedSoftLED), nullptr},
        {"24 input level", [] { return Level(S::INPUT_LEVEL, 0); }, typeid(cLevelSoftControl), NONE,
         "Invalid Soft LED Function = 24"},
        {"26 group level", [] { return Level(S::CONTROL_GROUP_LEVEL, 0); }, typeid(cLevelSoftControl), NONE,
         "Invalid Soft LED Function = 26"},
        {"28 zone crosspoint level", [] { return Level(S::ZONE_XPOINT_LEVEL, 0, 1); }, typeid(cLevelSoftControl), NONE,
         "Invalid Soft LED Function = 28"},
        {"31 past the last code", [] { return WithCode(31); }, NONE, NONE, "Invalid Soft Control Function = 31"},
        {"31 as an LED", [] { return WithCode(31); }, NONE, NONE, "Invalid Soft LED Function = 31"},
        {"-1", [] { return WithCode(-1); }, NONE, NONE, "Invalid Soft Control Function = -1"},
    };
    for (sFactoryCase const& c : cases)
        Check(c);
}

// Records that name a channel the unit does not have, or the right half of a stereo pair:
// no switch and a dark LED, never a link to a neighbouring mixer parameter.
TEST_F(SoftControlFactory, ChannelsThatAreNotOnTheUnitMakeNoSwitchAndADarkLED)
{
    // Short names that keep the rows of the table readable.
    std::type_index const MUTE = typeid(cMuteSoftControl);
    std::type_index const MUTE_LED = typeid(cMuteSoftLED);
    std::type_index const UNUSED = typeid(cUnusedSoftLED);
    std::type_index const LEVEL = typeid(cLevelSoftControl);
    std::type_index const PAGING = typeid(cPagingSoftControl);
    // Shared by the mute and level rows. Paging, playback and static LED rows look for a text of
    // their own that names the input, channel or colour.
    char const* const notOnUnit = "is not on this unit";
    // Many rows sit right on a limit: group 31 is accepted and 32 refused, and input 2 is accepted
    // while input 3, the right half of its pair, is refused. A refused mute or paging record still
    // gets the unused LED, but a level record gets no LED at all, because level functions have
    // none even on a valid channel.
    sFactoryCase const cases[] = {
        {"input 3, right half of stereo inputs 2-3", [] { return Mute(S::INPUT_MUTE, 3); }, NONE, UNUSED, notOnUnit},
        {"input 2, left half", [] { return Mute(S::INPUT_MUTE, 2); }, MUTE, MUTE_LED, nullptr},
        {"input 64 on a 64-input unit", [] { return Mute(S::INPUT_MUTE, 64); }, NONE, UNUSED, notOnUnit},
        {"zone 16 of 16", [] { return Mute(S::ZONE_MUTE, 16); }, NONE, UNUSED, notOnUnit},
        {"zone 5, right half of stereo zones 4-5", [] { return Mute(S::ZONE_MUTE, 5); }, NONE, UNUSED, notOnUnit},
        {"group 32", [] { return Mute(S::CONTROL_GROUP_MUTE, 32); }, NONE, UNUSED, notOnUnit},
        {"group 255", [] { return Mute(S::CONTROL_GROUP_MUTE, 255); }, NONE, UNUSED, notOnUnit},
        {"crosspoint into zone 16", [] { return Mute(S::INPUT_XPOINT_MUTE, 0, 16); }, NONE, UNUSED, notOnUnit},
        {"crosspoint from input 3", [] { return Mute(S::INPUT_XPOINT_MUTE, 3, 0); }, NONE, UNUSED, notOnUnit},
        {"zone send from zone 5", [] { return Mute(S::ZONE_XPOINT_MUTE, 5, 0); }, NONE, UNUSED, notOnUnit},
        {"zone send into zone 16", [] { return Mute(S::ZONE_XPOINT_MUTE, 0, 16); }, NONE, UNUSED, notOnUnit},
        {"group level up, group 31", [] { return Level(S::CONTROL_GROUP_LEVEL_UP, 31); }, LEVEL, NONE,
         "Invalid Soft LED Function = 15"},
        {"group level up, group 32", [] { return Level(S::CONTROL_GROUP_LEVEL_UP, 32); }, NONE, NONE, notOnUnit},
        {"group level, group 40", [] { return Level(S::CONTROL_GROUP_LEVEL, 40); }, NONE, NONE, notOnUnit},
        {"input level up, input 64", [] { return Level(S::INPUT_LEVEL_UP, 64); }, NONE, NONE, notOnUnit},
        {"input level, right half", [] { return Level(S::INPUT_LEVEL, 3); }, NONE, NONE, notOnUnit},
        {"zone level, zone 16", [] { return Level(S::ZONE_LEVEL, 16); }, NONE, NONE, notOnUnit},
        {"crosspoint level into zone 16", [] { return Level(S::INPUT_XPOINT_LEVEL, 0, 16); }, NONE, NONE, notOnUnit},
        {"zone send level from zone 16", [] { return Level(S::ZONE_XPOINT_UP, 16, 0); }, NONE, NONE, notOnUnit},
        {"paging input 64", [] { return Paging(64, {0}); }, NONE, UNUSED, "paging input 64"},
        {"paging input 3, right half", [] { return Paging(3, {0}); }, NONE, UNUSED, "paging input 3"},
        {"paging into zone 16 of 16", [] { return Paging(0, {1, 16}); }, NONE, UNUSED, "paging input 0"},
        {"paging into zone 63 of 16", [] { return Paging(0, {63}); }, NONE, UNUSED, "paging input 0"},
        {"paging into zones 0 and 15", [] { return Paging(0, {0, 15}); }, PAGING, typeid(cPagingSoftLED), nullptr},
        {"playback channel 2",
         [] {
             // Channel 2 is out of range, whereas the table of function codes gets a playback key
             // for cPlayback::Mono2.
             cUnitSoftControlSetting r;
             r.SetAudioPlayback(4, 2);
             return r;
         },
         NONE, UNUSED, "no playback channel 2"},
        {"static LED colour 8",
         [] {
             cUnitSoftControlSetting r;
             // The setter takes the value as it is; the refusal shows up when the LED is created,
             // which then is the unused one.
             r.SetStaticLED(8);
             return r;
         },
         NONE, UNUSED, "no LED colour 8"},
    };
    for (sFactoryCase const& c : cases)
        Check(c);
}

// Calls ValidateSoftControl directly while the configuration changes under constant records. The
// same record goes from refused to accepted, so the answer must be worked out from the
// configuration at each call and not be stored in the record.
TEST_F(SoftControlFactory, ValidationFollowsTheConfiguration)
{
    cUnitSoftControlSetting const zoneMute = Mute(S::ZONE_MUTE, 20);
    // Zone 20 is past the last of 16 zones, which is zone 15; with 32 zones the last is 31 and the
    // same call succeeds.
    EXPECT_FALSE(zoneMute.ValidateSoftControl(mConfiguration, 20, 0));
    mConfiguration.SetNumberOfZones(32);
    EXPECT_TRUE(zoneMute.ValidateSoftControl(mConfiguration, 20, 0));
    cUnitSoftControlSetting const inputMute = Mute(S::INPUT_MUTE, 3);
    // Input 3 is refused only as the right half of pair 1. Once the pair is split it is an input
    // in its own right.
    EXPECT_FALSE(inputMute.ValidateSoftControl(mConfiguration, 3, 0));
    mConfiguration.SetInputStereoPair(1, false);
    EXPECT_TRUE(inputMute.ValidateSoftControl(mConfiguration, 3, 0));
    // A 16-input unit has no input 16.
    cMixerConfiguration small(16, 16);
    small.SetNumberOfZones(16);
    // The record was made for input 3, but the channels judged are the ones passed in: 15 is
    // accepted and 16 refused with the same record.
    EXPECT_TRUE(inputMute.ValidateSoftControl(small, 15, 0));
    EXPECT_FALSE(inputMute.ValidateSoftControl(small, 16, 0));
}

} // namespace

} // namespace test_soft_control_factory
