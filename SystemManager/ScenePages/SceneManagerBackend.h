#pragma once
// The scene page's backend ("SM Scene Manager"): the application's partner of the unit's
// scene engine. It finds "Unit Scene Manager", "Scene Custom MIDI", "Playback Manager" and
// "Custom IP Send", keeps the 500 scene headers mirrored into 500 list items, follows the
// header changes, the power-up scene, the last scene recalled and the track-embedded-recalls
// option through links, and reads and writes a scene's extras (custom MIDI, custom IP, track
// playback) and its recall scope.
//
// Every request that expects an answer goes through one engine with at most one request on
// the wire, because the unit's replies carry no request identifier: a reply is matched by
// the kind of request in flight and by its length. Header reads come first (the lowest scene
// whose header is not valid), then the waiting requests in a fixed order of kinds. A backend
// made while its connection is still being built sends nothing until the connection is
// complete, so that the header reads never hold up the unit page. A waiting
// rename or description change is kept per scene and replaced by a newer one for that scene;
// stores and deletes queue per scene. A request that is not answered in time is given up:
// the engine goes on with the next one and the user is told; its answer, if it still comes,
// comes ahead of the next one's and is dropped. A unit without a scene manager has every
// request refused at once.
//
// Threads: the unit's messages and the time-out check run on the message-poll thread (which
// holds the message-poll lock) and reach QML only through queued signals; the GUI thread
// takes the message-poll lock before the request lock whenever it may send.
#include "Common/Scene.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/QObjectCppOwned.h"
#include "SystemManager/ScenePages/SceneBackend.h"
#include "SystemManager/ScenePages/SceneNameBackend.h"
#include "TWNet/Core/SeekObject.h"
#include "TWNet/Core/TWNetMessage.h"
#include "UnitFirmware/Core/Services/SceneManager.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <chrono>
#include <functional>

class cCombinedSafesFiltersBackend;
class cEmbeddedRecallFormBackend;
class cGridSelectionTabsBackend;
class cSystemManager;

class cSceneManagerBackend : public cQObjectCppOwned, public cSeekObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlObjectListModelBase* sceneBackends READ sceneBackendsModel CONSTANT)
    Q_PROPERTY(int powerUpSceneNumber READ powerUpSceneNumber WRITE setPowerUpSceneNumber NOTIFY powerUpSceneNumberChanged)
    Q_PROPERTY(QObject* combinedSafesFiltersBackend READ combinedSafesFiltersBackendObject NOTIFY combinedSafesFiltersBackendChanged)
    Q_PROPERTY(QObject* sceneNameBackend READ sceneNameBackendObject NOTIFY sceneNamesChanged)
    Q_PROPERTY(QList<int> customMIDIForScene READ customMIDIForScene NOTIFY customMIDIForSceneChanged)
    Q_PROPERTY(int playbackTrackForScene READ playbackTrackForScene NOTIFY playbackInfoForSceneChanged)
    Q_PROPERTY(int playbackChannelForScene READ playbackChannelForScene NOTIFY playbackInfoForSceneChanged)
    Q_PROPERTY(QObject* embeddedRecallBackend READ embeddedRecallBackendObject CONSTANT)
    Q_PROPERTY(int lastSceneNumberRecalled READ lastSceneNumberRecalled NOTIFY lastRecalledSceneNumberSignal)
    Q_PROPERTY(bool trackEmbeddedRecallsOption READ trackEmbeddedRecallsOption WRITE setTrackEmbeddedRecallsOption NOTIFY trackEmbeddedRecallsOptionChanged)
    Q_PROPERTY(QString customIPAddressForScene READ customIPAddressForScene NOTIFY customIPForSceneChanged)
    Q_PROPERTY(QList<int> customIPMessageForScene READ customIPMessageForScene NOTIFY customIPForSceneChanged)
    Q_PROPERTY(int customIPPortForScene READ customIPPortForScene NOTIFY customIPForSceneChanged)
    Q_PROPERTY(bool customIPIsTCPForScene READ customIPIsTCPForScene NOTIFY customIPForSceneChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static constexpr char const* NAME = "SM Scene Manager";
    static constexpr char const* UNIT_SCENE_MANAGER = "Unit Scene Manager";
    static constexpr char const* SCENE_CUSTOM_MIDI = "Scene Custom MIDI";
    static constexpr char const* PLAYBACK_MANAGER = "Playback Manager";
    static constexpr char const* CUSTOM_IP_SEND = "Custom IP Send";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 4;
    static constexpr int NUMBER_OF_SCENES = NUMBER_OF_USER_SCENES;
    static constexpr int NO_SCENE = 0xFFFF;
    static constexpr int MAX_MIDI_BYTES = 50;
    static constexpr int MAX_CUSTOM_IP_BYTES = 1000;
    // A header or an extra comes back at once; a store asks every object of the unit for its
    // state and takes longer on a big unit.
    static constexpr int DEFAULT_REQUEST_TIMEOUT_MS = 10000;
    static constexpr int DEFAULT_STORE_TIMEOUT_MS = 60000;
    // Late answers kept count of: more requests given up in a row mean a unit that answers none.
    static constexpr int MAX_GIVEN_UP = 16;

    // Own parameters (message method 0x1000 + n).
    enum eParameter : UWORD {
        HEADER_CHANGED_PARAMETER = 0,
        POWER_UP_SCENE_PARAMETER = 1,
        LAST_SCENE_RECALLED_PARAMETER = 2,
        TRACK_EMBEDDED_RECALLS_PARAMETER = 3,
    };
    // The unit scene manager's requests that the page sends, in the unit's numbering; the
    // values of an extra go to its own object.
    static constexpr UWORD ADD_OBJECT_TO_SCENE = cSceneManager::ADD_OBJECT_TO_SCENE;
    static constexpr UWORD REMOVE_OBJECT_FROM_SCENE = cSceneManager::REMOVE_OBJECTS_FROM_SCENES;
    static constexpr UWORD STORE_SCENE = cSceneManager::STORE_SCENE;
    static constexpr UWORD DELETE_SCENE = cSceneManager::DELETE_SCENE;
    static constexpr UWORD GET_SCENE_HEADER = cSceneManager::GET_SCENE_HEADER;
    static constexpr UWORD GET_OBJECT_STATUS = cSceneManager::GET_OBJECT_STATUS;
    static constexpr UWORD SET_SCENE_NAME = cSceneManager::SET_SCENE_NAME;
    static constexpr UWORD SET_SCENE_DESCRIPTION = cSceneManager::SET_SCENE_DESCRIPTION;
    static constexpr UWORD SET_SCENE_LOCKED = cSceneManager::SET_SCENE_LOCKED;
    static constexpr UWORD GET_RECALL_FILTERS = cSceneManager::GET_RECALL_FILTERS;
    static constexpr UWORD SET_RECALL_FILTERS = cSceneManager::SET_RECALL_FILTERS;
    static constexpr UWORD UNDO_RECALL = cSceneManager::UNDO_RECALL;
    static constexpr UWORD SET_OBJECT_VALUE = 256;                         // "Scene Custom MIDI", "Custom IP Send"
    static constexpr UWORD PLAYBACK_SCENE_SETTING = PARAMETER_BASE + 4;    // "Playback Manager"
    // The request in flight, 0 for none.
    enum eRequestKind : int {
        KIND_NONE = 0,
        KIND_HEADER = 1,
        KIND_GET_RECALL_FILTER = 2,
        KIND_GET_CUSTOM_MIDI = 3,
        KIND_GET_PLAYBACK = 4,
        KIND_GET_CUSTOM_IP = 5,
        KIND_SET_CUSTOM_MIDI = 6,
        KIND_SET_PLAYBACK = 7,
        KIND_SET_CUSTOM_IP = 8,
        KIND_SET_NAME = 9,
        KIND_SET_DESCRIPTION = 10,
        KIND_STORE = 11,
        KIND_DELETE = 12,
    };
    // Picker grid types.
    enum eGridType : int { STARTUP_SCENE_GRID = 0, TRACK_GRID = 1, FILTER_COPY_GRID = 2 };

    explicit cSceneManagerBackend(cSystemManager& systemManager);
    ~cSceneManagerBackend() override;

    // ---- QML properties
    QQmlObjectListModel<cSceneBackend>* sceneBackends() const { return mSceneBackends; }
    QQmlObjectListModelBase* sceneBackendsModel() const { return mSceneBackends; }
    int powerUpSceneNumber() const { return mPowerUpSceneNumber; }
    void setPowerUpSceneNumber(int scene);
    cCombinedSafesFiltersBackend* combinedSafesFiltersBackend() const { return mCombinedSafesFiltersBackend; }
    QObject* combinedSafesFiltersBackendObject() const;
    cSceneNameBackend& sceneNameBackend() { return *mSceneNameBackend; }
    cSceneNameBackend const& sceneNameBackend() const { return *mSceneNameBackend; }
    QObject* sceneNameBackendObject() const { return mSceneNameBackend; }
    QList<int> customMIDIForScene() const { return mCustomMIDIForScene; }
    int playbackTrackForScene() const { return mPlaybackTrackForScene; }
    int playbackChannelForScene() const { return mPlaybackChannelForScene; }
    cEmbeddedRecallFormBackend* embeddedRecallBackend() const { return mEmbeddedRecallBackend; }
    QObject* embeddedRecallBackendObject() const;
    int lastSceneNumberRecalled() const { return mLastSceneRecalled; }
    bool trackEmbeddedRecallsOption() const { return mTrackEmbeddedRecallsOption; }
    void setTrackEmbeddedRecallsOption(bool on);
    QString customIPAddressForScene() const { return mCustomIPAddressForScene; }
    QList<int> customIPMessageForScene() const { return mCustomIPMessageForScene; }
    int customIPPortForScene() const { return mCustomIPPortForScene; }
    bool customIPIsTCPForScene() const { return mCustomIPIsTCPForScene; }
    // True while a request of the user's is waiting or in flight (header reads do not count).
    bool busy() const { return mBusy; }

    // ---- QML invokables
    Q_INVOKABLE void undoRecall();
    Q_INVOKABLE bool sceneHasData(int index) const;
    Q_INVOKABLE void applySafesFiltersToScene(int chosenScene);
    Q_INVOKABLE void setSafesFiltersFromScene(int chosenScene);
    Q_INVOKABLE QObject* createUnitStartupSceneGridSelection();
    Q_INVOKABLE QObject* createTrackGridSelection();
    Q_INVOKABLE QObject* createFilterCopyFromGridSelection();
    Q_INVOKABLE QObject* createFilterCopyToGridSelection();
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);
    Q_INVOKABLE void gridItemsChosen(int gridType, QList<int> scenes);
    Q_INVOKABLE void setCustomMIDIAndIPForScene(int sceneIndex, QList<int> midiString, QString ipAddress, bool ipIsTCP,
                                                int ipPort, QList<int> ipString);
    Q_INVOKABLE void requestCustomMIDIAndIPForScene(int sceneIndex);
    Q_INVOKABLE void requestPlaybackInfoForScene(int sceneIndex);
    Q_INVOKABLE void setPlaybackInfoForScene(int sceneIndex, int track, int mode);

    // ---- for the scene items and other backends
    void Recall(UWORD scene);
    void SetLocked(UWORD scene, bool locked);
    void SceneStoreAll(UWORD scene);
    void SetSceneName(UWORD scene, QString const& name);
    void SetSceneDescription(UWORD scene, QString const& description);
    void DeleteScene(UWORD scene);
    void GetRecallFilter(UWORD scene);
    // Method 272 with the block for the scene, at once.
    void SetUnitSceneSafesOrRecallFilter(int scene, cUnitSceneSafesOrRecallFilter const& block);
    // A change of a scene item's name (from the unit or the user): sceneNameChanged now, and
    // one sceneNamesChanged per 50 ms burst.
    void NotifyOfSceneNamesChanged(int scene);
    // Whether a name (or description) change of the scene waits or is in flight: the unit's
    // header then does not overwrite what the user has typed since.
    bool TextChangeOutstanding(int scene, bool name);
    void UnregisterAndDeleteLater();

    // ---- state, for tests and the benchmark (each takes the request lock)
    int ActiveRequestKind();
    int ActiveRequestScene();
    bool AllHeadersValid();
    int ValidHeaderCount();
    bool AllLookupsDone();
    // The time-outs of every request and of a store.
    void SetRequestTimeouts(int requestMs, int storeMs);
    cUnitSceneSafesOrRecallFilter RecallFilterBlock();
    // Sees every message the backend sends to a unit object (method and data), on the sending
    // thread under the message-poll lock.
    using tSendObserver = std::function<void(UWORD method, QByteArray const& data)>;
    void SetSendObserver(tSendObserver observer);
    // The observer every backend made from now on starts with (tests that watch a connection
    // from its first message).
    static void SetObserverOfNewBackends(tSendObserver observer);
    // Whether backends made from now on read the 500 headers at connection (what the reads
    // cost a connection is measured against backends that do not).
    static void SetHeaderReadsAtConnection(bool read);

    // ---- cSeekObject (message-poll thread)
    void EntrypointMessage(cTWNetMessage& message) override;
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;
    void ActionTick() override;

signals:
    void powerUpSceneNumberChanged();
    void combinedSafesFiltersBackendChanged();
    void sceneNamesChanged();
    void customMIDIForSceneChanged();
    void playbackInfoForSceneChanged();
    void lastRecalledSceneNumberSignal();
    void trackEmbeddedRecallsOptionChanged();
    void customIPForSceneChanged();
    void busyChanged();

    void UpdateSceneInternalSignal(int SceneNumber, QString Name, QString Description, bool Locked, bool HasData,
                                   bool HasEmbeddedRecall, bool HasExternalControl, bool HasTrackPlayback,
                                   bool HasAllFiltersSet);
    void PowerUpSceneNumberInternalSignal(int SceneNumber);
    void gotRecallFilterSignal();
    void customMIDIReceivedSignal(QList<int> MIDIString);
    void customMIDIAndIPReady();
    void customIPReceivedSignal(QString DottedAddress, bool IsTCP, int PortNumber, QList<int> Message);
    void playbackInfoReceivedSignal(int Track, int Mode);
    void playbackInfoReady();
    void trackPopupSelectedItem(int selected);
    void sceneNameChanged(int scene);
    // A request failed (refused, not answered in time): the text for the user.
    void requestFailed(QString text);

    void LastSceneRecalledInternalSignal(int scene);
    void TrackEmbeddedRecallsOptionInternalSignal(bool on);
    void RequestFailedInternalSignal(QString text, bool toUser);
    void BusyInternalSignal(bool busy);

private slots:
    void UpdateSceneInternalSlot(int SceneNumber, QString Name, QString Description, bool Locked, bool HasData,
                                 bool HasEmbeddedRecall, bool HasExternalControl, bool HasTrackPlayback,
                                 bool HasAllFiltersSet);
    void PowerUpSceneNumberInternalSlot(int SceneNumber);
    void gotRecallFilterSlot();
    void customMIDIReceivedSlot(QList<int> MIDIString);
    void customIPReceivedSlot(QString DottedAddress, bool IsTCP, int PortNumber, QList<int> Message);
    void playbackInfoReceivedSlot(int Track, int Mode);
    void sceneNamesChangedCollationSlot();
    void LastSceneRecalledInternalSlot(int scene);
    void TrackEmbeddedRecallsOptionInternalSlot(bool on);
    void RequestFailedInternalSlot(QString text, bool toUser);
    void BusyInternalSlot(bool busy);
    void ConnectionStateSlot();

private:
    struct sCustomIPChange {
        QString address;
        bool isTCP = false;
        int port = 0;
        QList<int> message;
    };
    struct sPlaybackChange {
        int track = 0;
        int channel = 0;
    };
    struct sAddress {
        UWORD connectionId = 0xFFFF;
        UWORD handle = 0xFFFF;
    };
    enum eUnitObject { SCENE_MANAGER_OBJECT, CUSTOM_MIDI_OBJECT, PLAYBACK_OBJECT, CUSTOM_IP_OBJECT, UNIT_OBJECTS };

    void CreateAssignments();
    // With the request lock held: sends the next request when none is in flight.
    void UpdateActiveRequest();
    // With the request lock held: no request in flight, then the next one.
    void EndRequest();
    // With the request lock held: the first waiting request of the user's, taken and sent.
    bool SendNextPendingRequest();
    bool AnyUserRequestPending() const;
    void UpdateBusy();
    // The outgoing message prepared for a unit object (connection, handle, method, length).
    cTWNetMessage& Outgoing(eUnitObject object, UWORD method, int length);
    void SendRecordOrder(UWORD scene, char const* objectName, bool add);
    void SendSceneRequest(UWORD method, UWORD scene);
    void SendObjectStatusRequest(UWORD scene, char const* objectName);
    void SendText(UWORD method, UWORD scene, QString const& text);
    void SendCustomMIDIChange(UWORD scene, QList<int> const& midi);
    void SendCustomIPChange(UWORD scene, sCustomIPChange const& change);
    void SendPlaybackChange(UWORD scene, sPlaybackChange const& change);
    // Sends a message that is not part of the engine, on a message of its own.
    void SendImmediate(UWORD method, QByteArray const& data);
    void Send(cTWNetMessage& message);

    // Replies, by the kind in flight (message-poll thread, request lock held).
    void TakeReply(cTWNetMessage& message);
    void GotSceneHeader(cTWNetMessage& message);
    void SceneHeaderDoesNotExist();
    void GotRecallFilter(cTWNetMessage& message);
    void GotCustomMIDIString(cTWNetMessage& message);
    void GotCustomIPInfo(cTWNetMessage& message);
    void GotPlaybackInfo(cTWNetMessage& message);
    void SceneHeaderChanged(cTWNetMessage& message);
    void PowerUpSceneChanged(cTWNetMessage& message);
    void LastSceneRecalledChanged(cTWNetMessage& message);
    void TrackEmbeddedRecallsOptionChanged(cTWNetMessage& message);
    // Whether a reply of this method and length can answer a request of the kind.
    bool ReplyLengthFits(int kind, UWORD method, int length) const;
    // With the request lock held: true when the reply is taken as the late answer of a request
    // already given up (dropped), or held until it is clear whose answer it is.
    bool SetAsideAnswerOfGivenUp(cTWNetMessage& message);
    // With the request lock held: every waiting request refused when the unit has no scene
    // manager to send it to.
    void RefuseForMissingManager();
    void TellManagerMissing();
    // With the request lock held: the failure of the request in flight, logged and told.
    void ReportFailure(char const* why, bool toUser);
    QString RequestText() const;
    void ReleaseCombinedSafesFiltersBackend();
    QObject* CreateSceneSelection(QString const& title, int gridType, int current, bool offerNone, bool noneActive,
                                  bool allScenes, bool multiple);

    cSystemManager& mSystemManager;
    QMutex mRequestLock;   // non-recursive; after the message-poll lock

    // Guarded by mRequestLock.
    sAddress mAddresses[UNIT_OBJECTS];
    bool mFound[UNIT_OBJECTS] = {false, false, false, false};
    cSceneHeader mHeaders[NUMBER_OF_SCENES];
    bool mHeaderValid[NUMBER_OF_SCENES];
    int mActiveKind = KIND_NONE;
    int mActiveScene = 0;
    bool mActiveRemoval = false;
    QString mActiveText;
    std::chrono::steady_clock::time_point mActiveSince;
    int mRequestTimeoutMs = DEFAULT_REQUEST_TIMEOUT_MS;
    int mStoreTimeoutMs = DEFAULT_STORE_TIMEOUT_MS;
    bool mHeaderFailureTold = false;
    bool mWaitingForConnection = false;
    int mHeaderTimeoutsInARow = 0;
    // The kinds of the requests given up, oldest first, whose answers may still come: the unit
    // answers in order, so a late answer arrives before the answer of the request in flight.
    QList<int> mGivenUp;
    // A reply that fits both the oldest request given up and the one in flight: the next reply
    // shows it was the late one; none by the time-out shows it was the answer in flight.
    struct sHeldReply {
        bool held = false;
        UWORD method = 0;
        QByteArray data;
    } mHeldReply;
    bool mMissingManagerTold = false;
    tSendObserver mSendObserver;
    int mPendingRecallFilter = -1;
    int mPendingCustomMIDI = -1;
    int mPendingCustomIP = -1;
    int mPendingPlayback = -1;
    QMap<int, QList<int>> mPendingMIDIChanges;
    QMap<int, sCustomIPChange> mPendingIPChanges;
    QMap<int, sPlaybackChange> mPendingPlaybackChanges;
    QMap<int, QString> mPendingNames;
    QMap<int, QString> mPendingDescriptions;
    QList<int> mPendingStores;
    QList<int> mPendingDeletes;
    cUnitSceneSafesOrRecallFilter mRecallFilter;
    bool mLastToldBusy = false;
    cTWNetMessage mOutgoing;   // requests of the engine, under the message-poll lock

    // GUI thread.
    QQmlObjectListModel<cSceneBackend>* mSceneBackends;
    int mPowerUpSceneNumber = -1;
    int mLastSceneRecalled = NO_SCENE;
    bool mTrackEmbeddedRecallsOption = false;
    cCombinedSafesFiltersBackend* mCombinedSafesFiltersBackend = nullptr;
    QList<int> mCustomMIDIForScene;
    QString mCustomIPAddressForScene;
    QList<int> mCustomIPMessageForScene;
    bool mCustomIPIsTCPForScene = false;
    int mCustomIPPortForScene = 0;
    int mPlaybackTrackForScene = 0;
    int mPlaybackChannelForScene = 0;
    cEmbeddedRecallFormBackend* mEmbeddedRecallBackend = nullptr;
    cSceneNameBackend* mSceneNameBackend = nullptr;
    bool mNamesChangedCollating = false;
    bool mBusy = false;
    bool mRetired = false;
};
