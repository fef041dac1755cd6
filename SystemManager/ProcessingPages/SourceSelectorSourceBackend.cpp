// One source of a zone's source selector: its local copy of the slot, the on-level driver,
// its label and the picker that gives it another channel.
#include "SystemManager/ProcessingPages/SourceSelectorSourceBackend.h"

#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/GroupBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/ProcessingPages/SourceSelectorBackend.h"
#include "SystemManager/ScenePages/SceneManagerBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <algorithm>

cSourceSelectorOnLevelAdapter::cSourceSelectorOnLevelAdapter(cSourceSelectorSourceBackend& source)
    : cAdaptingCCDriver(LEVEL_MIN, LEVEL_MAX, false, nullptr), mSource(source)
{
    // The driver keeps no level of its own: GetValue reads the source, so this relay tells the
    // bound edit that a new value is there to be read.
    connect(&source, &cSourceSelectorSourceBackend::onLevelChanged, this,
            &cSourceSelectorOnLevelAdapter::networkValueChanged);
}

int cSourceSelectorOnLevelAdapter::GetValue() const { return mSource.onLevel(); }

// setOnLevel does not check the range, so it is held here: with the limits given at construction,
// 40000 goes on as 35328.
void cSourceSelectorOnLevelAdapter::SetValue(int value) { mSource.setOnLevel(std::clamp(value, min(), max())); }

// The adapter is made last, when the QObject base it connects to and the level it reads are
// already set.
cSourceSelectorSourceBackend::cSourceSelectorSourceBackend(cSystemManager& systemManager,
                                                           cSourceSelectorBackend& selector, int index, int zone,
                                                           QString const& name, int colour, UWORD onLevel, int type,
                                                           UWORD number)
    : cQObjectCppOwned(&systemManager),
      mSystemManager(systemManager),
      mSelector(selector),
      mIndex(index),
      mZone(zone),
      mName(name),
      mColour(colour),
      mOnLevel(onLevel),
      mType(type),
      mNumber(number),
      mOnLevelAdapter(new cSourceSelectorOnLevelAdapter(*this))
{
    // A preset's label is its scene's name, which the unit's headers bring after the source
    // is made and which changes with every rename.
    auto followSceneNames = [this] {
        // The earlier connection is dropped first, so that a replaced scene manager is not
        // followed alongside the new one. On the first run the handle is empty and this does
        // nothing.
        disconnect(mSceneNamesConnection);
        if (cSceneManagerBackend* scenes = mSystemManager.sceneManager())
            mSceneNamesConnection = connect(scenes, &cSceneManagerBackend::sceneNamesChanged, this, [this] {
                // The type is tested when the signal comes, not when connecting, because
                // SetChannelLocal can turn an input source into a preset later.
                if (mType >= SOURCE_SELECTOR_PRESET)
                    emit channelChanged();
            });
    };
    connect(&systemManager, &cSystemManager::sceneManagerChanged, this, followSceneNames);
    // Called once by hand for a scene manager that is there already; the connection above only
    // covers later changes.
    followSceneNames();
}

// The adapter holds a reference to this source, so it goes while the source's members still exist.
cSourceSelectorSourceBackend::~cSourceSelectorSourceBackend() { delete mOnLevelAdapter; }

// Only the number decides; the type is not looked at.
bool cSourceSelectorSourceBackend::channelOff() const { return mNumber == cSourceSelectorBackend::ALL_OFF; }

QString cSourceSelectorSourceBackend::channelName() const
{
    // Tested before the type, so that the "all off" number never reaches the lookups below as if
    // it were a real channel.
    if (channelOff())
        return QStringLiteral("All Off");
    if (mType == SOURCE_SELECTOR_GROUP) {
        // The number is checked against the group count before the lookup; one out of range takes
        // the same traced, empty path as a missing group.
        cGroupBackend const* group = mNumber < cSourceSelectorBackend::CONTROL_GROUPS
                                         ? mSystemManager.groupBackend(mNumber)
                                         : nullptr;
        if (!group) {
            TRACE_ERR("Source Control Group Channel invalid (%d)", int(mNumber));
            return QString();
        }
        // Numbers are stored from 0 and shown from 1: group 0 named "Band" reads "1: Band". The
        // name is appended rather than passed to arg(), so a percent sign in it stays as typed.
        return QStringLiteral("%1: ").arg(mNumber + 1) + group->name();
    }
    if (mType >= SOURCE_SELECTOR_PRESET) {
        cSceneManagerBackend* scenes = mSystemManager.sceneManager();
        // Until there is a scene manager the label is the number alone, "3: " for preset 2;
        // followSceneNames has it read again when scene names arrive.
        return scenes ? scenes->sceneNameBackend().sceneLabelForIndex(mNumber)
                      : QStringLiteral("%1: ").arg(mNumber + 1);
    }
    cInputChannelBackend const* input = mSystemManager.inputChannelBackend(mNumber);
    if (!input) {
        TRACE_ERR("Source Input Channel invalid (%d)", int(mNumber));
        return QString();
    }
    return cGridSelectionPicker::ChannelLabel(mNumber, input->name(), input->isStereoLHS());
}

// ---- from the user

void cSourceSelectorSourceBackend::setName(QString const& name)
{
    if (name == mName)
        return;
    mSelector.setSourceName(mIndex, name);
    // The selector hands the stored (fitted) text back through SetNameLocal; a slot it refused
    // leaves the item as it was.
}

void cSourceSelectorSourceBackend::setColourIndex(int colour)
{
    if (colour == mColour)
        return;
    mSelector.setSourceColourIndex(mIndex, colour);
}

void cSourceSelectorSourceBackend::setOnLevel(int level)
{
    // An unchanged level goes no further. mOnLevel is not written here; it changes only through
    // SetOnLevelLocal.
    if (level == mOnLevel)
        return;
    mSelector.setSourceOnLevel(mIndex, level);
}

// ---- locally

void cSourceSelectorSourceBackend::SetIndex(int index)
{
    // Not a property: a list model's items cannot have "index" as a role.
    mIndex = index;
}

void cSourceSelectorSourceBackend::SetNameLocal(QString const& name)
{
    if (name == mName)
        return;
    mName = name;
    emit nameChanged();
}

void cSourceSelectorSourceBackend::SetColourLocal(int colour)
{
    if (colour == mColour)
        return;
    mColour = colour;
    emit colourIndexChanged();
}

void cSourceSelectorSourceBackend::SetOnLevelLocal(UWORD level)
{
    // There is no test for an equal value, unlike for the name and colour, so the driver is told
    // to read again after each call.
    mOnLevel = level;
    emit onLevelChanged();
}

void cSourceSelectorSourceBackend::SetChannelLocal(int type, UWORD number)
{
    // Both halves are stored before the single signal, because channelName and the other channel
    // properties read them as a pair.
    mType = type;
    mNumber = number;
    emit channelChanged();
}

void cSourceSelectorSourceBackend::setChannel(int type, int number)
{
    // Checked while the number is still an int: the cast below would turn 65536 into 0, a
    // different channel.
    if (!mSelector.IsValidChannel(type, number)) {
        TRACE_ERR("Source %d of zone %d: channel %d of type %d does not exist; ignored", mIndex + 1, mZone + 1, number,
                  type);
        return;
    }
    SetChannelLocal(type, UWORD(number));
}

// ---- the channel picker

cGridSelectionTabsBackend* cSourceSelectorSourceBackend::createSourceSelectGrid()
{
    constexpr int COLUMNS = 8;
    // The grid offered follows the source's present type, so picking moves it to another channel
    // of the same kind.
    if (mType >= SOURCE_SELECTOR_PRESET)
        return mSystemManager.createSceneGridSelection(QStringLiteral("Select Preset for Source ") + mName, this,
                                                       GRID_PRESET, mNumber, false, false, true, false);
    bool const input = mType == SOURCE_SELECTOR_INPUT;
    cGridSelectionPicker picker(input ? GRID_INPUT : GRID_GROUP, cGridSelectionTabsBackend::SINGLE_SELECTION,
                                (input ? QStringLiteral("Select Channel for Source ")
                                       : QStringLiteral("Select Control Group for Source ")) +
                                    mName,
                                this);
    if (input) {
        picker.AddTab(QStringLiteral("Inputs"), COLUMNS, 100, 30);
        for (int i = 0; i < mSystemManager.unitNumberOfInputs(); ++i) {
            cInputChannelBackend const* strip = mSystemManager.inputChannelBackend(i);
            cGridSelectionPicker::sChannel channel;
            channel.index = i;
            // The number from 0 travels in param1, which gridItemChosen passes on as the channel.
            channel.param1 = i;
            channel.param2 = 0;
            // An input without a backend still gets its cell, so the grid keeps one cell for each
            // input number.
            if (strip) {
                channel.name = strip->name();
                channel.colour = strip->colour();
                channel.stereoLeft = strip->isStereoLHS();
                channel.stereoRight = strip->isStereoRHS();
            }
            channel.highlighted = i == mNumber;
            // An input the selector already lists cannot be picked again; the control groups below
            // follow the same rule.
            channel.selectable = !mSelector.InputPresentInSources(i);
            picker.AddChannelCell(channel);
        }
    } else {
        picker.AddTab(QStringLiteral("Control Groups"), COLUMNS, 74, 25);
        for (int g = 0; g < cSourceSelectorBackend::CONTROL_GROUPS; ++g) {
            cGridSelectionBackendItem* cell = picker.AddCell(QString::number(g + 1), false,
                                                             !mSelector.GroupPresentInSources(g), g == mNumber, g, 0);
            if (cGroupBackend const* group = mSystemManager.groupBackend(g); cell && group)
                cell->setBorderColour(group->colour());
        }
    }
    return picker.Finish();
}

void cSourceSelectorSourceBackend::gridItemChosen(int gridType, int param1, int)
{
    // Any grid other than the input and group ones counts as the preset grid.
    int const type = gridType == GRID_INPUT ? SOURCE_SELECTOR_INPUT
                                            : gridType == GRID_GROUP ? SOURCE_SELECTOR_GROUP : SOURCE_SELECTOR_PRESET;
    // The choice goes to the selector by slot index, and nothing is stored here. mIndex must
    // therefore be kept current through SetIndex when slots move.
    mSelector.setSourceChannel(mIndex, type, param1);
}
