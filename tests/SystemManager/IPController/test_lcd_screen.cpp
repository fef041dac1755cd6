// The simulated strip screen as the unit fills it: the unit's own screen manager linked, through
// the system builder in this process, to the application's screen driver, and the screen item
// painted into an image. What the unit lays out (colours, widgets, texts, bars) is what the
// picture shows, and every value reaches QML on the GUI thread only, after the driver stored it.
#include "SyscallFixture.h"

#include "SystemManager/IPController/IPControllerRegistration.h"
#include "SystemManager/IPController/LCDScreenItem.h"
#include "SystemManager/IPController/QtSignalSlotLCDScreenDriver.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrLCDScreenManager.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace test_lcd_screen {

namespace {

using tDriver = cQtSignalSlotLCDScreenDriver;
// The areas and probe points below are worked out from this size, so changing it moves them all.
// The literal 160s and the fixed points such as (42, 16) in the steps are written for it and must
// follow by hand.
QSize const kSize(160, 120);

// Each channel is compared on its own and alpha is ignored, so a fully transparent pixel reads as
// black here. Transparency has to be checked separately through alpha().
bool Near(QColor a, QColor b, int tolerance = 10)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string Name(QColor c) { return QString("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString(); }

// Pixels of rect near colour.
int Count(QImage const& image, QRectF rect, QColor colour, int tolerance = 60)
{
    int n = 0;
    // toAlignedRect grows a fractional rect outward to whole pixels, and the intersection keeps
    // pixelColor inside the image. A rect wholly outside the image gives no pixels and a count of
    // 0.
    QRect const r = rect.toAlignedRect().intersected(image.rect());
    // QRect's bottom() and right() are the last row and column inside the rect, hence <= in both
    // loops.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += Near(image.pixelColor(x, y), colour, tolerance) ? 1 : 0;
    return n;
}

QColor const kWhite(255, 255, 255);
QColor const kScreen(31, 31, 31);

// Owns the unit's manager, the driver and an item showing that driver. A test calls BuildAndLink
// once, changes values through OnUnit or on the driver itself, then looks at Picture or the
// driver's getters. Whatever touches the manager, or creates or destroys the driver, does so under
// the message poll lock.
class LCDScreenItemTest : public cSyscallFixture
{
protected:
    void TearDown() override
    {
        // The item goes first because it was given a plain pointer to the driver, which must not
        // outlive the driver's destruction in use.
        mItem.reset();
        {
            // The lock keeps the message poll out while both ends of the link are destroyed. Its
            // scope closes before the base class tears down.
            cSyscallMessagesPollLocker lock;
            mDriver.reset();
            mManager.reset();
        }
        cSyscallFixture::TearDown();
    }
    void BuildAndLink()
    {
        {
            cSyscallMessagesPollLocker lock;
            // The manager is built before the driver, and both under one lock, so the poll runs
            // with neither or both of them present.
            mManager = std::make_unique<cIPCtlrLCDScreenManager>("RP6 Manager 01 LCD Screen Manager 01");
            mDriver = std::make_unique<tDriver>("Simulated LCD Screen 01");
        }
        mItem = std::make_unique<cLCDScreenItem>();
        mItem->setSize(kSize);
        // The item is attached before the link is made, so it is already listening when the first
        // values arrive from the unit.
        mItem->setDriver(mDriver.get());
        {
            cSyscallMessagesPollLocker lock;
            // The link is made by name: this string has to equal the one the driver was
            // constructed with above, or PumpUntilLinked has nothing to wait for.
            mManager->LinkToLCDScreen("Simulated LCD Screen 01");
        }
        // Pumping happens after the lock's scope has ended. The Settle that follows delivers what
        // linking itself left queued, so that a test starts with no hand-over pending.
        ASSERT_TRUE(PumpUntilLinked());
        Settle();
    }
    // Delivers the unit's messages, then the driver's queued hand-overs to this (the GUI) thread.
    void Settle()
    {
        // Pump comes first because handling the unit's messages is what makes the driver queue its
        // hand-overs. The second call then delivers queued calls alone, for every receiver living
        // in this thread.
        Pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    // Runs set on the manager under the lock, then settles with the lock released. On return the
    // driver has stored the new values and its signals have been delivered, so a check may follow
    // at once.
    void OnUnit(std::function<void(cIPCtlrLCDScreenManager&)> const& set)
    {
        {
            cSyscallMessagesPollLocker lock;
            set(*mManager);
        }
        Settle();
    }
    // Calls the item's paint directly, with no window or scene graph. The image starts fully
    // transparent, so a pixel the item leaves alone keeps alpha 0.
    QImage Picture() const
    {
        QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        mItem->paint(&painter);
        return image;
    }

    std::unique_ptr<cIPCtlrLCDScreenManager> mManager;
    std::unique_ptr<tDriver> mDriver;
    std::unique_ptr<cLCDScreenItem> mItem;
};

// Where the pictures are probed, from the item's own layout at kSize.
QRectF const kNorth = cLCDScreenItem::NorthArea(kSize);
QRectF const kMid = cLCDScreenItem::MidArea(kSize);
QRectF const kEast = cLCDScreenItem::EastArea(kSize);
QRectF const kSouth = cLCDScreenItem::SouthArea(kSize);
// The part of the mid area left of the east area, where the mid texts must stay. It is built from
// kMid and kEast, so it has to be declared after them: constants in one source file are
// initialised in order.
QRectF const kMidText = QRectF(kMid.left(), kMid.top(), kEast.left() - kMid.left(), kMid.height());
// The two halves meet at x = 80, which lets a text's alignment be judged by which half holds its
// white pixels.
QRectF const kSouthLeft(0, kSouth.top(), kSize.width() / 2.0, kSouth.height() - 3);
QRectF const kSouthRight(kSize.width() / 2.0, kSouth.top(), kSize.width() / 2.0, kSouth.height() - 3);
// The south bar's groove row, its left and right fifths.
qreal const kGrooveY = kSouth.top() + (kSouth.height() - 24) / 2 - 1 + 0.8 * 24;
// Fifteen pixels near each end of the groove, mirrored about the centre at x = 80: this one covers
// 38 to 53, the right one 107 to 122. A pan bar should fill one of them, a full gain bar both.
QRectF const kGrooveLeft(0.2 * 160 + 6, kGrooveY - 1, 15, 2);
QRectF const kGrooveRight(0.8 * 160 - 21, kGrooveY - 1, 15, 2);
// A point 60% of the way down the east area, white when the fader is full and black when it is
// empty.
QPointF const kFaderProbe(kEast.center().x(), kEast.top() + 0.6 * kEast.height());
QPointF const kMeterLime(kEast.center().x(), kEast.top() + 0.8 * kEast.height());

TEST_F(LCDScreenItemTest, WhatTheUnitLaysOutIsWhatTheScreenDraws)
{
    BuildAndLink();
    // Drops what building and linking logged, so the error check at the end of the test judges the
    // steps alone.
    mLog.Clear();

    // One change and what must follow from it. Steps build on each other: the driver keeps its
    // state from step to step, so reordering or removing one can break a later one. For instance
    // "fader empty" needs the fader chosen before it, and "gain full" expects the "On" left by the
    // south button.
    struct sStep {
        char const* what;
        std::function<void(cIPCtlrLCDScreenManager&)> onUnit; // null: the step acts on the driver
        std::function<void(tDriver&)> onDriver;
        std::function<void(QImage const&, tDriver const&)> check;
    };
    // toPoint rounds to the nearest pixel, so the border probe {80, 0.5} reads row 1.
    auto pixel = [](QImage const& i, QPointF p) { return i.pixelColor(p.toPoint()); };
    std::vector<sStep> const steps = {
        {"border colour 1, text white", [](auto& m) { m.SetLCDChannelColour(1); }, nullptr,
         [&](QImage const& i, tDriver const& d) {
             EXPECT_TRUE(Near(pixel(i, {80, 0.5}), QColor(255, 69, 74), 4)) << Name(pixel(i, {80, 0.5}));
             EXPECT_TRUE(Near(pixel(i, {10, 4}), kScreen, 2)) << Name(pixel(i, {10, 4}));
             EXPECT_EQ(d.textColour(), kWhite);
         }},
        {"unknown backlight is the off colour", [](auto& m) { m.SetLCDChannelColour(9); }, nullptr,
         [&](QImage const& i, tDriver const&) {
             // The unknown number 9 must also pass without an error in the log, since the test
             // ends by requiring that none was logged.
             EXPECT_TRUE(Near(pixel(i, {80, 0.5}), QColor(30, 30, 30), 2)) << Name(pixel(i, {80, 0.5}));
         }},
        {"north text", [](auto& m) { m.SetNorthWidget(LCD_NORTH_TEXT, "Layer 2", 0, 0); }, nullptr,
         [](QImage const& i, tDriver const& d) {
             EXPECT_EQ(d.northText(), "Layer 2");
             EXPECT_GT(Count(i, kNorth, kWhite), 10);
         }},
        {"north button on", [](auto& m) { m.SetNorthWidget(LCD_NORTH_BUTTON, "Mute", 1, 1); }, nullptr,
         [&](QImage const& i, tDriver const&) {
             EXPECT_TRUE(Near(pixel(i, {42, 16}), QColor(237, 28, 36), 4)) << Name(pixel(i, {42, 16}));
             EXPECT_GT(Count(i, kNorth, Qt::black, 40), 10) << "the button's text";
         }},
        {"north button off", [](auto& m) { m.SetNorthWidgetState(0); }, nullptr,
         [&](QImage const& i, tDriver const&) {
             EXPECT_TRUE(Near(pixel(i, {42, 16}), QColor(130, 130, 130), 4)) << Name(pixel(i, {42, 16}));
         }},
        {"mid texts, the first cut to ten", [](auto& m) {
             m.SetMidAreaText1("Lectern Microphone");
             m.SetMidAreaText2("-12.5dB");
         }, nullptr,
         [](QImage const& i, tDriver const& d) {
             // The cut counts the space: "Lectern" is seven characters, the space the eighth, "Mi"
             // the last two.
             EXPECT_EQ(d.midAreaText1(), "Lectern Mi");
             EXPECT_EQ(d.midAreaText2(), "-12.5dB");
             EXPECT_GT(Count(i, kMidText, kWhite), 40);
         }},
        {"ten wide letters stay clear of the east area", [](auto& m) {
             m.SetMidAreaText1("WWWWWWWWWW");
             m.SetMidAreaText2("WWWWWWWWWW");
         }, nullptr,
         [](QImage const& i, tDriver const&) {
             EXPECT_GT(Count(i, kMidText, kWhite), 40);
             EXPECT_EQ(Count(i, kEast, kWhite), 0);
             // Made to fit rather than cut at the edge of its room.
             EXPECT_EQ(Count(i, QRectF(kEast.left() - 4, kMid.top(), 4, kMid.height()), kWhite, 60), 0);
         }},
        {"fader full scale", [](auto& m) {
             m.SetEastWidgetType(LCD_EAST_FADER);
             m.SetEastWidgetFaderValue(255);
         }, nullptr,
         [&](QImage const& i, tDriver const& d) {
             EXPECT_EQ(d.eastFaderWidgetValue(), 1.0);
             EXPECT_TRUE(Near(pixel(i, kFaderProbe), kWhite, 4)) << Name(pixel(i, kFaderProbe));
         }},
        {"fader empty", [](auto& m) { m.SetEastWidgetFaderValue(0); }, nullptr,
         [&](QImage const& i, tDriver const&) {
             EXPECT_TRUE(Near(pixel(i, kFaderProbe), Qt::black, 4)) << Name(pixel(i, kFaderProbe));
         }},
        {"meter full scale", [](auto& m) {
             m.SetEastWidgetType(LCD_EAST_METER);
             m.SetEastWidgetMeterUpdate(255);
         }, nullptr,
         [&](QImage const& i, tDriver const&) {
             EXPECT_TRUE(Near(pixel(i, kMeterLime), QColor(0, 255, 0), 4)) << Name(pixel(i, kMeterLime));
             EXPECT_GT(Count(i, kEast, Qt::yellow, 20), 10);
         }},
        {"meter empty", [](auto& m) { m.SetEastWidgetMeterUpdate(0); }, nullptr,
         [&](QImage const& i, tDriver const&) {
             // For a check that a colour is absent, a wide tolerance is the stricter choice: faint
             // or blended remains of the bar are counted too.
             EXPECT_EQ(Count(i, kEast, QColor(0, 255, 0), 60), 0);
             EXPECT_EQ(Count(i, kEast, Qt::yellow, 60), 0);
         }},
        {"fader and meter side by side", [](auto& m) {
             m.SetEastWidgetType(LCD_EAST_FADER_AND_METER);
             m.SetEastWidgetFaderValue(255);
             m.SetEastWidgetMeterUpdate(255);
         }, nullptr,
         [](QImage const& i, tDriver const&) {
             QRectF const left(kEast.left(), kEast.top(), kEast.width() / 2, kEast.height());
             QRectF const right(kEast.center().x(), kEast.top(), kEast.width() / 2, kEast.height());
             // The tolerance of 4 counts solid fill only, leaving out blended edges, so each half
             // is judged by its own bar: white fader left, lime meter right.
             EXPECT_GT(Count(i, left, kWhite, 4), 20);
             EXPECT_GT(Count(i, right, QColor(0, 255, 0), 4), 20);
             EXPECT_EQ(Count(i, left, QColor(0, 255, 0), 4), 0);
         }},
        {"south text right", [](auto& m) { m.SetSouthWidget(LCD_SOUTH_TEXT, TEXT_HALIGN_RIGHT, "Bar", 0, 0); },
         nullptr,
         [](QImage const& i, tDriver const&) {
             EXPECT_GT(Count(i, kSouthRight, kWhite), 10);
             EXPECT_EQ(Count(i, kSouthLeft, kWhite), 0);
         }},
        {"south text left", [](auto& m) { m.SetSouthWidget(LCD_SOUTH_TEXT, TEXT_HALIGN_LEFT, "Bar", 0, 0); },
         nullptr,
         [](QImage const& i, tDriver const&) {
             EXPECT_GT(Count(i, kSouthLeft, kWhite), 10);
             EXPECT_EQ(Count(i, kSouthRight, kWhite), 0);
         }},
        {"south button on", [](auto& m) { m.SetSouthWidget(LCD_SOUTH_BUTTON, 0, "On", 2, 1); }, nullptr,
         [&](QImage const& i, tDriver const&) {
             QPointF const p(0.25 * 160 + 3, kSouth.center().y());
             EXPECT_TRUE(Near(pixel(i, p), QColor(140, 197, 64), 4)) << Name(pixel(i, p));
         }},
        {"gain full", [](auto& m) {
             m.SetSouthWidget(LCD_SOUTH_GAIN_BAR, 0, "", 0, 0);
             m.SetSouthGainWidgetValue(255);
         }, nullptr,
         [](QImage const& i, tDriver const& d) {
             // The step passed an empty text along with the gain bar, yet the driver still holds
             // "On". The last step relies on this when it switches back to text.
             EXPECT_EQ(d.southText(), "On") << "a bar keeps the last south text";
             EXPECT_GT(Count(i, kGrooveLeft, Qt::red, 20), 10);
             EXPECT_GT(Count(i, kGrooveRight, Qt::red, 20), 10);
             EXPECT_GT(Count(i, kSouth, kWhite), 10) << "the label";
         }},
        {"gain empty", [](auto& m) { m.SetSouthGainWidgetValue(0); }, nullptr,
         [](QImage const& i, tDriver const&) { EXPECT_EQ(Count(i, kSouth, Qt::red, 20), 0); }},
        {"pan full left", [](auto& m) {
             m.SetSouthWidget(LCD_SOUTH_PAN_BAR, 0, "", 0, 0);
             m.SetSouthPanWidgetValue(-128);
         }, nullptr,
         [](QImage const& i, tDriver const& d) {
             // The signed range is uneven, yet both ends must reach exactly full scale: -128 gives
             // -1.0 here and 127 gives 1.0 in the next step.
             EXPECT_EQ(d.southPanWidgetValue(), -1.0);
             EXPECT_GT(Count(i, kGrooveLeft, Qt::yellow, 20), 10);
             EXPECT_EQ(Count(i, kGrooveRight, Qt::yellow, 20), 0);
         }},
        {"pan full right", [](auto& m) { m.SetSouthPanWidgetValue(127); }, nullptr,
         [](QImage const& i, tDriver const& d) {
             EXPECT_EQ(d.southPanWidgetValue(), 1.0);
             EXPECT_EQ(Count(i, kGrooveLeft, Qt::yellow, 20), 0);
             EXPECT_GT(Count(i, kGrooveRight, Qt::yellow, 20), 10);
         }},
        {"pan centre", [](auto& m) { m.SetSouthPanWidgetValue(0); }, nullptr,
         [](QImage const& i, tDriver const&) { EXPECT_EQ(Count(i, kSouth, Qt::yellow, 20), 0); }},
        {"back to text shows the kept text", nullptr, [](tDriver& d) { d.SetSouthWidgetType(LCD_SOUTH_TEXT); },
         [](QImage const& i, tDriver const&) { EXPECT_GT(Count(i, kSouth, kWhite), 10); }},
    };
    for (auto const& step : steps) {
        // Adds the step's name to any failure reported inside this pass of the loop.
        SCOPED_TRACE(step.what);
        if (step.onUnit)
            OnUnit(step.onUnit);
        else {
            // The driver's setter is called directly here, so no message from the unit is
            // involved; Settle is still needed to deliver the signal it queues.
            step.onDriver(*mDriver);
            Settle();
        }
        QImage const image = Picture();
        step.check(image, *mDriver);
        // Nothing is drawn outside the screen's rounded frame.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        // With the transparent start in Picture, alpha 0 in two opposite corners shows that the
        // frame's rounding left them unpainted, whatever the step changed.
        EXPECT_EQ(image.pixelColor(kSize.width() - 1, kSize.height() - 1).alpha(), 0);
    }
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

TEST_F(LCDScreenItemTest, ValuesAreConvertedAndSignalledOnTheGuiThreadOnly)
{
    BuildAndLink();
    QStringList signalsHeard;
    QList<QThread*> threads;
    // Connected without a receiver object, the lambda runs in whichever thread emits the signal.
    // That is what makes currentThread() here a record of the emitting thread.
    QObject::connect(mDriver.get(), &tDriver::ScreenChanged, [&] { threads << QThread::currentThread(); });
    QObject::connect(mDriver.get(), &tDriver::BorderColourChanged, [&] { signalsHeard << "Border"; });
    QObject::connect(mDriver.get(), &tDriver::TextColourChanged, [&] { signalsHeard << "Text"; });
    // The text is read when the signal arrives, not when it was stored, so this entry shows the
    // value the driver holds at delivery.
    QObject::connect(mDriver.get(), &tDriver::NorthTextChanged, [&] { signalsHeard << "North " + mDriver->northText(); });
    QObject::connect(mDriver.get(), &tDriver::NorthButtonWidgetOffColourChanged, [&] { signalsHeard << "Off"; });
    QObject::connect(mDriver.get(), &tDriver::NorthButtonWidgetOnColourChanged, [&] { signalsHeard << "On"; });

    // The setters run on another thread, as the message poll calls them.
    std::thread poll([&] {
        mDriver->SetBorderColour(LCD_COLOUR_2);
        mDriver->SetNorthTextWidgetText("0123456789");
        mDriver->SetNorthTextWidgetText("0123456789"); // unchanged, heard again
        mDriver->SetNorthButtonText("0123456789A");
        // A null text is a legal input and counts as a store of its own, with its own signal.
        mDriver->SetNorthButtonText(nullptr);
        mDriver->SetNorthButtonText("Zon\xc3\xa9 \xc3\x89tage 12");
        // The value 7 is the unknown image that must be logged below. Both colour signals are
        // expected all the same.
        mDriver->SetNorthButtonImages(LCD_BUTTON_IMAGE_4, eLCDButtonImages(7));
    });
    // Joining first means that every setter has finished, so an empty list next shows the signals
    // were held back and not merely late.
    poll.join();
    EXPECT_TRUE(signalsHeard.isEmpty()) << "nothing reaches QML before the GUI thread runs";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);

    QString const last = QString::fromUtf8("North Zon\xc3\xa9 \xc3\x89tage");
    // One border colour gives "Border" and "Text", the five north texts give one entry each, and
    // the images give "Off" and "On". All five north entries read alike because delivery starts
    // only after the fifth store.
    EXPECT_EQ(signalsHeard.join(" | "), QStringList({"Border", "Text", last, last, last, last, last, "Off", "On"}).join(" | "))
        << "every store heard, in order, each reading the value the last store left";
    EXPECT_EQ(mDriver->northText(), QString::fromUtf8("Zon\xc3\xa9 \xc3\x89tage"));
    struct sText {
        char const* text;
        char const* shown;
    };
    // The accented case shows that the limit of ten counts characters, not UTF-8 bytes: "Zoné
    // Étage" is ten characters in twelve bytes, and a cut at ten bytes would give "Zoné Éta".
    for (sText const& c : {sText{"0123456789", "0123456789"}, sText{"0123456789A", "0123456789"}, sText{nullptr, ""},
                           sText{"", ""}, sText{"Zon\xc3\xa9 \xc3\x89tage 12", "Zon\xc3\xa9 \xc3\x89tage"}})
        EXPECT_EQ(tDriver::ScreenText(c.text), QString::fromUtf8(c.shown)) << (c.text ? c.text : "null");
    EXPECT_EQ(mDriver->borderColour(), QColor(46, 204, 113));
    EXPECT_EQ(mDriver->northButtonWidgetOffColour(), QColor(0, 174, 239));
    EXPECT_EQ(mDriver->northButtonWidgetOnColour(), QColor(225, 225, 225));
    EXPECT_TRUE(mLog.HasError("Unknown eLCDButtonImages type"));
    for (QThread* t : threads)
        EXPECT_EQ(t, QThread::currentThread());
    // The loop above passes on an empty list, so this makes sure that ScreenChanged was heard at
    // all.
    EXPECT_FALSE(threads.isEmpty());

    struct sByte {
        UBYTE value;
        double expected;
    };
    // The comparison is exact, so the expected value is divided in float and then widened. 128.0 /
    // 255.0 in double would be a slightly different number.
    for (sByte const& c : {sByte{0, 0.0}, sByte{255, 1.0}, sByte{128, double(128.0f / 255.0f)}}) {
        mDriver->SetEastFaderWidgetValue(c.value);
        mDriver->SetEastMeterWidgetValue(c.value);
        mDriver->SetSouthGainWidgetValue(c.value);
        // Read straight after the setter, with no events delivered: the value is stored at once
        // and only the signal waits.
        EXPECT_EQ(mDriver->eastFaderWidgetValue(), c.expected) << int(c.value);
        EXPECT_EQ(mDriver->eastMeterWidgetValue(), c.expected) << int(c.value);
        EXPECT_EQ(mDriver->southGainWidgetValue(), c.expected) << int(c.value);
    }
    struct sPan {
        signed char value;
        double expected;
    };
    // Negative values scale by 128 and positive ones by 127: -64 / 128 is exactly -0.5, and 127 /
    // 127 is exactly 1.0.
    for (sPan const& c : {sPan{-128, -1.0}, sPan{127, 1.0}, sPan{0, 0.0}, sPan{-64, -0.5}}) {
        mDriver->SetSouthPanWidgetValue(c.value);
        EXPECT_EQ(mDriver->southPanWidgetValue(), c.expected) << int(c.value);
    }
    // Delivers the signals queued by the two loops while the lists still exist. The lambdas write
    // to them by reference, and their connections last until the driver is destroyed in TearDown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

TEST_F(LCDScreenItemTest, QmlCreatesTheScreenAndDrawsItsDriver)
{
    // The types must be registered before the component is created, or the import and the
    // LCDScreen element in its source would not resolve.
    IPController::RegisterQmlTypes();
    BuildAndLink();
    // The values are sent before the QML item has a driver, so the item must draw what the driver
    // already holds, without hearing a change.
    OnUnit([](auto& m) {
        m.SetLCDChannelColour(4);
        m.SetMidAreaText2("-6.0dB");
    });
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import Brindlet 1.0\nLCDScreen { width: 160; height: 120 }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto* item = qobject_cast<cLCDScreenItem*>(object.get());
    ASSERT_NE(item, nullptr);
    // setProperty returns true only for a declared property that accepts the value, so this also
    // checks that the driver's pointer type fits the property as QML sees it.
    ASSERT_TRUE(item->setProperty("driver", QVariant::fromValue(mDriver.get())));
    EXPECT_EQ(item->driver(), mDriver.get());

    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        item->paint(&painter);
    }
    EXPECT_TRUE(Near(image.pixelColor(80, 0), QColor(68, 108, 179), 4)) << Name(image.pixelColor(80, 0));
    EXPECT_GT(Count(image, kMidText, kWhite), 20);
    // The QML item is destroyed here while its engine and the driver it was given still exist; the
    // driver goes later, in TearDown.
    object.reset();
}

} // namespace

} // namespace test_lcd_screen
