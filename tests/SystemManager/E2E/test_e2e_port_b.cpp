// The I/O port page of the real main window with an offline ZRX-16: the unit's empty slot shows
// no card; a MADI card reported by the slot brings up its page, which shows the links' state as
// the card's own driver reads it from the simulated slot, and whose sample-rate choice reaches
// the card's receive mode; every card the test fixtures' simulated slot can hold then shows its
// own page. A card's id is read from the simulated slot by the unit's own slot reader and
// travels to the page's backend as a message through the registry, as the discovery object's
// link carries it.
#include "E2EMainWindow.h"
#include "SimulatedOptionCards.h"

#include "SystemManager/ParamHub.h"
#include "SystemManager/StatusPages/PortBBackend.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusMADIMk2Driver.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusMADINetObject.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusManager.h"
#include "UnitFirmware/Core/SPIMasterBase.h"

#include <gtest/gtest.h>

namespace test_e2e_port_b {

namespace {

// A card as the page shows it: the item that shows, and a text shown in it.
struct sCardPage {
    UBYTE Id;
    char const* Page;
    char const* Shown;
};

// Every kind of card the simulated slot knows, the ids the backend names differently, and the
// two ways a slot reads as empty (nothing answers; an id line of all ones).
sCardPage const CARDS[] = {
    {0, "ioPortNoCardText", "No I/O Port Card Fitted"},
    {32, "ioPortCardText", "I/O Port Card Fitted: Dante 64x64 (Not supported)"},
    {33, "danteCardPage", "Waves Option Card"},
    {34, "ioPortCardText", "I/O Port Card Fitted: Dante Brooklyn II (Not supported)"},
    {35, "danteCardPage", "Waves V2 Option Card"},
    {36, "danteCardPage", "Dante 64x64 V2 Option Card"},
    {37, "danteCardPage", "Dante 128x128 V2 Option Card"},
    {38, "danteCardPage", "Dante 64x64 V3 Option Card"},
    {39, "danteCardPage", "Dante 32x32 V3 Option Card"},
    {40, "mirobusTitle", "Mirobus Option Card"},
    {41, "mirobusTitle", "Mirobus Option Card"},
    {42, "madiCardPage", "MADI Option Card"},
    {50, "ioPortCardText", "I/O Port Card Fitted: Unknown"},
    {63, "ioPortNoCardText", "No I/O Port Card Fitted"},
};
char const* const PAGES[] = {"ioPortNoCardText", "ioPortCardText", "danteCardPage", "madiCardPage", "mirobusTitle"};

class E2EPortB : public cE2EMainWindow
{
protected:
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mMADICard.reset();
        }
        mStore.reset();
        cE2EMainWindow::TearDown();
    }
    // A MADI card's driver and object over its own simulated slot, beside the offline unit as
    // the unit builds them with the card fitted.
    void FitMADICard()
    {
        mStore = std::make_unique<cNonVolatileStorageManager>(QDir(TmpDir()).filePath(QStringLiteral("madi.bin")),
                                                              0x10000, true, true);
        cSyscallMessagesPollLocker lock;
        mMADICard = std::make_unique<cPortBPlusMADIMk2Driver>(&mMADISlot, SPI_CS_6, SPI_CS_7);
        mMADICard->SetupCard();
        mMADICard->CreateNetObjects(*mStore);
    }
    // The named lamp of a link's column of the MADI page.
    QQuickItem* Lamp(int link, QString const& status) const
    {
        QObject* column = FindIn(Window(), [link](QObject* o) {
            auto* backend = o->objectName() == QLatin1String("madiLinkStatus")
                                ? o->property("madiLinkBackend").value<QObject*>()
                                : nullptr;
            return backend && backend->property("linkNumber").toInt() == link;
        });
        return In(column, QStringLiteral("madiLamp_") + status);
    }
    // The id the unit's slot reader finds on a simulated slot holding that card (the reader
    // is the unit's start-up sequence; its own discovery object keeps out of the registry, the
    // unit's holds the name), sent to the port-B backend as the unit's discovery object sends
    // it. The id line's top bits are not part of the id.
    UBYTE SlotReports(UBYTE card)
    {
        cSimulatedOptionCardSlot slot(card);
        UBYTE id = 0;
        {
            cSyscallMessagesPollLocker lock;
            cPortBPlusManager reader(nullptr, &slot, SPI_CS_5, SPI_CS_6, SPI_CS_7, nullptr, nullptr);
            id = reader.GetCardId();
        }
        EXPECT_TRUE(SendToUnit(cPortBBackend::NAME, cPortBBackend::CARD_ID, Byte(id)));
        return id;
    }
    bool PageShows(sCardPage const& card)
    {
        return WaitFor([&] { return SM().portBBackend()->optionCardID() == card.Id && Shown(card.Page); }, 10000) &&
               WaitFor([&] { return ShowsText(card.Page, card.Shown); }, UI_WAIT_MS);
    }

    cSimulatedOptionCardSlot mMADISlot{42};
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cPortBPlusMADIMk2Driver> mMADICard;
};

TEST_F(E2EPortB, TheIOPortPageFollowsTheCardInTheSlot)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX16Button")));
    ASSERT_TRUE(Click("tabConfigure"));
    ASSERT_TRUE(Click("configureTabIOPort"));
    ASSERT_TRUE(WaitShown("ioPortNoCardText"));
    EXPECT_TRUE(ShowsText("ioPortNoCardText", "No I/O Port Card Fitted"));

    // Link 1 carries 56 channels with signal, clock, stream lock and stream OK; link 2 has a
    // symbol error.
    FitMADICard();
    mMADISlot.mMADIStatus[0] = 0x0D38;
    mMADISlot.mMADIStatus[1] = 0x0080;
    {
        cSyscallMessagesPollLocker lock;
        mMADICard->TickEvent();
    }
    EXPECT_EQ(SlotReports(42), 42);
    ASSERT_TRUE(WaitShown("madiCardPage"));
    EXPECT_FALSE(Shown("ioPortNoCardText"));
    EXPECT_TRUE(ShowsText("madiCardPage", "MADI Option Card"));
    EXPECT_TRUE(ShowsText("madiCardPage", "Link 1"));
    EXPECT_TRUE(ShowsText("madiCardPage", "Link 2"));
    ASSERT_TRUE(WaitForBuilder());
    for (char const* status : {"signalStatus", "clockStatus", "streamLockStatus", "streamOKStatus"}) {
        ASSERT_NE(Lamp(0, status), nullptr) << status;
        EXPECT_TRUE(WaitFor([&] { return Lamp(0, status)->property("lit").toBool(); }, 10000)) << status;
        EXPECT_FALSE(Lamp(1, status)->property("lit").toBool()) << status;
    }
    EXPECT_TRUE(WaitFor([this] { return Lamp(1, "symbolErrorStatus")->property("lit").toBool(); }, 10000));
    EXPECT_FALSE(Lamp(0, "symbolErrorStatus")->property("lit").toBool());
    EXPECT_TRUE(ShowsText("madiCardPage", "56"));
    QQuickItem* rate = Item("madiSampleRate");
    ASSERT_NE(rate, nullptr);
    // "96k SMUX", the middle of three, is receive mode 2: on the card and in its control byte.
    ASSERT_TRUE(ClickItem(rate, QPointF(rate->width() / 2, rate->height() / 2)));
    cMADIBackend* madi = SM().portBBackend()->MADIBackend();
    ASSERT_NE(madi, nullptr);
    EXPECT_TRUE(WaitFor([madi] { return madi->RxModeDriver()->value() == 2; }, UI_WAIT_MS));
    // The card takes the mode on the message-poll thread.
    EXPECT_TRUE(WaitFor(
        [this] {
            cSyscallMessagesPollLocker lock;
            return mMADICard->GetMADINetObject()->GetRxMode() == 2;
        },
        10000));
    {
        cSyscallMessagesPollLocker lock;
        EXPECT_EQ(mMADICard->GetControlByte(cPortBPlusMADIMk2Driver::RX_MODE_CONTROL), 0xF0);
    }
    Screenshot(QStringLiteral("io_port_madi"));

    EXPECT_EQ(SlotReports(32), 32);
    ASSERT_TRUE(WaitShown("ioPortCardText"));
    EXPECT_TRUE(ShowsText("ioPortCardText", "I/O Port Card Fitted: Dante 64x64 (Not supported)"));
    EXPECT_FALSE(Shown("madiCardPage"));

    // Every card, each showing its page and no other.
    for (sCardPage const& card : CARDS) {
        SCOPED_TRACE(int(card.Id));
        ASSERT_EQ(SlotReports(card.Id), card.Id);
        ASSERT_TRUE(PageShows(card)) << "shown: " << SM().portBBackend()->optionCardText().toStdString();
        for (char const* page : PAGES)
            if (QLatin1String(page) != QLatin1String(card.Page))
                EXPECT_FALSE(Shown(QString::fromLatin1(page))) << page;
        if (QLatin1String(card.Page) == QLatin1String("danteCardPage"))
            EXPECT_TRUE(ShowsText("danteCardPage", "Internal Network Bridge"));
        if (card.Id == 36)
            Screenshot(QStringLiteral("io_port_dante"));
        if (card.Id == 40) {
            EXPECT_TRUE(WaitFor([this] { return ShowsText("ioPortMirobusLoader", "No devices present"); }, UI_WAIT_MS));
            Screenshot(QStringLiteral("io_port_mirobus"));
        }
        if (card.Id == 50)
            Screenshot(QStringLiteral("io_port_other_card"));
    }
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace
} // namespace test_e2e_port_b
