#pragma once
// The scheduled-events page's backend ("SM Scheduled Event Manager", 52 parameters numbered
// like the unit's "Scheduled Events Manager"): parameter 0x1000 + n mirrors the unit's event
// n both ways, over synced links, so the unit fills the 50 rows when the links are made and
// after every change of its own (a once-event that fired turns inactive), and an edit on the
// page is informed to the unit. Rows are labelled with the scene page's preset names and the
// playback page's track names and follow their changes.
//
// Threads: the unit's messages arrive on the message-poll thread and only raise the queued
// internal signal; the rows change on the GUI thread, which sends under the message-poll lock.
#include "Common/ScheduledEvent.h"
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/QObjectCppOwned.h"
#include "SystemManager/ScenePages/ScheduledEventBackend.h"
#include "TWNet/Core/NetObject.h"

#include <QMetaType>

class cGridSelectionTabsBackend;
class cSystemManager;

Q_DECLARE_METATYPE(cScheduledEvent)

class cScheduledEventsManagerBackend : public cQObjectCppOwned, public cNetObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlObjectListModelBase* events READ eventsModel CONSTANT)
public:
    static constexpr char const* NAME = "SM Scheduled Event Manager";
    static constexpr char const* UNIT_OBJECT_NAME = "Scheduled Events Manager";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 52;
    static constexpr int NUMBER_OF_EVENTS = 50;
    static constexpr int SCENE_GRID = 1;
    static constexpr int TRACK_GRID = 0;

    explicit cScheduledEventsManagerBackend(cSystemManager& systemManager);
    ~cScheduledEventsManagerBackend() override;

    QQmlObjectListModel<cScheduledEventBackend>* events() const { return mEvents; }
    QQmlObjectListModelBase* eventsModel() const { return mEvents; }
    cSystemManager& SystemManager() const { return mSystemManager; }

    // Sets row EventNumber (0-49) by the row's rule and sends it to the unit; another number
    // is ignored.
    Q_INVOKABLE void updateEvent(int EventNumber, bool Active, bool Once, bool Monday, bool Tuesday, bool Wednesday,
                                 bool Thursday, bool Friday, bool Saturday, bool Sunday, int Scene, int Track,
                                 int Channel, bool EmailLogs, int Hour, int Minute, int Second);
    Q_INVOKABLE QObject* createSceneGridSelection(int SceneNumber);
    Q_INVOKABLE QObject* createTrackGridSelection(int TrackNumber);
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);

    // The event as the row's rule makes it from the page's arguments, on top of base.
    static cScheduledEvent EventFromPage(cScheduledEvent base, bool Active, bool Once, bool const (&days)[7],
                                         int Scene, int Track, int Channel, bool EmailLogs, int Hour, int Minute,
                                         int Second);

    // "Preset %1 (%2)" or "Preset %1" for a scene, "Track %1 (%2)" for a track.
    QString SceneDescription(int scene) const;
    QString TrackDescription(int track) const;

    void UnregisterAndDeleteLater();

    // cNetObject (message-poll thread).
    void EntrypointMessage(cTWNetMessage& message) override;

signals:
    void sceneSelected(int sceneNumber);
    void trackSelected(int trackNumber);
    void UpdateEventInternalSignal(int EventIndex, cScheduledEvent Event);

private slots:
    void UpdateEventInternalSlot(int EventIndex, cScheduledEvent Event);
    void NamesChangedSlot();

private:
    void CreateAssignments();
    void WatchNames();

    cSystemManager& mSystemManager;
    QQmlObjectListModel<cScheduledEventBackend>* mEvents;
    bool mRetired = false;
    cTWNetMessage mOutgoing;   // GUI thread, under the message-poll lock
};
