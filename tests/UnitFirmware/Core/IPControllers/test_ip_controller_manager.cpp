// The RP6, RP8 and RP1 managers of an offline ZRX-32, driven through their parameters as the
// application and a controller drive them: key records per layer, the soft controls they
// make, the layer key, brightness and idle dimming, the status record with scene recall,
// records kept over a restart of the unit, and messages that are too short or name a layer
// the controller lacks.
#include "FakeSceneManager.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "UnitFirmware/Core/IPControllers/IPCtlrLCDScreenManager.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManager.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrSarnelSceneHeaderGetter.h"
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "Common/SoftControlSetting.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace test_ip_controller_manager {

namespace {

// The bytes come from the record's own packing, so the tests compare against the same form a
// message carries. The QByteArray copies them, which lets the result outlive the local message.
QByteArray Packed(cSoftControlSetting const& setting)
{
    cTWNetMessage m;
    setting.SetLengthAndPackMessage(m);
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
}

// Rotary records go through the same packing. They have a fixed length of 12 bytes, whatever their
// function, which is why the malformed-message test cuts one to 11.
QByteArray Packed(cIPCtlrContinuousControllerSetting const& setting)
{
    cTWNetMessage m;
    setting.SetLengthAndPackMessage(m);
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
}

// The braces zero the whole data struct first, so fields not set here pack the same each time and
// two records built from equal arguments compare equal.
cSoftControlSetting Mute(cSoftControlSetting::eSoftControlFunction function, UBYTE channel, bool invert = false)
{
    cSoftControlSetting s;
    cSoftControlSetting::sMuteData data{};
    data.mChannel = channel;
    data.mSecondChannel = 0;
    data.mMuteType = cSoftControlSetting::MUTE_TOGGLE;
    data.mInvert = invert;
    s.SetMute(function, data);
    return s;
}

cSoftControlSetting Layer(UBYTE layer)
{
    cSoftControlSetting s;
    s.SetLayer(layer);
    return s;
}

cSoftControlSetting Scene(UWORD scene)
{
    cSoftControlSetting s;
    s.SetSceneRecall(scene);
    return s;
}

// An unknown name and an object of another type both give nullptr, because the dynamic_cast fails
// quietly. The lock ends with the call, so the pointer is borrowed and is good only until Destroy
// deletes the object.
template <typename T>
T* FindRegistered(char const* name)
{
    cSyscallMessagesPollLocker lock;
    UWORD const handle = gRegistryRouter->FindHandle(name);
    return handle == INVALID_HANDLE ? nullptr : dynamic_cast<T*>(gRegistryRouter->GetObject(handle));
}

bool IsRegistered(char const* name)
{
    cSyscallMessagesPollLocker lock;
    return gRegistryRouter->FindHandle(name) != INVALID_HANDLE;
}

QByteArray Byte(int b) { return QByteArray(1, char(b)); }
// The number is padded to four hex digits so that fromHex yields exactly two bytes, high byte
// first: 128 becomes "80", then "0080", then the bytes 00 80.
QByteArray Word(int w) { return QByteArray::fromHex(QByteArray::number(w & 0xFFFF, 16).rightJustified(4, '0')); }
// A brightness message carries the same word three times. Step 9 is 9 * 128 = 1152 = 0x0480, so
// its six bytes are 04 80 04 80 04 80.
QByteArray Brightness(int value) { return Word(value) + Word(value) + Word(value); }

// Four managers (RP6 slots 1 and 2, RP8 slot 1, RP1 slot 1) over a store of their own, built
// in the same order again for a restart, with the page object the application would use and
// a scene manager of the test's own whose headers the managers' getter reads.
class IPControllerManagerTest : public cSyscallFixture
{
protected:
    // An ASSERT that fails inside Build leaves only Build, not SetUp. The manager pointers then
    // stay null.
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        Build();
    }
    // The objects go before the base fixture is torn down, since Destroy still takes the poll lock
    // and pumps messages.
    void TearDown() override
    {
        Destroy();
        cSyscallFixture::TearDown();
    }
    // Build runs once per test and again in Restart. The store is opened on the same path each
    // time, so records written before a Destroy are read back, while the scene manager starts
    // afresh with scene 3 named "Evening service".
    void Build()
    {
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("store"), 0x200000, false, true);
        {
            cSyscallMessagesPollLocker lock;
            mScenes = std::make_unique<cFakeSceneManager>();
            mScenes->PopulateAll(10);
            mScenes->RenameScene(3, "Evening service");
            mGetter = std::make_unique<cIPCtlrSarnelSceneHeaderGetter>("Test Controller Header Getter", "", nullptr);
        }
        ASSERT_TRUE(PumpUntilLinked());
        // The getter collects its headers while ticks run. The wait is bounded at 20 ticks, so a
        // getter that does not finish fails the assertion below instead of hanging the test.
        for (int t = 0; t < 20 && !mGetter->HasAllHeaders(); ++t)
            Tick();
        ASSERT_TRUE(mGetter->HasAllHeaders());
        {
            cSyscallMessagesPollLocker lock;
            // The managers are made only after the getter holds its headers, so scene names are
            // available to them from the start. The slot argument counts from 0 while the name
            // counts from 1.
            mRP6 = Make(nIPControllerMessages::RP6_MANAGER, "RP6 Manager 01", 0);
            mRP6Second = Make(nIPControllerMessages::RP6_MANAGER, "RP6 Manager 02", 1);
            mRP8 = Make(nIPControllerMessages::RP8_MANAGER, "RP8 Manager 01", 0);
            mRP1 = Make(nIPControllerMessages::RP1_MANAGER, "RP1 Manager 01", 0);
            mPage = std::make_unique<cRecordingNetObject>("Test Controller Page", 8);
            mWatcher = std::make_unique<cRecordingNetObject>("Test Controller Simulator", 8);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    // The order follows who refers to whom: the managers were given the getter's raw pointer and a
    // reference to the store, so both must outlive them. The store is released last, after the
    // pump.
    void Destroy()
    {
        {
            cSyscallMessagesPollLocker lock;
            mPage.reset();
            mWatcher.reset();
            // Deleting a null pointer does nothing, so this also holds after a Build that stopped
            // early. Clearing the pointers afterwards keeps a second Destroy from deleting twice.
            for (auto* m : {mRP6, mRP6Second, mRP8, mRP1})
                delete m;
            mRP6 = mRP6Second = mRP8 = mRP1 = nullptr;
            mGetter.reset();
            mScenes.reset();
        }
        Pump();
        mStore.reset();
    }
    // The caller owns the raw pointer returned, and Destroy deletes it. Build calls this with the
    // poll lock held.
    cIPCtlrManager* Make(eIPControllerManagerType type, char const* name, UBYTE slot)
    {
        return new cIPCtlrManager(nullptr, name, type, slot, *mStore, cIPCtlrManager::NumberOfParametersOf(type),
                                  mConfiguration, mGetter.get());
    }
    // Manager pointers copied before this call dangle after it. The watcher is new too, so what it
    // had received is gone and each Watch must be made again. A Build that failed before making
    // the managers shows as false.
    bool Restart()
    {
        Destroy();
        Build();
        return mRP6 != nullptr;
    }
    // The lock covers only the sending and is released before the pump, which delivers the message
    // and whatever follows from it. When Send returns, a test can look at the results directly.
    void Send(cNetObject* to, UWORD method, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            mPage->Send(LOCAL_CONNECTION_ID, to->GetHandle(), method, data);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    // A one-way link from a unit object's parameter to the watcher's parameter.
    void Watch(char const* object, UWORD method, UWORD pageParameter, bool sync = false)
    {
        {
            cSyscallMessagesPollLocker lock;
            // The page parameter is an offset from PARAMETER_BASE and must stay below 8, the
            // number of parameters the watcher is made with. With sync set, the source's present
            // value arrives as soon as the link is made; without it, only later changes do.
            sParameterLinkingCommand link(object, method, mWatcher->GetName(), UWORD(PARAMETER_BASE + pageParameter), sync);
            gSystemBuilder->AddLinkCommandToList(link, false);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    // The list holds each payload received since the last ClearReceived, in order of arrival.
    // Comparing it with a one-element vector therefore checks the content and also that nothing
    // was sent twice.
    QVector<QByteArray> Seen(UWORD pageParameter) const
    {
        QVector<QByteArray> out;
        for (auto const& r : mWatcher->ReceivedWithMethod(UWORD(PARAMETER_BASE + pageParameter)))
            out << r.data;
        return out;
    }
    UWORD Base(cIPCtlrManager* m, cIPCtlrManager::eParameterBase base) const { return m->ParameterBase(base); }
    // Records lie layer by layer, with layer and key counted from 0. On an RP6 with 19 keys, layer
    // 2 key 3 is 2 * 19 + 3 = 41 past the base. Nothing checks the range, so a key beyond the last
    // one lands in the next layer.
    UWORD PressMethod(cIPCtlrManager* m, int layer, int key) const
    {
        return UWORD(Base(m, cIPCtlrManager::PRESS_SETTINGS) + layer * m->Dimensions().switches + key);
    }
    UWORD ReleaseMethod(cIPCtlrManager* m, int layer, int key) const
    {
        return UWORD(Base(m, cIPCtlrManager::RELEASE_SETTINGS) + layer * m->Dimensions().switches + key);
    }
    // The stride here is the lamp count, not the key count, although an RP6 has 19 of both.
    UWORD LampMethod(cIPCtlrManager* m, int layer, int lamp) const
    {
        return UWORD(Base(m, cIPCtlrManager::LAMP_SETTINGS) + layer * m->Dimensions().lamps + lamp);
    }
    // An RP6 has 12 rotary records per layer, so layer 3 number 11 is 3 * 12 + 11 = 47 past the
    // base.
    UWORD CCMethod(cIPCtlrManager* m, int layer, int cc) const
    {
        return UWORD(Base(m, cIPCtlrManager::CC_SETTINGS) + layer * m->Dimensions().ccs + cc);
    }
    // Down and up are sent and pumped separately, so the effects of the press are complete before
    // the release arrives.
    void Press(cIPCtlrManager* m, int key)
    {
        Send(m, UWORD(Base(m, cIPCtlrManager::SWITCH_STATES) + key), Byte(1));
        Send(m, UWORD(Base(m, cIPCtlrManager::SWITCH_STATES) + key), Byte(0));
    }
    // The page's earlier messages are cleared first so that the last M_REPLY_OK can only be the
    // answer to this request. The watcher is left as it was, so a test may call this between two
    // Seen checks. No reply gives an empty array.
    QByteArray Status(cIPCtlrManager* m)
    {
        mPage->ClearReceived();
        Send(m, M_ALL_GET_CURRENT_STORE, QByteArray());
        auto const replies = mPage->ReceivedWithMethod(M_REPLY_OK);
        return replies.isEmpty() ? QByteArray() : replies.last().data;
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Tick();
    }

    // The directory is a member of the fixture and not of Build, so it stays in place over a
    // Restart and the reopened store finds its file.
    QTemporaryDir mDir;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    cMixerConfiguration mConfiguration{32, 32};
    std::unique_ptr<cFakeSceneManager> mScenes;
    std::unique_ptr<cIPCtlrSarnelSceneHeaderGetter> mGetter;
    std::unique_ptr<cRecordingNetObject> mPage;      // sends as the application does
    std::unique_ptr<cRecordingNetObject> mWatcher;   // another subscriber, as a simulator is
    // These four are owning pointers without a smart pointer: Build fills them and Destroy deletes
    // them.
    cIPCtlrManager* mRP6 = nullptr;
    cIPCtlrManager* mRP6Second = nullptr;
    cIPCtlrManager* mRP8 = nullptr;
    cIPCtlrManager* mRP1 = nullptr;
};

// The parameter numbers are a contract with the application, so they are written out here instead
// of being computed. A change in the size or order of a block shows up as a wrong base.
TEST_F(IPControllerManagerTest, EachModelHasItsBlocksWhereTheApplicationLooksForThem)
{
    struct sCase {
        cIPCtlrManager* manager;
        char const* prefix;
        UWORD parameters;
        UWORD bases[cIPCtlrManager::NUMBER_OF_BASES];
        int statusLength;   // a fresh store: every record unused (1 byte), CC records 12 bytes
    };
    // The figures hang together. Three RP6 blocks lie 0x72 = 114 apart, 6 layers of 19 records;
    // the last base 0x11B3 plus 6 * 12 rotary records ends at 0x11FB, which is 507 past 0x1000.
    // The RP1 has no key or lamp records, so several of its bases coincide.
    sCase const cases[] = {
        {mRP6, "RP6 - 1", 507, {0x1007, 0x101A, 0x105D, 0x10CF, 0x1141, 0x102D, 0x1033, 0x1039, 0x1051, 0x11B3},
         4 + 6 * (19 * 2 + 19 + 12 * 12)},
        {mRP8, "RP8 - 1", 539, {0x1007, 0x101E, 0x104D, 0x10D7, 0x1161, 0x1035, 0x1035, 0x1035, 0x1045, 0x11EB},
         4 + 6 * (23 * 2 + 23 + 8 * 12)},
        {mRP1, "RP1 - 1", 17, {0x1007, 0x1007, 0x100F, 0x100F, 0x100F, 0x1007, 0x1008, 0x1009, 0x100D, 0x100F},
         4 + 2 * 12},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(c.manager->GetNumberOfParameters(), c.parameters);
        EXPECT_STREQ(c.manager->NamePrefix(), c.prefix);
        for (int b = 0; b < cIPCtlrManager::NUMBER_OF_BASES; ++b)
            EXPECT_EQ(c.manager->ParameterBase(cIPCtlrManager::eParameterBase(b)), c.bases[b]) << "base " << b;
        QByteArray const status = Status(c.manager);
        ASSERT_EQ(status.size(), c.statusLength);
        EXPECT_EQ(status.left(4), QByteArray::fromHex("02000900")) << "version 2, step 9, no auto-dim";
        EXPECT_EQ(c.manager->BrightnessStep(), 9);
        // Object names count from 1 with two digits, while the loop counts from 0. The lookup also
        // checks the type, so a wrong class under the right name fails as well.
        for (UBYTE s = 0; s < c.manager->Dimensions().strips; ++s) {
            char name[64];
            snprintf(name, sizeof(name), "%s LCD Screen Manager %02d", c.prefix, s + 1);
            EXPECT_NE(FindRegistered<cIPCtlrLCDScreenManager>(name), nullptr) << name;
        }
        for (UBYTE cc = 0; cc < c.manager->Dimensions().ccs; ++cc) {
            char name[64];
            snprintf(name, sizeof(name), "%s Continuous Controller Manager %02d", c.prefix, cc + 1);
            EXPECT_NE(FindRegistered<cIPCtlrSoftCCSettingManager>(name), nullptr) << name;
        }
    }
}

// A record from the application is kept for its layer; only the current layer's objects are
// made again, and a layer the controller does not have changes nothing and goes nowhere.
TEST_F(IPControllerManagerTest, ARecordRebuildsItsKeyOnlyInTheCurrentLayerAndALayerBeyondTheControllerIsIgnored)
{
    // Parameter 1 follows key 4's record in layer 0, parameter 2 the same key in layer 2, and
    // parameter 3 the layer itself, so each message can be told apart by where it arrives.
    Watch(mRP6->GetName(), PressMethod(mRP6, 0, 3), 1);
    Watch(mRP6->GetName(), PressMethod(mRP6, 2, 3), 2);
    Watch(mRP6->GetName(), cIPCtlrManager::LAYER_METHOD, 3);
    cSoftControlSetting const groupMute = Mute(cSoftControlSetting::CONTROL_GROUP_MUTE, 2);
    cSoftControlSetting const inputMute = Mute(cSoftControlSetting::INPUT_MUTE, 4);

    Send(mRP6, PressMethod(mRP6, 0, 3), Packed(inputMute));
    EXPECT_TRUE(mRP6->PressSetting(0, 3) == inputMute);
    EXPECT_EQ(Seen(1), QVector<QByteArray>{Packed(inputMute)}) << "passed on to the other subscribers";
    // The name of a key's object holds the key number from 1 and the type of its function: 00 for
    // unused, 01 for an input mute, 07 for a control group mute. A changed function therefore
    // shows as one name gone and another registered.
    EXPECT_TRUE(IsRegistered("RP6 - 1 Soft Switch Press 04 - Type = 01"));
    EXPECT_FALSE(IsRegistered("RP6 - 1 Soft Switch Press 04 - Type = 00"))
        << "the unused key's object is gone";

    // A record for a layer that is not current is stored and passed on, but makes no object until
    // line-up with that layer is asked for by the layer message further down.
    Send(mRP6, PressMethod(mRP6, 2, 3), Packed(groupMute));
    EXPECT_TRUE(mRP6->PressSetting(2, 3) == groupMute);
    EXPECT_EQ(Seen(2).size(), 1);
    EXPECT_FALSE(IsRegistered("RP6 - 1 Soft Switch Press 04 - Type = 07"))
        << "layer 2 is not current";

    mLog.Clear();
    // Valid layers are 0 to 5, so 6 is the first one refused and 255 the largest a byte can name.
    // Each refusal leaves one log entry, which gives the count of 3 below.
    for (int layer : {6, 200, 255}) {
        Send(mRP6, cIPCtlrManager::LAYER_METHOD, Byte(layer));
        EXPECT_EQ(mRP6->CurrentLayer(), 0);
    }
    EXPECT_EQ(mLog.ErrorCount("ignored, the controller has 6 layers"), 3);
    EXPECT_TRUE(Seen(3).isEmpty()) << "an invalid layer is not passed on";
    Send(mRP1, cIPCtlrManager::LAYER_METHOD, Byte(1));
    EXPECT_EQ(mRP1->CurrentLayer(), 0) << "an RP1 has a single layer";

    // Choosing layer 2 makes the object from the record stored earlier and removes the one of
    // layer 0.
    Send(mRP6, cIPCtlrManager::LAYER_METHOD, Byte(2));
    EXPECT_EQ(mRP6->CurrentLayer(), 2);
    EXPECT_EQ(Seen(3), QVector<QByteArray>{Byte(2)});
    EXPECT_TRUE(IsRegistered("RP6 - 1 Soft Switch Press 04 - Type = 07"));
    EXPECT_FALSE(IsRegistered("RP6 - 1 Soft Switch Press 04 - Type = 01"));

    // The same record again changes nothing, and is still passed on.
    Send(mRP6, PressMethod(mRP6, 2, 3), Packed(groupMute));
    // The watcher was not cleared in between, so the count of 2 is the first sending of this
    // record plus the repeat.
    EXPECT_EQ(Seen(2).size(), 2);
}

// Each lamp of the strips' two rows labels its strip's north (first row) or south button from
// its record; a scene key shows the scene's name cut to ten characters and follows a rename.
TEST_F(IPControllerManagerTest, KeyLabelsFollowTheLampRecordsAndTheSceneNames)
{
    char const* const screen1 = "RP6 - 1 LCD Screen Manager 01";
    char const* const screen2 = "RP6 - 1 LCD Screen Manager 02";
    // The lamps run six to a row, one per strip: lamp 0 is strip 1 north, lamp 6 strip 1 south,
    // lamp 1 strip 2 north and lamp 7 strip 2 south. These are the lamps the cases below use.
    Watch(screen1, nIPControllerMessages::LCD_NORTH_WIDGET, 1);
    Watch(screen1, nIPControllerMessages::LCD_SOUTH_WIDGET, 2);
    Watch(screen2, nIPControllerMessages::LCD_NORTH_WIDGET, 3);
    Watch(screen2, nIPControllerMessages::LCD_SOUTH_WIDGET, 4);
    cSoftControlSetting staticLED;
    staticLED.SetStaticLED(RGB_LED_GREEN);
    struct sCase {
        char const* what;
        int lamp;
        cSoftControlSetting record;
        int watch;             // 0: no screen changes
        QByteArray widget;
    };
    // After this two-byte start, a widget has its on look, its on/off state and the text with a
    // closing zero. The explicit QByteArray lengths include that zero: "Evening se" is ten
    // characters and is given as 11.
    QByteArray const button = QByteArray::fromHex("0100");
    sCase const cases[] = {
        {"mute", 0, Mute(cSoftControlSetting::INPUT_MUTE, 1), 1, button + QByteArray::fromHex("0100") + QByteArray("Mute", 5)},
        // An inverted LED is lit while the group is not muted, and the button with it.
        {"inverted mute", 6, Mute(cSoftControlSetting::CONTROL_GROUP_MUTE, 1, true), 2,
         button + QByteArray::fromHex("0201") + QByteArray("On", 3)},
        {"scene", 1, Scene(3), 3, button + QByteArray::fromHex("0200") + QByteArray("Evening se", 11)},
        {"scene beyond the 500", 7, Scene(500), 4, button + QByteArray::fromHex("0200") + QByteArray("", 1)},
        {"no button for a static LED", 0, staticLED, 1, QByteArray::fromHex("0000")},
        {"no button for a layer key", 7, Layer(1), 4, QByteArray::fromHex("000000")},
        {"lamps past the two rows label nothing", 12, Scene(3), 0, QByteArray()},
    };
    // The cases run on one manager and their records stay. At the end lamp 1 still holds scene 3,
    // which the rename part below relies on.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mWatcher->ClearReceived();
        Send(mRP6, LampMethod(mRP6, 0, c.lamp), Packed(c.record));
        // All four buttons are checked for each case, so a label drawn on the wrong strip or row
        // fails too.
        for (int w = 1; w <= 4; ++w)
            EXPECT_EQ(Seen(UWORD(w)), w == c.watch ? QVector<QByteArray>{c.widget} : QVector<QByteArray>{})
                << "watch " << w;
    }

    // A record of another layer labels nothing until its layer is chosen.
    mWatcher->ClearReceived();
    Send(mRP6, LampMethod(mRP6, 4, 1), Packed(Mute(cSoftControlSetting::INPUT_MUTE, 2)));
    EXPECT_TRUE(Seen(3).isEmpty());

    // The rename alone changes only the fake's data. The inform that follows lets the getter fetch
    // the new name, and the assertion makes sure it has arrived before the manager is told.
    mScenes->RenameScene(3, "Matins");
    {
        cSyscallMessagesPollLocker lock;
        mScenes->InformSceneChanged(3);
    }
    ASSERT_TRUE(PumpUntilLinked());
    ASSERT_EQ(mGetter->GetSceneHeader(3).GetName(), "Matins");
    mWatcher->ClearReceived();
    {
        cSyscallMessagesPollLocker lock;
        // No key shows scene 4, so this call must draw nothing. Lamp 12 also holds scene 3 but
        // lies past the two rows, so the next call draws a single label.
        mRP6->NewSceneHeader(4);
        mRP6->NewSceneHeader(3);
    }
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Seen(3), QVector<QByteArray>{button + QByteArray::fromHex("0200") + QByteArray("Matins", 7)})
        << "only the key of the renamed scene is drawn again";
    EXPECT_TRUE(Seen(1).isEmpty());
}

// Each case has its own log text, but the check that nothing was passed on comes once after the
// loop, because the watcher is not cleared between cases.
TEST_F(IPControllerManagerTest, MalformedMessagesAreDroppedWithAnEntryAndPassNothingOn)
{
    Watch(mRP6->GetName(), UWORD(Base(mRP6, cIPCtlrManager::SWITCH_STATES)), 1);
    Watch(mRP6->GetName(), PressMethod(mRP6, 0, 0), 2);
    Watch(mRP6->GetName(), CCMethod(mRP6, 0, 0), 3);
    Watch(mRP6->GetName(), UWORD(Base(mRP6, cIPCtlrManager::CC_VALUES)), 4);
    Watch(mRP6->GetName(), cIPCtlrManager::AUTO_DIM_METHOD, 5);
    // Both records are valid when whole, so cutting a single byte off the end makes the length the
    // only thing wrong with them.
    QByteArray const mute = Packed(Mute(cSoftControlSetting::INPUT_MUTE, 1));
    QByteArray const cc = Packed(cIPCtlrContinuousControllerSetting(cIPCtlrContinuousControllerSetting::CC_INPUT_LEVEL, 1));
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        char const* log;
    };
    sCase const cases[] = {
        {"empty key state", UWORD(Base(mRP6, cIPCtlrManager::SWITCH_STATES)), QByteArray(), "dropped"},
        {"empty rotary value", UWORD(Base(mRP6, cIPCtlrManager::CC_VALUES)), Byte(1), "dropped"},
        {"empty layer", cIPCtlrManager::LAYER_METHOD, QByteArray(), "layer message of 0 bytes"},
        {"empty auto-dim", cIPCtlrManager::AUTO_DIM_METHOD, QByteArray(), "auto-dim message of 0 bytes"},
        {"empty brightness switch", cIPCtlrManager::BRIGHTNESS_SWITCH_METHOD, QByteArray(), "brightness switch"},
        {"key record cut short", PressMethod(mRP6, 0, 0), mute.left(mute.size() - 1), "malformed setting record"},
        {"key record of no function", PressMethod(mRP6, 0, 0), QByteArray::fromHex("4001"), "malformed setting"},
        {"rotary record cut short", CCMethod(mRP6, 0, 0), cc.left(11), "malformed CC setting record"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the log here ties the entry found to this case; several cases expect similar
        // wording.
        mLog.Clear();
        Send(mRP6, c.method, c.data);
        EXPECT_TRUE(mLog.HasError(c.log)) << mLog.Errors().join('\n').toStdString();
    }
    for (int p = 1; p <= 5; ++p)
        EXPECT_TRUE(Seen(UWORD(p)).isEmpty()) << "parameter " << p;
    // The stored state must equal that of a fresh store: default records, layer 0 and step 9.
    EXPECT_TRUE(mRP6->PressSetting(0, 0) == cSoftControlSetting());
    EXPECT_TRUE(mRP6->CCSetting(0, 0) == cIPCtlrContinuousControllerSetting());
    EXPECT_EQ(mRP6->CurrentLayer(), 0);
    EXPECT_EQ(mRP6->BrightnessStep(), 9);
}

TEST_F(IPControllerManagerTest, BrightnessStepsAndIdleDimmingFollowDrivenTicks)
{
    Watch(mRP6->GetName(), cIPCtlrManager::BRIGHTNESS_METHOD, 1, true);
    EXPECT_EQ(Seen(1), QVector<QByteArray>{Brightness(9 * 128)}) << "the sync gives the normal brightness";

    // The brightness key at step 9 wraps to 0; a release does nothing.
    mWatcher->ClearReceived();
    // The first press goes from 9 to 0 and sends 0, the release sends nothing, and the second
    // press goes to step 1 and sends 1 * 128 = 128.
    Send(mRP6, cIPCtlrManager::BRIGHTNESS_SWITCH_METHOD, Byte(1));
    Send(mRP6, cIPCtlrManager::BRIGHTNESS_SWITCH_METHOD, Byte(0));
    Send(mRP6, cIPCtlrManager::BRIGHTNESS_SWITCH_METHOD, Byte(1));
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ(Seen(1), (QVector<QByteArray>{Brightness(0), Brightness(128)}));
    EXPECT_EQ(mRP6->BrightnessStep(), 1);

    Watch(mRP6->GetName(), cIPCtlrManager::AUTO_DIM_METHOD, 2);
    Send(mRP6, cIPCtlrManager::AUTO_DIM_METHOD, Byte(1));
    EXPECT_EQ(Seen(2), QVector<QByteArray>{Byte(1)});
    mWatcher->ClearReceived();
    // Stopping one tick short and then adding one pins the exact tick at which dimming happens.
    Ticks(cIPCtlrManager::IDLE_TICKS_BEFORE_DIMMING - 1);
    EXPECT_TRUE(Seen(1).isEmpty()) << "not yet idle for 10 s";
    EXPECT_FALSE(mRP6->IsDimmed());
    Ticks(1);
    EXPECT_EQ(Seen(1), QVector<QByteArray>{Brightness(50)});
    EXPECT_TRUE(mRP6->IsDimmed());
    Ticks(50);
    EXPECT_EQ(Seen(1).size(), 1) << "dimmed once";

    // A key going down is activity: the next tick brings the normal brightness back.
    mWatcher->ClearReceived();
    // Key 1 has no function here, so the press counts only as activity. The brightness is sent by
    // the tick after it, not by the press itself.
    Press(mRP6, 0);
    Ticks(1);
    EXPECT_EQ(Seen(1), QVector<QByteArray>{Brightness(128)});
    EXPECT_FALSE(mRP6->IsDimmed());

    // Auto-dim off while dimmed gives the normal brightness at once.
    Ticks(cIPCtlrManager::IDLE_TICKS_BEFORE_DIMMING);
    ASSERT_TRUE(mRP6->IsDimmed());
    mWatcher->ClearReceived();
    // No tick runs between this message and the check, so the brightness must come from handling
    // the message.
    Send(mRP6, cIPCtlrManager::AUTO_DIM_METHOD, Byte(0));
    EXPECT_EQ(Seen(1), QVector<QByteArray>{Brightness(128)});
    Ticks(cIPCtlrManager::IDLE_TICKS_BEFORE_DIMMING + 5);
    EXPECT_EQ(Seen(1).size(), 1) << "no dimming with auto-dim off";

    // At step 0 dimming sends nothing, yet the displays count as dimmed.
    for (int i = 0; i < 9; ++i)
        Send(mRP6, cIPCtlrManager::BRIGHTNESS_SWITCH_METHOD, Byte(1));
    // The nine presses start from step 1: eight reach step 9 and the ninth wraps to 0.
    ASSERT_EQ(mRP6->BrightnessStep(), 0);
    Send(mRP6, cIPCtlrManager::AUTO_DIM_METHOD, Byte(1));
    mWatcher->ClearReceived();
    Ticks(cIPCtlrManager::IDLE_TICKS_BEFORE_DIMMING + 1);
    // The normal brightness at step 0 is 0, so sending the dimmed value of 50 would make the
    // displays brighter.
    EXPECT_TRUE(Seen(1).isEmpty());
    EXPECT_TRUE(mRP6->IsDimmed());
}

// The status record is the manager's whole stored state: read with 11, applied whole with 10
// and, unless the controller is recall-safe, with a scene recall (14); records, brightness
// and auto-dim are also kept over a restart of the unit.
TEST_F(IPControllerManagerTest, StatusRecordAppliesWithSceneRecallSafetyAndRecordsSurviveARestart)
{
    cSoftControlSetting const inputMute = Mute(cSoftControlSetting::INPUT_MUTE, 6);
    cSoftControlSetting const layerKey = Layer(3);
    cIPCtlrContinuousControllerSetting const level(cIPCtlrContinuousControllerSetting::CC_ZONE_LEVEL, 2, 0, 0x100,
                                                   0x9000, true, 0, true, true);
    // The records are spread over different layers and kinds, so a wrong stride would put them
    // elsewhere. Layer 5 key 18 is the very last press record, at 5 * 19 + 18 = 113.
    Send(mRP6, PressMethod(mRP6, 5, 18), Packed(layerKey));
    Send(mRP6, ReleaseMethod(mRP6, 1, 0), Packed(inputMute));
    Send(mRP6, LampMethod(mRP6, 4, 7), Packed(inputMute));
    Send(mRP6, CCMethod(mRP6, 3, 11), Packed(level));
    Send(mRP6, cIPCtlrManager::BRIGHTNESS_SWITCH_METHOD, Byte(1));   // 9 → 0
    Send(mRP6, cIPCtlrManager::AUTO_DIM_METHOD, Byte(1));
    QByteArray const before = Status(mRP6);
    // An unused record takes one byte, a layer key 2 more and a mute 5 more. That makes 1210 + 2 +
    // 5 + 5 = 1222 bytes. The rotary record adds nothing, its length being fixed.
    ASSERT_EQ(before.size(), 4 + 6 * (19 * 2 + 19 + 12 * 12) + 2 + 5 + 5) << "three records grew";
    // The step byte is 0 after the wrap from 9, and the auto-dim byte that follows it is 1.
    EXPECT_EQ(before.left(4), QByteArray::fromHex("02000001"));

    ASSERT_TRUE(Restart());
    EXPECT_EQ(Status(mRP6), before);
    EXPECT_TRUE(mRP6->PressSetting(5, 18) == layerKey);
    EXPECT_TRUE(mRP6->ReleaseSetting(1, 0) == inputMute);
    EXPECT_TRUE(mRP6->LEDSetting(4, 7) == inputMute);
    EXPECT_TRUE(mRP6->CCSetting(3, 11) == level);
    EXPECT_TRUE(mRP6->AutoDim());

    // The second RP6 slot takes the record whole; the changed records go to its subscribers.
    cIPCtlrManager* other = mRP6Second;
    Watch(other->GetName(), PressMethod(other, 5, 18), 3);
    Watch(other->GetName(), CCMethod(other, 3, 11), 4);
    other->SetRecallSafe(true);
    // This message respects the recall-safe setting, unlike M_ALL_SET_CURRENT_STORE used further
    // down. The same bytes are sent again once the setting is off, so the setting alone makes the
    // difference.
    Send(other, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, before);
    EXPECT_TRUE(other->PressSetting(5, 18) == cSoftControlSetting()) << "the slot is recall-safe";
    EXPECT_TRUE(Seen(3).isEmpty());
    other->SetRecallSafe(false);
    Send(other, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, before);
    EXPECT_EQ(Status(other), before);
    // A single entry shows that the refused attempt passed nothing on.
    EXPECT_EQ(Seen(3), QVector<QByteArray>{Packed(layerKey)});
    EXPECT_EQ(Seen(4), QVector<QByteArray>{Packed(level)});

    // A version 1 record has no auto-dim byte; another version or a cut record changes nothing.
    mLog.Clear();
    // Changing the copy leaves the original record untouched, so it still serves for the
    // comparison at the end.
    QByteArray v3 = before;
    v3[0] = 3;
    Send(other, M_ALL_SET_CURRENT_STORE, v3);
    EXPECT_TRUE(mLog.HasError("Version number mismatch, Version  = 3"));
    Send(other, M_ALL_SET_CURRENT_STORE, before.left(before.size() - 1));
    EXPECT_TRUE(mLog.HasError("status record cut short"));
    QByteArray bright = before;
    // Byte 2 is the brightness step, and 10 is the first value above the highest step, 9.
    bright[2] = 10;
    Send(other, M_ALL_SET_CURRENT_STORE, bright);
    EXPECT_TRUE(mLog.HasError("brightness step 10 refused"));
    EXPECT_EQ(Status(other), before);

    QByteArray v1 = before;
    // Taking out byte 3 moves the key records up by one, so they start at offset 3. The step stays
    // at offset 2, where 4 is written next.
    v1.remove(3, 1);
    v1[0] = 1;
    v1[2] = 4;
    Send(mRP6, M_ALL_SET_CURRENT_STORE, v1);
    EXPECT_EQ(mRP6->BrightnessStep(), 4);
    // Auto-dim was switched on before the restart and kept in the store, so true here means the
    // record without that byte did not reset it.
    EXPECT_TRUE(mRP6->AutoDim()) << "a version 1 record leaves auto-dim";
}

} // namespace

} // namespace test_ip_controller_manager
