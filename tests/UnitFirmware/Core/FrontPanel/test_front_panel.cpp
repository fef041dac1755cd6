// The front panel of an offline ZRX-32 and ZRX-16, driven as the application and the keys
// drive it, with the action ticks given by hand: the screen stream a new link receives, the
// ring of information screens and the fan loop seen on it, the pages of preset, source and
// level keys, the key LEDs, the records kept across a restart and carried in the status
// record, and what a malformed message does (nothing, and a line in the log).
#include "OfflineUnitTypeFixture.h"
#include "RecordingNetObject.h"

#include "Common/FileLocations.h"
#include "Common/SoftControlSetting.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanel.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelDriver.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelLevelSoftControl.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelSourceSelectSoftControl.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelPages.h"
#include "UnitFirmware/Core/FrontPanel/PanelImage.h"
#include "UnitFirmware/Core/Mixing/SourceSelectorController.h"
#include "UnitFirmware/Core/Services/UnitSceneManager.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/VBBoxTovemark.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqClockControl.h"

#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_front_panel {

namespace {

// The name under which the panel is found in the registry, used both as the target of messages and
// as the source of links.
constexpr char const* PANEL = "Unit Front Panel";
constexpr UWORD SCREEN_PART = cFrontPanel::METHOD_SCREEN_PART;
constexpr UWORD SCREEN_LAST_PART = cFrontPanel::METHOD_SCREEN_LAST_PART;

// The setting as it travels in a message. The tests send these bytes as records and also use their
// length to work out the size of the status record.
QByteArray Packed(cSoftControlSetting const& setting)
{
    cTWNetMessage m;
    setting.SetLengthAndPackMessage(m);
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
}

// Screen messages written into a picture, as the application's page does.
void Apply(cPanelImage& screen, QByteArray const& data)
{
    // The first four bytes are x, y, width and height, and three bytes a pixel follow as red,
    // green and blue. A failed ASSERT leaves this helper but not the test that called it, so the
    // picture then stays unchanged and the later comparison fails too.
    ASSERT_GE(data.size(), 4);
    int const x = UBYTE(data[0]), y = UBYTE(data[1]), w = UBYTE(data[2]), h = UBYTE(data[3]);
    ASSERT_EQ(data.size(), 4 + 3 * w * h);
    int i = 4;
    // The pixels come column by column, from top to bottom within a column, so the row has to be
    // the inner loop.
    for (int c = 0; c < w; ++c)
        for (int r = 0; r < h; ++r, i += 3)
            screen.SetPixel(x + c, y + r,
                            (ULONG(UBYTE(data[i])) << 16) | (ULONG(UBYTE(data[i + 1])) << 8) | UBYTE(data[i + 2]));
}

// Whether the rectangle (or the part compared) shows exactly the text drawn there on black.
bool Shows(cPanelImage const& screen, QRect const& rect, QString const& text, int pixelSize,
           cPanelImage::eAlign align = cPanelImage::ALIGN_LEFT_TOP, bool bold = false, QRect compared = QRect())
{
    // The expected picture starts blank and gets the text from the same drawing code, so the
    // comparison covers position, size and weight as well as the wording. An empty text therefore
    // checks that the area is black.
    cPanelImage expected;
    expected.Text(rect, text, pixelSize, align, cPanelImage::WHITE, bold);
    // Without a part of its own, the whole text rectangle is compared. A smaller part is given
    // where the page draws something else, such as its outline, across the rectangle.
    if (compared.isNull())
        compared = rect;
    for (int y = compared.top(); y <= compared.bottom(); ++y)
        for (int x = compared.left(); x <= compared.right(); ++x)
            if (screen.Pixel(x, y) != expected.Pixel(x, y))
                return false;
    return true;
}

// Builds the unit type given as the test parameter and talks to its panel through two recording
// objects. mController sends messages and collects the replies, and mPage is the far end of the
// links, as the application's page would be. A test calls Build itself, so that it can prepare the
// stored file first or build a second time.
class FrontPanelInUnit : public cOfflineUnitTypeFixture
{
protected:
    void SetUp() override
    {
        cOfflineUnitTypeFixture::SetUp();
        mPage = std::make_unique<cRecordingNetObject>("Panel Page", 45);
        mController = std::make_unique<cRecordingNetObject>("Panel Controller", 0);
    }
    void TearDown() override
    {
        // The unit goes down first, while the recording objects that its links lead to still
        // exist. The base fixture, set up first, is taken down last.
        nOfflineUnit::TearDown(mUnit);
        mController.reset();
        mPage.reset();
        cOfflineUnitTypeFixture::TearDown();
    }
    void Build()
    {
        mUnit = nOfflineUnit::Build(GetParam());
        ASSERT_TRUE(PumpUntilLinked());
        ASSERT_NE(Panel(), nullptr);
        // The keys' first poll, which only reads the key register.
        Tick();
    }
    // The panel is looked up anew at each call, because a test may tear the unit down and build
    // another, which leaves an earlier pointer dangling. The cast is unchecked, so a unit type
    // added to this suite must be a cVBBoxTovemark.
    cFrontPanel* Panel() const { return static_cast<cVBBoxTovemark*>(mUnit)->GetFrontPanel(); }
    static void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Tick();
    }
    // Finds the object by its registry name, sends as mController and pumps, so the message has
    // been delivered when this returns. An unknown name fails the test here and sends nothing.
    void Send(char const* to, UWORD method, QByteArray const& data)
    {
        UWORD const handle = gRegistryRouter->FindHandle(to);
        ASSERT_NE(handle, INVALID_HANDLE) << to;
        mController->Send(LOCAL_CONNECTION_ID, handle, method, data);
        Pump();
    }
    // A key pressed on the panel: its switch object takes the press, and the next tick's
    // poll of the (unmapped) key register releases it.
    void Press(char const* key)
    {
        Send(key, PARAMETER_BASE, QByteArray(1, 1));
        Tick();
    }
    // Slots count from 0 and have consecutive methods. The single data byte is 1 for down and 0
    // for up.
    void SoftKey(int slot, bool down) { Send(PANEL, UWORD(cFrontPanel::METHOD_FIRST_SOFT_KEY + slot), QByteArray(1, down)); }
    void PressSoftKey(int slot)
    {
        SoftKey(slot, true);
        SoftKey(slot, false);
    }
    // Links a method of the source object to a method of the recording page, so that what the
    // source sends can be read from mPage. With sync the new link also asks for the present value;
    // without it only later changes arrive.
    void Link(char const* source, UWORD sourceMethod, UWORD pageMethod, bool sync, bool datagram = false)
    {
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(source, sourceMethod, "Panel Page", pageMethod, sync, false, datagram), false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // Sync is asked for on the last part alone. One request is enough to get the whole screen, and
    // a second would ask for it twice.
    void LinkScreen()
    {
        Link(PANEL, SCREEN_PART, SCREEN_PART, false, true);
        Link(PANEL, SCREEN_LAST_PART, SCREEN_LAST_PART, true, true);
    }
    // Keeps the order of arrival, which the tests need: a first half must come before the last
    // part that completes it.
    std::vector<sRecordedMessage> ScreenMessages() const
    {
        std::vector<sRecordedMessage> out;
        for (auto const& r : mPage->Received())
            if (r.method == SCREEN_PART || r.method == SCREEN_LAST_PART)
                out.push_back(r);
        return out;
    }
    // The first method chooses between press, release and LED records, and the slot is added to
    // it. A record can create a control with links of its own, so the links are pumped to
    // completion before the test goes on.
    void SetRecord(UWORD firstMethod, int slot, cSoftControlSetting const& setting)
    {
        Send(PANEL, UWORD(firstMethod + slot), Packed(setting));
        ASSERT_TRUE(PumpUntilLinked());
    }
    QByteArray Status()
    {
        // Earlier replies are cleared first, so the last OK reply found is the answer to this
        // request. An empty array means that no such reply came.
        mController->ClearReceived();
        Send(PANEL, M_ALL_GET_CURRENT_STORE, QByteArray());
        auto const r = mController->ReceivedWithMethod(M_REPLY_OK);
        return r.isEmpty() ? QByteArray() : r.last().data;
    }
    cPanelImage const& Screen() const { return Panel()->GetScreenCopy(); }

    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cRecordingNetObject> mController;
};

TEST_P(FrontPanelInUnit, ANewScreenLinkGetsTheWholeScreenAtTheNextTickAndThenEveryChange)
{
    Build();
    LinkScreen();
    EXPECT_TRUE(ScreenMessages().empty()) << "the link itself is not answered";
    Tick();
    auto const first = ScreenMessages();
    // The screen of 160 by 128 pixels goes as two halves of 160 by 64, which is 160 * 64 * 3 =
    // 30720 bytes each. In the headers a0 is the width 160 and 40 the height 64; the second half
    // starts at row 0x40.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].method, SCREEN_PART);
    EXPECT_EQ(first[0].data.left(4).toHex().toStdString(), "0000a040");
    EXPECT_EQ(first[0].data.size(), 4 + 30720);
    EXPECT_EQ(first[1].method, SCREEN_LAST_PART);
    EXPECT_EQ(first[1].data.left(4).toHex().toStdString(), "0040a040");
    EXPECT_EQ(first[1].data.size(), 4 + 30720);

    // The splash animation goes on arriving whole; what the page builds is the LCD's picture.
    cPanelImage mirror;
    // The halves are put together in a separate picture, so equality with the panel's own copy
    // proves the pixel order and the position of both parts.
    for (auto const& m : first)
        Apply(mirror, m.data);
    EXPECT_TRUE(mirror == Screen());
    mPage->ClearReceived();
    Ticks(4 * cFrontPanel::SPLASH_FRAME_TICKS);
    auto const splash = ScreenMessages();
    // Each frame is again two messages, so four frames make eight.
    EXPECT_EQ(splash.size(), 8u) << "one whole screen a frame, four frames";
    for (auto const& m : splash)
        Apply(mirror, m.data);
    EXPECT_TRUE(mirror == Screen());
    cPanelImage frame;
    cFrontPanel::DrawSplashFrame(4, frame);
    EXPECT_TRUE(Screen() == frame);

    // A second page's link with sync is answered the same way.
    cRecordingNetObject second("Second Panel Page", 45);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(PANEL, SCREEN_LAST_PART, "Second Panel Page",
                                                                  SCREEN_LAST_PART, true, false, true),
                                         false);
    ASSERT_TRUE(PumpUntilLinked());
    Tick();
    // This page is linked to the last part alone, so it sees the lower half, starting at row 64,
    // and not the upper one.
    auto const whole = second.ReceivedWithMethod(SCREEN_LAST_PART);
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_EQ(whole.last().data.left(4).toHex().toStdString(), "0040a040");
}

TEST_P(FrontPanelInUnit, UpAndDownGoRoundTheInformationScreensAndTheFansSettleAtTheirSlowest)
{
    Build();
    cFrontPanel* panel = Panel();
    // The steps depend on one another: the mode left by one key is the start of the next. Down
    // runs home, versions, IP settings, diagnostics and home again, Up runs the same ring
    // backwards, and Select on the home screen changes nothing.
    struct sStep {
        char const* key;
        UBYTE mode;
    } const ring[] = {
        {"Unit Front Panel Down Switch", cFrontPanel::MODE_VERSIONS},
        {"Unit Front Panel Down Switch", cFrontPanel::MODE_IP_SETTINGS},
        {"Unit Front Panel Down Switch", cFrontPanel::MODE_DIAGNOSTICS},
        {"Unit Front Panel Down Switch", cFrontPanel::MODE_HOME},
        {"Unit Front Panel Up Switch", cFrontPanel::MODE_DIAGNOSTICS},
        {"Unit Front Panel Up Switch", cFrontPanel::MODE_IP_SETTINGS},
        {"Unit Front Panel Up Switch", cFrontPanel::MODE_VERSIONS},
        {"Unit Front Panel Up Switch", cFrontPanel::MODE_HOME},
        {"Unit Front Panel Select Switch", cFrontPanel::MODE_HOME},
    };
    for (auto const& s : ring) {
        SCOPED_TRACE(s.key);
        Press(s.key);
        EXPECT_EQ(panel->GetScreenMode(), s.mode);
    }

    Press("Unit Front Panel Down Switch");
    ASSERT_EQ(panel->GetScreenMode(), cFrontPanel::MODE_VERSIONS);
    EXPECT_TRUE(Shows(Screen(), cPanelImage::Corners(0, 0, 159, 15), "Versions", 14, cPanelImage::ALIGN_CENTRE));
    EXPECT_TRUE(Shows(Screen(), cPanelImage::Corners(0, 30, 159, 43), "V1.31 - Rev. 76070", 10));
    EXPECT_FALSE(Shows(Screen(), cPanelImage::Corners(0, 30, 159, 43), "V1.31 - Rev. 76071", 10))
        << "the check tells one text from another";
    EXPECT_TRUE(Shows(Screen(), cPanelImage::Corners(0, 44, 159, 57), "", 10)) << "no logic build date unmapped";

    Press("Unit Front Panel Down Switch");
    Press("Unit Front Panel Down Switch");
    ASSERT_EQ(panel->GetScreenMode(), cFrontPanel::MODE_DIAGNOSTICS);
    QRect const fans = cPanelImage::Corners(0, 70, 159, 92);
    EXPECT_TRUE(Shows(Screen(), cPanelImage::Corners(0, 0, 159, 15), "Diagnostics", 14, cPanelImage::ALIGN_CENTRE));
    EXPECT_TRUE(Shows(Screen(), cPanelImage::Corners(0, 30, 159, 39), QString::fromUtf8("Main Zynq Temp = 0.0\u00b0C"), 10));
    // The percentage drops its fraction: 128 of 255 is 50.2 and shows as 50, and 40 of 255 is 15.7
    // and shows as 15 further down.
    EXPECT_TRUE(Shows(Screen(), fans, "Fans = 50%", 10)) << "the fans start at 128 of 255";

    // Every 200th tick (4 s) the loop steps: 205, 145, 84, then 40 of 255 for good.
    cZynqClockControl* clock = static_cast<cVBBoxTovemark*>(mUnit)->GetClockControl();
    // The value 40 stands twice to show that the speed has reached its floor: a further step of
    // the loop leaves it there.
    int const expected[] = {145, 84, 40, 40};
    for (int step : expected) {
        Ticks(200);
        EXPECT_EQ(clock->GetFan1Speed(), step);
        EXPECT_EQ(clock->GetFan2Speed(), step);
    }
    // The screen is redrawn every 25 ticks; 800 ticks (16 s) are a multiple.
    EXPECT_TRUE(Shows(Screen(), fans, "Fans = 15%", 10));
    EXPECT_TRUE(Shows(Screen(), cPanelImage::Corners(0, 50, 159, 69), "", 10)) << "no expansion temperatures";

    // The unit's status colour shows as a dot while the diagnostics screen does, and only then.
    {
        // The panel is called directly here and not through a message, so the poll lock is held
        // around the call. The inner block releases it before the screen is read.
        cSyscallMessagesPollLocker lock;
        panel->SetRGBLED(0, 255, 0);
    }
    // Pixels read back with full alpha in the top byte, so pure green is 0xFF00FF00.
    EXPECT_EQ(Screen().Pixel(80, 110), 0xFF00FF00u);
    EXPECT_EQ(Screen().Pixel(70, 100), cPanelImage::BLACK) << "outside the circle";
    Press("Unit Front Panel Down Switch");
    {
        cSyscallMessagesPollLocker lock;
        panel->SetRGBLED(255, 0, 0);
    }
    EXPECT_NE(Screen().Pixel(80, 110), 0xFFFF0000u);
    // Off the diagnostics screen the colour is still stored, though it is not drawn: component 0,
    // red, reads 255.
    EXPECT_EQ(panel->GetRGBLED(0), 255);
}

TEST_P(FrontPanelInUnit, APresetKeyOpensItsPageBrowsesItsRangeAndRecallsWithSelect)
{
    Build();
    cSoftControlSetting preset;
    // The record lets this key choose among presets 10 to 12. It goes to slot 1, the second key,
    // which is why the object's name below counts it as 02.
    preset.SetSceneSelect(10, 12);
    SetRecord(cFrontPanel::METHOD_FIRST_PRESS_SETTING, 1, preset);
    cFrontPanel* panel = Panel();
    ASSERT_NE(panel->GetPressControl(1), nullptr);
    EXPECT_NE(nOfflineUnit::HandleOf("Unit Front Panel Soft Switch Press 02 - Type = 30"), INVALID_HANDLE);

    PressSoftKey(1);
    EXPECT_EQ(panel->GetScreenMode(), cFrontPanel::MODE_PAGE);
    // The owner is the slot of the key whose page is on the screen. While a key owns the screen,
    // Up, Down and Select are handed to its page.
    EXPECT_EQ(panel->GetScreenOwner(), 1);
    EXPECT_TRUE(Shows(Screen(), cPanelImage::Corners(0, 4, 159, 18), "Preset Sel", 15, cPanelImage::ALIGN_CENTRE));

    // Up and Down go to the page now, not round the screens; the range ends at 10 and 12.
    for (char const* key : {"Unit Front Panel Up Switch", "Unit Front Panel Down Switch",
                            "Unit Front Panel Down Switch", "Unit Front Panel Down Switch"})
        Press(key);
    EXPECT_EQ(panel->GetScreenMode(), cFrontPanel::MODE_PAGE);
    cUnitSceneManager* scenes = mUnit->GetUnitSceneManager();
    ASSERT_NE(scenes, nullptr);
    Press("Unit Front Panel Select Switch");
    EXPECT_EQ(panel->GetScreenMode(), cFrontPanel::MODE_PAGE) << "Select on a preset page keeps the page";
    // The recall is not finished when the key returns, so the unit is ticked until scene 12 is
    // current. The limit of 500 ticks turns a recall that does not happen into a failure instead
    // of an endless loop.
    bool const recalled = [&] {
        for (int i = 0; i < 500 && scenes->GetCurrentScene() != 12; ++i)
            Tick();
        return scenes->GetCurrentScene() == 12;
    }();
    EXPECT_TRUE(recalled) << "current scene " << scenes->GetCurrentScene();
    EXPECT_FALSE(Shows(Screen(), cPanelImage::Corners(0, 4, 159, 18), "Preset Sel", 15, cPanelImage::ALIGN_CENTRE))
        << "the page shows the current preset again";

    // The same key again gives the screen back.
    PressSoftKey(1);
    EXPECT_EQ(panel->GetScreenMode(), cFrontPanel::MODE_HOME);
    EXPECT_EQ(panel->GetScreenOwner(), cFrontPanel::NO_OWNER);
}

TEST_P(FrontPanelInUnit, ASourceKeyBrowsesTheZonesSourcesAndChoosesOne)
{
    Build();
    // Zone 1's selector with three input sources.
    QByteArray table(80, 0);
    // The table has four bytes a source. The first byte marks an input source here and the last is
    // its index; the entries left at zero are not counted, so the selector reports three.
    for (int s = 0; s < 3; ++s) {
        table[4 * s] = 1;
        table[4 * s + 3] = char(s);
    }
    Send("Source Select Controller 01", PARAMETER_BASE + cSourceSelectorController::SOURCE_TABLE, table);
    char const* const names[] = {"Lectern", "Radio", "Stage"};
    // The length is one more than the text, so the terminating zero is sent with the name.
    for (int s = 0; s < 3; ++s)
        Send("Source Select Controller 01", UWORD(PARAMETER_BASE + cSourceSelectorController::NAME + s),
             QByteArray(names[s], int(qstrlen(names[s])) + 1));
    auto* selector = dynamic_cast<cSourceSelectorController*>(
        gRegistryRouter->GetObject(gRegistryRouter->FindHandle("Source Select Controller 01")));
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->GetNumberOfSources(), 3);

    // The press record ties the first key to the source of zone 0, counted from zero, which is the
    // zone of Source Select Controller 01.
    cSoftControlSetting source;
    source.SetZoneControlSource({0, 0, 0x8A00, 0x4000, true});
    SetRecord(cFrontPanel::METHOD_FIRST_PRESS_SETTING, 0, source);
    ASSERT_NE(Panel()->GetPressControl(0), nullptr);
    PressSoftKey(0);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Panel()->GetScreenOwner(), 0);
    // (Left of the level bar and inside the page's outline.)
    EXPECT_TRUE(Shows(Screen(), cPanelImage::Corners(8, 20, 120, 39), "Source:", 15));
    EXPECT_TRUE(Shows(Screen(), cPanelImage::Corners(8, 40, 100, 55), "Lectern", 15));

    // The first Select opens the list of sources with the current one large and bold in the
    // middle; it does not choose anything yet.
    Press("Unit Front Panel Select Switch");
    QRect const large = cPanelImage::Corners(4, 60, 155, 84);
    EXPECT_TRUE(Shows(Screen(), cPanelImage::Corners(0, 4, 159, 18), "Source Sel", 15, cPanelImage::ALIGN_CENTRE));
    EXPECT_TRUE(Shows(Screen(), large, "Lectern", 20, cPanelImage::ALIGN_LEFT_TOP, true));
    Press("Unit Front Panel Down Switch");
    // Down moves the list by one: Radio takes the large line, with Lectern small above it and
    // Stage small below. The selector itself changes only with the next Select.
    EXPECT_TRUE(Shows(Screen(), large, "Radio", 20, cPanelImage::ALIGN_LEFT_TOP, true));
    EXPECT_TRUE(Shows(Screen(), cPanelImage::Corners(4, 33, 150, 50), "Lectern", 15));
    EXPECT_TRUE(Shows(Screen(), cPanelImage::Corners(4, 90, 150, 107), "Stage", 15));
    Press("Unit Front Panel Select Switch");
    Pump();
    // The choice has travelled to the selector as index 1, and the page shows the name of the new
    // source again.
    EXPECT_EQ(selector->GetCurrentSource(), 1);
    EXPECT_TRUE(Shows(Screen(), cPanelImage::Corners(8, 40, 100, 55), "Radio", 15));
    EXPECT_EQ(Panel()->GetScreenOwner(), 0) << "Select on a source page keeps the page";

    // What a peer may send the key itself: more sources than a page holds, a name without
    // its end, a current source beyond the list.
    char const* key = "Unit Front Panel Soft Switch Press 01 - Type = 29";
    auto* page = dynamic_cast<cFrontPanelSourceSelectSoftControl*>(Panel()->GetPressControl(0));
    ASSERT_NE(page, nullptr);
    mLog.Clear();
    Send(key, cFrontPanelSourceSelectSoftControl::METHOD_NUMBER_OF_SOURCES, QByteArray(1, 25));
    // The count is cut to 20, the most a page holds, and the excess is logged.
    EXPECT_EQ(page->GetNumberOfSources(), 20);
    EXPECT_TRUE(mLog.HasError("25 sources"));
    Send(key, cFrontPanelSourceSelectSoftControl::METHOD_FIRST_NAME + 2, QByteArray(30, 'x'));
    // Thirty characters without a terminator are cut to 16, so the name ends inside its own field
    // whatever the sender left out.
    EXPECT_EQ(page->GetSourceName(2), QString(16, 'x'));
    // With 20 sources the indices run from 0 to 19, so 20 is the first value that must be refused.
    Send(key, cFrontPanelSourceSelectSoftControl::METHOD_CURRENT_SOURCE, QByteArray(1, 20));
    EXPECT_TRUE(mLog.HasError("current source 20 is out of range"));
    Send(key, cFrontPanelSourceSelectSoftControl::METHOD_LEFT_METER, QByteArray(1, 1));
    EXPECT_TRUE(mLog.HasError("of 1 bytes; ignored"));
    // None of the refused messages has moved the choice: Radio, index 1, is still current.
    EXPECT_EQ(page->GetCurrentSource(), 1);
}

TEST_P(FrontPanelInUnit, ALevelKeyDrawsItsPageAndStepsTheLevelWithUpAndDown)
{
    Build();
    // The mixer's own level is linked to the page, so the test can read what the key did to the
    // mixer and not just what the panel draws. 0x8000 is 0 dB and is set before the key's control
    // exists.
    Link("Mixer", 0x7000, PARAMETER_BASE + 1, true);
    Send("Mixer", 0x7000, QByteArray::fromHex("8000"));
    cSoftControlSetting level;
    ASSERT_TRUE(level.SetLevel(cSoftControlSetting::INPUT_LEVEL, {0, 0, 0x8A00, 0x4000, false}));
    SetRecord(cFrontPanel::METHOD_FIRST_PRESS_SETTING, 3, level);
    ASSERT_NE(Panel()->GetPressControl(3), nullptr);
    PressSoftKey(3);
    ASSERT_EQ(Panel()->GetScreenOwner(), 3);

    // The bar's height: lit rows up from the bottom (the 0 dB mark is drawn over the bar).
    auto barRows = [&] {
        int top = 100;
        while (top > 21 && Screen().Pixel(134, top - 1) != cPanelImage::BLACK)
            --top;
        return 100 - top;
    };
    auto* control = dynamic_cast<cFrontPanelLevelSoftControl*>(Panel()->GetPressControl(3));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetSlot(), 3);
    QString const name = control->GetName1();
    EXPECT_FALSE(name.isEmpty()) << "input 1's name came from its name manager";
    // The name is centred in the full rectangle, but only the part from x = 8 is compared, because
    // the page's outline runs down the left edge.
    EXPECT_TRUE(Shows(Screen(), cPanelImage::Corners(0, 40, 99, 89), name, 20, cPanelImage::ALIGN_CENTRE, false,
                      cPanelImage::Corners(8, 40, 99, 89)));
    // 68 rows up from row 99 make row 32 the top of the bar. That is also the row of the 0 dB
    // mark, so the pixel there is grey and the first one in the bar's own white is at row 33.
    EXPECT_EQ(barRows(), 68) << "0 dB";
    EXPECT_EQ(Screen().Pixel(134, 32), cPanelImage::GREY) << "the bar's top on the 0 dB mark";
    EXPECT_EQ(Screen().Pixel(134, 33), cPanelImage::WHITE);
    EXPECT_EQ(Screen().Pixel(132, 20), cPanelImage::GREY);

    // A press and a release of Up raise the level by one step of 0x100, from 0x8000 to 0x8100.
    Send(PANEL, cFrontPanel::METHOD_UP, QByteArray(1, 1));
    Send(PANEL, cFrontPanel::METHOD_UP, QByteArray(1, 0));
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + 1).last().data.toHex().toStdString(), "8100");
    EXPECT_EQ(barRows(), nFrontPanelPages::LevelPixels(0x8100));
    // The fixed number stands beside the call to LevelPixels so that a change in that function
    // cannot shift the drawing and the expectation together unnoticed.
    EXPECT_EQ(barRows(), 69);

    Press("Unit Front Panel Select Switch");
    EXPECT_EQ(Panel()->GetScreenMode(), cFrontPanel::MODE_HOME) << "Select on a level page gives the screen back";
}

TEST_P(FrontPanelInUnit, KeyLEDsFollowTheirRecordsAndReachTheLEDDrivers)
{
    Build();
    cSoftControlSetting mute;
    // The record names input index 2, and the mixer method that drives it below is 0x7082, whose
    // last digit is the same index.
    ASSERT_TRUE(mute.SetMute(cSoftControlSetting::INPUT_MUTE, {2, 0, cSoftControlSetting::MUTE_TOGGLE, false}));
    SetRecord(cFrontPanel::METHOD_FIRST_LED_SETTING, 0, mute);
    Link("Unit Front Panel LED 01", PARAMETER_BASE, PARAMETER_BASE + 2, true);
    cFrontPanelDriver* driver = Panel()->GetFrontPanelDriver();
    struct sCase {
        char const* muteValue;
        // The first value lights the LED, so the test does not pass on a colour that was there
        // from the start. The second turns it off, and the third shows that it can be lit again.
        UBYTE colour;
    } const cases[] = {{"01", RGB_LED_RED}, {"00", RGB_LED_OFF}, {"01", RGB_LED_RED}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.muteValue);
        Send("Mixer", 0x7082, QByteArray::fromHex(c.muteValue));
        ASSERT_TRUE(PumpUntilLinked());
        // The colour is checked in two places: in the driver, which would light the key, and in
        // the message that the LED object sends over its link.
        EXPECT_EQ(driver->GetLEDColour(0), c.colour);
        auto const seen = mPage->ReceivedWithMethod(PARAMETER_BASE + 2);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(UBYTE(seen.last().data[0]), c.colour);
    }
    // Unmapped: the colour is kept, no register is touched and no device was opened.
    EXPECT_FALSE(driver->IsMapped());
    EXPECT_FALSE(static_cast<cVBBoxTovemark*>(mUnit)->GetMemoryMapper().DeviceOpen());
}

TEST_P(FrontPanelInUnit, RecordsSurviveARestartAndTravelInTheStatusRecord)
{
    // The stored file must be gone before the unit is built, since the panel loads its records
    // during the build and WasFreshStore would otherwise be false.
    QFile::remove(cFileLocations::NonVolatileFilePath());
    Build();
    EXPECT_TRUE(Panel()->WasFreshStore());
    cSoftControlSetting preset, mute;
    preset.SetSceneSelect(3, 9);
    ASSERT_TRUE(mute.SetMute(cSoftControlSetting::ZONE_MUTE, {1, 0, cSoftControlSetting::MUTE_TOGGLE, false}));
    SetRecord(cFrontPanel::METHOD_FIRST_PRESS_SETTING, 2, preset);
    SetRecord(cFrontPanel::METHOD_FIRST_RELEASE_SETTING, 5, mute);
    SetRecord(cFrontPanel::METHOD_FIRST_LED_SETTING, 7, mute);
    QByteArray const status = Status();
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(UBYTE(status[0]), 1);
    // There are 24 records, 8 keys with a press, a release and an LED record each. Three are set,
    // so 21 take one byte each; the mute record counts twice because it is both a release and an
    // LED record.
    EXPECT_EQ(status.size(), 1 + 21 * 1 + Packed(preset).size() + 2 * Packed(mute).size())
        << "version, 21 unused records of one byte, the three set";

    // The file is left in place this time, so the second unit has to find the records of the first
    // in it.
    nOfflineUnit::TearDown(mUnit);
    Build();
    EXPECT_FALSE(Panel()->WasFreshStore());
    EXPECT_TRUE(Panel()->GetPressSetting(2) == preset);
    EXPECT_TRUE(Panel()->GetReleaseSetting(5) == mute);
    EXPECT_TRUE(Panel()->GetLEDSetting(7) == mute);
    EXPECT_NE(nOfflineUnit::HandleOf("Unit Front Panel Soft Switch Press 03 - Type = 30"), INVALID_HANDLE);
    EXPECT_EQ(Status(), status);

    // On a fresh store the status record brings them back (10); a scene recall (14) leaves
    // the recall-safe slots (all of them, until the filter says otherwise) alone.
    nOfflineUnit::TearDown(mUnit);
    // The file is removed while no unit exists, so the next build starts with empty records and
    // whatever appears afterwards must come from the status record.
    QFile::remove(cFileLocations::NonVolatileFilePath());
    Build();
    // Without sync the link brings no value of its own, so the single message counted at the end
    // is the one caused by applying the status record.
    Link(PANEL, UWORD(cFrontPanel::METHOD_FIRST_PRESS_SETTING + 2), PARAMETER_BASE + 3, false);
    Send(PANEL, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, status);
    // A default setting here means that the recall left the slot as the fresh store made it.
    EXPECT_TRUE(Panel()->GetPressSetting(2) == cSoftControlSetting());
    Send(PANEL, M_ALL_SET_CURRENT_STORE, status);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_TRUE(Panel()->GetPressSetting(2) == preset);
    EXPECT_TRUE(Panel()->GetLEDSetting(7) == mute);
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + 3).size(), 1) << "the applied record is passed on";
    EXPECT_EQ(Status(), status);
}

TEST_P(FrontPanelInUnit, MalformedMessagesAreDroppedWithALogLineAndChangeNothing)
{
    Build();
    cSoftControlSetting preset;
    preset.SetSceneSelect(3, 9);
    SetRecord(cFrontPanel::METHOD_FIRST_PRESS_SETTING, 0, preset);
    QByteArray const before = Status();
    // One copy lacks its last byte, so that the final record cannot be read to its end. The other
    // has version 2 where the panel writes 1.
    QByteArray cut = before;
    cut.chop(1);
    QByteArray wrongVersion = before;
    wrongVersion[0] = 2;
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        char const* error;
    } const cases[] = {
        {"key without a value", cFrontPanel::METHOD_FIRST_SOFT_KEY, QByteArray(), "key message without a value"},
        {"Up without a value", cFrontPanel::METHOD_UP, QByteArray(), "key message without a value"},
        {"record cut short", cFrontPanel::METHOD_FIRST_PRESS_SETTING, Packed(preset).left(3), "malformed setting record"},
        {"empty record", cFrontPanel::METHOD_FIRST_LED_SETTING, QByteArray(), "malformed setting record"},
        {"status cut short", M_ALL_SET_CURRENT_STORE, cut, "status record cut short"},
        {"status of another version", M_ALL_SET_CURRENT_STORE, wrongVersion, "Version number mismatch"},
        {"empty status", M_ALL_SET_CURRENT_STORE, QByteArray(), "Version number mismatch"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is cleared for each case, so a line from an earlier case cannot satisfy this
        // one.
        mLog.Clear();
        Send(PANEL, c.method, c.data);
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("\n").toStdString();
        // Comparing the complete status record shows that no slot changed, not even part of the
        // records that precede the point where a cut message fails.
        EXPECT_EQ(Status(), before);
        EXPECT_EQ(Panel()->GetScreenMode(), cFrontPanel::MODE_HOME);
    }
}

TEST_P(FrontPanelInUnit, BigUpdatesGoAsTwoHalvesAndAnOddOneIsNotSent)
{
    Build();
    LinkScreen();
    struct sCase {
        QRect rect;
        std::vector<std::string> headers;   // x y w h of each message, in order
        bool error;
    } const cases[] = {
        {cPanelImage::Screen(), {"0000a040", "0040a040"}, false},
        {QRect(0, 10, 160, 90), {"000aa02d", "0037a02d"}, false},
        {QRect(0, 0, 160, 89), {}, true},
        {QRect(70, 100, 20, 20), {"46641414"}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.headers.size());
        mPage->ClearReceived();
        mLog.Clear();
        cPanelImage image;
        image.FillRect(c.rect, 0x123456);
        {
            // UpdateScreen is called directly, so the poll lock is held for the call and released
            // before the messages are pumped to the page.
            cSyscallMessagesPollLocker lock;
            Panel()->UpdateScreen(image, c.rect);
        }
        Pump();
        auto const got = ScreenMessages();
        ASSERT_EQ(got.size(), c.headers.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].data.left(4).toHex().toStdString(), c.headers[i]);
            // The final message of an update has the last-part method, even when it is the sole
            // one. A receiver can take it as the sign that the update is complete.
            EXPECT_EQ(got[i].method, i + 1 == got.size() ? SCREEN_LAST_PART : SCREEN_PART);
            EXPECT_EQ(got[i].data.mid(4, 3).toHex().toStdString(), "123456");
        }
        EXPECT_EQ(mLog.HasError("Large Screen draws must have even number of vertical pixels"), c.error);
        EXPECT_EQ(Screen().Pixel(c.rect.left(), c.rect.top()), 0xFF123456u) << "the LCD changes all the same";
    }
    // This looks at the last case, the small square: 4 header bytes and 20 * 20 pixels of three
    // bytes, 1204 in all.
    EXPECT_EQ(ScreenMessages().empty() ? 0 : ScreenMessages().front().data.size(), 4 + 3 * 20 * 20);
}

// Runs the whole set once for each of the two unit types; GetParam in Build supplies the type.
INSTANTIATE_TEST_SUITE_P(Units, FrontPanelInUnit,
                         testing::Values(nZRXUnitType::ZRX_32_TOVEMARK, nZRXUnitType::ZRX_16_DUNMOLE), UnitTypeCaseName);

// The drivers alone: nothing is mapped on the desktop.
TEST(FrontPanelDriver, UnmappedTheDriverKeepsColoursReadsKeysReleasedAndWritesNothing)
{
    cLogCapture log;
    cLinuxMemoryMapper mapper;
    cFrontPanelDriver driver(false, mapper);
    EXPECT_FALSE(driver.IsMapped());
    EXPECT_FALSE(mapper.DeviceOpen());
    EXPECT_EQ(driver.ReadSwitches(), 0xFFF0);
    EXPECT_EQ(driver.GetBacklight(), 64);
    EXPECT_EQ(driver.GetLEDBrightness(), 255);
    // The first argument selects the smaller set of four LEDs.
    EXPECT_EQ(cFrontPanelDriver(true, mapper).GetNumberOfLEDs(), 4);

    driver.SetLED(1, RGB_LED_YELLOW);
    // The brightness becomes the value of a lit component, which is why the table has 128 where a
    // colour is on. The code is a bit mask, 1 for red, 2 for green and 4 for blue, so 5 gives 128,
    // 0, 128.
    driver.SetLEDBrightness(128);
    struct sCase {
        UBYTE colour;
        UBYTE red, green, blue;
    } const cases[] = {{0, 0, 0, 0},     {1, 128, 0, 0},   {2, 0, 128, 0},     {3, 128, 128, 0},
                       {4, 0, 0, 128},   {5, 128, 0, 128}, {6, 0, 128, 128},   {7, 128, 128, 128},
                       {8, 0, 0, 0}};
    for (auto const& c : cases) {
        SCOPED_TRACE(int(c.colour));
        log.Clear();
        // The components start at 1, a value that no case expects, so a zero in the result must
        // have been written by the call. That matters most for code 8, which is logged as invalid
        // and must still come back as black.
        UBYTE r = 1, g = 1, b = 1;
        driver.GetRGBValues(c.colour, r, g, b);
        EXPECT_EQ(r, c.red);
        EXPECT_EQ(g, c.green);
        EXPECT_EQ(b, c.blue);
        EXPECT_EQ(log.HasError("Invalid LED Colour"), c.colour >= 8);
    }
    // Converting other codes has not touched the colour stored for LED 1.
    EXPECT_EQ(driver.GetLEDColour(1), RGB_LED_YELLOW);
    driver.SetLED(2, 9);
    EXPECT_EQ(driver.GetLEDColour(2), 9) << "the code is kept";
    EXPECT_TRUE(log.HasError("Invalid LED Colour"));
}

} // namespace

}  // namespace test_front_panel
