// The selected channel's strip on the Channels page of an offline ZRX-64, used as a new user
// does: a click on any block of the selected input's row switches its panel (as on the zones),
// both tabs go back with "◀ Back" and label their name editors alike, the routing cell says
// how many zones follow the three it names, the inputs list stops at a full page, a value
// field takes typing after one click, and the pickers dim the I/O port and Mirobus inputs the
// unit does not have, naming them unavailable on hover.
#include "E2EMainWindow.h"

#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/ParamHub.h"

namespace test_e2e_channel_strips {

namespace
{

class E2EChannelStrips : public cE2EMainWindow
{
protected:
    QQuickItem* SelectedStrip() const { return Item(QStringLiteral("selectedInputStrip")); }

    // Clicks the centre of a block of the selected input's row.
    bool ClickSelectedBlock(QString const& box) { return ClickItem(In(SelectedStrip(), box)); }

    // One click, press and release with nothing between them, at the item's centre.
    bool ClickOnce(QQuickItem* item)
    {
        if (!item || !Shown(item))
            return false;
        QPoint const at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseMove(Window(), at);
        QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        return true;
    }
    // One click on the value field, then the text typed and Return: true when the click alone
    // gave the field's text input the focus.
    bool ClickOnceAndType(QString const& field, QString const& text)
    {
        QQuickItem* edit = Item(field);
        if (!ClickOnce(edit))
            return false;
        auto* input = edit->property("input").value<QQuickItem*>();
        if (!input || !WaitFor([input] { return input->hasActiveFocus(); }, UI_WAIT_MS))
            return false;
        QMetaObject::invokeMethod(input, "selectAll");
        QTest::keyClick(Window(), Qt::Key_Delete);
        for (QChar const c : text)
            QTest::keyClick(Window(), c.toLatin1());
        QTest::keyClick(Window(), Qt::Key_Return);
        QCoreApplication::processEvents();
        return true;
    }

    // The shown picker's tab of that title, clicked.
    bool OpenPickerTab(QString const& picker, QString const& title)
    {
        QQuickItem* tab = nullptr;
        if (!WaitFor([&] {
                tab = qobject_cast<QQuickItem*>(FindIn(Find(picker), [&](QObject* o) {
                    return o->property("text").toString() == title && QString::fromLatin1(o->metaObject()->className()).contains("TabButton");
                }));
                return Shown(tab);
            }))
            return false;
        return ClickItem(tab);
    }
    // Checks the I/O port cells of the shown picker's grid: dimmed, and a hover on one names
    // it unavailable.
    void ExpectUnavailableCells(QString const& picker, QString const& grid, QString const& label)
    {
        QQuickItem* cells = In(Find(picker), grid);
        ASSERT_NE(cells, nullptr) << grid.toStdString();
        QQuickItem* cell = nullptr;
        ASSERT_TRUE(WaitFor([&] { return Shown(cell = In(cells, QStringLiteral("cell20"))); }));
        QObject* backendCell = cell->property("cell").value<QObject*>();
        ASSERT_NE(backendCell, nullptr);
        EXPECT_TRUE(WaitFor([&] { return backendCell->property("dimmedText").toBool(); }));
        QTest::mouseMove(Window(), cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint());
        EXPECT_TRUE(WaitFor([&] { return Text(QStringLiteral("hoverText")) == label; }))
            << Text(QStringLiteral("hoverText")).toStdString();
    }
};

TEST_F(E2EChannelStrips, ABlockOfTheSelectedInputsRowSwitchesItsPanelAsOnTheZones)
{
    ASSERT_TRUE(OpenChannelsPage());
    ASSERT_TRUE(SelectInputBox(2, QStringLiteral("nameBox")));
    ASSERT_TRUE(WaitShown(QStringLiteral("nameColourEdit")));
    // The back button and the name editor's labels, as on the zones.
    EXPECT_EQ(Text(QStringLiteral("exitButton")), QStringLiteral("\u25C0 Back"));
    EXPECT_TRUE(Shown(QStringLiteral("nameLabel")));
    EXPECT_EQ(Text(QStringLiteral("nameLabel")), QStringLiteral("Name:"));
    EXPECT_EQ(Text(QStringLiteral("colourLabel")), QStringLiteral("Colour:"));
    Screenshot(QStringLiteral("strips_input_name"));

    struct sBlock {
        char const* box;
        char const* panel;
    };
    sBlock const blocks[] = {{"compBox", "compressorForm"}, {"gateBox", "gateForm"},   {"delayBox", "delayPanel"},
                             {"ammBox", "ammManager"},      {"inputBox", "inputSource"}, {"peqBox", "inputPEQForm"},
                             {"levelBox", "levelForm"},     {"xpointBox", "crosspointStrips"},
                             {"nameBox", "nameColourEdit"}};
    QQuickItem* frame = In(SelectedStrip(), QStringLiteral("columnFrame"));
    ASSERT_NE(frame, nullptr);
    for (sBlock const& block : blocks) {
        QQuickItem* box = In(SelectedStrip(), QLatin1String(block.box));
        ASSERT_NE(box, nullptr) << block.box;
        ASSERT_TRUE(ClickSelectedBlock(QLatin1String(block.box))) << block.box;
        EXPECT_TRUE(WaitShown(QLatin1String(block.panel))) << block.box;
        // The frame moves onto the block clicked.
        EXPECT_TRUE(WaitFor([&] { return std::abs(frame->x() + 3 - box->x()) < 0.5; })) << block.box;
        Screenshot(QStringLiteral("strips_input_%1").arg(QLatin1String(block.box)));
    }
    // The block shown clicked again goes back to the list, as the zones' do.
    ASSERT_TRUE(ClickSelectedBlock(QStringLiteral("nameBox")));
    EXPECT_TRUE(WaitShown(QStringLiteral("inputList")));
    EXPECT_FALSE(Shown(QStringLiteral("selectedInputForm")));

    // The zones: the same back button and labels on their name panel.
    ASSERT_TRUE(OpenChannelTab(ZONES_TAB));
    ASSERT_TRUE(SelectZoneBox(0, 0));
    ASSERT_TRUE(WaitShown(QStringLiteral("zoneNameColourEdit")));
    EXPECT_EQ(Text(QStringLiteral("zonesBackButton")), QStringLiteral("\u25C0 Back"));
    QQuickItem* zoneForm = Item(QStringLiteral("selectedZoneForm"));
    EXPECT_TRUE(Shown(In(zoneForm, QStringLiteral("nameLabel"))));
    EXPECT_EQ(In(zoneForm, QStringLiteral("nameLabel"))->property("text").toString(), QStringLiteral("Name:"));
    EXPECT_EQ(In(zoneForm, QStringLiteral("colourLabel"))->property("text").toString(), QStringLiteral("Colour:"));
    Screenshot(QStringLiteral("strips_zone_name"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

// An input routed to five zones with the routing picker: its routing cell shows the first
// three and "+2", in the selected row and in the list.
TEST_F(E2EChannelStrips, TheRoutingCellOfAnInputFeedingFiveZonesSaysTwoMoreFollow)
{
    ASSERT_TRUE(OpenChannelsPage());
    ASSERT_TRUE(SelectInputBox(2, QStringLiteral("xpointBox")));
    ASSERT_TRUE(Click(QStringLiteral("editRoutingButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("inputGridSelection")));
    QObject* picker = Find(QStringLiteral("inputGridSelection"));
    for (int zone = 1; zone <= 5; ++zone) {
        QQuickItem* cell = nullptr;
        ASSERT_TRUE(WaitFor([&] { return Shown(cell = In(picker, QStringLiteral("cell%1").arg(zone))); })) << zone;
        ASSERT_TRUE(ClickItem(cell)) << zone;
    }
    ASSERT_TRUE(ClickItem(In(picker, QStringLiteral("okButton"))));
    ASSERT_TRUE(WaitGone(QStringLiteral("inputGridSelection")));
    QQuickItem* more = In(SelectedStrip(), QStringLiteral("xpointMoreText"));
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(WaitFor([&] { return Shown(more) && more->property("text").toString() == QStringLiteral("+2"); }))
        << more->property("text").toString().toStdString();
    Screenshot(QStringLiteral("strips_input_routed_to_five_zones"));
    ASSERT_TRUE(Click(QStringLiteral("exitButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("inputList")));
    QQuickItem* row = Item(QStringLiteral("inputRow2"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(WaitFor([&] { return Shown(In(row, QStringLiteral("xpointMoreText"))); }));
    EXPECT_EQ(In(row, QStringLiteral("xpointMoreText"))->property("text").toString(), QStringLiteral("+2"));
}

TEST_F(E2EChannelStrips, TheInputsListStopsAtAFullPage)
{
    ASSERT_TRUE(OpenChannelsPage());
    QQuickItem* list = Item(QStringLiteral("inputList"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitFor([&] { return list->property("count").toInt() > 12; }));
    int const rows = list->property("count").toInt();
    // Dragged far up, then the wheel and the down button on top: the last row stands at the
    // bottom of the list, the rows above it fill the page.
    DragItem(list, -4000);
    for (int k = 0; k < 3; ++k) {
        QPoint const at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2)).toPoint();
        QWheelEvent wheel(at, list->window()->mapToGlobal(at), QPoint(), QPoint(0, -1200), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list->window(), &wheel);
    }
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(Click(QStringLiteral("downButton")));
    QQuickItem* last = nullptr;
    ASSERT_TRUE(WaitFor([&] { return Shown(last = Item(QStringLiteral("inputRow%1").arg(rows - 1))); }));
    qreal const contentY = list->property("contentY").toReal();
    qreal const lastBottom = last->y() + last->height() - contentY;
    EXPECT_NEAR(lastBottom, list->height(), 1.0) << "the list scrolled past its end";
    EXPECT_GT(last->y() - contentY, list->height() / 2) << "only the last rows were left at the top";
    Screenshot(QStringLiteral("strips_inputs_list_end"));
    // The up button still steps back from there.
    ASSERT_TRUE(Click(QStringLiteral("upButton")));
    EXPECT_TRUE(WaitFor([&] { return list->property("contentY").toReal() < contentY; }));
}

TEST_F(E2EChannelStrips, OneClickOnAValueFieldTakesTypingAndTheUnitGetsTheValue)
{
    ASSERT_TRUE(OpenChannelsPage());
    // The trim (a gain) on the input panel.
    ASSERT_TRUE(SelectInputBox(2, QStringLiteral("inputBox")));
    cInputChannelBackend* input = SM().inputChannelBackend(2);
    ASSERT_TRUE(WaitShown(QStringLiteral("trimValue")));
    // The field under the pointer shows it is hovered (nothing over the form takes the hover).
    QQuickItem* trim = Item(QStringLiteral("trimValue"));
    QTest::mouseMove(Window(), trim->mapToScene(QPointF(trim->width() / 2, trim->height() / 2)).toPoint());
    EXPECT_TRUE(WaitFor([trim] { return trim->property("hovered").toBool(); }));
    ASSERT_TRUE(ClickOnceAndType(QStringLiteral("trimValue"), QStringLiteral("-4"))) << "one click gave no focus";
    EXPECT_TRUE(WaitFor([&] { return input->trimDriver()->GetNetworkValue() == 0x8000 - 4 * 256; }))
        << std::hex << input->trimDriver()->GetNetworkValue();
    // The compressor's threshold.
    ASSERT_TRUE(ClickSelectedBlock(QStringLiteral("compBox")));
    ASSERT_TRUE(WaitShown(QStringLiteral("compressorThresholdEdit")));
    cParamHubCCDriver* threshold =
        Mirror("Compressor Input Channel 03 - Intermediate", 53)->CCDriverForParam(0x1000, 0, 65535, false, false);
    ASSERT_TRUE(ClickOnceAndType(QStringLiteral("compressorThresholdEdit"), QStringLiteral("-12"))) << "one click gave no focus";
    EXPECT_TRUE(WaitFor([&] { return threshold->networkValue() == 0x8000 - 12 * 256; })) << std::hex << threshold->networkValue();
    // A PEQ band's Q.
    ASSERT_TRUE(ClickSelectedBlock(QStringLiteral("peqBox")));
    ASSERT_TRUE(Click(QStringLiteral("peqBandButton1")));
    ASSERT_TRUE(WaitShown(QStringLiteral("peqQEdit")));
    // A bell band's Q row comes in above the gain: the click waits for the rows to settle.
    EXPECT_TRUE(WaitFor([this] {
        QQuickItem* q = Item(QStringLiteral("peqQEdit"));
        QQuickItem* gain = Item(QStringLiteral("peqGainEdit"));
        return q && gain && q->mapToScene(QPointF()).y() + q->height() <= gain->mapToScene(QPointF()).y();
    }));
    ASSERT_TRUE(ClickOnceAndType(QStringLiteral("peqQEdit"), QStringLiteral("4"))) << "one click gave no focus";
    EXPECT_TRUE(WaitFor([&] { return Item(QStringLiteral("peqQEdit"))->property("displayText").toString() == QStringLiteral("4.00"); }))
        << Item(QStringLiteral("peqQEdit"))->property("displayText").toString().toStdString();
    Screenshot(QStringLiteral("strips_value_typed_after_one_click"));
}

TEST_F(E2EChannelStrips, ThePickersDimTheIOPortAndMirobusInputsTheUnitHasNot)
{
    ASSERT_TRUE(OpenChannelsPage());
    // The source picker.
    ASSERT_TRUE(SelectInputBox(2, QStringLiteral("inputBox")));
    ASSERT_TRUE(Click(QStringLiteral("sourceButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("inputGridSelection")));
    ASSERT_TRUE(OpenPickerTab(QStringLiteral("inputGridSelection"), QStringLiteral("I/O Port Inputs")));
    QObject* picker = Find(QStringLiteral("inputGridSelection"));
    int ioTab = -1;
    ASSERT_TRUE(WaitFor([&] {
        for (int k = 0; k < 6; ++k)
            if (Shown(In(picker, QStringLiteral("grid%1").arg(k))))
                ioTab = k;
        return ioTab >= 0;
    }));
    ExpectUnavailableCells(QStringLiteral("inputGridSelection"), QStringLiteral("grid%1").arg(ioTab),
                           QStringLiteral("I/O Port Input 21: Unavailable"));
    Screenshot(QStringLiteral("strips_source_picker_unavailable"));
    // The Mirobus inputs of a unit with no expander, alike.
    ASSERT_TRUE(OpenPickerTab(QStringLiteral("inputGridSelection"), QStringLiteral("Mirobus Inputs")));
    ASSERT_TRUE(WaitFor([&] { return !Shown(In(picker, QStringLiteral("grid%1").arg(ioTab))); }));
    int mirobusTab = -1;
    ASSERT_TRUE(WaitFor([&] {
        for (int k = 0; k < 6; ++k)
            if (Shown(In(picker, QStringLiteral("grid%1").arg(k))))
                mirobusTab = k;
        return mirobusTab >= 0;
    }));
    ExpectUnavailableCells(QStringLiteral("inputGridSelection"), QStringLiteral("grid%1").arg(mirobusTab),
                           QStringLiteral("Mirobus Input 21: Unavailable"));
    ASSERT_TRUE(Click(QStringLiteral("cancelButton")));
    ASSERT_TRUE(WaitGone(QStringLiteral("inputGridSelection")));

    // The insert return picker.
    ASSERT_TRUE(ClickSelectedBlock(QStringLiteral("insertABox")));
    ASSERT_TRUE(WaitShown(QStringLiteral("insertForm")));
    ASSERT_TRUE(Click(QStringLiteral("insertReturnButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("inputGridSelection")));
    ASSERT_TRUE(OpenPickerTab(QStringLiteral("inputGridSelection"), QStringLiteral("I/O Port Inputs")));
    ioTab = -1;
    ASSERT_TRUE(WaitFor([&] {
        for (int k = 0; k < 6; ++k)
            if (Shown(In(picker, QStringLiteral("grid%1").arg(k))))
                ioTab = k;
        return ioTab >= 0;
    }));
    ExpectUnavailableCells(QStringLiteral("inputGridSelection"), QStringLiteral("grid%1").arg(ioTab),
                           QStringLiteral("I/O Port Input 21: Unavailable"));
    Screenshot(QStringLiteral("strips_return_picker_unavailable"));
}

} // namespace

}  // namespace test_e2e_channel_strips
