// RGB status LED on the USB co-processor link: the off record at construction, one record
// per change however many ticks follow, colours from the network object, the off record at
// destruction, and silence without a link.
#include "UnitFirmware/Core/RGBLEDDriver.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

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

namespace {

// The network object as linked pages see it: all three levels at once, then one level as a
// word (its low byte), each passed on to the other linked objects; a linked page's sync gets
// the levels as words, and the all-at-once parameter has no sync of its own.
TEST_F(RGBLEDTest, LevelsFromLinkedPagesAndTheirSync)
{
    cRGBLEDDriver led;
    cRGBLEDNetObject* object = led.GetNetObject();
    ASSERT_NE(object, nullptr);
    cRecordingNetObject page("LED Page", 4);
    cRecordingNetObject other("LED Other Page", 4);
    for (UWORD p = 0; p < 4; ++p)
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Front Panel RGB LED", UWORD(PARAMETER_BASE + p), "LED Other Page",
                                     UWORD(PARAMETER_BASE + p), false),
            false);
    ASSERT_TRUE(PumpUntilLinked());

    page.Send(LOCAL_CONNECTION_ID, object->GetHandle(), PARAMETER_BASE + 3, QByteArray("\xFF\x00\x00", 3));
    Pump();
    EXPECT_EQ((std::vector<int>{led.GetRed(), led.GetGreen(), led.GetBlue()}), (std::vector<int>{255, 0, 0}));
    page.Send(LOCAL_CONNECTION_ID, object->GetHandle(), PARAMETER_BASE + 1, QByteArray("\x00\x80", 2));
    Pump();
    EXPECT_EQ((std::vector<int>{led.GetRed(), led.GetGreen(), led.GetBlue()}), (std::vector<int>{255, 128, 0}));
    page.Send(LOCAL_CONNECTION_ID, object->GetHandle(), PARAMETER_BASE + 2, QByteArray("\x7F\x40", 2));
    Pump();
    EXPECT_EQ(led.GetBlue(), 0x40) << "the high byte of the word is not a level";
    ASSERT_EQ(other.ReceivedWithMethod(PARAMETER_BASE + 3).size(), 1);
    EXPECT_EQ(other.ReceivedWithMethod(PARAMETER_BASE + 3)[0].data, QByteArray("\xFF\x00\x00", 3));
    ASSERT_EQ(other.ReceivedWithMethod(PARAMETER_BASE + 1).size(), 1);
    EXPECT_EQ(other.ReceivedWithMethod(PARAMETER_BASE + 1)[0].data, QByteArray("\x00\x80", 2));

    for (UWORD p = 0; p < 4; ++p)
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Front Panel RGB LED", UWORD(PARAMETER_BASE + p),
                                                                      "LED Page", UWORD(PARAMETER_BASE + p), true),
                                             false);
    ASSERT_TRUE(PumpUntilLinked());
    struct sCase {
        UWORD parameter;
        char const* word;
    } const cases[] = {{0, "00ff"}, {1, "0080"}, {2, "0040"}};
    for (sCase const& c : cases) {
        auto const synced = page.ReceivedWithMethod(UWORD(PARAMETER_BASE + c.parameter));
        ASSERT_EQ(synced.size(), 1) << c.parameter;
        EXPECT_EQ(synced[0].data.toHex().toStdString(), c.word);
    }
    EXPECT_TRUE(page.ReceivedWithMethod(PARAMETER_BASE + 3).isEmpty());
    EXPECT_TRUE(mLog.HasError("UpdateNewObject needs overloading"));
    std::fclose(mLink);
    mLink = nullptr;
}

} // namespace

}  // namespace test_rgb_led
