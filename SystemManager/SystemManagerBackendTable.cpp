// The unit's backend set: one row per backend that a connection builds (or per step of the
// build that is no one backend's), in the order CreateStripsAndBanks makes them.
//
// A row makes its backend into its member, links it, tells QML, and retires it again. The
// build runs the rows top to bottom; the teardown runs them by retireOrder, which takes the
// pages down before the hubs they borrow drivers from, and the strips before the grids and
// the channel mapper that point into them. Both run under the message-poll lock. A new
// backend is one row here, with a retire place of its own (and its member and, when QML
// reaches it through the system manager, its property); a common page backend's row is one
// line (PageBackend). Hubs that several rows use are made by the first row that needs them.
#include "SystemManager/SystemManager.h"

#include "Common/EventLogServer.h"
#include "Common/MeteringRepeater.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QQmlEngine>
#include <algorithm>

namespace
{
// Fixed for every unit: the control groups row builds this many whatever the unit's own counts
// are, unlike the strips, which follow the build's counts.
constexpr int NUMBER_OF_GROUPS = 32;

// The *_HUB_PARAMETERS values are each hub's parameter count, given to cParamHub when it is made.
// A hub that gains a driver may need its count raised with it.
constexpr UWORD MIXER_HUB_PARAMETERS = 33504;
constexpr UWORD MIX_MIXER_HUB_PARAMETERS = 20480;
constexpr UWORD EXPANDER_RETURN_MIXER_HUB_PARAMETERS = 10240;
constexpr UWORD CHANNEL_NAMES_HUB_PARAMETERS = 128;
constexpr UWORD GROUP_NAMES_HUB_PARAMETERS = 64;
constexpr UWORD SOCKET_TYPE_HUB_PARAMETERS = 128;
// 12 local outputs + 128 Mirobus outputs + 128 I/O-port outputs = 268, so this has to change
// together with the polarity counts below.
constexpr UWORD OUTPUT_POLARITY_HUB_PARAMETERS = 268;
constexpr UWORD DELAY_SETTINGS_HUB_PARAMETERS = 4;
constexpr UWORD PRIORITY_DUCKER_HUB_PARAMETERS = 448;
constexpr UWORD PSU_HUB_PARAMETERS = 2;

// First assign switch in the mixer hub. The switches then lie 64 apart per input and one apart per
// mix.
constexpr UWORD ASSIGN_PARAMETER_BASE = 0x5000;
constexpr UWORD SOCKET_TYPE_COUNT = 128;
constexpr int LOCAL_OUTPUT_POLARITIES = 12;
// The Mirobus block runs from 4108 to 4235, and the I/O-port block starts right after it: 4108 +
// 128 = 4236. Changing one first number or the count without the others makes the blocks overlap
// or leaves a gap.
constexpr UWORD MIROBUS_POLARITY_FIRST = 4108;
constexpr UWORD IO_PORT_POLARITY_FIRST = 4236;
constexpr UWORD PORT_POLARITY_COUNT = 128;
// Both ends are inclusive, so 5587 to 5590 is four settings. The link loop also singles out the
// last one by its number, so a new last setting would change which one gets the different flag.
constexpr UWORD METER_REPEATER_SETTINGS_FIRST = 5587;   // attack, decay, peak hold, peak reset
constexpr UWORD METER_REPEATER_SETTINGS_LAST = 5590;
// Raw limits handed to the temperature driver of the delay settings hub.
constexpr UWORD DELAY_TEMPERATURE_MIN = 27648;
constexpr UWORD DELAY_TEMPERATURE_MAX = 43008;
// Shared by the two switch drivers that stand alone rather than on a hub: the clock source and the
// audio sync lock.
constexpr UBYTE SWITCH_POLL_DIVISOR = 50;

// The order is a contract with the "names and colours links" row, which takes 0 for the input hub,
// 1 for the zone hub and 2 for the group hub.
char const* const UNIT_NAMES_MANAGERS[3] = {"Input Channel Name Colour Manager", "Zone Channel Name Colour Manager",
                                            "Group Channel Name Colour Manager"};

// Retires a backend (when there is one) and forgets it.
template <class T> bool Retire(T*& member)
{
    // Returning false for an empty member lets a caller send its change signal for a real removal,
    // and lets a teardown run twice without harm.
    if (!member)
        return false;
    T* backend = member;
    // Cleared before the backend is told to go, so that code reached from UnregisterAndDeleteLater
    // finds no backend in the member instead of one that is half gone.
    member = nullptr;
    backend->UnregisterAndDeleteLater();
    return true;
}

// Forgets a backend and hands it to the caller (null when there is none).
template <class T> T* Take(T*& member)
{
    // Used where the change signal has to go out between forgetting the backend and retiring it:
    // bindings then read null while the old object is still whole. The caller owns what it gets
    // and must dispose of it.
    T* backend = member;
    member = nullptr;
    return backend;
}

// The common page backend: made on the system manager, announced by its change signal, and
// retired with UnregisterAndDeleteLater and announced again. Its row is one line.
template <class T, T* cSystemManager::*Member, void (cSystemManager::*Changed)()>
cSystemManager::sUnitBackendRow PageBackend(char const* name, int retireOrder)
{
    // Member and Changed are template arguments, so the lambdas capture nothing and each backend
    // type gets its own set. There is no link step; a backend that needs one, such as port B, has
    // its row written out.
    return {name,
            [](cSystemManager& sm, cSystemManager::sUnitBuild const&) { sm.*Member = new T(sm); },
            nullptr,
            [](cSystemManager& sm) { emit(sm.*Changed)(); },
            retireOrder,
            [](cSystemManager& sm) {
                // The member is already null when the signal goes out, so bindings that read it
                // again let go of the backend.
                if (Retire(sm.*Member))
                    emit(sm.*Changed)();
            }};
}

template <class T> void DeleteAll(QList<T*>& list)
{
    // qAsConst keeps the loop from detaching a shared list, which would copy it just to read it.
    for (T* item : qAsConst(list))
        if (item)
            item->deleteLater();
    // The items live on until the event loop deletes them, but the list must not keep their
    // pointers past that moment. The next build also counts on an empty list, since it appends and
    // then finds earlier items by index.
    list.clear();
}

// The strips of a model go deferred; the model lets its items go.
template <class T> void DeleteModelItems(QQmlObjectListModel<T>* model)
{
    // The model itself stays for the next connection; just its items go.
    if (!model)
        return;
    for (T* item : model->toList())
        if (item)
            item->deleteLater();
    // Comes after the loop, because the model is the source of the pointers that the loop retires.
    model->clear();
}

// The steps where the teardown runs a row: the pages, the monitoring object, the delay and
// ducker hubs, the IP controller status, the mixer hubs, the utility backends, the meter
// repeater, the clock and generator, the names hubs, the strips and crosspoints, the grids
// and patching, and last the copy/reset backend. A row's place in its step is added.
enum eRetireStep : int {
    // Steps lie 100 apart, so a row's added place must stay below 100 or it slips into the next
    // step. The pages use 0 to 12, so their last one is 212, well before monitoring at 300.
    RETIRE_PAGES = 200,
    RETIRE_MONITORING = 300,
    RETIRE_DELAY_AND_DUCKER = 400,
    RETIRE_IP_CONTROLLERS = 500,
    RETIRE_MIXER_HUBS = 600,
    RETIRE_UTILITIES = 700,
    // The meter repeater goes after the pages and the monitoring object, since it is deleted on
    // the spot and not deferred.
    RETIRE_METER_REPEATER = 800,
    RETIRE_CLOCK_AND_GENERATOR = 900,
    RETIRE_NAMES_HUBS = 1000,
    RETIRE_STRIPS = 1100,
    RETIRE_GRIDS = 1200,
    RETIRE_COPY_RESET = 1300,
    // The number itself keeps nothing out of the teardown: a row is left out because its retire
    // function is null. A row with a retire function and this value would be sorted in front of
    // all the others.
    RETIRE_NEVER = 0   // the row retires nothing
};
} // namespace

// A row's fields are its name, make, link, announce to QML, retire place and retire. Any of the
// functions may be null when the row has nothing to do at that point.
std::vector<cSystemManager::sUnitBackendRow> const& cSystemManager::UnitBackends()
{
    using sBuild = sUnitBuild;
    using cSM = cSystemManager;
    // Built once, on the first call, and constant from then on. The retire order keeps pointers
    // into this vector, so it must not grow or be rebuilt. The position of a row matters: later
    // rows use members that earlier rows made, as the crosspoints use the strips.
    static std::vector<sUnitBackendRow> const rows = {
        {"copy/reset",
         [](cSM& sm, sBuild const&) { sm.mCopyResetBackend = new cCopyResetBackend("SM Copy Reset", sm); },
         nullptr,
         [](cSM& sm) {
             // Tells the QML engine that C++ deletes this object, so its garbage collector leaves
             // it alone. It comes before the signal, which is what brings QML to the object.
             QQmlEngine::setObjectOwnership(sm.mCopyResetBackend, QQmlEngine::CppOwnership);
             emit sm.copyResetBackendChanged();
         },
         RETIRE_COPY_RESET,
         [](cSM& sm) {
             // The highest retire place of the table, so the backends of the other rows have been
             // told to go by the time this runs.
             if (Retire(sm.mCopyResetBackend))
                 emit sm.copyResetBackendChanged();
         }},

        {"date and time",
         [](cSM& sm, sBuild const&) { sm.mDateTimeManager = new cDateTimeUIManager(sm); },
         nullptr,
         [](cSM& sm) { emit sm.dateTimeManagerChanged(); },
         RETIRE_UTILITIES + 4,
         [](cSM& sm) {
             // Take, announce, retire, in this order: when the signal makes QML read the property
             // again it gets null, and the object it was bound to is still intact.
             if (cDateTimeUIManager* dateTime = Take(sm.mDateTimeManager)) {
                 emit sm.dateTimeManagerChanged();
                 dateTime->UnregisterAndDeleteLater();
             }
         }},

        // Its ballistics settings are shared with the unit's repeater.
        {"meter repeater",
         [](cSM& sm, sBuild const& build) {
             // The counts are narrowed to UBYTE, so the unit's inputs and mixes have to fit in
             // one. The row's retire deletes the repeater at once instead of deferring it;
             // deleting null does nothing, so an empty member is fine there.
             sm.mMeterRepeater = new cMeteringRepeaterBase(METERING_REPEATER_APP_NAME, true, build.prefix.constData(),
                                                           static_cast<UBYTE>(build.inputs),
                                                           static_cast<UBYTE>(build.mixes));
             // Its displays show what they were last sent: a still meter costs nothing per
             // tick (the histories step on their own).
             sm.mMeterRepeater->SendChangesOnly(true);
         },
         [](cSM& sm, sBuild const&) {
             // Without a system builder there is nobody to hand the links to; the repeater then
             // exists but its settings are not shared.
             if (!gSystemBuilder)
                 return;
             // Held in a named variable because each command is given a bare pointer into it,
             // which must stay valid through the loop.
             QByteArray const unitRepeater = sm.ConnectedUnitPath(METERING_REPEATER_UNIT_NAME);
             for (UWORD p = METER_REPEATER_SETTINGS_FIRST; p <= METER_REPEATER_SETTINGS_LAST; ++p) {
                 // The same parameter number is used on both ends. The flag p !=
                 // METER_REPEATER_SETTINGS_LAST is true for 5587, 5588 and 5589 and false for
                 // 5590, so the peak reset is linked differently from the three lasting settings.
                 sParameterLinkingCommand command(unitRepeater.constData(), p, METERING_REPEATER_APP_NAME, p,
                                                  p != METER_REPEATER_SETTINGS_LAST, false, false);
                 gSystemBuilder->AddLinkCommandToList(command, true);
             }
         },
         nullptr,
         RETIRE_METER_REPEATER,
         [](cSM& sm) { delete Take(sm.mMeterRepeater); }},

        {"IP controller status hub",
         [](cSM& sm, sBuild const&) { sm.mIPCHub = new cIPCStatusHub(sm); },
         nullptr,
         [](cSM& sm) { emit sm.ipcHubChanged(); },
         RETIRE_IP_CONTROLLERS + 0,
         [](cSM& sm) {
             // First of the IP controller step: place 500, then the GPIO manager at 501 and the
             // pop-outs at 502.
             if (cIPCStatusHub* hub = Take(sm.mIPCHub)) {
                 emit sm.ipcHubChanged();
                 hub->UnregisterAndDeleteLater();
             }
         }},

        {"internal GPIO manager",
         [](cSM& sm, sBuild const&) {
             // The same class could serve other controller types; the name and the
             // INTERNAL_GPIO_TYPE argument make this one the internal GPIO's.
             sm.mInternalGPIOManager = new cIPCUnitManager(sm, "SM Internal GPIO Manager", nSystemManagerControllers::INTERNAL_GPIO_TYPE);
         },
         nullptr,
         [](cSM& sm) { emit sm.internalGPIOManagerChanged(); },
         RETIRE_IP_CONTROLLERS + 1,
         [](cSM& sm) {
             if (cIPCUnitManager* gpio = Take(sm.mInternalGPIOManager)) {
                 emit sm.internalGPIOManagerChanged();
                 gpio->UnregisterAndDeleteLater();
             }
         }},

        {"IP controller pop-outs",
         [](cSM& sm, sBuild const& build) {
             sm.mIPCPopoutManager = new cIPCPopoutManager(build.prefix.constData(), &sm);
         },
         nullptr,
         [](cSM& sm) { emit sm.ipcPopoutManagerChanged(); },
         RETIRE_IP_CONTROLLERS + 2,
         [](cSM& sm) {
             // DestroySims needs a live object, so an empty member has to leave here.
             if (!sm.mIPCPopoutManager)
                 return;
             // Runs while the member is still set, so anything it reaches through the system
             // manager still finds the pop-out manager. Just afterwards is the member cleared and
             // QML told.
             sm.mIPCPopoutManager->DestroySims();
             cIPCPopoutManager* popout = Take(sm.mIPCPopoutManager);
             emit sm.ipcPopoutManagerChanged();
             popout->deleteLater();
         }},

        // A show file's save follows the download of the unit's audio.
        {"audio playback",
         [](cSM& sm, sBuild const&) { sm.mAudioPlaybackBackend = new cAudioPlaybackBackend(sm); },
         [](cSM& sm, sBuild const&) {
             // Both the failed and the completed download are connected. With one of them missing,
             // a save that waits for the audio would hear nothing in that case.
             connect(sm.mAudioPlaybackBackend, &cAudioPlaybackBackend::downloadAllAudioFailed, &sm,
                     &cSM::writeConfigAfterAudioDownloadError);
             connect(sm.mAudioPlaybackBackend, &cAudioPlaybackBackend::downloadAllAudioComplete, &sm,
                     &cSM::writeConfigAfterAudioDownloadComplete);
             // Signal to signal: the audio and the custom controller transfers report through the
             // same configProgressChanged, so a listener needs a single connection for both.
             connect(sm.mAudioPlaybackBackend, &cAudioPlaybackBackend::downloadAllAudioProgressChanged, &sm,
                     &cSM::configProgressChanged);
         },
         [](cSM& sm) { emit sm.audioPlaybackBackendChanged(); },
         RETIRE_UTILITIES + 0,
         [](cSM& sm) {
             if (cAudioPlaybackBackend* playback = Take(sm.mAudioPlaybackBackend)) {
                 emit sm.audioPlaybackBackendChanged();
                 playback->UnregisterAndDeleteLater();
             }
         }},

        // A show file carries the custom controllers' configuration.
        {"custom controller configuration",
         [](cSM& sm, sBuild const&) {
             sm.mCustomControllerConfigClient = new cCustomControllerConfigTransferClient(sm);
         },
         [](cSM& sm, sBuild const&) {
             cCustomControllerConfigTransferClient* client = sm.mCustomControllerConfigClient;
             // The download pair serves the saving of a show file, the upload pair its restoring.
             // In each pair the error has a slot of its own, so that the operation gets an answer
             // either way.
             connect(client, &cCustomControllerConfigTransferClient::downloadError, &sm,
                     &cSM::writeConfigAfterCustomControllerConfigDownloadError);
             // QML is not told about this client, so the row has no announce step and its retire
             // sends no change signal.
             connect(client, &cCustomControllerConfigTransferClient::downloadComplete, &sm,
                     &cSM::writeConfigAfterCustomControllerConfigDownloadComplete);
             connect(client, &cCustomControllerConfigTransferClient::uploadError, &sm,
                     &cSM::restoreConfigAfterCustomControllerConfigUploadError);
             connect(client, &cCustomControllerConfigTransferClient::uploadComplete, &sm,
                     &cSM::restoreConfigAfterCustomControllerConfigUploadComplete);
             connect(client, &cCustomControllerConfigTransferClient::progressChanged, &sm,
                     &cSM::configProgressChanged);
         },
         nullptr,
         RETIRE_PAGES + 1,
         [](cSM& sm) { Retire(sm.mCustomControllerConfigClient); }},

        {"scene manager",
         [](cSM& sm, sBuild const&) { sm.mSceneManager = new cSceneManagerBackend(sm); },
         nullptr,
         [](cSM& sm) {
             // Set before the signal for the same reason as with the copy/reset backend: QML must
             // not come to own an object that this table retires.
             QQmlEngine::setObjectOwnership(sm.mSceneManager, QQmlEngine::CppOwnership);
             emit sm.sceneManagerChanged();
         },
         RETIRE_UTILITIES + 1,
         [](cSM& sm) {
             // Runs at place 701, after the pages and the mixer hubs, and leaves quietly when an
             // earlier teardown has already emptied the member.
             if (cSceneManagerBackend* scenes = Take(sm.mSceneManager)) {
                 emit sm.sceneManagerChanged();
                 scenes->UnregisterAndDeleteLater();
             }
         }},

        {"scheduled events",
         [](cSM& sm, sBuild const&) { sm.mScheduledEventsManager = new cScheduledEventsManagerBackend(sm); },
         nullptr,
         [](cSM& sm) {
             // The ownership is set on each new object, since every connection builds a fresh one.
             QQmlEngine::setObjectOwnership(sm.mScheduledEventsManager, QQmlEngine::CppOwnership);
             emit sm.scheduledEventsManagerChanged();
         },
         RETIRE_UTILITIES + 2,
         [](cSM& sm) {
             if (cScheduledEventsManagerBackend* events = Take(sm.mScheduledEventsManager)) {
                 emit sm.scheduledEventsManagerChanged();
                 events->UnregisterAndDeleteLater();
             }
         }},

        PageBackend<cEmailNotificationBackend, &cSM::mEmailNotificationBackend,
                    &cSM::emailNotificationBackendChanged>("e-mail notification", RETIRE_PAGES + 10),

        // A network unit's event log (the offline unit's log is this process's own).
        {"unit event log",
         [](cSM& sm, sBuild const&) {
             // The event log server is not made by this row and may be absent. The row adds just
             // the client for the connected unit, and names it by the unit's path.
             if (!sm.OfflineUnitExists() && sm.mEventLogs)
                 sm.mEventLogs->CreateUnitClient(QString::fromLatin1(sm.mUnitPath));
         },
         nullptr,
         nullptr,
         RETIRE_UTILITIES + 3,
         [](cSM& sm) {
             // The test is on the server and not on the client, so this call is also made after an
             // offline build, which created no client.
             if (sm.mEventLogs)
                 sm.mEventLogs->ReleaseUnitClient();
         }},

        // The mixer hub carries the assign switch of every input in every mix.
        {"mixer hubs",
         [](cSM& sm, sBuild const& build) {
             // Each hub is bound to one object of the connected unit by its path, which
             // ConnectedUnitPath builds from the object's name.
             sm.mMixerHub = new cParamHub("SM Mixer Hub", sm.ConnectedUnitPath("Mixer"), MIXER_HUB_PARAMETERS);
             sm.mMixMixerHub =
                 new cParamHub("SM Mix Mixer Hub", sm.ConnectedUnitPath("Mix Mixer"), MIX_MIXER_HUB_PARAMETERS);
             // Asks for the drivers ahead of use; the returned pointers are dropped because the
             // hub keeps them. Input 2 in mix 3 gives 0x5000 + 2 * 64 + 3 = 20480 + 131 = 20611.
             // The stride is a fixed 64, so with more than 64 mixes the numbers of one input would
             // run into those of the next.
             for (int z = 0; z < build.mixes; ++z)
                 for (int i = 0; i < build.inputs; ++i)
                     sm.mMixerHub->BoolDriverForParam(static_cast<UWORD>(ASSIGN_PARAMETER_BASE + i * 64 + z));
         },
         nullptr,
         nullptr,
         RETIRE_MIXER_HUBS + 0,
         [](cSM& sm) {
             // Pages and the ducker and delay step have been retired by now, so those borrowers of
             // mixer drivers have been told to go before the hubs are.
             Retire(sm.mMixerHub);
             Retire(sm.mMixMixerHub);
         }},

        {"expander return mixer hub",
         [](cSM& sm, sBuild const&) {
             // Retired at place 602, with the power supply hub between it and the other two mixer
             // hubs.
             sm.mExpRetMixerHub = new cParamHub("SM ExpRet Mixer Hub", sm.ConnectedUnitPath("Expander Return Mixer"),
                                                EXPANDER_RETURN_MIXER_HUB_PARAMETERS);
         },
         nullptr,
         nullptr,
         RETIRE_MIXER_HUBS + 2,
         [](cSM& sm) { Retire(sm.mExpRetMixerHub); }},

        {"assigns hub",
         [](cSM& sm, sBuild const&) { sm.mAssignsHub = new cAssignsHub(sm); },
         nullptr,
         nullptr,
         RETIRE_GRIDS + 3,
         [](cSM& sm) { Retire(sm.mAssignsHub); }},

        // Their targets are set once the strips exist ("names and colours links").
        {"names and colours hubs",
         [](cSM& sm, sBuild const&) {
             // Made with a null target, so that the hubs exist for the rows in between while
             // nothing is linked yet. The sizes differ: 128 parameters for inputs and for zones,
             // 64 for groups.
             sm.mInputNamesHub = new cParamHub("SM Input Names and Colours", nullptr, CHANNEL_NAMES_HUB_PARAMETERS);
             sm.mZoneNamesHub = new cParamHub("SM Zone Names and Colours", nullptr, CHANNEL_NAMES_HUB_PARAMETERS);
             sm.mGroupNamesHub = new cParamHub("SM Group Names and Colours", nullptr, GROUP_NAMES_HUB_PARAMETERS);
         },
         nullptr,
         nullptr,
         RETIRE_NAMES_HUBS + 0,
         [](cSM& sm) {
             // Each hub is checked on its own, so a build that left one of them empty is still
             // taken down.
             Retire(sm.mInputNamesHub);
             Retire(sm.mZoneNamesHub);
             Retire(sm.mGroupNamesHub);
         }},

        {"socket type hub",
         [](cSM& sm, sBuild const&) {
             sm.mSocketTypeHub = new cParamHub("SM PortB Socket Type", sm.ConnectedUnitPath("Port B Socket Type"),
                                               SOCKET_TYPE_HUB_PARAMETERS);
             // One driver for each of the hub's 128 parameters, made here whether or not anything
             // shows them yet.
             for (UWORD n = 0; n < SOCKET_TYPE_COUNT; ++n)
                 sm.mSocketTypeHub->UBYTEDriverForParam(static_cast<UWORD>(PARAMETER_BASE + n));
         },
         nullptr,
         nullptr,
         RETIRE_NAMES_HUBS + 1,
         [](cSM& sm) { Retire(sm.mSocketTypeHub); }},

        // Local outputs, then Mirobus and I/O-port outputs.
        {"output polarity hub",
         [](cSM& sm, sBuild const&) {
             sm.mOutputPolarityHub = new cParamHub("SM Output Polarity", sm.ConnectedUnitPath("Output Socket Polarity"),
                                                   OUTPUT_POLARITY_HUB_PARAMETERS);
             // Keeps the loop inside the 12 local places. A unit with 16 local outputs gets 12
             // drivers, one with 8 gets 8, and a negative count gives none.
             int const localOutputs = std::max(0, std::min(sm.mUnitNumberOfLocalOutputs, LOCAL_OUTPUT_POLARITIES));
             for (int n = 0; n < localOutputs; ++n)
                 sm.mOutputPolarityHub->BoolDriverForParam(static_cast<UWORD>(PARAMETER_BASE + n));
             // The two port blocks are made in full, since their size does not depend on the
             // unit's number of local outputs. This one covers 4108 to 4235.
             for (UWORD n = 0; n < PORT_POLARITY_COUNT; ++n)
                 sm.mOutputPolarityHub->BoolDriverForParam(static_cast<UWORD>(MIROBUS_POLARITY_FIRST + n));
             // Covers 4236 to 4363, the last block of the hub.
             for (UWORD n = 0; n < PORT_POLARITY_COUNT; ++n)
                 sm.mOutputPolarityHub->BoolDriverForParam(static_cast<UWORD>(IO_PORT_POLARITY_FIRST + n));
         },
         nullptr,
         nullptr,
         RETIRE_NAMES_HUBS + 2,
         [](cSM& sm) { Retire(sm.mOutputPolarityHub); }},

        {"clock source selector",
         [](cSM& sm, sBuild const&) {
             // Made with a null parent, so no other object deletes it: the retire below has to.
             sm.mClockSourceSelectorDriver =
                 new cQtIntegerSwitchDriver("SM Clock Source Selector", SWITCH_POLL_DIVISOR, true, nullptr);
         },
         [](cSM& sm, sBuild const&) {
             // Linking is kept apart from making, so the driver is already in its member when the
             // link is set up.
             sm.mClockSourceSelectorDriver->Link(sm.ConnectedUnitPath("Audio Clock Source"), PARAMETER_BASE, 0, 1,
                                                 true);
         },
         [](cSM& sm) { emit sm.clockSourceSelectorDriverChanged(); },
         RETIRE_CLOCK_AND_GENERATOR + 0,
         [](cSM& sm) {
             if (cQtIntegerSwitchDriver* clock = Take(sm.mClockSourceSelectorDriver)) {
                 emit sm.clockSourceSelectorDriverChanged();
                 // Takes the driver down at once, while deleteLater waits for the event loop.
                 // Without it the driver would stay active for that time, after its member and QML
                 // have forgotten it.
                 clock->DestroyDriver();
                 clock->deleteLater();
             }
         }},

        {"audio sync lock",
         [](cSM& sm, sBuild const&) {
             sm.mAudioSyncLockDriver =
                 new cQtBooleanSwitchDriver("SM Audio Sync Lock", SWITCH_POLL_DIVISOR, true, nullptr);
         },
         [](cSM& sm, sBuild const&) {
             // Linked with the same arguments as the clock source, but to the unit's lock
             // indication.
             sm.mAudioSyncLockDriver->Link(sm.ConnectedUnitPath("PLL Locked"), PARAMETER_BASE, 0, 1, true);
         },
         [](cSM& sm) { emit sm.audioSyncLockDriverChanged(); },
         RETIRE_CLOCK_AND_GENERATOR + 1,
         [](cSM& sm) {
             // The same steps as for the clock source: forget, announce, destroy the driver, and
             // defer the delete of the object.
             if (cQtBooleanSwitchDriver* lockDriver = Take(sm.mAudioSyncLockDriver)) {
                 emit sm.audioSyncLockDriverChanged();
                 lockDriver->DestroyDriver();
                 lockDriver->deleteLater();
             }
         }},

        {"signal generator",
         [](cSM& sm, sBuild const&) { sm.mSignalGeneratorBackend = new cSignalGeneratorBackend(sm); },
         nullptr,
         [](cSM& sm) { emit sm.signalGeneratorBackendChanged(); },
         RETIRE_CLOCK_AND_GENERATOR + 2,
         [](cSM& sm) {
             // The clock and generator step comes after the pages, so a page that shows the
             // generator is retired first.
             if (cSignalGeneratorBackend* generator = Take(sm.mSignalGeneratorBackend)) {
                 emit sm.signalGeneratorBackendChanged();
                 generator->UnregisterAndDeleteLater();
             }
         }},

        {"scene crossfade",
         [](cSM& sm, sBuild const&) { sm.mSceneCrossfadeBackend = new cSceneCrossfadeBackend(sm); },
         nullptr,
         [](cSM& sm) { emit sm.sceneCrossfadeBackendChanged(); },
         RETIRE_CLOCK_AND_GENERATOR + 3,
         [](cSM& sm) {
             // Last of its step, at 903, just before the names hubs at 1000.
             if (cSceneCrossfadeBackend* crossfade = Take(sm.mSceneCrossfadeBackend)) {
                 emit sm.sceneCrossfadeBackendChanged();
                 crossfade->UnregisterAndDeleteLater();
             }
         }},

        {"channel mapper manager",
         [](cSM& sm, sBuild const&) { sm.mChannelMapperManager = new cChannelMapperManager(sm); },
         nullptr,
         nullptr,
         RETIRE_GRIDS + 0,
         [](cSM& sm) { Retire(sm.mChannelMapperManager); }},

        {"delay settings",
         [](cSM& sm, sBuild const&) {
             // Four parameters and four drivers: input unit, zone unit, crossover unit and
             // temperature, at offsets 0 to 3 from PARAMETER_BASE.
             sm.mDelaySettingsHub = new cParamHub("SM DELAY SETTINGS HUB", sm.ConnectedUnitPath("Delay Settings"),
                                                  DELAY_SETTINGS_HUB_PARAMETERS);
             // These members are borrowed pointers into the hub. They must not be deleted here,
             // and they must not outlive the hub.
             sm.mDelaySettingsUnitInputDriver = sm.mDelaySettingsHub->UBYTEDriverForParam(PARAMETER_BASE + 0);
             sm.mDelaySettingsUnitZoneDriver = sm.mDelaySettingsHub->UBYTEDriverForParam(PARAMETER_BASE + 1);
             sm.mDelaySettingsUnitXOverDriver = sm.mDelaySettingsHub->UBYTEDriverForParam(PARAMETER_BASE + 2);
             // The one driver of the four that is given a range: 27648 to 43008 in raw units.
             sm.mDelaySettingsTemperatureDriver = sm.mDelaySettingsHub->CCDriverForParam(
                 PARAMETER_BASE + 3, DELAY_TEMPERATURE_MIN, DELAY_TEMPERATURE_MAX, false, false);
         },
         nullptr,
         [](cSM& sm) {
             // Sent when all four drivers exist, so a binding that reads several of them at the
             // first signal finds the full set.
             emit sm.delaySettingsUnitInputDriverChanged();
             emit sm.delaySettingsUnitZoneDriverChanged();
             emit sm.delaySettingsUnitXOverDriverChanged();
             emit sm.delaySettingsTemperatureDriverChanged();
         },
         RETIRE_DELAY_AND_DUCKER + 0,
         [](cSM& sm) {
             // The drivers are the hub's: they go with it.
             if (sm.mDelaySettingsUnitInputDriver || sm.mDelaySettingsUnitZoneDriver ||
                 sm.mDelaySettingsUnitXOverDriver || sm.mDelaySettingsTemperatureDriver) {
                 // All four are cleared before the first signal goes out. Clearing and signalling
                 // one by one would let a binding that reads two of them pick up a pointer that is
                 // about to go.
                 sm.mDelaySettingsUnitInputDriver = nullptr;
                 sm.mDelaySettingsUnitZoneDriver = nullptr;
                 sm.mDelaySettingsUnitXOverDriver = nullptr;
                 sm.mDelaySettingsTemperatureDriver = nullptr;
                 emit sm.delaySettingsUnitInputDriverChanged();
                 emit sm.delaySettingsUnitZoneDriverChanged();
                 emit sm.delaySettingsUnitXOverDriverChanged();
                 emit sm.delaySettingsTemperatureDriverChanged();
             }
             // Comes after the signals, because retiring the hub takes the drivers with it and QML
             // must have let go of them by then. It stands outside the test, so the hub goes even
             // if no driver was set.
             Retire(sm.mDelaySettingsHub);
         }},

        {"priority ducker hub",
         [](cSM& sm, sBuild const&) {
             // Made without any drivers; whoever needs one asks the hub for it. It is retired at
             // 401, after the pages and before the mixer hubs.
             sm.mPriorityDuckerHub = new cParamHub(
                 "SM Priority Ducker Hub", sm.ConnectedUnitPath("Multi Priority Ducker"),
                 PRIORITY_DUCKER_HUB_PARAMETERS);
         },
         nullptr,
         nullptr,
         RETIRE_DELAY_AND_DUCKER + 1,
         [](cSM& sm) { Retire(sm.mPriorityDuckerHub); }},

        {"monitoring",
         [](cSM& sm, sBuild const&) { sm.mMonitoringObject = new cMonitoringNetObject(sm); },
         [](cSM& sm, sBuild const&) {
             // The object's own changes and its coming and going reach QML through the same
             // signal, monitorPointInfoChanged, so a reader has to cope with there being no
             // monitoring object.
             connect(sm.mMonitoringObject, &cMonitoringNetObject::monitorPointChangedSignal, &sm,
                     &cSM::monitorPointInfoChanged);
         },
         [](cSM& sm) { emit sm.monitorPointInfoChanged(); },
         RETIRE_MONITORING,
         [](cSM& sm) {
             // A step of its own at 300, between the pages and the hubs.
             if (cMonitoringNetObject* monitoring = Take(sm.mMonitoringObject)) {
                 emit sm.monitorPointInfoChanged();
                 monitoring->UnregisterAndDeleteLater();
             }
         }},

        PageBackend<cChromaticMeterBackend, &cSM::mChromaticMeterBackend,
                    &cSM::chromaticMeterBackendChanged>("chromatic meter", RETIRE_PAGES + 12),

        PageBackend<cSSLMIDIBackend, &cSM::mVevMIDIBackend,
                    &cSM::vevMIDIBackendChanged>("MIDI", RETIRE_PAGES + 9),

        {"port B",
         [](cSM& sm, sBuild const&) { sm.mPortBBackend = new cPortBBackend(sm); },
         [](cSM& sm, sBuild const&) { sm.mPortBBackend->Link(); },
         [](cSM& sm) { emit sm.portBBackendChanged(); },
         RETIRE_PAGES + 8,
         [](cSM& sm) {
             // What PageBackend does on retire; the row is written out for its Link() step, which
             // that template leaves null.
             if (Retire(sm.mPortBBackend))
                 emit sm.portBBackendChanged();
         }},

        // The expander status of the 64-channel unit's own port; QML hears of it either way.
        {"unit expander status",
         [](cSM& sm, sBuild const&) {
             // For other unit types nothing is made and the member stays as it was, so readers
             // must expect null. The retire then finds nothing and sends no signal.
             if (sm.mUnitType == nZRXUnitType::ZRX_64_BRINDLET)
                 sm.mTavlexStatusBackendUnit = new cTavlexStatusBackend(
                     sm, cTavlexStatusManager::MIROBUS_PORT, "SM TAVLEX BACKEND UNIT", sm.ConnectedUnitPath("YK Net Object"));
         },
         nullptr,
         [](cSM& sm) { emit sm.tavlexStatusBackendUnitChanged(); },
         RETIRE_PAGES + 7,
         [](cSM& sm) {
             // QML is told of a removal just when there was a backend, unlike the announce step,
             // which speaks up in both cases.
             if (Retire(sm.mTavlexStatusBackendUnit))
                 emit sm.tavlexStatusBackendUnitChanged();
         }},

        PageBackend<cRTABackend, &cSM::mRTABackend,
                    &cSM::rtaBackendChanged>("analyser", RETIRE_PAGES + 6),

        {"channel status",
         [](cSM& sm, sBuild const&) { sm.mChannelStatusBackend = new cChannelStatusBackend(sm); },
         nullptr,
         nullptr,
         RETIRE_PAGES + 2,
         [](cSM& sm) { Retire(sm.mChannelStatusBackend); }},

        // Each right half knows its left.
        {"input strips",
         [](cSM& sm, sBuild const& build) {
             // Collected in a list first, because a right half looks up its left in it, and then
             // given to the model in a single append.
             QList<cInputChannelBackend*> strips;
             strips.reserve(build.inputs);
             // Counting from 0, odd strips are right halves. Strip 5 is given strip 4; strip 4 is
             // given null. The left one is in the list already because the loop goes upwards.
             for (int i = 0; i < build.inputs; ++i)
                 strips.append(new cInputChannelBackend(sm, i, (i % 2 == 1) ? strips.at(i - 1) : nullptr));
             sm.mInputChannelBackends->append(strips);
         },
         [](cSM& sm, sBuild const&) {
             // Runs when all strips are in the model, so a source set up here, or a name change
             // that it causes, can find the other strips.
             for (cInputChannelBackend* strip : sm.mInputChannelBackends->toList()) {
                 strip->InitialiseSource();
                 // Connected after InitialiseSource, so a name change that is signalled during
                 // that call does not reach the slot from this strip.
                 connect(strip, &cInputChannelBackend::nameChanged, &sm, &cSM::anyChannelChangedNameOrStereoStatusSlot);
             }
         },
         nullptr,
         RETIRE_STRIPS + 0,
         // Off the network at once: a new connection's strips take the same names.
         [](cSM& sm) {
             // Goes over the model's list before it is cleared, since the model holds the pointers
             // that are needed here.
             for (cInputChannelBackend* strip : sm.mInputChannelBackends->toList())
                 if (strip)
                     strip->UnregisterAndDeleteLater();
             // The model object is kept and filled again by the next build; emptying it here makes
             // index 0 the first input once more.
             sm.mInputChannelBackends->clear();
         }},

        PageBackend<cAMMManagerBackend, &cSM::mAMMManagerBackend,
                    &cSM::ammManagerBackendChanged>("automatic mic mixer", RETIRE_PAGES + 3),

        {"direct outputs",
         [](cSM& sm, sBuild const& build) {
             // Gets the system manager as its last argument and the path prefix as text, unlike
             // most pages, which are made from the system manager alone.
             sm.mDirectOutFormBackend = new cDirectOutFormBackend(build.prefix.constData(), &sm);
         },
         nullptr,
         [](cSM& sm) { emit sm.directOutFormBackendChanged(); },
         RETIRE_PAGES + 5,
         [](cSM& sm) {
             // DestroyDrivers takes the place of the unregistering that other pages do, and it
             // comes before the deferred delete so the drivers do not live on until then. The
             // member is null by the time the signal goes out.
             if (cDirectOutFormBackend* directOut = Take(sm.mDirectOutFormBackend)) {
                 directOut->DestroyDrivers();
                 directOut->deleteLater();
                 emit sm.directOutFormBackendChanged();
             }
         }},

        // Every unit has one, with no channels when the unit lacks the module, so that the
        // pages' bindings always find the object.
        {"echo cancellers",
         [](cSM& sm, sBuild const&) { sm.mAECBackend = new cAECBackend(sm); },
         nullptr,
         [](cSM& sm) { emit sm.aecBackendChanged(); },
         RETIRE_PAGES + 4,
         [](cSM& sm) {
             // Take has emptied the member before anything else happens, so the signal at the end
             // makes the bindings read null.
             if (cAECBackend* aec = Take(sm.mAECBackend)) {
                 aec->UnregisterAndDeleteLater();
                 aec->deleteLater();
                 emit sm.aecBackendChanged();
             }
         }},

        PageBackend<cMeteringBallisticsBackend, &cSM::mMeteringBallisticsBackend,
                    &cSM::meteringBallisticsBackendChanged>("metering ballistics", RETIRE_PAGES + 11),

        {"zone strips",
         [](cSM& sm, sBuild const& build) {
             // The same pairing as for the inputs: zone 3 is given zone 2 as its left, and zone 2
             // is given null.
             QList<cZoneChannelBackend*> strips;
             strips.reserve(build.mixes);
             for (int z = 0; z < build.mixes; ++z)
                 strips.append(new cZoneChannelBackend(sm, z, (z % 2 == 1) ? strips.at(z - 1) : nullptr));
             sm.mZoneChannelBackends->append(strips);
         },
         [](cSM& sm, sBuild const&) {
             // The zones share the slot of the input strips, so a new name on either side is
             // handled in one place.
             for (cZoneChannelBackend* strip : sm.mZoneChannelBackends->toList())
                 connect(strip, &cZoneChannelBackend::nameChanged, &sm, &cSM::anyChannelChangedNameOrStereoStatusSlot);
         },
         nullptr,
         RETIRE_STRIPS + 1,
         // Off the network at once: a new connection's strips take the same names.
         [](cSM& sm) {
             // Runs right after the input strips, at 1101, and before the crosspoints and groups.
             for (cZoneChannelBackend* strip : sm.mZoneChannelBackends->toList())
                 if (strip)
                     strip->UnregisterAndDeleteLater();
             sm.mZoneChannelBackends->clear();
         }},

        // Zone-major; each right half of a zone pair or an input pair knows its left.
        {"input-to-zone crosspoints",
         [](cSM& sm, sBuild const& build) {
             int const inputs = build.inputs;
             // One crosspoint for each zone and input: 8 mixes and 16 inputs make 128. Reserving
             // saves the list from growing step by step.
             sm.mZoneInputCrossBackends.reserve(build.mixes * inputs);
             for (int z = 0; z < build.mixes; ++z)
                 for (int i = 0; i < inputs; ++i) {
                     // The place of a crosspoint in the list is z * inputs + i. With 8 inputs,
                     // zone 3 and input 5 sit at 29, and the same input in zone 2 sits at 21. The
                     // order of the loops guarantees that this one is already there.
                     cZoneInputCrossBackend* zonePairLeft =
                         (z % 2 == 1) ? sm.mZoneInputCrossBackends.at((z - 1) * inputs + i) : nullptr;
                     // The neighbour in the same zone: for zone 3 and input 5 of 8 inputs that is
                     // 28, one place back. Input 4 is a left half and gets null.
                     cZoneInputCrossBackend* inputPairLeft =
                         (i % 2 == 1) ? sm.mZoneInputCrossBackends.at(z * inputs + i - 1) : nullptr;
                     // Needs both strip rows to have run, with at least as many strips as the
                     // counts say, since at() does not accept an index out of range. The append
                     // has to stay in loop order, or the index sums above point to the wrong
                     // crosspoints.
                     sm.mZoneInputCrossBackends.append(
                         new cZoneInputCrossBackend(sm, z, i, zonePairLeft, inputPairLeft,
                                                    sm.mInputChannelBackends->at(i), sm.mZoneChannelBackends->at(z)));
                 }
         },
         nullptr,
         nullptr,
         RETIRE_STRIPS + 2,
         [](cSM& sm) { DeleteAll(sm.mZoneInputCrossBackends); }},

        {"control groups",
         [](cSM& sm, sBuild const&) {
             // Groups do not come in pairs, so each is made from its number alone, 0 to 31.
             QList<cGroupBackend*> groups;
             for (int g = 0; g < NUMBER_OF_GROUPS; ++g)
                 groups.append(new cGroupBackend(sm, g));
             sm.mGroupBackends->append(groups);
         },
         nullptr,
         nullptr,
         RETIRE_STRIPS + 3,
         [](cSM& sm) { DeleteModelItems(sm.mGroupBackends); }},

        // The unit's managers (no old links to remove).
        {"names and colours links",
         nullptr,
         [](cSM& sm, sBuild const&) {
             // Gives the hubs, made earlier with no target, their objects on the unit. This row
             // has no retire of its own: the "names and colours hubs" row takes the hubs down.
             sm.mInputNamesHub->Retarget(sm.ConnectedUnitPath(UNIT_NAMES_MANAGERS[0]), true);
             sm.mZoneNamesHub->Retarget(sm.ConnectedUnitPath(UNIT_NAMES_MANAGERS[1]), true);
             sm.mGroupNamesHub->Retarget(sm.ConnectedUnitPath(UNIT_NAMES_MANAGERS[2]), true);
         },
         nullptr,
         RETIRE_NEVER,
         nullptr},

        // The last of the crosspoints: the build's counts go with them.
        {"zone-to-zone and expander return crosspoints",
         [](cSM& sm, sBuild const& build) {
             // A full square, with each zone's crosspoint to itself included, so that a * mixes +
             // b finds any pair. With 8 mixes, zone 2 to zone 5 sits at 21.
             sm.mZoneZoneCrossBackends.reserve(build.mixes * build.mixes);
             for (int a = 0; a < build.mixes; ++a)
                 for (int b = 0; b < build.mixes; ++b)
                     sm.mZoneZoneCrossBackends.append(new cZoneZoneCrossBackend(sm, a, b));
             // Zone-major again: z * returns + r. A unit with no expander returns gets an empty
             // list.
             sm.mZoneExpanderCrossBackends.reserve(build.mixes * build.returns);
             for (int z = 0; z < build.mixes; ++z)
                 for (int r = 0; r < build.returns; ++r)
                     sm.mZoneExpanderCrossBackends.append(new cZoneExpanderCrossBackend(sm, z, r));
         },
         nullptr,
         nullptr,
         RETIRE_STRIPS + 4,
         [](cSM& sm) {
             DeleteAll(sm.mZoneZoneCrossBackends);
             DeleteAll(sm.mZoneExpanderCrossBackends);
             // Zeroed after both lists are empty. The rows of this table do not set these three
             // counts, they just reset them here; the strips and the other crosspoints have gone
             // at lower places by now.
             sm.mBuiltInputs = 0;
             sm.mBuiltMixes = 0;
             sm.mBuiltExpanderReturns = 0;
         }},

        {"strip crosspoint lists",
         nullptr,
         [](cSM& sm, sBuild const&) {
             // Has to stay below all the crosspoint rows: the strips are made long before the
             // crosspoints and can pick them up just now. It makes nothing, so it has nothing to
             // retire.
             for (cInputChannelBackend* strip : sm.mInputChannelBackends->toList())
                 strip->SetCrosspointBackends();
             for (cZoneChannelBackend* strip : sm.mZoneChannelBackends->toList())
                 strip->SetCrosspointBackends();
         },
         nullptr,
         RETIRE_NEVER,
         nullptr},

        {"I/O grid",
         [](cSM& sm, sBuild const&) { sm.mIOGrid = new cIOGridBackend(sm); },
         nullptr,
         [](cSM& sm) { emit sm.ioGridChanged(); },
         RETIRE_GRIDS + 1,
         [](cSM& sm) {
             // Retired after the strips and crosspoints, and before the assign grid and the
             // assigns hub.
             if (cIOGridBackend* grid = Take(sm.mIOGrid)) {
                 emit sm.ioGridChanged();
                 grid->UnregisterAndDeleteLater();
                 grid->deleteLater();
             }
         }},

        {"assign grid",
         [](cSM& sm, sBuild const&) { sm.mAssignGrid = new cAssignGridBackend(sm); },
         nullptr,
         [](cSM& sm) { emit sm.assignGridChanged(); },
         RETIRE_GRIDS + 2,
         [](cSM& sm) {
             // Goes at 1202, ahead of the assigns hub at 1203.
             if (cAssignGridBackend* grid = Take(sm.mAssignGrid)) {
                 emit sm.assignGridChanged();
                 grid->deleteLater();
             }
         }},

        // The PSU hub's first message shows that the unit answers the links: the strips link
        // then (unitInitialConnectionCompletedSlot).
        {"power supply status",
         [](cSM& sm, sBuild const&) {
             sm.mPSUHub = new cParamHub("SM PSUStatus Hub", sm.ConnectedUnitPath("Unit PSU Status Monitor"),
                                        PSU_HUB_PARAMETERS);
             // Asked for before the drivers are made, and the signal is connected in the link step
             // below. The message-poll lock held during the build keeps a message from arriving in
             // between.
             sm.mPSUHub->RequestSignalOnFirstMessage(0);
             sm.mPSU1Driver = sm.mPSUHub->BoolDriverForParam(PARAMETER_BASE + 0);
             sm.mPSU2Driver = sm.mPSUHub->BoolDriverForParam(PARAMETER_BASE + 1);
         },
         [](cSM& sm, sBuild const&) {
             // The drivers are the hub's, so a missing one is passed over and just its own change
             // signal stays unconnected.
             if (sm.mPSU1Driver)
                 connect(sm.mPSU1Driver, &cParamHubBoolDriver::valueChanged, &sm, &cSM::psu1GoodChanged);
             if (sm.mPSU2Driver)
                 connect(sm.mPSU2Driver, &cParamHubBoolDriver::valueChanged, &sm, &cSM::psu2GoodChanged);
             // Without this connection the first message would go unnoticed and the strips would
             // wait for their links.
             connect(sm.mPSUHub, &cParamHub::firstMessageReceivedSignal, &sm, &cSM::unitInitialConnectionCompletedSlot);
         },
         nullptr,
         RETIRE_MIXER_HUBS + 1,
         [](cSM& sm) {
             // Both pointers belong to the hub and are dropped before it is retired, so that
             // nobody reads a driver of a hub that is going.
             sm.mPSU1Driver = nullptr;
             sm.mPSU2Driver = nullptr;
             Retire(sm.mPSUHub);
         }},

        // Made on demand by the front panel page (createFrontPanelBackend), taken down with
        // the rest.
        {"front panel",
         nullptr,
         nullptr,
         nullptr,
         RETIRE_PAGES + 0,
         [](cSM& sm) {
             // Bottom row of the table but first in the teardown, at place 200. When the page was
             // never opened the member is null, and nothing is retired or signalled.
             if (Retire(sm.mFrontPanelBackend))
                 emit sm.frontPanelBackendChanged();
         }},
    };
    return rows;
}

std::vector<cSystemManager::sUnitBackendRow const*> const& cSystemManager::UnitBackendsInRetireOrder()
{
    // Worked out once, on the first call. It holds pointers and not copies, which stay valid
    // because the rows are in a static vector that does not change.
    static std::vector<sUnitBackendRow const*> const order = [] {
        std::vector<sUnitBackendRow const*> rows;
        // Rows without a retire function stay out, such as the two that just link, so the teardown
        // can call retire on each entry without a test.
        for (sUnitBackendRow const& row : UnitBackends())
            if (row.retire)
                rows.push_back(&row);
        // Rows with the same place would keep their build order, which a plain sort does not
        // promise. The places in use now all differ, for example 600, 601 and 602 in the mixer hub
        // step.
        std::stable_sort(rows.begin(), rows.end(), [](sUnitBackendRow const* a, sUnitBackendRow const* b) {
            return a->retireOrder < b->retireOrder;
        });
        return rows;
    }();
    return order;
}
