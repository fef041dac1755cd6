// The source selector's two add pickers (inputs and control groups, presets), the warning
// before a choice that does not fit, and what a choice adds.
#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/GroupBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/ProcessingPages/SourceSelectorBackend.h"
#include "SystemManager/ScenePages/SceneManagerBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

namespace
{
constexpr int COLUMNS = 8, ITEM_WIDTH = 100, ITEM_HEIGHT = 30;
} // namespace

// Each cell carries two numbers, its source type and its index. They come back flattened into the
// list given to gridItemsChosen, so the order of param1 and param2 here must match how that method
// reads them.
cGridSelectionTabsBackend* cSourceSelectorBackend::createAddSourcesGridSelection()
{
    cGridSelectionPicker::sOptions options;
    // ALL_OFF stands where the cells carry a source type. gridItemsChosen relies on it being
    // neither the input nor the group type, so that this choice reaches its last branch.
    options.topLevelChoice = QStringLiteral("All off");
    options.topLevelChoiceParam1 = ALL_OFF;
    options.topLevelChoiceParam2 = 0;
    options.mayNeedConfirm = true;
    cGridSelectionPicker picker(GRID_ADD_SOURCES, cGridSelectionTabsBackend::MULTI_SELECTION,
                                QStringLiteral("Select Inputs/Control Groups to add as sources (copies current "
                                               "names/colours)"),
                                this, options);
    picker.AddTab(QStringLiteral("Inputs"), COLUMNS, ITEM_WIDTH, ITEM_HEIGHT);
    for (int i = 0; i < mSystemManager.unitNumberOfInputs(); ++i) {
        cInputChannelBackend const* strip = mSystemManager.inputChannelBackend(i);
        cGridSelectionPicker::sChannel channel;
        channel.index = i;
        channel.param1 = SOURCE_SELECTOR_INPUT;
        channel.param2 = i;
        // Without a backend the cell is still shown, with the default name and colour, but
        // gridItemsChosen refuses to add it.
        if (strip) {
            channel.name = strip->name();
            channel.colour = strip->colour();
            channel.stereoLeft = strip->isStereoLHS();
            channel.stereoRight = strip->isStereoRHS();
        }
        // Duplicates are stopped here, since gridItemsChosen makes no such check itself before
        // calling addSource.
        channel.selectable = !InputPresentInSources(i);
        picker.AddChannelCell(channel);
    }
    picker.AddTab(QStringLiteral("Control Groups"), COLUMNS, ITEM_WIDTH, ITEM_HEIGHT);
    for (int g = 0; g < CONTROL_GROUPS; ++g) {
        cGroupBackend const* group = mSystemManager.groupBackend(g);
        cGridSelectionPicker::sChannel channel;
        channel.index = g;
        channel.param1 = SOURCE_SELECTOR_GROUP;
        channel.param2 = g;
        if (group) {
            channel.name = group->name();
            channel.colour = group->colour();
        }
        channel.selectable = !GroupPresentInSources(g);
        picker.AddChannelCell(channel);
    }
    return picker.Finish();
}

cGridSelectionTabsBackend* cSourceSelectorBackend::createAddPresetsGridSelection()
{
    // GRID_ADD_PRESETS tells the two pickers' choices apart when they arrive at gridItemsChosen; a
    // preset is a single number there, not a pair.
    cGridSelectionTabsBackend* picker = mSystemManager.createSceneGridSelection(
        QStringLiteral("Select Presets"), this, GRID_ADD_PRESETS, -1, false, false, true, true);
    if (picker)
        picker->setMayNeedConfirm(true);
    return picker;
}

// An empty string means everything fits and no question is needed. With 18 sources listed, a
// sources list of 6 numbers is 3 choices; 18 + 3 exceeds 20, so the text reports 2 available
// slots.
QString cSourceSelectorBackend::shouldConfirmGridItemsChosen(int gridType, QList<int> list)
{
    int const chosen = gridType == GRID_ADD_SOURCES ? list.size() / 2 : list.size();
    if (mCount + chosen <= MAX_SOURCES)
        return QString();
    QString const what = gridType == GRID_ADD_SOURCES ? QStringLiteral("sources") : QStringLiteral("presets");
    // The first arg() fills both %1 markers, the second fills %2.
    return QStringLiteral("\nUnable to add all selected %1, some %1 will not be added\n\n(Available source slots: "
                          "%2)\n\nAdd anyway?")
        .arg(what)
        .arg(MAX_SOURCES - mCount);
}

// Choices are added in list order. When too many were confirmed, the first ones take the free
// slots and addSource ignores the rest.
void cSourceSelectorBackend::gridItemsChosen(int gridType, QList<int> list)
{
    if (gridType == GRID_ADD_SOURCES) {
        QList<cGridSelectionPicker::sChoice> choices;
        // A list that cannot be read as pairs is dropped whole, before any source is added.
        if (!cGridSelectionPicker::ReadChosen(list, 2, choices))
            return;
        for (cGridSelectionPicker::sChoice const& choice : qAsConst(choices)) {
            if (choice.param1 == SOURCE_SELECTOR_INPUT) {
                // Only numbers come back from the picker, so the name and colour are looked up now
                // and reflect the moment of choosing, not of opening the picker.
                cInputChannelBackend const* input = mSystemManager.inputChannelBackend(choice.param2);
                if (!input) {
                    TRACE_ERR("Source selector of zone %d: input %d does not exist; not added", mZone + 1,
                              choice.param2);
                    // One missing input skips only itself; the remaining choices are still added.
                    continue;
                }
                // The source stores the colour index, whereas the picker cell was given colour().
                addSource(SOURCE_SELECTOR_INPUT, UWORD(choice.param2), input->name(), UBYTE(input->colourIndex()));
            } else if (choice.param1 == SOURCE_SELECTOR_GROUP) {
                cGroupBackend const* group = mSystemManager.groupBackend(choice.param2);
                if (!group) {
                    TRACE_ERR("Source selector of zone %d: control group %d does not exist; not added", mZone + 1,
                              choice.param2);
                    continue;
                }
                addSource(SOURCE_SELECTOR_GROUP, UWORD(choice.param2), group->name(), UBYTE(group->colourIndex()));
            } else {
                // "All off" is kept as an input-type source whose number is ALL_OFF, so it needs
                // no backend and gets a fixed name and colour index 0.
                addSource(SOURCE_SELECTOR_INPUT, ALL_OFF, QStringLiteral("Off"), 0);
            }
        }
        return;
    }
    // Here each entry is a zero-based scene index, valid from 0 to 499.
    for (int scene : qAsConst(list)) {
        if (scene < 0 || scene >= SCENES) {
            TRACE_ERR("Source selector of zone %d: preset %d does not exist; not added", mZone + 1, scene);
            continue;
        }
        cSceneManagerBackend* scenes = mSystemManager.sceneManager();
        // With no scene manager the preset is still added, just with an empty name.
        QString const name = scenes ? scenes->sceneNameBackend().sceneNameForIndex(scene) : QString();
        addSource(SOURCE_SELECTOR_PRESET, UWORD(scene), name, 0);
    }
}
