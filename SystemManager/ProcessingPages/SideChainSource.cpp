/*
 * Interprets a kind and channel pair that names a key source, and builds the dialog from which one
 * is picked. IsOnUnit is the range test behind Text, which turns a stored pair into a label and
 * reports whether it names a real source. CreatePicker fills one grid per channel kind and marks
 * the cell that matches the current pair. The functions keep no state; what they know comes from
 * the system manager and the arguments.
 */
#include "SystemManager/ProcessingPages/SideChainSource.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/SystemManager.h"

#include <QQmlEngine>

namespace
{
constexpr int COLUMNS = 8, ITEM_WIDTH = 100, ITEM_HEIGHT = 30, WIDTH = 200, HEIGHT = 100;
constexpr int MAX_CHANNEL = 255;   // one byte on the wire
} // namespace

bool nSideChainSource::IsOnUnit(cSystemManager& systemManager, int kind, int channel)
{
    // An unknown kind gets a count of 0, so no channel passes. With 48 inputs, channels 0 to 47
    // pass and 48 fails.
    int const count = kind == INPUT ? systemManager.unitNumberOfInputs()
                                    : kind == ZONE ? systemManager.numberOfZones() : 0;
    return channel >= 0 && channel < count && channel <= MAX_CHANNEL;
}

QString nSideChainSource::Text(cSystemManager& systemManager, QList<int> const& source, int ownKind, int ownChannel,
                               bool* valid)
{
    // valid may be null; it starts as true and is cleared on the two exits that return an empty
    // text.
    if (valid)
        *valid = true;
    if (source.size() < 2) {
        if (valid)
            *valid = false;
        return QString();
    }
    int const kind = source.at(0);
    int const channel = source.at(1);
    // The block's own channel is recognised before the range test and needs no channel backend.
    if (kind == ownKind && channel == ownChannel)
        return QStringLiteral("Self Keyed");
    if (IsOnUnit(systemManager, kind, channel)) {
        // The cast gives both branches a common base pointer type, which the conditional operator
        // needs.
        cChannelStripBackend const* strip = kind == INPUT
                                                ? static_cast<cChannelStripBackend const*>(systemManager.inputChannelBackend(channel))
                                                : systemManager.zoneChannelBackend(channel);
        // A channel in range but without a backend falls through and is reported as not valid.
        if (strip)
            return strip->numberedName();
    }
    if (valid)
        *valid = false;
    return QString();
}

cGridSelectionTabsBackend* nSideChainSource::CreatePicker(cSystemManager& systemManager, QObject* resultObject,
                                                          QString const& title, int ownKind, int ownChannel,
                                                          QList<int> const& current)
{
    // With fewer than two entries, -1 stands for no source; it equals no channel index, so no cell
    // is marked as current.
    int const currentKind = current.size() >= 2 ? current.at(0) : -1;
    int const currentChannel = current.size() >= 2 ? current.at(1) : -1;
    auto* dialog = new cGridSelectionTabsBackend(
        nullptr, GRID_TYPE, cGridSelectionTabsBackend::SINGLE_SELECTION, title, resultObject,
        currentKind != INPUT ? 1 : 0, QStringLiteral("Self Keyed"),
        currentKind == ownKind && currentChannel == ownChannel, ownChannel, ownKind, WIDTH, HEIGHT);
    // QML's garbage collector may delete the dialog once nothing refers to it, so C++ code must
    // not keep the pointer.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::JavaScriptOwnership);

    auto addTab = [&](QString const& tabTitle, int kind, int count, auto strip) {
        cGridSelectionBackend* grid = dialog->AddGrid(tabTitle, COLUMNS, ITEM_WIDTH, ITEM_HEIGHT, QString(), true);
        for (int i = 0; i < count; ++i) {
            cChannelStripBackend const* channel = strip(i);
            // A right half keeps its place as an invisible, empty cell.
            if (!channel || (channel->isStereoRHS() && !channel->isStereoLHS())) {
                grid->AddItem(QString(), false, true, false, i, kind, false);
                continue;
            }
            grid->AddItem(channel->numberedName(), false, true, currentKind == kind && currentChannel == i, i, kind,
                          true);
        }
    };
    addTab(QStringLiteral("Inputs"), INPUT, systemManager.unitNumberOfInputs(),
           [&](int i) -> cChannelStripBackend const* { return systemManager.inputChannelBackend(i); });
    addTab(QStringLiteral("Zones"), ZONE, systemManager.numberOfZones(),
           [&](int i) -> cChannelStripBackend const* { return systemManager.zoneChannelBackend(i); });
    return dialog;
}
