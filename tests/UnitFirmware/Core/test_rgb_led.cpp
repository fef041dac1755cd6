// RGB status LED on the USB co-processor link: the off record at construction, one record
// per change however many ticks follow, colours from the network object, the off record at
// destruction, and silence without a link.
#include "UnitFirmware/Core/RGBLEDDriver.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace test_rgb_led {

namespace {

class RGBLEDTest : public cSyscallFixture
{
protected:
    QByteArray Written()
    {
        if (mLink)
            fflush(mLink);
        QFile f(mPath);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    static QByteArray Record(int r, int g, int b) { return QByteArray("\x00\x06\x0D", 3) + char(r) + char(g) + char(b); }

    QTemporaryDir mDir;
    QString mPath = mDir.filePath("link");
    FILE* mLink = std::fopen(mPath.toLocal8Bit().constData(), "w+");
};

TEST_F(RGBLEDTest, OneRecordPerChange)
{
    ASSERT_NE(mLink, nullptr);
    {
        cRGBLEDUSBDriver led(mLink);
        ASSERT_NE(led.GetNetObject(), nullptr);
        EXPECT_STREQ(led.GetNetObject()->GetName(), "Front Panel RGB LED");
        EXPECT_EQ(Written(), Record(0, 0, 0));
        led.TickEvent();
        EXPECT_EQ(Written(), Record(0, 0, 0));

        led.SetRGBLED(10, 20, 30);
        led.TickEvent();
        led.TickEvent();
        EXPECT_EQ(Written(), Record(0, 0, 0) + Record(10, 20, 30));

        // A colour from a linked object: green as a word (its low byte is the level), with
        // red and blue as the object holds them; then all three at once.
        cRecordingNetObject page("LED Page", 0);
        page.Send(LOCAL_CONNECTION_ID, led.GetNetObject()->GetHandle(), PARAMETER_BASE + 1, QByteArray("\x00\x63", 2));
        Pump();
        led.TickEvent();
        page.Send(LOCAL_CONNECTION_ID, led.GetNetObject()->GetHandle(), PARAMETER_BASE + 3, QByteArray("\x05\x06\x07", 3));
        Pump();
        led.TickEvent();
        page.Send(LOCAL_CONNECTION_ID, led.GetNetObject()->GetHandle(), PARAMETER_BASE + 1, QByteArray("\x00\x63", 2));
        Pump();
        led.TickEvent();
        EXPECT_EQ(Written(), Record(0, 0, 0) + Record(10, 20, 30) + Record(0, 99, 0) + Record(5, 6, 7) + Record(5, 99, 7));
        // A short message is refused.
        page.Send(LOCAL_CONNECTION_ID, led.GetNetObject()->GetHandle(), PARAMETER_BASE + 2, QByteArray());
        Pump();
        EXPECT_TRUE(mLog.HasError("RGB LED message too short"));
        EXPECT_FALSE(led.IsChanged());
    }
    EXPECT_EQ(Written(), Record(0, 0, 0) + Record(10, 20, 30) + Record(0, 99, 0) + Record(5, 6, 7) + Record(5, 99, 7) +
                             Record(0, 0, 0));
    std::fclose(mLink);
    mLink = nullptr;
}

TEST_F(RGBLEDTest, WithoutLinkNothingIsSent)
{
    cRGBLEDUSBDriver led(nullptr);
    led.SetRGBLED(1, 2, 3);
    led.TickEvent();
    EXPECT_TRUE(led.IsChanged());
    EXPECT_EQ(led.GetRed(), 1);
    EXPECT_EQ(Written(), QByteArray());
    std::fclose(mLink);
    mLink = nullptr;
}

} // namespace

namespace {

TEST_F(RGBLEDTest, FrontPanelVariantKeepsTheColour)
{
    cRGBLEDDriverTovemark led(nullptr);
    EXPECT_TRUE(led.IsChanged());   // set off by its network object
    led.SetRGBLED(4, 5, 6);
    led.TickEvent();
    EXPECT_EQ(led.GetRed(), 4);
    EXPECT_EQ(led.GetGreen(), 5);
    EXPECT_EQ(led.GetBlue(), 6);
    std::fclose(mLink);
    mLink = nullptr;
}

} // namespace

}  // namespace test_rgb_led
