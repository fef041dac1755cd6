#pragma once
// The backend of the preset crossfades page: the scene crossfade time of every input, zone,
// control group and crosspoint of the connected unit, which the unit uses when a preset
// recall moves that item's level.
//
// It borrows one time driver per item from the system manager's mixer hubs ("SM Mixer Hub",
// "SM Mix Mixer Hub", "SM ExpRet Mixer Hub"): the channels' drivers at construction, a
// crosspoint kind's the first time its grid is built (there are thousands). It remembers the
// user's picks per kind, so switching tabs keeps them, and builds on request the one grid
// the page shows: an item grid for inputs, zones or groups (a GridSelection with check
// boxes, one cell per item, the right half of a stereo pair an invisible cell so cell k
// stays item k) or a crosspoint grid for the crosspoint kinds (cCrossfadeGridBackend). A
// time applied to picked items goes to their drivers, which send it on the next action tick;
// every time change, from here or from the unit, refreshes the open grid.
//
// No network object of its own; GUI thread only (the hubs bring the unit's values here
// through queued signals). Everything QML calls checks its indices and times: a bad one is
// logged and changes nothing.
#include "SystemManager/MixerPages/CrossfadeSelectionType.h"
#include "SystemManager/QObjectCppOwned.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QList>
#include <QMetaObject>
#include <QString>

class cCrossfadeGridBackend;
class cGridSelectionBackend;
class cParamHub;
class cParamHubCCDriver;
class cSystemManager;

class cSceneCrossfadeBackend : public cQObjectCppOwned
{
    Q_OBJECT
public:
    // The unit's parameters of each kind, as message ids; a crosspoint's place is row x 64 + zone.
    static constexpr UWORD INPUT_TIME_BASE = 0x7040;
    static constexpr UWORD ZONE_TIME_BASE = 0x7180;
    static constexpr UWORD GROUP_TIME_BASE = 0x72A0;
    static constexpr UWORD INPUT_ZONE_TIME_BASE = 0x3000;
    static constexpr UWORD ZONE_ZONE_TIME_BASE = 0x3000;
    static constexpr UWORD EXPANDER_ZONE_TIME_BASE = 0x2000;

    explicit cSceneCrossfadeBackend(cSystemManager& systemManager);
    ~cSceneCrossfadeBackend() override;

    Q_INVOKABLE cGridSelectionBackend* createInputGrid();
    Q_INVOKABLE cGridSelectionBackend* createZoneGrid();
    Q_INVOKABLE cGridSelectionBackend* createGroupGrid();
    Q_INVOKABLE cCrossfadeGridBackend* createInputZoneGrid();
    Q_INVOKABLE cCrossfadeGridBackend* createZoneZoneGrid();
    Q_INVOKABLE cCrossfadeGridBackend* createExpanderZoneGrid();
    // The time (0 to 1000 frames) of item Index of the current kind.
    Q_INVOKABLE void setCrossFadeTimeForItem(int TimeInFrames, int Index);
    // Releases the current grid; the picks stay.
    Q_INVOKABLE void clearGrids();
    // Releases the current grid and forgets every pick (the times stay).
    Q_INVOKABLE void clearAllGrids();

    void UnregisterAndDeleteLater();
    // The item grid's text of item index of the current kind.
    QString TextForItem(int index) const;
    void ConnectDrivers();

    eCrossfadeSelectionType CurrentCategory() const { return mCurrentCategory; }
    cGridSelectionBackend* ItemGrid() const { return mItemGrid; }
    cCrossfadeGridBackend* CrosspointGrid() const { return mCrosspointGrid; }
    // The picks and drivers of a kind (empty for no kind).
    QList<bool> const& Selection(eCrossfadeSelectionType category) const;
    QList<cParamHubCCDriver*> const& Drivers(eCrossfadeSelectionType category) const;

public slots:
    void CrossfadeTimeNotificationSlot(int index);

private:
    static int Slot(eCrossfadeSelectionType category) { return int(category) - 1; }
    void MakeCurrent(eCrossfadeSelectionType category);
    cGridSelectionBackend* CreateItemGrid(eCrossfadeSelectionType category);
    cCrossfadeGridBackend* CreateCrosspointGrid(eCrossfadeSelectionType category);
    // Appends the time drivers of parameters base + stride x row + column of a hub.
    void AppendDrivers(QList<cParamHubCCDriver*>& list, cParamHub* hub, char const* hubName, UWORD base, int rows,
                       int columns, int stride);
    // The name and colour of a group, from the system's group names hub.
    QString GroupName(int group) const;
    QColor GroupColour(int group) const;

    cSystemManager& mSystemManager;
    QList<bool> mSelections[nCrossfade::NUMBER_OF_CATEGORIES];
    QList<cParamHubCCDriver*> mDrivers[nCrossfade::NUMBER_OF_CATEGORIES];
    cGridSelectionBackend* mItemGrid = nullptr;
    cCrossfadeGridBackend* mCrosspointGrid = nullptr;
    eCrossfadeSelectionType mCurrentCategory = CROSSFADE_NONE;
    QList<bool>* mCurrentSelection = nullptr;
    QList<cParamHubCCDriver*>* mCurrentDrivers = nullptr;
    QList<QMetaObject::Connection> mDriverConnections;
    bool mRetired = false;
};
