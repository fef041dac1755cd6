// A strip's screen as the unit describes it and a screen object decodes it: the unit's screen
// manager linked, through the system builder, to a screen object whose driver records every
// call. The thirteen parameters reach the driver as the values the unit set; a newly linked
// screen is brought up to date from the kept, cut values without button states or meter;
// records that do not hold what their type needs are dropped with a log entry and the driver
// hears nothing of them.
#include "ControllerPeer.h"
#include "SyscallFixture.h"

#include "IPController/Common/LCDScreenDriverBase.h"
#include "IPController/Common/LCDScreenNetObject.h"
#include "NamesAndMessages/Unit/IPControllerMessages.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrLCDScreenManager.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace test_lcd_screens {

namespace {

using namespace nIPControllerMessages;

// Joins the calls in order, so one comparison covers their number, order and values, and a failure
// prints both lists whole.
std::string Joined(QStringList const& calls) { return calls.join(" | ").toStdString(); }

class LCDScreenTest : public cSyscallFixture
{
protected:
    // The screen's callback writes to mCalls, which is declared after mScreen and would be
    // destroyed before it. Resetting the screen here, under the lock, ends the callbacks while the
    // list still exists.
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mScreen.reset();
            mManager.reset();
        }
        cSyscallFixture::TearDown();
    }
    // Creates both objects but does not link them, so a test can set values before any screen is
    // listening or send to the screen without the manager.
    void Build()
    {
        cSyscallMessagesPollLocker lock;
        mManager = std::make_unique<cIPCtlrLCDScreenManager>("RP6 Manager 01 LCD Screen Manager 01");
        mScreen = std::make_unique<cRecordingLCDDriver>("Test LCD Screen", [this](QString const& call) { mCalls << call; });
    }
    // The manager finds the screen by name, so this must be the name given in Build. The pump
    // follows once the lock is released.
    void Link()
    {
        {
            cSyscallMessagesPollLocker lock;
            mManager->LinkToLCDScreen("Test LCD Screen");
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    // Delivers one message straight to the screen object, as a peer would send it.
    void SendToScreen(UWORD method, QByteArray const& data)
    {
        // Going round the manager allows records that its setters would not produce. The message
        // is sized from the data, and an empty array gives a message with no payload.
        cTWNetMessage m(UWORD(data.size()));
        m.mConnectionId = LOCAL_CONNECTION_ID;
        m.mDestination = mScreen->GetScreenNetObject()->GetHandle();
        m.mSource = 0;
        m.mMethod = method;
        if (!data.isEmpty())
            memcpy(m.GetDataBuffer(), data.constData(), size_t(data.size()));
        {
            cSyscallMessagesPollLocker lock;
            SyscallSendMessage(m);
        }
        Pump();
    }

    std::unique_ptr<cIPCtlrLCDScreenManager> mManager;
    std::unique_ptr<cRecordingLCDDriver> mScreen;
    QStringList mCalls;
};

TEST_F(LCDScreenTest, EveryParameterReachesTheDriverAsSet)
{
    Build();
    Link();
    // Linking has already brought the screen up to date; those calls are not part of the steps.
    mCalls.clear();

    struct sStep {
        char const* what;
        // Makes a single change on the manager; calls lists what the driver must then hear, in
        // order.
        std::function<void(cIPCtlrLCDScreenManager&)> set;
        QStringList calls;
    };
    // One setter can cause several driver calls: a north button gives its type, images, state and
    // text. States arrive as 0 or 1, so the state set as 5 is heard as SouthState 1. Text sent
    // over a live link is not cut: "Lectern Microphone" arrives with all 18 characters, unlike in
    // the next test. Meter and pan go through as numbers, the pan with its sign, down to -128.
    std::vector<sStep> const steps = {
        {"border", [](auto& m) { m.SetLCDChannelColour(3); }, {"Border 3"}},
        {"north text", [](auto& m) { m.SetNorthWidget(LCD_NORTH_TEXT, "Layer 2", 0, 0); },
         {"NorthType 0", "NorthText 'Layer 2'"}},
        {"north button, state as passed", [](auto& m) { m.SetNorthWidget(LCD_NORTH_BUTTON, "Mute", 1, 1); },
         {"NorthType 1", "NorthImages 0 1", "NorthState 1", "NorthButtonText 'Mute'"}},
        {"north state", [](auto& m) { m.SetNorthWidgetState(0); }, {"NorthState 0"}},
        {"mid text 1 in full", [](auto& m) { m.SetMidAreaText1("Lectern Microphone"); },
         {"Mid1 'Lectern Microphone'"}},
        {"mid text 2", [](auto& m) { m.SetMidAreaText2("-12.5dB"); }, {"Mid2 '-12.5dB'"}},
        {"east type", [](auto& m) { m.SetEastWidgetType(LCD_EAST_FADER_AND_METER); }, {"EastType 3"}},
        {"east fader", [](auto& m) { m.SetEastWidgetFaderValue(200); }, {"EastFader 200"}},
        {"east meter", [](auto& m) { m.SetEastWidgetMeterUpdate(17); }, {"EastMeter 17"}},
        {"south text", [](auto& m) { m.SetSouthWidget(LCD_SOUTH_TEXT, TEXT_HALIGN_RIGHT, "Bar", 0, 0); },
         {"SouthType 0", "SouthAlign 2", "SouthText 'Bar'"}},
        {"south button", [](auto& m) { m.SetSouthWidget(LCD_SOUTH_BUTTON, 0, "On", 2, 1); },
         {"SouthType 1", "SouthImages 0 2", "SouthState 1", "SouthButtonText 'On'"}},
        {"south state", [](auto& m) { m.SetSouthWidgetState(5); }, {"SouthState 1"}},
        {"south gain bar", [](auto& m) { m.SetSouthWidget(LCD_SOUTH_GAIN_BAR, 0, "", 0, 0); }, {"SouthType 2"}},
        {"south gain", [](auto& m) { m.SetSouthGainWidgetValue(255); }, {"SouthGain 255"}},
        {"south pan bar", [](auto& m) { m.SetSouthWidget(LCD_SOUTH_PAN_BAR, 0, "", 0, 0); }, {"SouthType 3"}},
        {"south pan, full left", [](auto& m) { m.SetSouthPanWidgetValue(-128); }, {"SouthPan -128"}},
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.what);
        // The steps share one manager and one screen, so earlier values stay in force; only the
        // recorded calls start afresh.
        mCalls.clear();
        {
            cSyscallMessagesPollLocker lock;
            step.set(*mManager);
        }
        Pump();
        EXPECT_EQ(Joined(mCalls), Joined(step.calls));
    }
    // Checked before the unknown types below, which do log errors.
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();

    // An unknown widget type is kept but not sent.
    mCalls.clear();
    {
        cSyscallMessagesPollLocker lock;
        mManager->SetNorthWidget(7, "x", 0, 0);
        mManager->SetSouthWidget(9, 0, "x", 0, 0);
    }
    Pump();
    EXPECT_TRUE(mCalls.isEmpty()) << mCalls.join(", ").toStdString();
    EXPECT_TRUE(mLog.HasError("Unknown LCD North Widget Type"));
    EXPECT_TRUE(mLog.HasError("Unknown LCD South Widget Type"));
}

TEST_F(LCDScreenTest, ANewScreenGetsTheKeptCutValuesWithoutStatesOrMeter)
{
    Build();
    {
        // All values are set while no screen is linked, so what the driver hears later can come
        // only from the link itself.
        cSyscallMessagesPollLocker lock;
        mManager->SetLCDChannelColour(6);
        mManager->SetNorthWidget(LCD_NORTH_BUTTON, "Paging Zone 12", 2, 7);
        mManager->SetMidAreaText1("Lectern Microphone");
        mManager->SetMidAreaText2("Zone Level 3");
        mManager->SetEastWidgetType(LCD_EAST_FADER);
        mManager->SetEastWidgetFaderValue(128);
        mManager->SetEastWidgetMeterUpdate(99);
        mManager->SetSouthWidget(LCD_SOUTH_TEXT, TEXT_HALIGN_LEFT, "Balcony Left", 0, 0);
        mManager->SetSouthGainWidgetValue(40);
        mManager->SetSouthPanWidgetValue(-128);
    }
    Pump();
    Link();
    // Texts are expected at no more than 11 characters: "Lectern Microphone" becomes "Lectern Mic"
    // and "Balcony Left" becomes "Balcony Lef". "Zone Level 3" would end in a space at that
    // length, and is expected without it. MixSend arrives although the test never set it, and gain
    // and pan arrive although the south widget is a text. There is no SouthState, since a text has
    // none.
    QStringList const expected = {
        "Border 6",       "MixSend 0",          "NorthType 1",      "NorthImages 0 2",  "NorthState 1",
        "NorthButtonText 'Paging Zone'",        "Mid1 'Lectern Mic'", "Mid2 'Zone Level'", "EastType 2",
        "EastFader 128",  "SouthType 0",        "SouthAlign 1",     "SouthText 'Balcony Lef'", "SouthGain 40",
        "SouthPan -128",
    };
    EXPECT_EQ(Joined(mCalls), Joined(expected));
    EXPECT_FALSE(mCalls.join('\n').contains("EastMeter"));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

TEST_F(LCDScreenTest, MalformedScreenMessagesAreDroppedWithALogEntry)
{
    // Without Link the manager sends the screen nothing, so any call or log entry comes from the
    // record just delivered.
    Build();
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
    };
    // Lengths are given wherever a record holds a zero byte, since QByteArray would otherwise stop
    // at it. The literal "\x00" "abc" is split because a, b and c are hex digits and would be read
    // into the escape. A button record is the type, two image bytes, the state and a
    // zero-terminated text, so the cases of 3 and 4 bytes end before the state and before the
    // text.
    std::vector<sCase> const cases = {
        {"empty border", LCD_BORDER_COLOUR, QByteArray()},
        {"empty pan", LCD_SOUTH_PAN_VALUE, QByteArray()},
        {"unterminated mid text", LCD_MID_TEXT_1, QByteArray("Lectern")},
        {"empty north record", LCD_NORTH_WIDGET, QByteArray()},
        {"north text without its end", LCD_NORTH_WIDGET, QByteArray("\x00" "abc", 4)},
        {"north button cut before its state", LCD_NORTH_WIDGET, QByteArray("\x01\x00\x02", 3)},
        {"north button without text", LCD_NORTH_WIDGET, QByteArray("\x01\x00\x02\x01", 4)},
        {"south text without alignment", LCD_SOUTH_WIDGET, QByteArray("\x00", 1)},
        {"south button with unterminated text", LCD_SOUTH_WIDGET, QByteArray("\x01\x00\x02\x01On", 6)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        mCalls.clear();
        SendToScreen(c.method, c.data);
        EXPECT_TRUE(mCalls.isEmpty()) << mCalls.join(", ").toStdString();
        // Exactly one entry: a refused record must be reported, and not once for every field it
        // lacks.
        EXPECT_EQ(mLog.Errors().size(), 1) << mLog.Errors().join('\n').toStdString();
    }

    // A well-formed record of an unknown type: the type is passed on, then reported.
    mLog.Clear();
    mCalls.clear();
    // The manager held back unknown types in the first test, but the screen object hands the type
    // to its driver before it finds that it has no fields to read for it.
    SendToScreen(LCD_SOUTH_WIDGET, QByteArray("\x05", 1));
    EXPECT_EQ(Joined(mCalls), "SouthType 5");
    EXPECT_TRUE(mLog.HasError("Unknown South widget type"));
}

} // namespace

} // namespace test_lcd_screens
