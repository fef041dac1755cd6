/*
 * Registers the scene pages' types in one straight run: pointer and value types go to Qt's
 * meta-type system under a text name, and backend classes go to RegisterBackend under the name
 * given beside them. It keeps no state and reports no result. The names must be in place before
 * QML that uses them is loaded, and renaming one here means changing that QML too.
 */
#include "SystemManager/ScenePages/ScenePagesRegistration.h"

#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/BackendRegistration.h"
#include "SystemManager/ScenePages/AudioPlaybackBackend.h"
#include "SystemManager/ScenePages/CheckBoxGrid.h"
#include "SystemManager/ScenePages/EmbeddedRecallFormBackend.h"
#include "SystemManager/ScenePages/ScheduledEventsManagerBackend.h"
#include "SystemManager/ScenePages/SceneManagerBackend.h"

#include <QMetaType>

void ScenePages::RegisterQmlTypes()
{
    using namespace nBackendRegistration;
    // The text must spell the type as properties and invokable signatures do, because Qt looks
    // types up by that name at run time. The class must also be fully defined here, hence the
    // includes, for Qt to see that the pointer leads to a QObject.
    qRegisterMetaType<cAudioPlaybackBackend*>("cAudioPlaybackBackend*");
    qRegisterMetaType<cAudioPlaybackTrack*>("cAudioPlaybackTrack*");
    qRegisterMetaType<cPlayingTrack*>("cPlayingTrack*");
    qRegisterMetaType<QQmlObjectListModel<cAudioPlaybackTrack>*>("QQmlObjectListModel<cAudioPlaybackTrack>*");
    qRegisterMetaType<QQmlObjectListModel<cPlayingTrack>*>("QQmlObjectListModel<cPlayingTrack>*");
    qRegisterMetaType<cScheduledEventsManagerBackend*>("cScheduledEventsManagerBackend*");
    qRegisterMetaType<cScheduledEventBackend*>("cScheduledEventBackend*");
    qRegisterMetaType<QQmlObjectListModel<cScheduledEventBackend>*>("QQmlObjectListModel<cScheduledEventBackend>*");
    // Scheduled events travel by value through a queued signal, so Qt has to know how to copy and
    // destroy one. The manager's constructor registers the same name again, which is harmless.
    qRegisterMetaType<cScheduledEvent>("cScheduledEvent");
    qRegisterMetaType<QMap<UWORD, QString>>("QMap<UWORD,QString>");
    RegisterBackend<cAudioPlaybackBackend>("AudioPlaybackBackend");
    RegisterBackend<cAudioPlaybackTrack>("AudioPlaybackTrack");
    RegisterBackend<cPlayingTrack>("PlayingTrack");
    RegisterBackend<cTrackNameBackend>("TrackNameBackend");
    RegisterBackend<cScheduledEventsManagerBackend>("ScheduledEventsManagerBackend");
    RegisterBackend<cScheduledEventBackend>("ScheduledEventBackend");
    qRegisterMetaType<cEmbeddedRecallFormBackend*>("cEmbeddedRecallFormBackend*");
    qRegisterMetaType<cUnitInfo*>("cUnitInfo*");
    qRegisterMetaType<cEmbeddedRecallInfo*>("cEmbeddedRecallInfo*");
    qRegisterMetaType<cScene*>("cScene*");
    qRegisterMetaType<sUnit>("sUnit");
    RegisterBackend<cEmbeddedRecallFormBackend>("EmbeddedRecallFormBackend");
    // The QML name differs from the C++ class name here.
    RegisterBackend<cUnitInfo>("EmbeddedRecallUnitInfo");
    RegisterBackend<cEmbeddedRecallInfo>("EmbeddedRecallInfo");
    // Exposes the namespace's enums to QML under version 1.0 of the module; the last argument is
    // the message QML reports when a document tries to create the type.
    qmlRegisterUncreatableMetaObject(nEmbeddedRecall::staticMetaObject, MODULE, 1, 0, "EmbeddedRecall",
                                     QString::fromLatin1(ENUM_TYPE_TEXT));
    // The recall-scope grids, which QML reads and clicks but never creates.
    qRegisterMetaType<cCheckBoxGridAxisNode*>("cCheckBoxGridAxisNode*");
    qRegisterMetaType<cCheckBoxGridCell*>("cCheckBoxGridCell*");
    qRegisterMetaType<cCheckBoxGridCellList*>("cCheckBoxGridCellList*");
    qRegisterMetaType<cSafesFilterBackend*>("cSafesFilterBackend*");
    qRegisterMetaType<cCombinedSafesFiltersBackend*>("cCombinedSafesFiltersBackend*");
    RegisterBackend<cCheckBoxGridAxisNode>("CheckBoxGridAxisNode");
    RegisterBackend<cCheckBoxGridCell>("CheckBoxGridCell");
    RegisterBackend<cSafesFilterBackend>("SafesFilterBackend");
    RegisterBackend<cCombinedSafesFiltersBackend>("CombinedSafesFiltersBackend");
    qRegisterMetaType<cSceneManagerBackend*>("cSceneManagerBackend*");
    qRegisterMetaType<cSceneBackend*>("cSceneBackend*");
    qRegisterMetaType<cSceneNameBackend*>("cSceneNameBackend*");
    qRegisterMetaType<QQmlObjectListModel<cSceneBackend>*>("QQmlObjectListModel<cSceneBackend>*");
    RegisterBackend<cSceneManagerBackend>("SceneManagerBackend");
    RegisterBackend<cSceneBackend>("SceneBackend");
    RegisterBackend<cSceneNameBackend>("SceneNameBackend");
}
