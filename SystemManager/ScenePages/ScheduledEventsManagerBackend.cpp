/*
 * Keeps a fixed list of event rows in step with the unit and turns page edits into messages. A
 * report from the unit is decoded in EntrypointMessage, crosses to the GUI thread through a queued
 * signal and lands in the row's SetEvent. An edit is checked in updateEvent, merged into the row
 * by EventFromPage, then packed from the row and sent under the message-poll lock. Row texts are
 * computed on each read, so a changed scene or track name needs just a fresh eventChanged. Once
 * retired, the backend sends no more edits.
 */
#include "SystemManager/ScenePages/ScheduledEventsManagerBackend.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/ScenePages/AudioPlaybackBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <QMetaObject>
#include <QQmlEngine>

namespace
{
constexpr UWORD NO_ONE = 0xFFFF;
// Monday comes first, matching mDays[0] in the row's getters. Each entry is two characters, like
// the "--" for an unset day, so positions in daysString stay fixed.
char const* const DAY_LETTERS[cScheduledEvent::NUMBER_OF_DAYS] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
} // namespace

// ---- one row

cScheduledEventBackend::cScheduledEventBackend(cScheduledEventsManagerBackend& owner, int eventNumber)
    : cQObjectCppOwned(nullptr), mOwner(owner), mEventNumber(eventNumber)
{
}

int cScheduledEventBackend::sceneNumber() const
{
    // -1 marks another kind of event, since 0 is a valid scene. EventFromPage reads a negative
    // scene the same way, so the page can hand this value back unchanged.
    return mEvent.mEventType == cScheduledEvent::EVENT_SCENE_RECALL ? int(mEvent.mSceneOrTrack) : -1;
}

int cScheduledEventBackend::trackNumber() const
{
    return mEvent.mEventType == cScheduledEvent::EVENT_TRACK_PLAYBACK ? int(mEvent.mSceneOrTrack) : -1;
}

QString cScheduledEventBackend::isActiveString() const
{
    if (!mEvent.mActive)
        return QStringLiteral("Inactive");
    return mEvent.mOnce ? QStringLiteral("Once") : QStringLiteral("Repeat");
}

QString cScheduledEventBackend::timeString() const
{
    // Each part is padded to two digits after a leading space: 7, 5 and 0 give " 07:05:00".
    return QStringLiteral(" %1:%2:%3")
        .arg(mEvent.mHour, 2, 10, QLatin1Char('0'))
        .arg(mEvent.mMinute, 2, 10, QLatin1Char('0'))
        .arg(mEvent.mSecond, 2, 10, QLatin1Char('0'));
}

QString cScheduledEventBackend::daysString() const
{
    int set = 0;
    QString days;
    for (int d = 0; d < cScheduledEvent::NUMBER_OF_DAYS; ++d) {
        set += mEvent.mDays[d] ? 1 : 0;
        // Monday and Wednesday alone give "Mo--We--------"; the count in set picks out the two
        // cases that get words instead.
        days += mEvent.mDays[d] ? QLatin1String(DAY_LETTERS[d]) : QLatin1String("--");
    }
    if (set == cScheduledEvent::NUMBER_OF_DAYS)
        return QStringLiteral("Every day");
    if (set == 0)
        return QStringLiteral("No days");
    return days;
}

QString cScheduledEventBackend::eventDescription() const
{
    switch (mEvent.mEventType) {
    case cScheduledEvent::EVENT_EMAIL_LOGS: return QStringLiteral("Email Logs");
    case cScheduledEvent::EVENT_SCENE_RECALL: return mOwner.SceneDescription(mEvent.mSceneOrTrack);
    case cScheduledEvent::EVENT_TRACK_PLAYBACK: return mOwner.TrackDescription(mEvent.mSceneOrTrack);
    default: return QString();
    }
}

void cScheduledEventBackend::updateEvent(bool Active, bool Once, bool Monday, bool Tuesday, bool Wednesday,
                                         bool Thursday, bool Friday, bool Saturday, bool Sunday, int Scene, int Track,
                                         int Channel, bool EmailLogs, int Hour, int Minute, int Second)
{
    bool const days[cScheduledEvent::NUMBER_OF_DAYS] = {Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday};
    // The current event is the base, so whatever EventFromPage leaves alone, such as the channel
    // of a scene recall, survives the edit.
    SetEvent(cScheduledEventsManagerBackend::EventFromPage(mEvent, Active, Once, days, Scene, Track, Channel,
                                                           EmailLogs, Hour, Minute, Second));
}

void cScheduledEventBackend::SetEvent(cScheduledEvent const& event)
{
    mEvent = event;
    // One signal serves all the changing properties, and it is sent even when the new event equals
    // the old one.
    emit eventChanged();
}

// ---- the backend

cScheduledEventsManagerBackend::cScheduledEventsManagerBackend(cSystemManager& systemManager)
    : cQObjectCppOwned(&systemManager), cNetObject(NAME, NUMBER_OF_PARAMETERS), mSystemManager(systemManager),
      mEvents(new QQmlObjectListModel<cScheduledEventBackend>(this))
{
    setObjectName(QString::fromLatin1(NAME));
    qRegisterMetaType<cScheduledEvent>("cScheduledEvent");
    QList<cScheduledEventBackend*> rows;
    // Row i holds event i. updateEvent and UpdateEventInternalSlot use the event number as list
    // index, so this order must not change.
    for (int i = 0; i < NUMBER_OF_EVENTS; ++i)
        rows << new cScheduledEventBackend(*this, i);
    mEvents->append(rows);
    // The signal is raised on the message-poll thread; the queued connection makes the slot run
    // later on this object's thread, where rows may be changed.
    connect(this, &cScheduledEventsManagerBackend::UpdateEventInternalSignal, this,
            &cScheduledEventsManagerBackend::UpdateEventInternalSlot, Qt::QueuedConnection);
    WatchNames();
    // Links come last because making them brings in the unit's events, and the rows and the queued
    // connection must be there to take them.
    CreateAssignments();
}

cScheduledEventsManagerBackend::~cScheduledEventsManagerBackend()
{
    // The lock keeps message polling out while the object leaves the network.
    // UnregisterAndDeleteLater may have unregistered it already, hence the test.
    cSyscallMessagesPollLocker lock;
    if (IsRegistered())
        Unregister();
}

void cScheduledEventsManagerBackend::UnregisterAndDeleteLater()
{
    {
        cSyscallMessagesPollLocker lock;
        // Deletion waits for the event loop, and the page may still call updateEvent until then;
        // this flag stops it from sending.
        mRetired = true;
        if (IsRegistered())
            Unregister();
    }
    deleteLater();
}

void cScheduledEventsManagerBackend::CreateAssignments()
{
    if (!gSystemBuilder)
        return;
    // The named copy keeps the path's text alive for the constData() calls in the loop.
    QByteArray const unit(mSystemManager.ConnectedUnitPath(UNIT_OBJECT_NAME));
    cSyscallMessagesPollLocker lock;
    for (int i = 0; i < NUMBER_OF_EVENTS; ++i) {
        // Both ends use the same parameter number, so with the base 0x1000 the last event, index
        // 49, is linked at 0x1031.
        UWORD const parameter = UWORD(PARAMETER_BASE + i);
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(unit.constData(), parameter, NAME, parameter, true),
                                             true);
    }
}

// The scene page and the playback page are built before this one; their name changes
// redraw every row. A scene page without the signal (an older one) just does not redraw.
void cScheduledEventsManagerBackend::WatchNames()
{
    if (QObject* scenes = mSystemManager.sceneManager()) {
        int const signal = scenes->metaObject()->indexOfSignal("sceneNameChanged(int)");
        int const slot = metaObject()->indexOfSlot("NamesChangedSlot()");
        // Connecting by index skips compile-time checks. The slot may take fewer arguments than
        // the signal, so the scene number is simply dropped and all rows refresh.
        if (signal >= 0 && slot >= 0)
            QMetaObject::connect(scenes, signal, this, slot);
    }
    if (cAudioPlaybackBackend* playback = mSystemManager.audioPlaybackBackend())
        connect(playback, &cAudioPlaybackBackend::trackNamesChanged, this,
                &cScheduledEventsManagerBackend::NamesChangedSlot);
}

void cScheduledEventsManagerBackend::NamesChangedSlot()
{
    for (cScheduledEventBackend* row : mEvents->toList())
        emit row->eventChanged();
}

QString cScheduledEventsManagerBackend::SceneDescription(int scene) const
{
    QString name;
    if (QObject* scenes = mSystemManager.sceneManager()) {
        // The scene page names only scenes that hold data.
        QObject* names = scenes->property("sceneNameBackend").value<QObject*>();
        // The method is found by name at run time. If the call fails, name stays empty and the
        // plain label is used.
        if (names)
            QMetaObject::invokeMethod(names, "sceneNameForIndex", Q_RETURN_ARG(QString, name), Q_ARG(int, scene));
    }
    // Scene 4 named Intro reads "Preset 5 (Intro)". The name is filled in last so that a "%1"
    // inside it is not taken for a placeholder.
    return name.isEmpty() ? QStringLiteral("Preset %1").arg(scene + 1)
                          : QStringLiteral("Preset %1 (%2)").arg(scene + 1).arg(name);
}

QString cScheduledEventsManagerBackend::TrackDescription(int track) const
{
    cAudioPlaybackBackend const* playback = mSystemManager.audioPlaybackBackend();
    QString const name = playback ? playback->TrackName(track) : QString();
    // Track numbers are shown as they are, without the 1 added for scenes. A null name means a
    // deleted track, while an empty but non-null one is shown as "()".
    return QStringLiteral("Track %1 (%2)").arg(track).arg(name.isNull() ? QStringLiteral("<Track deleted>") : name);
}

cScheduledEvent cScheduledEventsManagerBackend::EventFromPage(cScheduledEvent event, bool Active, bool Once,
                                                              bool const (&days)[7], int Scene, int Track,
                                                              int Channel, bool EmailLogs, int Hour, int Minute,
                                                              int Second)
{
    // The first match wins: Scene 4 with Track 2 makes a recall of scene 4, and the track is
    // ignored.
    if (Scene >= 0) {
        event.mEventType = cScheduledEvent::EVENT_SCENE_RECALL;
        event.mSceneOrTrack = UWORD(Scene);
    } else if (Track >= 0) {
        event.mEventType = cScheduledEvent::EVENT_TRACK_PLAYBACK;
        event.mSceneOrTrack = UWORD(Track);
        event.mChannel = UBYTE(Channel);
    } else if (EmailLogs) {
        event.mEventType = cScheduledEvent::EVENT_EMAIL_LOGS;
        event.mSceneOrTrack = 0;
    } else {
        // The old scene or track number stays in the event, though the getters report -1 for this
        // kind.
        event.mEventType = cScheduledEvent::EVENT_NONE;
    }
    event.mActive = Active;
    event.mOnce = Once;
    for (int d = 0; d < cScheduledEvent::NUMBER_OF_DAYS; ++d)
        event.mDays[d] = days[d];
    event.mHour = UBYTE(Hour);
    event.mMinute = UBYTE(Minute);
    event.mSecond = UBYTE(Second);
    return event;
}

void cScheduledEventsManagerBackend::updateEvent(int EventNumber, bool Active, bool Once, bool Monday, bool Tuesday,
                                                 bool Wednesday, bool Thursday, bool Friday, bool Saturday,
                                                 bool Sunday, int Scene, int Track, int Channel, bool EmailLogs,
                                                 int Hour, int Minute, int Second)
{
    cScheduledEventBackend* row = mEvents->at(EventNumber);
    if (!row) {
        TRACE_ERR("No scheduled event %d to change", EventNumber + 1);
        return;
    }
    QString why;
    // Ranges are checked before EventFromPage narrows the values; scene 65536 would otherwise wrap
    // to 0. Negative scenes and tracks pass, as they mean "not this kind".
    if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59)
        why = QStringLiteral("%1:%2:%3 is not a time of day").arg(Hour).arg(Minute).arg(Second);
    else if (Scene > 0xFFFF)
        why = QStringLiteral("there is no preset %1").arg(Scene + 1);
    else if (Track > 0xFFFF)
        why = QStringLiteral("there is no track %1").arg(Track);
    else if (Channel < 0 || Channel > 1)
        // Kept with the event from the unit even when another kind of event is chosen.
        why = QStringLiteral("its playback channel (%1) is neither Mono1 nor Mono2").arg(Channel);
    if (!why.isEmpty()) {
        TRACE_ERR("Scheduled event %d refused: time %d:%d:%d, scene %d, track %d, channel %d", EventNumber + 1, Hour,
                  Minute, Second, Scene, Track, Channel);
        mSystemManager.showMainDialog(QStringLiteral("Scheduled event %1 was not changed: %2").arg(EventNumber + 1).arg(why));
        return;
    }
    row->updateEvent(Active, Once, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday, Scene, Track,
                     Channel, EmailLogs, Hour, Minute, Second);
    cSyscallMessagesPollLocker lock;
    // The row has already changed by now, so an unregistered backend still shows the edit but
    // sends nothing.
    if (mRetired || !IsRegistered())
        return;
    // The message is packed from the row, not from the arguments, so the unit gets fields the edit
    // left untouched as well.
    row->Event().SetLengthAndPackMessage(mOutgoing);
    mOutgoing.mConnectionId = NO_ONE;
    mOutgoing.mDestination = NO_ONE;
    mOutgoing.mSource = NO_ONE;
    mOutgoing.mMethod = UWORD(PARAMETER_BASE + EventNumber);
    InformOtherObjects(mOutgoing);
}

// ---- from the unit

void cScheduledEventsManagerBackend::EntrypointMessage(cTWNetMessage& message)
{
    // A method below the base gives a negative index and goes to the base class, like one past the
    // last event.
    int const index = int(message.mMethod) - PARAMETER_BASE;
    if (index < 0 || index >= NUMBER_OF_EVENTS) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    cScheduledEvent event;
    int offset = 0;
    if (!event.FromMessage(message, offset)) {
        TRACE_ERR("Scheduled event %d of %d bytes from the unit refused", index + 1, message.GetLength());
        return;
    }
    // The queued signal carries its own copy, so the local event may go out of scope at once.
    emit UpdateEventInternalSignal(index, event);
}

void cScheduledEventsManagerBackend::UpdateEventInternalSlot(int EventIndex, cScheduledEvent Event)
{
    // SetEvent changes just the row; going through updateEvent would send the unit's own report
    // back to it.
    if (cScheduledEventBackend* row = mEvents->at(EventIndex))
        row->SetEvent(Event);
}

// ---- pickers

QObject* cScheduledEventsManagerBackend::createSceneGridSelection(int SceneNumber)
{
    cGridSelectionTabsBackend* picker = mSystemManager.createSceneGridSelection(
        QStringLiteral("Select Preset"), this, SCENE_GRID, SceneNumber, false, false, true, false);
    // The QML engine may delete the picker once no script refers to it, so the pointer is not kept
    // here.
    if (picker)
        QQmlEngine::setObjectOwnership(picker, QQmlEngine::JavaScriptOwnership);
    return picker;
}

QObject* cScheduledEventsManagerBackend::createTrackGridSelection(int TrackNumber)
{
    return mSystemManager.createTrackGridSelection(this, TRACK_GRID, TrackNumber);
}

void cScheduledEventsManagerBackend::gridItemChosen(int gridType, int param1, int)
{
    // Any type other than TRACK_GRID counts as a scene choice.
    if (gridType == TRACK_GRID)
        emit trackSelected(param1);
    else
        emit sceneSelected(param1);
}
