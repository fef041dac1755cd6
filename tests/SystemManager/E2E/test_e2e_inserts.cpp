// The insert page in the main window of an offline ZRX-16 run from the connect page: input 3's
// insert A box on the Channels page opens its insert tab, and a send, a return and an unassign
// made there with the mouse end in the unit's router, and the box follows them.
#include "E2EMainWindow.h"

#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

namespace test_e2e_inserts {


namespace
{

class E2EInserts : public cE2EMainWindow
{
protected:
    static sAudioSource UnitPatch(int type, int index)
    {
        cSyscallMessagesPollLocker lock;
        UWORD const handle = gRegistryRouter ? gRegistryRouter->FindHandle(CHANNEL_MAPPER_OBJECT_NAME) : INVALID_HANDLE;
        auto* mapper = handle == INVALID_HANDLE ? nullptr
                                                : dynamic_cast<cChannelMapper*>(gRegistryRouter->GetObject(handle));
        sAudioSource const* table = mapper ? mapper->GetPatchTable(type) : nullptr;
        return table ? table[index] : sAudioSource(AUDIO_SOURCE_NONE, 0xFFFF);
    }
    static bool UnitHolds(int type, int index, sAudioSource source)
    {
        return WaitFor([&] { return UnitPatch(type, index) == source; }, UI_WAIT_MS);
    }

    // Input 3's row on the Channels page, once linked, and its insert A column.
    bool OpenInsertA()
    {
        if (!RunOffline(QStringLiteral("runOfflineZRX16Button")) || !Click(QStringLiteral("tabChannels")) ||
            !WaitShown(QStringLiteral("inputsForm")))
            return false;
        QQuickItem* row = nullptr;
        if (!WaitFor([&] { return (row = Item(QStringLiteral("inputRow2"))) && row->property("linked").toBool(); }))
            return false;
        mRow = row;
        QQuickItem* box = In(row, QStringLiteral("insertABox"));
        if (!box || !Shown(box))
            return false;
        Screenshot(QStringLiteral("channels_inputs_insert_boxes"));
        QPointF const centre = box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
        QTest::mouseMove(box->window(), centre.toPoint());
        QTest::mouseClick(box->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
        return WaitShown(QStringLiteral("selectedInputForm")) && WaitShown(QStringLiteral("insertForm"));
    }

    // Moves the mouse over the item before clicking it, as a hand does (the buttons take a
    // click that follows a hover).
    bool HoverAndClick(QString const& name)
    {
        QQuickItem* item = nullptr;
        if (!WaitFor([&] { return (item = Item(name)) && Shown(item) && item->isEnabled(); }, UI_WAIT_MS))
            return false;
        QPointF const centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseMove(item->window(), centre.toPoint());
        QCoreApplication::processEvents();
        return Click(name);
    }
    QQuickItem* mRow = nullptr;
};

TEST_F(E2EInserts, ASendAndAReturnChosenWithTheMouseReachTheUnitAndUnassignClearsThem)
{
    ASSERT_TRUE(OpenInsertA());
    EXPECT_EQ(Text(QStringLiteral("insertSendButton")), QStringLiteral("Unassigned"));
    EXPECT_FALSE(Item(QStringLiteral("insertUnassignButton"))->isEnabled());
    Screenshot(QStringLiteral("channels_insert_page_unassigned"));

    // The send: local output 3, the third cell of the first tab. The unit's zones feed the
    // local outputs, so the picker warns first.
    ASSERT_TRUE(HoverAndClick(QStringLiteral("insertSendButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("inputGridSelection")));
    EXPECT_EQ(Text(QStringLiteral("title")), QStringLiteral("Insert A Send for Input 3\n(*: currently assigned elsewhere)"));
    Screenshot(QStringLiteral("channels_insert_send_picker"));
    ASSERT_TRUE(HoverAndClick(QStringLiteral("cell2")));
    ASSERT_TRUE(WaitShown(QStringLiteral("confirmButtons")));
    Screenshot(QStringLiteral("channels_insert_send_confirm"));
    ASSERT_TRUE(ConfirmInPicker());
    EXPECT_TRUE(UnitHolds(cChannelMapperBase::LOCAL_OUTPUT_PATCH, 2, sAudioSource(AUDIO_SOURCE_INPUT_INSERT_SEND_A, 2)));
    EXPECT_TRUE(WaitFor([&] { return Text(QStringLiteral("insertSendButton")) == QStringLiteral("Local Output 3"); }, UI_WAIT_MS));

    // The return: local input 5.
    ASSERT_TRUE(WaitGone(QStringLiteral("inputGridSelection")));
    ASSERT_TRUE(HoverAndClick(QStringLiteral("insertReturnButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("inputGridSelection")));
    Screenshot(QStringLiteral("channels_insert_return_picker"));
    ASSERT_TRUE(HoverAndClick(QStringLiteral("cell4")));
    EXPECT_TRUE(UnitHolds(cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH, 2, sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 4)));
    EXPECT_TRUE(WaitFor([&] { return Text(QStringLiteral("insertReturnButton")) == QStringLiteral("Local Input 5"); }, UI_WAIT_MS));
    ASSERT_TRUE(WaitGone(QStringLiteral("inputGridSelection")));
    Screenshot(QStringLiteral("channels_insert_page_assigned"));
    // The strip's box shows both ends patched.
    QQuickItem* image = In(Find(QStringLiteral("selectedInputStrip")), QStringLiteral("insertBoxImage"));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(WaitFor([&] { return image->property("source").toString() == QStringLiteral("qrc:/InsertAssigned.png"); }, UI_WAIT_MS))
        << image->property("source").toString().toStdString();

    // Unassign, confirmed.
    ASSERT_TRUE(HoverAndClick(QStringLiteral("insertUnassignButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("insertUnassignConfirm")));
    Screenshot(QStringLiteral("channels_insert_unassign_confirm"));
    ASSERT_TRUE(HoverAndClick(QStringLiteral("okButton")));
    EXPECT_TRUE(UnitHolds(cChannelMapperBase::LOCAL_OUTPUT_PATCH, 2, sAudioSource()));
    EXPECT_TRUE(UnitHolds(cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH, 2, sAudioSource()));
    EXPECT_TRUE(WaitFor([&] { return Text(QStringLiteral("insertSendButton")) == QStringLiteral("Unassigned"); }, UI_WAIT_MS));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace

}  // namespace test_e2e_inserts
