// A strip's screen as the unit describes it and a screen object decodes it: the unit's screen
// manager linked, through the system builder, to a screen object whose driver records every
// call. The thirteen parameters reach the driver as the values the unit set; a newly linked
// screen is brought up to date from the kept, cut values without button states or meter;
// records that do not hold what their type needs are dropped with a log entry and the driver
// hears nothing of them.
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

// Writes every driver call as one line: its name and its arguments.
class cRecordingLCDDriver : public cLCDScreenDriverBase
{
public:
    using cLCDScreenDriverBase::cLCDScreenDriverBase;
    QStringList mCalls;

    void SetBorderColour(eIPCtlrLCDBacklightColours c) override { Add("Border", int(c)); }
    void SetMixSendColour(eIPCtlrLCDBacklightColours c) override { Add("MixSend", int(c)); }
    void SetNorthWidgetType(eLCDNorthWidgetType t) override { Add("NorthType", int(t)); }
    void SetNorthButtonImages(eLCDButtonImages off, eLCDButtonImages on) override
    {
        mCalls << QString("NorthImages %1 %2").arg(int(off)).arg(int(on));
    }
    void SetNorthButtonText(char const* t) override { Add("NorthButtonText", t); }
    void SetNorthButtonWidgetState(bool s) override { Add("NorthState", int(s)); }
    void SetNorthTextWidgetText(char const* t) override { Add("NorthText", t); }
    void SetMidAreaText1(char const* t) override { Add("Mid1", t); }
    void SetMidAreaText2(char const* t) override { Add("Mid2", t); }
    void SetEastWidgetType(eLCDEastWidgetType t) override { Add("EastType", int(t)); }
    void SetEastFaderWidgetValue(UBYTE v) override { Add("EastFader", int(v)); }
    void SetEastMeterWidgetValue(UBYTE v) override { Add("EastMeter", int(v)); }
    void SetSouthWidgetType(eLCDSouthWidgetType t) override { Add("SouthType", int(t)); }
    void SetSouthButtonImages(eLCDButtonImages off, eLCDButtonImages on) override
    {
        mCalls << QString("SouthImages %1 %2").arg(int(off)).arg(int(on));
    }
    void SetSouthButtonText(char const* t) override { Add("SouthButtonText", t); }
    void SetSouthButtonWidgetState(bool s) override { Add("SouthState", int(s)); }
    void SetSouthGainWidgetValue(UBYTE v) override { Add("SouthGain", int(v)); }
    void SetSouthPanWidgetValue(signed char v) override { Add("SouthPan", int(v)); }
    void SetSouthTextWidgetTextAlign(eTextHAlign a) override { Add("SouthAlign", int(a)); }
    void SetSouthTextWidgetText(char const* t) override { Add("SouthText", t); }

private:
    void Add(char const* what, int value) { mCalls << QString("%1 %2").arg(what).arg(value); }
    void Add(char const* what, char const* text) { mCalls << QString("%1 '%2'").arg(what, QString::fromLatin1(text)); }
};

std::string Joined(QStringList const& calls) { return calls.join(" | ").toStdString(); }

class LCDScreenTest : public cSyscallFixture
{
protected:
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mScreen.reset();
            mManager.reset();
        }
        cSyscallFixture::TearDown();
    }
    void Build()
    {
        cSyscallMessagesPollLocker lock;
        mManager = std::make_unique<cIPCtlrLCDScreenManager>("RP6 Manager 01 LCD Screen Manager 01");
        mScreen = std::make_unique<cRecordingLCDDriver>("Test LCD Screen");
    }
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
        cTWNetMessage m(UWORD(data.size()));
        m.mConnectionId = LOCAL_CONNECTION_ID;
        m.mDestination = mScreen->GetScreenNetObject()->GetHandle();
        m.mSource = 0;
        m.mMethod = method;
        memcpy(m.GetDataBuffer(), data.constData(), size_t(data.size()));
        {
            cSyscallMessagesPollLocker lock;
            SyscallSendMessage(m);
        }
        Pump();
    }

    std::unique_ptr<cIPCtlrLCDScreenManager> mManager;
    std::unique_ptr<cRecordingLCDDriver> mScreen;
};

TEST_F(LCDScreenTest, EveryParameterReachesTheDriverAsSet)
{
    Build();
    Link();
    mScreen->mCalls.clear();

    struct sStep {
        char const* what;
        std::function<void(cIPCtlrLCDScreenManager&)> set;
        QStringList calls;
    };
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
        mScreen->mCalls.clear();
        {
            cSyscallMessagesPollLocker lock;
            step.set(*mManager);
        }
        Pump();
        EXPECT_EQ(Joined(mScreen->mCalls), Joined(step.calls));
    }
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();

    // An unknown widget type is kept but not sent.
    mScreen->mCalls.clear();
    {
        cSyscallMessagesPollLocker lock;
        mManager->SetNorthWidget(7, "x", 0, 0);
        mManager->SetSouthWidget(9, 0, "x", 0, 0);
    }
    Pump();
    EXPECT_TRUE(mScreen->mCalls.isEmpty()) << mScreen->mCalls.join(", ").toStdString();
    EXPECT_TRUE(mLog.HasError("Unknown LCD North Widget Type"));
    EXPECT_TRUE(mLog.HasError("Unknown LCD South Widget Type"));
}

TEST_F(LCDScreenTest, ANewScreenGetsTheKeptCutValuesWithoutStatesOrMeter)
{
    Build();
    {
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
    QStringList const expected = {
        "Border 6",       "MixSend 0",          "NorthType 1",      "NorthImages 0 2",  "NorthState 1",
        "NorthButtonText 'Paging Zone'",        "Mid1 'Lectern Mic'", "Mid2 'Zone Level'", "EastType 2",
        "EastFader 128",  "SouthType 0",        "SouthAlign 1",     "SouthText 'Balcony Lef'", "SouthGain 40",
        "SouthPan -128",
    };
    EXPECT_EQ(Joined(mScreen->mCalls), Joined(expected));
    EXPECT_FALSE(mScreen->mCalls.join('\n').contains("EastMeter"));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

TEST_F(LCDScreenTest, MalformedScreenMessagesAreDroppedWithALogEntry)
{
    Build();
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
    };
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
        mScreen->mCalls.clear();
        SendToScreen(c.method, c.data);
        EXPECT_TRUE(mScreen->mCalls.isEmpty()) << mScreen->mCalls.join(", ").toStdString();
        EXPECT_EQ(mLog.Errors().size(), 1) << mLog.Errors().join('\n').toStdString();
    }

    // A well-formed record of an unknown type: the type is passed on, then reported.
    mLog.Clear();
    mScreen->mCalls.clear();
    SendToScreen(LCD_SOUTH_WIDGET, QByteArray("\x05", 1));
    EXPECT_EQ(Joined(mScreen->mCalls), "SouthType 5");
    EXPECT_TRUE(mLog.HasError("Unknown South widget type"));
}

} // namespace

} // namespace test_lcd_screens
