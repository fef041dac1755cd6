// The soft keys' and LEDs' rules, against recording stand-ins of the objects they drive
// ("Mixer", "Mix Mixer", "Unit Scene Manager", "MIDI Manager", "Metering Repeater", a layer
// owner): which parameter each record links to and nothing else, what a press sends, the
// mute types, the level key's steps and limits, the layer key and LED, the static LED's
// first value, the level-sensing LED's thresholds and hold, the External Control string's
// length rule, and short messages dropped with a log entry.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/MixerConfiguration.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/SoftControls/CustomMIDISoftControl.h"
#include "UnitFirmware/Core/SoftControls/LayerSoftControl.h"
#include "UnitFirmware/Core/SoftControls/LayerSoftLED.h"
#include "UnitFirmware/Core/SoftControls/LevelSensingSoftLED.h"
#include "UnitFirmware/Core/SoftControls/LevelSoftControl.h"
#include "UnitFirmware/Core/SoftControls/MuteSoftControl.h"
#include "UnitFirmware/Core/SoftControls/MuteSoftLED.h"
#include "UnitFirmware/Core/SoftControls/PagingSoftControl.h"
#include "UnitFirmware/Core/SoftControls/SceneSoftLED.h"
#include "UnitFirmware/Core/SoftControls/StaticSoftLED.h"
#include "UnitFirmware/Core/SoftControls/UnitSoftControlSetting.h"
#include "UnitFirmware/Core/SoftControls/UnusedSoftLED.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace test_soft_control_rules {

namespace {

using S = cSoftControlSetting;

// Name of the recorder that LEDs send their values to unless a test names another owner.
constexpr char const* LIGHTS = "Test Key Lights";
constexpr char const* OWNER = "Layer Owner";
// The parameter on the owner that layer keys write their layer to and layer LEDs follow.
constexpr UWORD LAYER = PARAMETER_BASE + 5;

QByteArray Byte(int b) { return QByteArray(1, char(b)); }
// High byte first, as the messages carry 16-bit values: 0x4000 becomes the bytes 40 00. The masks
// also make it work for a negative number that was cast to UWORD, so -4608, which is 0xEE00,
// becomes EE 00.
QByteArray Word(int w)
{
    QByteArray b;
    b.append(char((w >> 8) & 0xFF)).append(char(w & 0xFF));
    return b;
}

// A layer owner answers a new synced link to its layer with the current layer.
class cLayerOwner : public cRecordingNetObject
{
public:
    cLayerOwner() : cRecordingNetObject(OWNER, 8) {}
    // The reply goes straight to the object that has just linked, using the connection, handle and
    // method given, and not to all subscribers. It is what lets a new layer LED show the right
    // state before any layer change happens.
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override
    {
        mSystemMessage.SetLength(1);
        mSystemMessage.SetDataBufferUBYTE(mLayer, 0);
        mSystemMessage.mConnectionId = connectionId;
        mSystemMessage.mDestination = handle;
        mSystemMessage.mMethod = destinationMethod;
        mSystemMessage.mSource = GetHandle();
        SyscallSendMessage(mSystemMessage);
    }
    // Layer 0 is the starting layer. Inform does not change this field, so an object that links
    // after an informed change would still be told 0.
    UBYTE mLayer = 0;
};

class SoftControlRules : public cSyscallFixture
{
protected:
    // The recorders are created before any key or LED, under the names those objects link to. A
    // test then creates its keys and LEDs and calls PumpUntilLinked before it relies on the links.
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        // The size spans the mixer's whole method range, so Subscriptions can also find a link
        // made to a wrong parameter.
        mMixer = std::make_unique<cRecordingNetObject>("Mixer", cMixer::END_OF_METHODS - PARAMETER_BASE);
        // 20480 is 0x5000, which leaves room for the last zone crosspoint mute at 0x4000 + 63 * 64
        // + 63 = 0x4FFF.
        mMixMixer = std::make_unique<cRecordingNetObject>("Mix Mixer", 20480);
        mScenes = std::make_unique<cRecordingNetObject>("Unit Scene Manager", 13);
        mMIDI = std::make_unique<cRecordingNetObject>("MIDI Manager", 2);
        mMeters = std::make_unique<cRecordingNetObject>("Metering Repeater", 1607);
        mLights = std::make_unique<cRecordingNetObject>(LIGHTS, 8);
        mOwner = std::make_unique<cLayerOwner>();
        mConfiguration.SetNumberOfZones(16);
    }
    // Keys and LEDs go first, while the objects they are linked to still exist, then the recorders
    // in reverse order of creation. This has to be done here: left to the destructor, the members
    // would outlive the base class's TearDown.
    void TearDown() override
    {
        mKeys.clear();
        mLEDs.clear();
        mOwner.reset();
        mLights.reset();
        mMeters.reset();
        mMIDI.reset();
        mScenes.reset();
        mMixMixer.reset();
        mMixer.reset();
        cSyscallFixture::TearDown();
    }

    // The fixture owns the key. The returned pointer is null when the factory refuses the record,
    // and otherwise stays valid until mKeys is cleared; growth of the vector moves the owning
    // pointers, not the keys.
    cSoftSwitchControl* Key(cUnitSoftControlSetting const& record, char const* name, bool activation = true)
    {
        mKeys.emplace_back(record.CreateSoftControl(name, activation, OWNER, mConfiguration));
        return mKeys.back().get();
    }
    // The parameter is an index on the owner and is added to PARAMETER_BASE here. Tests with
    // several LEDs give each its own index, so that Shown can tell their values apart.
    cSoftLEDControl* LED(cUnitSoftControlSetting const& record, char const* name, UWORD parameter = 0,
                         char const* owner = LIGHTS)
    {
        mLEDs.emplace_back(
            record.CreateSoftLED(name, nullptr, owner, UWORD(PARAMETER_BASE + parameter), mConfiguration));
        return mLEDs.back().get();
    }
    // The object informs its subscribers of a value on one of its parameters.
    static void Inform(cNetObject& object, UWORD method, QByteArray const& data)
    {
        cTWNetMessage m(UWORD(data.size()));
        // The message was created with the length of the data, so an index up to size - 1 stays
        // inside its buffer.
        for (int i = 0; i < data.size(); ++i)
            m.SetDataBufferUBYTE(UBYTE(data[i]), i);
        m.mMethod = method;
        m.mConnectionId = INVALID_CONNECTION_ID;
        m.mSource = object.GetHandle();
        object.InformOtherObjects(m);
        Pump();
    }
    // Every subscription on the object, as (method, count).
    static QVector<QPair<int, int>> Subscriptions(cRecordingNetObject& object)
    {
        // Scans all parameters in rising order and leaves out those without subscribers. An empty
        // result therefore means that nothing at all is linked to the object, which is how the
        // tests prove that a refused record made no stray link.
        QVector<QPair<int, int>> out;
        // InformListSize takes the index from zero, while the result holds the full method number,
        // so that it can be compared with the numbers in the tables.
        for (int p = 0; p < object.GetNumberOfParameters(); ++p)
            if (int const n = object.InformListSize(UWORD(p)))
                out.append(qMakePair(PARAMETER_BASE + p, n));
        return out;
    }
    // The data of the messages received on one method, in the order of arrival, so tests can
    // compare a whole sequence and not just the last value.
    static QVector<QByteArray> Values(cRecordingNetObject const& object, UWORD method)
    {
        QVector<QByteArray> out;
        for (auto const& r : object.ReceivedWithMethod(method))
            out << r.data;
        return out;
    }
    // Strings together the first byte of each value an LED sent to one parameter. An LED that was
    // first dark and then white gives the two bytes 00 07. Without an argument it reads the
    // default lights recorder.
    QByteArray Shown(UWORD parameter = 0, cRecordingNetObject const* lights = nullptr) const
    {
        QByteArray values;
        for (auto const& r : (lights ? lights : mLights.get())->ReceivedWithMethod(UWORD(PARAMETER_BASE + parameter)))
            values.append(r.data.left(1));
        return values;
    }

    std::unique_ptr<cRecordingNetObject> mMixer;
    std::unique_ptr<cRecordingNetObject> mMixMixer;
    std::unique_ptr<cRecordingNetObject> mScenes;
    std::unique_ptr<cRecordingNetObject> mMIDI;
    std::unique_ptr<cRecordingNetObject> mMeters;
    std::unique_ptr<cRecordingNetObject> mLights;
    std::unique_ptr<cLayerOwner> mOwner;
    // Declared after the recorders, so even the automatic destruction order, which is the reverse,
    // would remove keys and LEDs before the objects they link to.
    std::vector<std::unique_ptr<cSoftSwitchControl>> mKeys;
    std::vector<std::unique_ptr<cSoftLEDControl>> mLEDs;
    cMixerConfiguration mConfiguration{64, 64};
};

// The last field of the mute data, the invert flag, stays false here; these tests vary the mute
// type instead.
cUnitSoftControlSetting Mute(S::eSoftControlFunction function, UBYTE a, UBYTE b = 0, S::eMuteType type = S::MUTE_TOGGLE)
{
    cUnitSoftControlSetting r;
    EXPECT_TRUE(r.SetMute(function, S::sMuteData{a, b, type, false}));
    return r;
}

// The arguments are the minimum and then the maximum, but the level data holds the maximum first.
// Keep the swap in mind when adding a case: 0x4000, 0x8000 in a call means from 0x4000 up to
// 0x8000.
cUnitSoftControlSetting Level(S::eSoftControlFunction function, UBYTE a, UBYTE b = 0, UWORD minimum = 0x4000,
                              UWORD maximum = 0x8000, bool minusInfinity = false)
{
    cUnitSoftControlSetting r;
    EXPECT_TRUE(r.SetLevel(function, S::sLevelData{a, b, maximum, minimum, minusInfinity}));
    return r;
}

// Each key and its LED link to the one parameter of their function, and to nothing else on
// either mixer; a press sends its value there.
TEST_F(SoftControlRules, EachRecordLinksToItsOwnMixerParameterOnly)
{
    // The method is the base of a block plus the channel, and for a crosspoint 64 * source +
    // destination: input 2 into zone 15 is 0x4000 + 128 + 15 = 0x408F. Zone-to-zone crosspoints
    // use the same numbers but live on the other mixer object.
    struct sCase {
        char const* what;
        cUnitSoftControlSetting record;
        bool mixMixer;
        int method;        // -1: nothing linked on either mixer
        // A mute record counts two, one for the key and one for its LED; a level record counts
        // one, as it has no LED.
        int subscribers;   // key (both ways) and LED
        // Empty when the press sends nothing. The level-down key is already at off, and the key of
        // the plain level function does not react to its own switch.
        QByteArray pressed;
    } const cases[] = {
        {"input mute 63", Mute(S::INPUT_MUTE, 63), false, 0x7080 + 63, 2, Byte(1)},
        {"zone mute 15", Mute(S::ZONE_MUTE, 15), false, 0x71C0 + 15, 2, Byte(1)},
        {"group mute 31", Mute(S::CONTROL_GROUP_MUTE, 31), false, 0x72C0 + 31, 2, Byte(1)},
        {"input 2 into zone 15 mute", Mute(S::INPUT_XPOINT_MUTE, 2, 15), false, 0x4000 + 2 * 64 + 15, 2, Byte(1)},
        {"zone 3 into zone 9 mute", Mute(S::ZONE_XPOINT_MUTE, 3, 9), true, 0x4000 + 3 * 64 + 9, 2, Byte(1)},
        {"input level up 10", Level(S::INPUT_LEVEL_UP, 10), false, 0x7000 + 10, 1, Word(0x4000)},
        {"zone level down 15", Level(S::ZONE_LEVEL_DOWN, 15), false, 0x7100 + 15, 1, QByteArray()},
        {"group level up 31", Level(S::CONTROL_GROUP_LEVEL_UP, 31), false, 0x7280 + 31, 1, Word(0x4000)},
        {"input 1 into zone 2 up", Level(S::INPUT_XPOINT_UP, 1, 2), false, 0x2000 + 64 + 2, 1, Word(0x4000)},
        {"zone 2 into zone 1 up", Level(S::ZONE_XPOINT_UP, 2, 1), true, 0x2000 + 128 + 1, 1, Word(0x4000)},
        {"input level 0 (Up and Down keys)", Level(S::INPUT_LEVEL, 0), false, 0x7000, 1, QByteArray()},
        {"group mute 32", Mute(S::CONTROL_GROUP_MUTE, 32), false, -1, 0, QByteArray()},
        {"group level 32", Level(S::CONTROL_GROUP_LEVEL, 32), false, -1, 0, QByteArray()},
        {"group level up 200", Level(S::CONTROL_GROUP_LEVEL_UP, 200), false, -1, 0, QByteArray()},
        {"input mute 64", Mute(S::INPUT_MUTE, 64), false, -1, 0, QByteArray()},
        {"zone mute 16 of 16", Mute(S::ZONE_MUTE, 16), false, -1, 0, QByteArray()},
        {"crosspoint into zone 64", Mute(S::INPUT_XPOINT_MUTE, 0, 64), false, -1, 0, QByteArray()},
    };
    int n = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Destroying the objects of the previous case first keeps their subscriptions out of the
        // lists compared below.
        mKeys.clear();
        mLEDs.clear();
        mMixer->ClearReceived();
        mMixMixer->ClearReceived();
        // Links are made by object name, so each case uses a new one that cannot be confused with
        // an object of the case before.
        QByteArray const keyName = QByteArray("Key ") + QByteArray::number(++n);
        QByteArray const ledName = QByteArray("LED ") + QByteArray::number(n);
        cSoftSwitchControl* key = Key(c.record, keyName.constData());
        LED(c.record, ledName.constData());
        // The links are made by messages, so nothing about subscriptions can be checked before
        // this returns true.
        ASSERT_TRUE(PumpUntilLinked());
        cRecordingNetObject& linked = c.mixMixer ? *mMixMixer : *mMixer;
        cRecordingNetObject& other = c.mixMixer ? *mMixer : *mMixMixer;
        // Stays empty for a refused record, so the same comparison then demands that neither the
        // key nor the LED has linked to this mixer.
        QVector<QPair<int, int>> expected;
        if (c.method >= 0)
            expected.append(qMakePair(c.method, c.subscribers));
        EXPECT_EQ(Subscriptions(linked), expected);
        // This catches a link to the right method number on the wrong mixer, which the list above
        // would not show.
        EXPECT_TRUE(Subscriptions(other).isEmpty());
        // The key must be missing exactly when the case expects no link; a null key ends the case
        // here, before the press.
        EXPECT_EQ(key != nullptr, c.method >= 0);
        if (!key)
            continue;
        key->SwitchStateChanged(true);
        Pump();
        // Read before the key is released, so that just the effect of the press is compared.
        QVector<QByteArray> sent = Values(linked, UWORD(c.method));
        EXPECT_EQ(sent, c.pressed.isEmpty() ? QVector<QByteArray>() : QVector<QByteArray>{c.pressed});
        key->SwitchStateChanged(false);
        Pump();
    }
}

// Keys and LEDs made without the factory, of a function they do not have or on a channel the
// mixer has no parameter for: reported, and linked to nothing.
TEST_F(SoftControlRules, KeysOfAnotherFunctionOrChannelLinkNothing)
{
    // The constructors are called directly, so the objects get arguments the factory would have
    // turned down and have to protect themselves. Without a check of its own, a level key on input
    // 64 into zone 0 would work out 0x2000 + 64 * 64 = 0x3000, which is past the last input
    // crosspoint, 0x2FFF.
    struct sCase {
        char const* what;
        // Returns the common base class so that keys and LEDs fit in one table. The caller takes
        // ownership.
        std::function<cNetObject*()> make;
        char const* error;
    } const cases[] = {
        {"mute key of function 3",
         [] { return new cMuteSoftControl("Direct Key", true, S::PRESET_RECALL, S::MUTE_TOGGLE, 0, 0); },
         "Unknown MuteFunctionType = 3"},
        {"mute key on group 32",
         [] { return new cMuteSoftControl("Direct Key", true, S::CONTROL_GROUP_MUTE, S::MUTE_TOGGLE, 32, 0); },
         "\"Direct Key\" has no mixer parameter for channels 32, 0"},
        {"mute LED of function 22",
         [] { return new cMuteSoftLED("Direct LED", LIGHTS, PARAMETER_BASE, 0, 1, S::STATIC_LED, 0, 0); },
         "Unknown MuteFunctionType = 22"},
        {"level key of function 21",
         [] { return new cLevelSoftControl("Direct Key", true, S::PAGING, 0, 0, 0x4000, 0x8000, false, 1); },
         "Unknown mLevelFunctionType = 21"},
        {"level key on input 64 into zone 0",
         [] { return new cLevelSoftControl("Direct Key", true, S::INPUT_XPOINT_UP, 64, 0, 0x4000, 0x8000, false, 1); },
         "\"Direct Key\" has no mixer parameter for channels 64, 0"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        // The object is destroyed at the end of each pass, which lets the next case use the same
        // name again.
        std::unique_ptr<cNetObject> object(c.make());
        ASSERT_TRUE(PumpUntilLinked());
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("\n").toStdString();
        EXPECT_TRUE(Subscriptions(*mMixer).isEmpty());
        EXPECT_TRUE(Subscriptions(*mMixMixer).isEmpty());
    }
}

TEST_F(SoftControlRules, MuteTypesAndTheKeysActivationState)
{
    // The expected list covers three full presses and releases, so it also shows that a key sends
    // once per cycle and not on both edges.
    struct sCase {
        char const* what;
        S::eMuteType type;
        // The switch state the key acts on: true means on the press, false on the release.
        bool activation;
        QVector<QByteArray> afterThreePresses;
    } const cases[] = {
        {"toggle", S::MUTE_TOGGLE, true, {Byte(1), Byte(0), Byte(1)}},
        {"set on, again on every press", S::MUTE_SET_ON, true, {Byte(1), Byte(1), Byte(1)}},
        {"set off", S::MUTE_SET_OFF, true, {Byte(0), Byte(0), Byte(0)}},
        {"unknown type clears", S::eMuteType(7), true, {Byte(0), Byte(0), Byte(0)}},
        {"toggle on release", S::MUTE_TOGGLE, false, {Byte(1), Byte(0), Byte(1)}},
    };
    int n = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mKeys.clear();
        mMixer->ClearReceived();
        QByteArray const name = QByteArray("Mute Key ") + QByteArray::number(++n);
        cSoftSwitchControl* key = Key(Mute(S::INPUT_MUTE, 0, 0, c.type), name.constData(), c.activation);
        ASSERT_TRUE(PumpUntilLinked());
        // The count is checked between the press and the release to find out which edge acted.
        // After the first press, a press key has sent one message and a release key none; the
        // release key's message has arrived by the second press.
        for (int i = 0; i < 3; ++i) {
            key->SwitchStateChanged(true);
            Pump();
            if (c.activation)
                EXPECT_EQ(Values(*mMixer, 0x7080).size(), i + 1) << "acts on the press";
            else
                EXPECT_EQ(Values(*mMixer, 0x7080).size(), i) << "ignores the press";
            key->SwitchStateChanged(false);
            Pump();
        }
        // Toggle alternates from the unmuted start, 1, 0, 1, while set on and set off repeat the
        // same value. A type that is not known behaves like set off.
        EXPECT_EQ(Values(*mMixer, 0x7080), c.afterThreePresses);
    }
}

// The level key's steps: from the mixer's level, within its range, with its direction.
TEST_F(SoftControlRules, LevelKeyStepsWithinItsRange)
{
    // UP and DOWN stand for separate Up and Down switches, which the key takes through methods of
    // their own; PRESS and RELEASE go to the key's own switch.
    enum eAction { PRESS, RELEASE, TICK, UP, UP_RELEASE, DOWN, DOWN_RELEASE };
    // Worked example: from 0x5000 a press adds 256 and two ticks add 76 each, giving 0x5198 in
    // three messages. From 0x4F80 with a maximum of 0x5000, the press would reach 0x5080, so it is
    // cut to 0x5000, and later ticks send nothing because the level no longer changes. Going down
    // from 0x0050, a step of 256 ends at 0 and does not wrap round.
    struct sCase {
        char const* what;
        cUnitSoftControlSetting record;
        int start;   // the mixer's level when linked
        std::vector<eAction> actions;
        UWORD level;
        // Counts messages as well as the final level, since a key that keeps repeating its limit
        // would end at the right level too.
        int sends;
    } const cases[] = {
        {"up from off jumps to the minimum", Level(S::INPUT_LEVEL_UP, 0, 0, 0x4000, 0x8000), 0, {PRESS}, 0x4000, 1},
        {"up: 1 dB then 76 a tick", Level(S::INPUT_LEVEL_UP, 0, 0, 0x4000, 0x8000), 0x5000, {PRESS, TICK, TICK},
         0x5000 + 256 + 2 * 76, 3},
        {"up stops at the maximum", Level(S::INPUT_LEVEL_UP, 0, 0, 0x4000, 0x5000), 0x4F80, {PRESS, TICK, TICK},
         0x5000, 1},
        {"up at the maximum sends nothing", Level(S::INPUT_LEVEL_UP, 0, 0, 0x4000, 0x5000), 0x5000, {PRESS, TICK},
         0x5000, 0},
        {"released, no more steps", Level(S::INPUT_LEVEL_UP, 0, 0, 0x4000, 0x8000), 0x5000,
         {PRESS, RELEASE, TICK, TICK}, 0x5100, 1},
        {"up with an off minimum rises from off", Level(S::INPUT_LEVEL_UP, 0, 0, 0, 0x8000), 0, {PRESS, TICK},
         256 + 76, 2},
        {"down below the minimum with minus infinity goes off", Level(S::ZONE_LEVEL_DOWN, 0, 0, 0x4000, 0x8000, true),
         0x4010, {PRESS}, 0, 1},
        {"down below the minimum stops there", Level(S::ZONE_LEVEL_DOWN, 0, 0, 0x4000, 0x8000, false), 0x4010,
         {PRESS, TICK, TICK}, 0x4000, 1},
        {"down at off does nothing", Level(S::ZONE_LEVEL_DOWN, 0, 0, 0x4000, 0x8000, true), 0, {PRESS, TICK}, 0, 0},
        {"down from 0x0050 without a minimum goes off", Level(S::ZONE_LEVEL_DOWN, 0, 0, 0, 0x8000, false), 0x0050,
         {PRESS}, 0, 1},
        {"code 24 ignores its own key", Level(S::INPUT_LEVEL, 0, 0, 0x4000, 0x8000), 0x5000, {PRESS, TICK}, 0x5000, 0},
        {"code 24 Up raises", Level(S::INPUT_LEVEL, 0, 0, 0x4000, 0x8000), 0x5000, {UP, TICK, UP_RELEASE, TICK},
         0x5000 + 256 + 76, 2},
        {"code 24 Down lowers", Level(S::INPUT_LEVEL, 0, 0, 0x4000, 0x8000), 0x5000, {DOWN, DOWN_RELEASE, TICK},
         0x5000 - 256, 1},
        {"code 11 ignores Up and Down", Level(S::INPUT_LEVEL_UP, 0, 0, 0x4000, 0x8000), 0x5000, {DOWN, TICK}, 0x5000,
         0},
    };
    int n = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous key, which might otherwise still be stepping when Tick is called
        // for this one.
        mKeys.clear();
        QByteArray const name = QByteArray("Level Key ") + QByteArray::number(++n);
        // The cast is valid because the records in this table are all level functions, for which
        // the factory makes this class. A null key stays null and is caught by the next check.
        auto* key = static_cast<cLevelSoftControl*>(Key(c.record, name.constData()));
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(PumpUntilLinked());
        // The cases use just input 0 and zone 0, so the two level blocks' first methods are
        // enough. A case with another function or channel needs its method added here.
        UWORD const method = c.record.GetFunction() == S::ZONE_LEVEL_DOWN ? 0x7100 : 0x7000;
        // Gives the key its starting level by the same path as a level change on the mixer. The
        // key steps from this value, so the level is confirmed before any action.
        Inform(*mMixer, method, Word(c.start));
        ASSERT_EQ(key->GetLevel(), c.start);
        // Cleared after the starting level is in place, so that the messages counted below come
        // from the actions alone.
        mMixer->ClearReceived();
        for (eAction a : c.actions) {
            switch (a) {
            case PRESS: key->SwitchStateChanged(true); break;
            case RELEASE: key->SwitchStateChanged(false); break;
            case TICK: Tick(); break;
            case UP: key->UpSwitchStateChanged(true); break;
            case UP_RELEASE: key->UpSwitchStateChanged(false); break;
            case DOWN: key->DownSwitchStateChanged(true); break;
            case DOWN_RELEASE: key->DownSwitchStateChanged(false); break;
            }
            // Pumping after each action delivers its message before the next one, which keeps the
            // steps separate and in order.
            Pump();
        }
        // The key's own level and the last value sent must agree; otherwise the next step would
        // start from a level the mixer does not have.
        EXPECT_EQ(key->GetLevel(), c.level);
        QVector<QByteArray> const sent = Values(*mMixer, method);
        EXPECT_EQ(sent.size(), c.sends);
        if (!sent.isEmpty())
            EXPECT_EQ(sent.back(), Word(c.level));
    }
}

// A layer key sends its layer to its owner's current-layer parameter; the layer LED, which
// lights a key of the same owner, is white while its layer is the owner's current one, from
// the moment it is made. The owner decides what a layer it does not have means.
TEST_F(SoftControlRules, LayerKeyAndLEDAgainstTheirOwner)
{
    cUnitSoftControlSetting one;
    one.SetLayer(1);
    cUnitSoftControlSetting zero;
    zero.SetLayer(0);
    cSoftSwitchControl* press = Key(one, "Layer Key Press");
    // The false makes this key act on release, as with the mute keys.
    cSoftSwitchControl* release = Key(one, "Layer Key Release", false);
    // Both LEDs have the layer owner as their owner, so their colours arrive there, on parameters
    // 0 and 1, and not at the default lights recorder.
    cSoftLEDControl* ledZero = LED(zero, "Layer LED 0", 0, OWNER);
    cSoftLEDControl* ledOne = LED(one, "Layer LED 1", 1, OWNER);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(ledZero->CurrentLEDValue(), RGB_LED_WHITE) << "layer 0 is current from the start";
    // Two values: dark first, from the LED's creation, then white once the owner has answered the
    // new link with layer 0.
    EXPECT_EQ(Shown(0, mOwner.get()).toHex(), "0007");
    EXPECT_EQ(ledOne->CurrentLEDValue(), RGB_LED_OFF);

    press->SwitchStateChanged(true);
    Pump();
    EXPECT_EQ(Values(*mOwner, LAYER), QVector<QByteArray>{Byte(1)});
    release->SwitchStateChanged(true);
    Pump();
    EXPECT_EQ(Values(*mOwner, LAYER).size(), 1) << "the release key waits for the release";
    release->SwitchStateChanged(false);
    Pump();
    EXPECT_EQ(Values(*mOwner, LAYER), (QVector<QByteArray>{Byte(1), Byte(1)}));

    // The owner switches layer and tells its subscribers.
    Inform(*mOwner, LAYER, Byte(1));
    // One message from the owner changes both LEDs, since each compares the informed layer with
    // its own.
    EXPECT_EQ(ledZero->CurrentLEDValue(), RGB_LED_OFF);
    EXPECT_EQ(ledOne->CurrentLEDValue(), RGB_LED_WHITE);
    // Just the last byte is compared, because the values sent before the change are still in the
    // record.
    EXPECT_EQ(Shown(1, mOwner.get()).right(1), Byte(RGB_LED_WHITE));
    // Layer 9 belongs to neither LED; the one that was lit has to go dark all the same.
    Inform(*mOwner, LAYER, Byte(9));
    EXPECT_EQ(ledOne->CurrentLEDValue(), RGB_LED_OFF);
}

TEST_F(SoftControlRules, StaticLEDSendsItsColourToEveryNewLinkAndTheUnusedLEDStaysDark)
{
    cUnitSoftControlSetting blue;
    blue.SetStaticLED(RGB_LED_BLUE);
    cSoftLEDControl* led = LED(blue, "Static LED", 0);
    // A default record has function code 0, for which the factory makes the unused LED.
    cSoftLEDControl* unused = LED(cUnitSoftControlSetting(), "Unused LED", 1);
    ASSERT_TRUE(PumpUntilLinked());
    // The comparison is with the full list of values: exactly one message, with no dark value
    // before the colour.
    EXPECT_EQ(Shown(0), Byte(RGB_LED_BLUE)) << "the owner's first value is the colour";
    EXPECT_EQ(Shown(1), Byte(RGB_LED_OFF));
    // A display that links later gets the colour too.
    cRecordingNetObject display("Key Display", 2);
    // Links the LED's parameter to a second object by name, long after its owner was linked. The
    // display must receive the colour without any change of value to trigger it.
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Static LED", PARAMETER_BASE, "Key Display",
                                                                  PARAMETER_BASE + 1, true),
                                         false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Values(display, PARAMETER_BASE + 1), QVector<QByteArray>{Byte(RGB_LED_BLUE)});
    EXPECT_EQ(led->CurrentLEDValue(), RGB_LED_BLUE);
    // Neither takes a state.
    mLights->ClearReceived();
    // The state is sent to PARAMETER_BASE + 1, the method on which the mute, scene, layer and
    // sensing LEDs take their state. These two must neither send a new value nor change the one
    // they hold.
    for (char const* name : {"Static LED", "Unused LED"})
        mLights->Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle(name), PARAMETER_BASE + 1, Byte(1));
    Pump();
    EXPECT_TRUE(mLights->Received().isEmpty());
    EXPECT_EQ(unused->CurrentLEDValue(), RGB_LED_OFF);
    EXPECT_EQ(led->CurrentLEDValue(), RGB_LED_BLUE);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Static LED", PARAMETER_BASE, "Key Display",
                                                                  PARAMETER_BASE + 1, false, true),
                                         false);
    ASSERT_TRUE(PumpUntilLinked());
}

// -18 dB on, -30 dB off, hold 50 meter updates (levels in 1/256 dB).
TEST_F(SoftControlRules, LevelSensingLEDThresholdsAndHold)
{
    // In dB these are -18, -30, about -23.4 and about -35.2. BETWEEN lies in the gap where the LED
    // keeps its state, and LOW is clearly below the off level.
    constexpr SWORD ON = -4608, OFF = -7680, BETWEEN = -6000, LOW = -9000;
    struct sRun {
        SWORD level;
        int times;
    };
    // The hold starts to count at the first update below the off level, and later updates between
    // the levels count too: one LOW and 50 BETWEEN make 51 updates, so a hold of 50 has run out.
    // BETWEEN straight after ON never starts the count, so 200 of them leave the LED on. A new ON
    // restores the full hold, which is why 40 and then 50 low updates do not turn it off.
    struct sCase {
        char const* what;
        UWORD hold;
        std::vector<sRun> runs;
        // The test puts the dark value in front before it compares. A lit LED that goes off adds
        // 01 00, and one that never lights adds nothing.
        QByteArray shown;   // the values sent after the first (dark) one
        UBYTE state;
    } const cases[] = {
        {"on at the on level", 50, {{LOW, 3}, {ON, 1}}, Byte(1), 1},
        {"between the levels keeps it on", 50, {{ON, 1}, {BETWEEN, 200}}, Byte(1), 1},
        {"off on the 51st update below the off level", 50, {{ON, 1}, {LOW, 50}}, Byte(1), 1},
        {"... and off on the 51st", 50, {{ON, 1}, {LOW, 51}}, QByteArray::fromHex("0100"), 0},
        {"updates between the levels count once below", 50, {{ON, 1}, {LOW, 1}, {BETWEEN, 49}, {BETWEEN, 1}},
         QByteArray::fromHex("0100"), 0},
        {"the on level again reloads the hold", 50, {{ON, 1}, {LOW, 40}, {ON, 1}, {LOW, 50}}, Byte(1), 1},
        {"hold 0 goes off on the first update below", 0, {{ON, 1}, {LOW, 1}}, QByteArray::fromHex("0100"), 0},
        {"a quiet meter never lights", 50, {{LOW, 100}}, QByteArray(), 0},
    };
    int n = 0;
    // Gives the full method number, as Inform needs it; InformListSize below needs the index,
    // hence the subtraction there.
    UWORD const meter = GetMeteringParameter(METER_TYPE_INPUT_POST_PEQ, 2);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mLEDs.clear();
        mLights->ClearReceived();
        cUnitSoftControlSetting record;
        record.SetLevelSensing(S::sLevelSensingData{METER_TYPE_INPUT_POST_PEQ, 2, ON, OFF, c.hold});
        QByteArray const name = QByteArray("Sensing LED ") + QByteArray::number(++n);
        cSoftLEDControl* led = LED(record, name.constData());
        ASSERT_TRUE(PumpUntilLinked());
        // Stops the case if the LED is not linked to this meter, as the updates below would then
        // reach nobody and the cases that expect a dark LED would pass for the wrong reason.
        ASSERT_EQ(mMeters->InformListSize(UWORD(meter - PARAMETER_BASE)), 1);
        // Every update is sent, even when the level repeats, because the hold counts updates and
        // not changes of level. A message carries two 16-bit words, both with the same level here,
        // and the cast to UWORD keeps the bits of the negative number.
        for (sRun const& run : c.runs)
            for (int i = 0; i < run.times; ++i)
                Inform(*mMeters, meter, Word(UWORD(run.level)).append(Word(UWORD(run.level))));
        EXPECT_EQ(Shown().toHex(), (Byte(0) + c.shown).toHex());
        EXPECT_EQ(led->CurrentLEDValue(), c.state);
    }
}

// Meters that are not there: no link, the LED stays dark.
TEST_F(SoftControlRules, LevelSensingOnAMeterThatIsNotThereLinksNothing)
{
    // Three kinds of meter that cannot be linked: a zone above the configured count, a type that
    // is not known, and an index past the end of its type. In the last kind the parameter would
    // belong to another meter, so linking it would show the wrong signal without any error.
    struct sCase {
        char const* what;
        SLONG type;
        UBYTE index;
        char const* error;
    } const cases[] = {
        {"zone meter 11, zone 20 of 16", METER_TYPE_ZONE_POST_PEQ, 20, "the unit has 16 zones"},
        {"unknown meter type 0", 0, 1, "Unknown MeteringPoint = 0"},
        {"unknown meter type 20", 20, 1, "Unknown MeteringPoint = 20"},
        {"input meter 64, the next type's first", METER_TYPE_INPUT_POST_TRIM, 64, "has no meter 64"},
        {"utility meter 8", METER_TYPE_UTILITY, 8, "has no meter 8"},
    };
    int n = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mLEDs.clear();
        mLog.Clear();
        cUnitSoftControlSetting record;
        record.SetLevelSensing(S::sLevelSensingData{c.type, c.index, -4608, -7680, 0});
        QByteArray const name = QByteArray("Sensing LED ") + QByteArray::number(++n);
        // The factory still makes a level-sensing LED here rather than the unused one, so the cast
        // is valid and the refusal has to happen inside the LED.
        auto* led = static_cast<cLevelSensingSoftLED*>(LED(record, name.constData()));
        ASSERT_TRUE(PumpUntilLinked());
        // Zero means that no meter was chosen. The empty subscription list below confirms that
        // nothing was linked either.
        EXPECT_EQ(led->GetMeterMethod(), 0);
        EXPECT_TRUE(Subscriptions(*mMeters).isEmpty());
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("\n").toStdString();
    }
    // Zone 15 of 16 is there.
    cUnitSoftControlSetting record;
    // The highest valid zone, so the limit in the refused case is not one too low.
    record.SetLevelSensing(S::sLevelSensingData{METER_TYPE_ZONE_POST_PEQ, 15, -4608, -7680, 0});
    LED(record, "Sensing LED zone 15");
    ASSERT_TRUE(PumpUntilLinked());
    // The LED of the last refused case is still alive, but it has no link, so the one subscription
    // belongs to the new LED.
    EXPECT_EQ(Subscriptions(*mMeters).size(), 1);
}

TEST_F(SoftControlRules, ExternalControlSendsItsStringWholeUpTo49Bytes)
{
    // The lengths take in the empty string and both sides of the limit, 49 and 50.
    for (int length : {0, 3, 49, 50}) {
        SCOPED_TRACE(length);
        mKeys.clear();
        mMIDI->ClearReceived();
        QByteArray bytes;
        // The bytes after the first one count upwards, so a lost, doubled or swapped byte would
        // show in the comparison.
        for (int i = 0; i < length; ++i)
            bytes.append(char(i == 0 ? 0xF0 : i));
        cUnitSoftControlSetting record;
        record.SetMIDIString(reinterpret_cast<UBYTE const*>(bytes.constData()), length);
        QByteArray const name = QByteArray("MIDI Key ") + QByteArray::number(length);
        cSoftSwitchControl* key = Key(record, name.constData());
        ASSERT_TRUE(PumpUntilLinked());
        // A release without a press comes first. The comparison below allows one message, so the
        // test also fails if the release sends anything.
        key->SwitchStateChanged(false);
        key->SwitchStateChanged(true);
        Pump();
        // One message arrives for every length. At 50 bytes it is empty and not cut to 49, since
        // part of a string would be a different command.
        EXPECT_EQ(Values(*mMIDI, PARAMETER_BASE), QVector<QByteArray>{length < 50 ? bytes : QByteArray()});
    }
}

// A peer's short message to a key or an LED is dropped with a log entry and changes nothing.
TEST_F(SoftControlRules, ShortMessagesAreDroppedWithALogEntry)
{
    cUnitSoftControlSetting scene;
    scene.SetSceneRecall(4);
    cUnitSoftControlSetting layer;
    layer.SetLayer(0);
    cUnitSoftControlSetting sensing;
    sensing.SetLevelSensing(S::sLevelSensingData{METER_TYPE_INPUT_POST_PEQ, 0, -4608, -7680, 0});
    // Cleared first, so this pages input 0, into zone 0 alone.
    S::sPagingData paging{};
    paging.mZones[0] = true;
    cUnitSoftControlSetting page;
    page.SetPaging(paging);
    Key(Mute(S::INPUT_MUTE, 0, 0, S::MUTE_SET_ON), "Short Mute Key");
    auto* level = static_cast<cLevelSoftControl*>(Key(Level(S::INPUT_LEVEL_UP, 0), "Short Level Key"));
    Key(page, "Short Paging Key");
    // Separate lights parameters for the four LEDs; the layer LED here has the lights recorder as
    // owner and not the layer owner.
    cSoftLEDControl* mute = LED(Mute(S::INPUT_MUTE, 0), "Short Mute LED", 0);
    cSoftLEDControl* sceneLED = LED(scene, "Short Scene LED", 1);
    cSoftLEDControl* layerLED = LED(layer, "Short Layer LED", 2);
    cSoftLEDControl* sensingLED = LED(sensing, "Short Sensing LED", 3);
    ASSERT_TRUE(PumpUntilLinked());
    // SetParameter takes the index without PARAMETER_BASE, while Inform on the next line takes the
    // full method. This puts the level key at 0x5000, a value that a short message read as a level
    // would disturb.
    mMixer->SetParameter(0x7000 - PARAMETER_BASE, 0x5000);
    Inform(*mMixer, 0x7080, Byte(1));
    Inform(*mScenes, PARAMETER_BASE, Word(4));
    Pump();
    // Taken after the mute and scene states have been pumped through, so it holds lit LEDs as well
    // as dark ones.
    UBYTE const before[] = {mute->CurrentLEDValue(), sceneLED->CurrentLEDValue(), layerLED->CurrentLEDValue(),
                            sensingLED->CurrentLEDValue()};
    // Values of two bytes, such as the level, scene and meter level, are tested with a single
    // byte; the others need one byte and get none.
    struct sCase {
        char const* object;
        UWORD method;
        QByteArray data;
        char const* error;
    } const cases[] = {
        {"Short Mute Key", PARAMETER_BASE, QByteArray(), "Mute state without data"},
        {"Short Level Key", PARAMETER_BASE, Byte(0x10), "Level of 1 bytes"},
        {"Short Paging Key", PARAMETER_BASE, QByteArray(), "Crosspoint mute without data"},
        {"Short Mute LED", PARAMETER_BASE + 1, QByteArray(), "Mute state without data"},
        {"Short Scene LED", PARAMETER_BASE + 1, Byte(0), "Current scene of 1 bytes"},
        {"Short Layer LED", PARAMETER_BASE + 1, QByteArray(), "Current layer without data"},
        {"Short Sensing LED", PARAMETER_BASE + 1, Byte(0x7F), "Meter level of 1 bytes"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.object);
        mLog.Clear();
        mLights->ClearReceived();
        mMixer->ClearReceived();
        // Sent directly to the object by its handle, not through a link, so the message reaches
        // the key or LED however it is linked.
        mLights->Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle(c.object), c.method, c.data);
        Pump();
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("\n").toStdString();
        // A dropped message must have no outward effect: no LED sends a value to the lights, and
        // no key answers the mixer.
        EXPECT_TRUE(mLights->Received().isEmpty());
        EXPECT_TRUE(mMixer->Received().isEmpty());
    }
    EXPECT_EQ(level->GetLevel(), 0x5000);
    // Must list the LEDs in the same order as the first array, because the two are compared
    // position by position.
    UBYTE const after[] = {mute->CurrentLEDValue(), sceneLED->CurrentLEDValue(), layerLED->CurrentLEDValue(),
                           sensingLED->CurrentLEDValue()};
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
    // Shows that the comparison means something: the mute LED was red and the scene LED green
    // beforehand, so an LED switched off by an empty message would have been noticed.
    EXPECT_EQ(before[0], RGB_LED_RED);
    EXPECT_EQ(before[1], RGB_LED_GREEN);
}

} // namespace

} // namespace test_soft_control_rules
