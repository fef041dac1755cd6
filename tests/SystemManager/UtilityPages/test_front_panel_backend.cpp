// The virtual front panel's backend against an offline 32- or 16-channel unit in this process:
// the soft keys press the unit's front panel, the Up, Down and Select keys its key drivers, and
// the LEDs follow its LED drivers; the page first shows the unit's own screen, then screen
// messages are assembled, clipped to the LCD, and refused when cut short; the painted item
// shows it scaled.
#include "ConnectedUnitFixture.h"
#include "LogCapture.h"
#include "UnitPeer.h"
#include "QueuedSignalCount.h"

#include "SystemManager/UtilityPages/FrontPanelBackend.h"
#include "SystemManager/UtilityPages/FrontPanelScreen.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanel.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/VBBoxTovemark.h"

#include <QSignalSpy>
#include <atomic>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace test_front_panel_backend {

namespace {

// A screen message: the rectangle's header, then its pixels column by column.
QByteArray ScreenMessage(int x, int y, int w, int h, std::function<QRgb(int column, int row)> const& colour)
{
    QByteArray m;
    m.append(char(x)).append(char(y)).append(char(w)).append(char(h));
    for (int c = 0; c < w; ++c)
        for (int r = 0; r < h; ++r) {
            QRgb const rgb = colour(x + c, y + r);
            m.append(char(qRed(rgb))).append(char(qGreen(rgb))).append(char(qBlue(rgb)));
        }
    return m;
}
QByteArray Filled(int x, int y, int w, int h, QRgb rgb)
{
    return ScreenMessage(x, y, w, h, [rgb](int, int) { return rgb; });
}

constexpr QRgb RED = 0xFFFF0000u;
constexpr QRgb BLUE = 0xFF0000FFu;
constexpr QRgb GREEN = 0xFF00FF00u;
constexpr QRgb BLACK = 0xFF000000u;

class FrontPanelBackendTest : public cConnectedUnitFixture<>, protected cUnitPeer
{
protected:
    void ReleaseTestObjects() override
    {
        ReleaseUnitPeer();
        mObserver.reset();
    }

    // The unit of the type, an observer of its keys, and the backend. The unit's LED 8 is lit
    // before the page opens, and its LCD is left on the versions screen, which it redraws only
    // when told, so that what the page shows afterwards is what the test sends.
    bool Open(nZRXUnitType::eZRXUnitType type)
    {
        int const channels = type == nZRXUnitType::ZRX_32_TOVEMARK ? 32 : 16;
        if (!BuildUnit(type))
            return false;
        {
            cSyscallMessagesPollLocker lock;
            mObserver = std::make_unique<cRecordingNetObject>("Front Panel Key Observer", 11);
            auto link = [](char const* source, UWORD method, UWORD own) {
                gSystemBuilder->AddLinkCommandToList(
                    sParameterLinkingCommand(source, method, "Front Panel Key Observer", own, true), false);
            };
            link("Unit Front Panel Up Switch", PARAMETER_BASE, PARAMETER_BASE + 0);
            link("Unit Front Panel Down Switch", PARAMETER_BASE, PARAMETER_BASE + 1);
            link("Unit Front Panel Select Switch", PARAMETER_BASE, PARAMETER_BASE + 2);
            for (int k = 1; k <= 8; ++k)
                link(cFrontPanelBackend::UNIT_FRONT_PANEL, UWORD(PARAMETER_BASE + 2 + k), UWORD(PARAMETER_BASE + 2 + k));
        }
        if (!WaitForBuilder() || !SendToUnit(cFrontPanelBackend::UNIT_FRONT_PANEL, UWORD(PARAMETER_BASE + 11 + 7), Byte(6)) ||
            !SendToUnit(cFrontPanelBackend::UNIT_FRONT_PANEL, cFrontPanel::METHOD_DOWN, Byte(1)) ||
            !WaitFor([this] { return UnitScreenMode() == cFrontPanel::MODE_VERSIONS; }, 10000))
            return false;
        TSM().PretendConnecting(mUnit, type, channels, channels, 0, 0);
        SM().createFrontPanelBackend();
        return Backend() != nullptr && WaitForBuilder() && DriversPolled();
    }
    // A switch driver's object takes the value it finds at its first poll, in the round after
    // it was made, as its start; a change is sent from then on.
    static bool DriversPolled()
    {
        uint64_t const made = gRegistryRouter->GetRound();
        return WaitFor([made] { return gRegistryRouter->GetRound() > made + 1; }, 10000);
    }
    cFrontPanelBackend* Backend() { return SM().frontPanelBackend(); }
    cFrontPanel* UnitPanel() { return static_cast<cVBBoxTovemark*>(mUnit)->GetFrontPanel(); }
    UBYTE UnitScreenMode()
    {
        cSyscallMessagesPollLocker lock;
        return UnitPanel()->GetScreenMode();
    }
    // The values the observer saw on one of its parameters (0-2 Up, Down, Select; 2 + k soft
    // key k), in order.
    QByteArray Seen(int parameter) const
    {
        QByteArray values;
        for (auto const& r : mObserver->ReceivedWithMethod(UWORD(PARAMETER_BASE + parameter)))
            if (!r.data.isEmpty())
                values.append(r.data[0]);
        return values;
    }
    QByteArray UnitSoftKey(int k) const { return Seen(2 + k).right(1); }
    // Whether the page shows what the unit's LCD shows now.
    bool ScreenIsTheUnits()
    {
        QImage const shown = Backend()->screen();
        if (shown.isNull())
            return false;
        cSyscallMessagesPollLocker lock;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 160; ++x)
                if (shown.pixel(x, y) != QRgb(UnitPanel()->GetScreenCopy().Pixel(x, y)))
                    return false;
        return true;
    }
    // A screen message on 4115 (part) or 4116 (last part), sent to the page as the unit sends
    // its own.
    void UnitSendsScreen(UWORD method, QByteArray const& message)
    {
        EXPECT_TRUE(SendToUnit(cFrontPanelBackend::NAME, method, message));
    }

    std::unique_ptr<cRecordingNetObject> mObserver;
};

} // namespace

TEST_F(FrontPanelBackendTest, KeysPressTheUnitsKeysAndTheLEDsFollowTheUnit)
{
    struct sCase {
        nZRXUnitType::eZRXUnitType type;
        int softKeys;
    } const cases[] = {{nZRXUnitType::ZRX_32_TOVEMARK, 8}, {nZRXUnitType::ZRX_16_DUNMOLE, 4}};
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.softKeys);
        if (mUnit) {   // the previous case's unit, its page closed first
            SM().clearFrontPanelBackend();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            {
                cSyscallMessagesPollLocker lock;
                ReleaseTestObjects();
            }
            TSM().PretendNotConnected();
            nOfflineUnit::TearDown(mUnit);
            mUnit = nullptr;
        }
        ASSERT_TRUE(Open(c.type));
        cFrontPanelBackend* panel = Backend();
        EXPECT_STREQ(panel->GetName(), "SM Front Panel");
        EXPECT_EQ(panel->GetNumberOfParameters(), 45);
        ASSERT_EQ(panel->switches()->count(), c.softKeys);
        ASSERT_EQ(panel->leds()->count(), c.softKeys);
        EXPECT_EQ(panel->upSwitchDriver()->netObjectName(), "SM Front Panel Switch Up");
        EXPECT_EQ(panel->switches()->at(0)->netObjectName(), "SM Front Panel Switch 1");
        EXPECT_EQ(panel->leds()->at(c.softKeys - 1)->netObjectName(),
                  QStringLiteral("SM Front Panel LED %1").arg(c.softKeys));

        // Up, Down and Select reach the unit's key drivers, pressed and then released (by the
        // page, or by the unit's own poll of its keys, which reads them released).
        cQtBooleanSwitchDriver* navigation[] = {panel->upSwitchDriver(), panel->downSwitchDriver(),
                                                panel->selectSwitchDriver()};
        for (int i = 0; i < 3; ++i) {
            navigation[i]->setValue(true);
            EXPECT_TRUE(WaitFor([&] { return Seen(i).contains(char(1)); }, 10000)) << i;
            navigation[i]->setValue(false);
            EXPECT_TRUE(WaitFor([&] { return Seen(i).endsWith(char(0)); }, 10000)) << i;
        }
        EXPECT_EQ(UnitScreenMode(), cFrontPanel::MODE_VERSIONS) << "Up, then Down, then Select";
        // Each soft key presses that key of the unit's front panel and no other.
        for (int k = 1; k <= c.softKeys; ++k) {
            panel->switches()->at(k - 1)->setValue(true);
            EXPECT_TRUE(WaitFor([&] { return UnitSoftKey(k) == Byte(1); }, 10000)) << k;
            if (k > 1)
                EXPECT_EQ(UnitSoftKey(k - 1), Byte(0)) << k;
            panel->switches()->at(k - 1)->setValue(false);
            EXPECT_TRUE(WaitFor([&] { return UnitSoftKey(k) == Byte(0); }, 10000)) << k;
        }
        // A key the unit reports pressed (another client's, say) shows as pressed.
        ASSERT_TRUE(SendToUnit(cFrontPanelBackend::UNIT_FRONT_PANEL, UWORD(PARAMETER_BASE + 3), Byte(1)));
        EXPECT_TRUE(WaitFor([&] { return panel->switches()->at(0)->GetValue(); }, 10000));

        // The LEDs: the colour a lit LED had when the page opened, then each change.
        int const last = c.softKeys;
        EXPECT_TRUE(WaitFor([&] { return last != 8 || panel->leds()->at(7)->GetIntegerValue() == 6; }, 10000));
        for (int k = 1; k <= c.softKeys; ++k) {
            ASSERT_TRUE(SendToUnit(cFrontPanelBackend::UNIT_FRONT_PANEL, UWORD(PARAMETER_BASE + 10 + k), Byte(k % 8)));
            EXPECT_TRUE(WaitFor([&] { return panel->leds()->at(k - 1)->GetIntegerValue() == k % 8; }, 10000)) << k;
        }
    }
}

TEST_F(FrontPanelBackendTest, TheScreenIsAssembledFromTheUnitsMessagesAndClippedToTheLCD)
{
    ASSERT_TRUE(Open(nZRXUnitType::ZRX_32_TOVEMARK));
    cFrontPanelBackend* panel = Backend();
    // The page opens on the unit's own screen, sent whole through the synced link.
    EXPECT_TRUE(WaitFor([&] { return ScreenIsTheUnits(); }, 10000));
    // The screen changes on the message-poll thread: counted on this one.
    cQueuedSignalCount changed(panel, &cFrontPanelBackend::screenChanged);

    // A whole screen as the unit sends it: rows 0-63 as a part, rows 64-127 as the last part;
    // the picture changes once, after the second.
    UnitSendsScreen(cFrontPanelBackend::SCREEN_PART, Filled(0, 0, 160, 64, RED));
    UnitSendsScreen(cFrontPanelBackend::SCREEN_LAST_PART,
                    ScreenMessage(0, 64, 160, 64, [](int column, int row) { return qRgb(column, row, 7); }));
    ASSERT_TRUE(WaitFor([&] { return changed.count() == 1; }, 10000));
    QImage screen = panel->screen();
    ASSERT_EQ(screen.size(), QSize(160, 128));
    EXPECT_EQ(screen.pixel(0, 0), RED);
    EXPECT_EQ(screen.pixel(159, 63), RED);
    EXPECT_EQ(screen.pixel(0, 64), qRgb(0, 64, 7));
    EXPECT_EQ(screen.pixel(159, 127), qRgb(159, 127, 7));   // column by column, every pixel in place
    EXPECT_EQ(screen.pixel(37, 100), qRgb(37, 100, 7));

    // The painted item shows it stretched to its size.
    cFrontPanelScreen item;
    item.setSize(QSizeF(320, 256));
    QSignalSpy backendChanged(&item, &cFrontPanelScreen::backendChanged);
    item.setBackend(panel);
    EXPECT_EQ(backendChanged.count(), 1);
    EXPECT_TRUE(item.ScaledImage().isNull());   // until the next screen

    // A small update changes only its rectangle; the rest keeps the last screen.
    UnitSendsScreen(cFrontPanelBackend::SCREEN_LAST_PART, Filled(10, 20, 20, 20, GREEN));
    ASSERT_TRUE(WaitFor([&] { return changed.count() == 2 && !item.ScaledImage().isNull(); }, 10000));
    screen = panel->screen();
    EXPECT_EQ(screen.pixel(10, 20), GREEN);
    EXPECT_EQ(screen.pixel(29, 39), GREEN);
    EXPECT_EQ(screen.pixel(30, 39), RED);
    EXPECT_EQ(screen.pixel(9, 20), RED);
    QImage const scaled = item.ScaledImage();
    EXPECT_EQ(scaled.size(), QSize(320, 256));
    EXPECT_EQ(scaled.pixel(20, 40), GREEN);
    EXPECT_EQ(scaled.pixel(319, 255), qRgb(159, 127, 7));
    // A resize alone keeps the picture as it was scaled.
    item.setSize(QSizeF(160, 128));
    EXPECT_EQ(item.ScaledImage().size(), QSize(320, 256));

    // Rectangles reaching past the LCD are clipped: only what lies on the screen is drawn.
    cLogCapture log;
    struct sCase {
        char const* what;
        int x, y, w, h;
        QPoint inside;    // a pixel drawn
        QPoint outside;   // a pixel beside the rectangle that keeps its colour
    } const clipped[] = {{"past the right and bottom", 150, 120, 30, 30, {159, 127}, {149, 127}},
                         {"wholly beside the screen", 200, 130, 10, 10, {-1, -1}, {159, 127}},
                         {"down the right edge and below", 159, 0, 100, 200, {159, 127}, {158, 0}}};
    for (sCase const& c : clipped) {
        int const before = changed.count();
        QImage const previous = panel->screen();
        UnitSendsScreen(cFrontPanelBackend::SCREEN_LAST_PART, Filled(c.x, c.y, c.w, c.h, BLUE));
        ASSERT_TRUE(WaitFor([&] { return changed.count() == before + 1; }, 10000)) << c.what;
        screen = panel->screen();
        EXPECT_EQ(screen.size(), QSize(160, 128)) << c.what;
        if (c.inside.x() >= 0)
            EXPECT_EQ(screen.pixel(c.inside), BLUE) << c.what;
        else
            EXPECT_EQ(screen, previous) << c.what;
        EXPECT_EQ(screen.pixel(c.outside), previous.pixel(c.outside)) << c.what;
    }
    EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join('\n').toStdString();

    // Messages shorter than their header says are dropped whole, logged, and change nothing.
    QImage const kept = panel->screen();
    struct sShort {
        char const* what;
        QByteArray message;
    } const shorts[] = {{"no header", QByteArray("\x00\x00", 2)},
                        {"one pixel short", Filled(0, 0, 10, 10, BLACK).left(4 + 3 * 100 - 1)},
                        {"header only", Filled(0, 0, 160, 128, BLACK).left(4)}};
    int const before = changed.count();
    for (sShort const& s : shorts) {
        UnitSendsScreen(cFrontPanelBackend::SCREEN_PART, s.message);
        UnitSendsScreen(cFrontPanelBackend::SCREEN_LAST_PART, s.message);
    }
    // A good message behind them shows that they have all been taken, and that the short
    // parts left nothing behind in the picture.
    UnitSendsScreen(cFrontPanelBackend::SCREEN_LAST_PART, Filled(100, 100, 1, 1, GREEN));
    ASSERT_TRUE(WaitFor([&] { return changed.count() == before + 1; }, 10000));
    screen = panel->screen();
    EXPECT_EQ(screen.pixel(100, 100), GREEN);
    screen.setPixel(100, 100, kept.pixel(100, 100));
    EXPECT_EQ(screen, kept);
    EXPECT_EQ(log.ErrorCount("\"SM Front Panel\": screen message"), 2 * int(std::size(shorts)))
        << log.Errors().join('\n').toStdString();
}

TEST_F(FrontPanelBackendTest, ClosingReleasesTheNetworkObjectsAndAFreshBackendWorksAgain)
{
    ASSERT_TRUE(Open(nZRXUnitType::ZRX_16_DUNMOLE));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        cFrontPanelBackend* panel = Backend();
        ASSERT_NE(panel, nullptr);
        // The unit's screen reaches a newly opened page through the synced link.
        EXPECT_TRUE(WaitFor([&] { return ScreenIsTheUnits(); }, 10000));
        QRgb const colour = round == 0 ? RED : GREEN;
        UnitSendsScreen(cFrontPanelBackend::SCREEN_LAST_PART, Filled(0, 0, 4, 4, colour));
        EXPECT_TRUE(WaitFor([&] { return !panel->screen().isNull() && panel->screen().pixel(3, 3) == colour; }, 10000));
        panel->switches()->at(3)->setValue(true);
        EXPECT_TRUE(WaitFor([&] { return UnitSoftKey(4) == Byte(1); }, 10000));
        panel->switches()->at(3)->setValue(false);
        EXPECT_TRUE(WaitFor([&] { return UnitSoftKey(4) == Byte(0); }, 10000));

        QSignalSpy gone(&SM(), &cSystemManager::frontPanelBackendChanged);
        SM().clearFrontPanelBackend();
        EXPECT_EQ(SM().frontPanelBackend(), nullptr);
        EXPECT_EQ(gone.count(), 1);
        {
            cSyscallMessagesPollLocker lock;
            for (char const* name : {"SM Front Panel", "SM Front Panel Switch Up", "SM Front Panel Switch 4",
                                     "SM Front Panel LED 1"})
                EXPECT_EQ(gRegistryRouter->FindHandle(name), INVALID_HANDLE) << name;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WaitForBuilder();
        SM().createFrontPanelBackend();
        ASSERT_TRUE(WaitForBuilder() && DriversPolled());
    }
}

TEST_F(FrontPanelBackendTest, EveryKeyAndLEDOfTheUnitIsLinkedAndNoneIsLoggedMissing)
{
    cLogCapture log;
    ASSERT_TRUE(Open(nZRXUnitType::ZRX_16_DUNMOLE));
    cFrontPanelBackend* panel = Backend();
    UnitSendsScreen(cFrontPanelBackend::SCREEN_LAST_PART, Filled(0, 0, 2, 2, GREEN));
    EXPECT_TRUE(WaitFor([&] { return !panel->screen().isNull() && panel->screen().pixel(1, 1) == GREEN; }, 10000));
    panel->switches()->at(0)->setValue(true);
    EXPECT_TRUE(WaitFor([&] { return UnitSoftKey(1) == Byte(1); }, 10000));
    EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join('\n').toStdString();
    EXPECT_TRUE(log.Others().filter("the unit has no").isEmpty()) << log.Others().join('\n').toStdString();
}

} // namespace test_front_panel_backend
