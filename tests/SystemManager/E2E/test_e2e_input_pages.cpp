// The Channels page's inputs through the real main window on an offline ZRX-64: the list of
// input rows, a row's column opening the selected-input form, its controls (mute, fader,
// 48 V, the source picker) reaching the unit's objects, and changes made on the unit showing
// on the open page; a page first opened after the unit's values changed shows them, and stays
// built. Screenshots of the list, the form's panels and the popups.
#include "E2EMainWindow.h"
#include "RecordingNetObject.h"

#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/ParamHub.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include <memory>
#include <vector>

namespace test_e2e_input_pages {

namespace
{

class E2EInputPages : public cE2EMainWindow
{
protected:
    // The offline unit, and the Channels page on its inputs.
    bool OpenInputs()
    {
        return OpenChannelsPage() && WaitShown(QStringLiteral("inputsForm")) &&
               WaitFor([this] { return Row(0) && Row(3); });
    }

    // The row of the list showing that entry (a stereo pair is one entry).
    QQuickItem* Row(int entry) const
    {
        return qobject_cast<QQuickItem*>(Find(QStringLiteral("inputRow%1").arg(entry)));
    }
    bool BackToList()
    {
        return Click(QStringLiteral("exitButton")) && WaitShown(QStringLiteral("inputList"), UI_WAIT_MS);
    }

    cInputChannelBackend* Strip(int input) { return SM().inputChannelBackend(input); }

    static sAudioSource UnitInput(int input)
    {
        cSyscallMessagesPollLocker lock;
        UWORD const handle = gRegistryRouter ? gRegistryRouter->FindHandle(CHANNEL_MAPPER_OBJECT_NAME) : INVALID_HANDLE;
        auto* mapper = handle == INVALID_HANDLE ? nullptr
                                                : dynamic_cast<cChannelMapper*>(gRegistryRouter->GetObject(handle));
        return mapper ? mapper->GetInputChannelSource(UBYTE(input)) : sAudioSource();
    }

};

constexpr int INPUT = 2;   // input 3, fed by its own mic pre

TEST_F(E2EInputPages, TheLevelColumnMutesAndMovesTheUnitsFaderAndFollowsTheUnit)
{
    ASSERT_TRUE(OpenInputs());
    cParamHub* mixer = Mirror("Mixer", 33504);
    cParamHubBoolDriver* mute = mixer->BoolDriverForParam(UWORD(0x7080 + INPUT));
    cParamHubCCDriver* fader = mixer->CCDriverForParam(UWORD(0x7000 + INPUT), 0, 65535, false, false);
    ASSERT_TRUE(WaitFor([mute] { return !mute->value(); }));
    // The list: one row per input, its source and the column heads.
    EXPECT_TRUE(ShowsText("inputRow2", "3:"));
    EXPECT_TRUE(WaitFor([this] { return ShowsText("inputRow2", "Local Input 3"); }));
    EXPECT_TRUE(ShowsText("columnHeads", "XPoint\nRouting"));
    Screenshot(QStringLiteral("inputs_list"));

    ASSERT_TRUE(SelectInputBox(INPUT, QStringLiteral("levelBox")));
    EXPECT_TRUE(WaitShown("levelForm"));
    // The selected column is what the unit's monitor listens to: input 3 after its fader.
    EXPECT_TRUE(WaitFor([this] { return Text("monitorPointText") == QStringLiteral("Monitor Point:\nI/P3(Input 3) Pre Fader"); }))
        << Text("monitorPointText").toStdString();
    Screenshot(QStringLiteral("inputs_selected_level"));

    // "MUTE" mutes the input on the unit, and again un-mutes it.
    ASSERT_TRUE(Click("levelMute"));
    EXPECT_TRUE(WaitFor([mute] { return mute->value(); }));
    ASSERT_TRUE(Click("levelMute"));
    EXPECT_TRUE(WaitFor([mute] { return !mute->value(); }));

    // Dragging the fader's knob up moves the unit's fader up.
    QQuickItem* knob = qvariant_cast<QQuickItem*>(Find("levelFader")->property("knob"));
    ASSERT_NE(knob, nullptr);
    int const before = fader->networkValue();
    QPoint const start = knob->mapToScene(QPointF(knob->width() / 2, knob->height() / 2)).toPoint();
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, start);
    for (int dy = 5; dy <= 60; dy += 5)
        QTest::mouseMove(Window(), start - QPoint(0, dy));
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, start - QPoint(0, 60));
    EXPECT_TRUE(WaitFor([fader, before] { return fader->networkValue() > before; }))
        << before << " -> " << fader->networkValue();
    EXPECT_TRUE(WaitFor([&] { return Strip(INPUT)->faderDriver()->networkValue() == fader->networkValue(); }));

    // A mute made on the unit shows on the open form and in the row above it.
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x7080 + INPUT), QByteArray(1, char(1))));
    EXPECT_TRUE(WaitFor([this] { return Find("levelMute")->property("value").toBool(); }));
    QQuickItem* lamp = In(Find("selectedInputStrip"), QStringLiteral("muteLamp"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->property("color").value<QColor>(), QColor("#b80000"));

    // The heads switch the column; the current column's head goes back to the list.
    ASSERT_TRUE(Click("head7"));
    EXPECT_TRUE(WaitShown("delayPanel"));
    Screenshot(QStringLiteral("inputs_selected_delay"));
    // The name head gives its place to the back button: the row's name block opens the name.
    ASSERT_TRUE(ClickItem(In(Find("selectedInputStrip"), QStringLiteral("nameBox"))));
    EXPECT_TRUE(WaitShown("nameColourEdit"));
    Screenshot(QStringLiteral("inputs_selected_name"));
    ASSERT_TRUE(Click("head10"));
    EXPECT_TRUE(WaitShown("crosspointStrips"));
    Screenshot(QStringLiteral("inputs_selected_xpoint"));
    ASSERT_TRUE(Click("head2"));
    EXPECT_TRUE(WaitShown("gateForm"));
    Screenshot(QStringLiteral("inputs_selected_gate"));
    ASSERT_TRUE(Click("head2"));
    EXPECT_TRUE(WaitShown("inputList"));
    EXPECT_FALSE(Shown("selectedInputForm"));
    EXPECT_TRUE(WaitFor([this] { return Text("monitorPointText") == QStringLiteral("Monitor Point:\nOff"); }))
        << Text("monitorPointText").toStdString();
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

TEST_F(E2EInputPages, TheInputColumnPatchesBothHalvesOfAPairAndSetsPhantomPower)
{
    ASSERT_TRUE(OpenInputs());
    // The unit makes inputs 5/6 a pair: the list shows them as one row.
    ASSERT_TRUE(SendToUnit("Mixer Configuration", 0x1001, QByteArray(32, char(0)).replace(2, 1, QByteArray(1, char(1)))));
    ASSERT_TRUE(WaitFor([this] { return Strip(4)->isStereoLHS() && Row(4) && ShowsText("inputRow4", "5/6:"); }));
    ASSERT_TRUE(WaitFor([this] { return ShowsText("inputRow4", "Local Input 5/6"); }));
    Screenshot(QStringLiteral("inputs_list_pair"));

    ASSERT_TRUE(SelectInputBox(4, QStringLiteral("inputBox")));
    ASSERT_TRUE(WaitShown("inputSource"));
    EXPECT_EQ(Text("sourceButton"), QStringLiteral("Local Input 5/6"));
    EXPECT_TRUE(Shown("stereoModeCombo"));
    Screenshot(QStringLiteral("inputs_selected_input"));

    // "48V" sets phantom power on the pair's two mic pres.
    cParamHubBoolDriver* phantomLeft = Mirror("Unit Analogue Input, Number 05", 6)->BoolDriverForParam(0x1003);
    cParamHubBoolDriver* phantomRight = Mirror("Unit Analogue Input, Number 06", 6)->BoolDriverForParam(0x1003);
    ASSERT_TRUE(Click("phantomToggle"));
    EXPECT_TRUE(WaitFor([&] { return phantomLeft->value() && phantomRight->value(); }));
    EXPECT_TRUE(WaitFor([this] { return Find("phantomToggle")->property("value").toBool(); }));

    // The source picker: local inputs 9/10 patch both halves on the unit's channel mapper.
    ASSERT_TRUE(Click("sourceButton"));
    ASSERT_TRUE(WaitShown("inputGridSelection"));
    EXPECT_TRUE(ShowsText("inputGridSelection", "Select Sources for Input 5/6"));
    Screenshot(QStringLiteral("inputs_source_picker"));
    ASSERT_TRUE(Click("cell4"));   // the fifth pair: 9/10
    EXPECT_TRUE(WaitGone("inputGridSelection"));
    EXPECT_TRUE(WaitFor([] {
        return UnitInput(4) == sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 8) &&
               UnitInput(5) == sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 9);
    })) << int(UnitInput(4).mSourceNumber) << "," << int(UnitInput(5).mSourceNumber);
    EXPECT_TRUE(WaitFor([this] { return Text("sourceButton") == QStringLiteral("Local Input 9/10"); }));

    // A patch made elsewhere (the I/O patch grid patches through the same manager) shows on
    // the open form.
    ASSERT_TRUE(SM().ChannelMapperManager()->SetSourceForPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, 4,
                                                               sAudioSource(AUDIO_SOURCE_SIGNAL_GENERATOR, 2)));
    EXPECT_TRUE(WaitFor([this] { return Text("sourceButton") == QStringLiteral("Sig Gen 3"); }));
    EXPECT_FALSE(Shown("micPreGain"));

    // The level popup, opened as the crossover pages open it.
    QObject* page = Find("channelsPage");
    ASSERT_NE(page, nullptr);
    QVariant none;
    ASSERT_TRUE(QMetaObject::invokeMethod(
        page, "openLevelDialog", Q_RETURN_ARG(QVariant, none),
        Q_ARG(QVariant, QVariant::fromValue<QObject*>(Strip(4)->faderDriver())),
        Q_ARG(QVariant, QVariant::fromValue<QObject*>(Strip(4)->meterPostFaderDriver())),
        Q_ARG(QVariant, QVariant::fromValue<QObject*>(Strip(5)->meterPostFaderDriver())),
        Q_ARG(QVariant, QStringLiteral("Way 1")), Q_ARG(QVariant, QStringLiteral("Level")),
        Q_ARG(QVariant, QVariant::fromValue<QObject*>(Strip(4)->polarityDriver()))));
    EXPECT_TRUE(WaitShown("levelPopup"));
    EXPECT_EQ(Text("levelPopupTitle"), QStringLiteral("Way 1 Level"));
    EXPECT_TRUE(Shown("levelPopupPolarity"));
    Screenshot(QStringLiteral("inputs_level_popup"));
    ASSERT_TRUE(Click("levelPopupClose"));
    EXPECT_TRUE(WaitGone("levelPopup"));

    // The library popup from the tool column of the name column.
    ASSERT_TRUE(ClickItem(In(Find("selectedInputStrip"), QStringLiteral("nameBox"))));
    ASSERT_TRUE(Click("toolsetLibrary"));
    EXPECT_TRUE(WaitShown("libraryPopup"));
    Screenshot(QStringLiteral("inputs_library_popup"));
    ASSERT_TRUE(Click("libraryClose"));
    EXPECT_TRUE(WaitGone("libraryPopup"));

    // Escape goes back to the list.
    QTest::keyClick(Window(), Qt::Key_Escape);
    EXPECT_TRUE(WaitShown("inputList"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

// The Channels page is built when its tab is first selected: values the unit took before
// then, while no page was there to show them, show on the page when it comes.
TEST_F(E2EInputPages, APageFirstOpenedAfterTheUnitChangedShowsTheUnitsValues)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX64Button")));
    EXPECT_FALSE(Shown("channelsPage"));
    cParamHub* mixer = Mirror("Mixer", 33504);
    cParamHubBoolDriver* mute = mixer->BoolDriverForParam(UWORD(0x7080 + INPUT));
    ASSERT_TRUE(WaitFor([mute] { return !mute->value(); }));

    // A mute and a patch made on the unit reach the input's backend first.
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x7080 + INPUT), QByteArray(1, char(1))));
    ASSERT_TRUE(SM().ChannelMapperManager()->SetSourceForPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, INPUT,
                                                               sAudioSource(AUDIO_SOURCE_SIGNAL_GENERATOR, 2)));
    ASSERT_TRUE(WaitFor([this] {
        return Strip(INPUT)->muteSwitchDriver()->value() && Strip(INPUT)->sourceString() == QStringLiteral("Sig Gen 3");
    }, 30000));

    // Opened now, the page shows both.
    ASSERT_TRUE(Click(QStringLiteral("tabChannels")));
    ASSERT_TRUE(WaitShown(QStringLiteral("channelsPage")));
    ASSERT_TRUE(WaitFor([this] { return Row(0) && Row(3); }));
    EXPECT_TRUE(WaitFor([this] { return ShowsText("inputRow2", "Sig Gen 3"); }));
    ASSERT_TRUE(SelectInputBox(INPUT, QStringLiteral("levelBox")));
    EXPECT_TRUE(WaitFor([this] { return Find("levelMute")->property("value").toBool(); }));
    QQuickItem* lamp = In(Find("selectedInputStrip"), QStringLiteral("muteLamp"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->property("color").value<QColor>(), QColor("#b80000"));
    Screenshot(QStringLiteral("inputs_first_opened_after_changes"));

    // Built once, the page stays: another tab and back finds the same page, still on its input.
    QObject* page = Find("channelsPage");
    ASSERT_TRUE(Click(QStringLiteral("tabSystem")));
    ASSERT_TRUE(WaitGone(QStringLiteral("channelsPage")));
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x7080 + INPUT), QByteArray(1, char(0))));
    ASSERT_TRUE(WaitFor([mute] { return !mute->value(); }));
    ASSERT_TRUE(Click(QStringLiteral("tabChannels")));
    ASSERT_TRUE(WaitShown(QStringLiteral("channelsPage")));
    EXPECT_EQ(Find("channelsPage"), page);
    EXPECT_TRUE(WaitFor([this] { return Shown("levelMute") && !Find("levelMute")->property("value").toBool(); }));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace

}  // namespace test_e2e_input_pages
