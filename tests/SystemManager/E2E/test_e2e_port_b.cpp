// The I/O port page of the real main window with an offline ZRX-16: the unit's empty slot shows
// no card; a MADI card reported by the slot brings up its page, whose sample-rate choice sets
// the card's receive mode; a card reported later still changes the page.
#include "E2EMainWindow.h"

#include "SystemManager/ParamHub.h"
#include "SystemManager/StatusPages/PortBBackend.h"

#include <gtest/gtest.h>

namespace test_e2e_port_b {

namespace {

class E2EPortB : public cE2EMainWindow
{
protected:
    // A card id as the unit's discovery object reports it, on the message-poll thread.
    void SlotReports(int id)
    {
        cTWNetMessage message(1);
        message.SetLength(1);
        message.SetDataBufferUBYTE(UBYTE(id), 0);
        message.mMethod = cPortBBackend::CARD_ID;
        cSyscallMessagesPollLocker lock;
        SM().portBBackend()->EntrypointMessage(message);
    }
};

TEST_F(E2EPortB, TheIOPortPageFollowsTheCardInTheSlot)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX16Button")));
    ASSERT_TRUE(Click("tabConfigure"));
    ASSERT_TRUE(Click("configureTabIOPort"));
    ASSERT_TRUE(WaitShown("ioPortNoCardText"));
    EXPECT_TRUE(ShowsText("ioPortNoCardText", "No I/O Port Card Fitted"));

    SlotReports(42);
    ASSERT_TRUE(WaitShown("madiCardPage"));
    EXPECT_FALSE(Shown("ioPortNoCardText"));
    EXPECT_TRUE(ShowsText("madiCardPage", "MADI Option Card"));
    EXPECT_TRUE(ShowsText("madiCardPage", "Link 1"));
    EXPECT_TRUE(ShowsText("madiCardPage", "Link 2"));
    QQuickItem* rate = Item("madiSampleRate");
    ASSERT_NE(rate, nullptr);
    // "96k SMUX", the middle of three, is receive mode 2.
    ASSERT_TRUE(ClickItem(rate, QPointF(rate->width() / 2, rate->height() / 2)));
    cMADIBackend* madi = SM().portBBackend()->MADIBackend();
    ASSERT_NE(madi, nullptr);
    EXPECT_TRUE(WaitFor([madi] { return madi->RxModeDriver()->value() == 2; }, 5000));

    SlotReports(32);
    ASSERT_TRUE(WaitShown("ioPortCardText"));
    EXPECT_TRUE(ShowsText("ioPortCardText", "I/O Port Card Fitted: Dante 64x64 (Not supported)"));
    EXPECT_FALSE(Shown("madiCardPage"));
}

} // namespace
} // namespace test_e2e_port_b
