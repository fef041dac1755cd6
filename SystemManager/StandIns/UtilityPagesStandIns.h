#pragma once
// Stand-ins for the scene, library and utility pages' backends.
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/StandIns/PageBackendStandIn.h"

#include <QList>
#include <QString>
#include <QStringList>

// One stored track of the unit.
class cAudioPlaybackTrack : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int uniqueIndex READ uniqueIndex CONSTANT)
public:
    cAudioPlaybackTrack(QString name, int uniqueIndex, QObject* parent = nullptr)
        : QObject(parent), mName(std::move(name)), mUniqueIndex(uniqueIndex)
    {
    }
    QString name() const { return mName; }
    int uniqueIndex() const { return mUniqueIndex; }

private:
    QString const mName;
    int const mUniqueIndex;
};

// The unit's track store and its transfers. The offline unit stores no tracks yet: the list
// is empty and the unit offers no space (SetUnitSpace for another answer).
class cAudioPlaybackBackend : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(QQmlObjectListModelBase* trackList READ trackListModel CONSTANT)
public:
    enum eDownloadStatus : int { DOWNLOAD_NONE = 0, DOWNLOAD_RUNNING = 1, DOWNLOAD_FINISHED = 2, DOWNLOAD_FAILED = 3 };
    explicit cAudioPlaybackBackend(cSystemManager& systemManager);
    QQmlObjectListModel<cAudioPlaybackTrack>* trackList() const { return mTrackList; }
    QQmlObjectListModelBase* trackListModel() const { return mTrackList; }

    // Unless a download runs: every track of the list into the folder, one file each; then
    // downloadAllAudioComplete or downloadAllAudioFailed (queued).
    void DownloadAllAudio(QString folder);
    int DownloadAllAudioStatus() const { return mDownloadStatus; }
    int DownloadAllAudioProgress() const { return mDownloadProgress; }

    // Sends the files when they fit in the unit's free space (plus its used space with
    // countUsedSpace); true when sending started.
    bool UploadFilesToUnit(QStringList paths, bool replace, bool countUsedSpace);
    Q_INVOKABLE bool uploadingFiles() const { return mFilesRemaining > 0; }
    Q_INVOKABLE int filesRemaining() const { return mFilesRemaining; }
    Q_INVOKABLE double fileProgress() const { return 0.0; }
    Q_INVOKABLE void deleteAllTracks();

    // The unit's free and used track space in kilobytes.
    void SetUnitSpace(int freeKB, int usedKB)
    {
        mFreeKB = freeKB;
        mUsedKB = usedKB;
    }

signals:
    void downloadAllAudioFailed();
    void downloadAllAudioComplete();
    void downloadAllAudioProgressChanged();
    void notEnoughSpace();
    void uploadingFilesChanged();

private:
    void FinishUpload();

    QQmlObjectListModel<cAudioPlaybackTrack>* mTrackList;
    int mDownloadStatus = DOWNLOAD_NONE;
    int mDownloadProgress = 0;
    int mFilesRemaining = 0;
    int mFreeKB = 0;
    int mUsedKB = 0;
};

// The scene labels.
class cSceneNameBackend : public QObject
{
    Q_OBJECT
public:
    struct sScene {
        QString name;
        bool hasData = false;
    };
    explicit cSceneNameBackend(QObject* parent = nullptr) : QObject(parent) {}
    // "%1: " with the 1-based scene number, then the name when the list has that scene.
    Q_INVOKABLE QString sceneLabelForIndex(int index) const;
    // The scene's name when it holds data, else empty.
    Q_INVOKABLE QString sceneNameForIndex(int index) const;
    QList<sScene> const& Scenes() const { return mScenes; }
    void SetScenes(QList<sScene> scenes) { mScenes = std::move(scenes); }

private:
    QList<sScene> mScenes;
};

class cSceneManagerBackend : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(int lastSceneNumberRecalled READ lastSceneNumberRecalled NOTIFY lastSceneNumberRecalledChanged)
    Q_PROPERTY(cSceneNameBackend* sceneNameBackend READ sceneNameBackendPointer CONSTANT)
public:
    static constexpr int NO_SCENE = 0xFFFF;
    explicit cSceneManagerBackend(cSystemManager& systemManager)
        : cPageBackendStandIn(systemManager), mSceneNameBackend(this)
    {
    }
    int lastSceneNumberRecalled() const { return mLastSceneNumberRecalled; }
    cSceneNameBackend& sceneNameBackend() { return mSceneNameBackend; }
    cSceneNameBackend* sceneNameBackendPointer() { return &mSceneNameBackend; }
    // True when the scene at the 0-based index exists and holds data.
    Q_INVOKABLE bool sceneHasData(int index) const;

signals:
    void lastSceneNumberRecalledChanged();

private:
    int mLastSceneNumberRecalled = NO_SCENE;
    cSceneNameBackend mSceneNameBackend;
};

class cScheduledEventsManagerBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cScheduledEventsManagerBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
};

