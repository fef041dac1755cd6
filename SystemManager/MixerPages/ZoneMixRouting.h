#pragma once
// What feeds a zone's mix: the picker that shows, on one tab each, the inputs, the zones and
// the echo cancellers' returns routed into the zone, and the changes it reports. Any number
// of sources are switched on or off in one go; only the crosspoints whose state changed are
// sent, through the assign drivers the system manager's mixer hubs hold (the assigns hub's
// tables), on the next action tick.
//
// For a stereo pair only the left channel's crosspoint is addressed: the unit copies it to
// the right one. The picker is a snapshot; it does not follow later changes. GUI thread only.
#include "QtGUIComponents/GridSelectionBackend.h"

#include <QList>
#include <QString>

class cSystemManager;

class cZoneMixRouting
{
public:
    static constexpr int GRID_TYPE = 2;
    // param2 of a cell: what kind of source it stands for.
    enum eSourceKind { INPUT_SOURCE = 0, ZONE_SOURCE = 1, EXPANDER_RETURN_SOURCE = 2 };

    cZoneMixRouting(cSystemManager& systemManager, int zone) : mSystemManager(systemManager), mZone(zone) {}

    // "Channels routed to <zoneName>", reporting to resultObject.
    cGridSelectionTabsBackend* CreatePicker(QString const& zoneName, QObject* resultObject) const;
    // The picker's changed-only report, two parameters per state. A report whose lengths do
    // not match is refused; a source the unit does not have is skipped (both logged).
    void Apply(QList<int> const& params, QList<bool> const& states) const;

private:
    cSystemManager& mSystemManager;
    int const mZone;
};
