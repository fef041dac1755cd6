#pragma once
// Stand-ins for the library and utility pages' backends.
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/StandIns/PageBackendStandIn.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The unit's date and time as the time page shows it. The stand-in keeps the unit's time in
// memory: a new unit time is held as an offset from the local clock.
class cDateTimeUIManager : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(int year READ year NOTIFY unitTimeChanged)
    Q_PROPERTY(int month READ month NOTIFY unitTimeChanged)
    Q_PROPERTY(int day READ day NOTIFY unitTimeChanged)
    Q_PROPERTY(int hour READ hour NOTIFY unitTimeChanged)
    Q_PROPERTY(int minute READ minute NOTIFY unitTimeChanged)
    Q_PROPERTY(int second READ second NOTIFY unitTimeChanged)
    Q_PROPERTY(QString localTimeString READ localTimeString NOTIFY unitTimeChanged)
    Q_PROPERTY(QString unitTimeString READ unitTimeString NOTIFY unitTimeChanged)
    Q_PROPERTY(bool liveUpdatesActive READ liveUpdatesActive WRITE setLiveUpdatesActive NOTIFY liveUpdatesActiveChanged)
public:
    explicit cDateTimeUIManager(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
    QDateTime UnitDateTime() const;
    int year() const { return UnitDateTime().date().year(); }
    int month() const { return UnitDateTime().date().month(); }
    int day() const { return UnitDateTime().date().day(); }
    int hour() const { return UnitDateTime().time().hour(); }
    int minute() const { return UnitDateTime().time().minute(); }
    int second() const { return UnitDateTime().time().second(); }
    QString localTimeString() const;
    QString unitTimeString() const;
    bool liveUpdatesActive() const { return mLiveUpdates; }
    void setLiveUpdatesActive(bool active);
    // False (logged, nothing changed) for a date or time that does not exist.
    Q_INVOKABLE bool setUnitDateTime(int year, int month, int day, int hour, int minute, int second);

signals:
    void unitTimeChanged();
    void liveUpdatesActiveChanged();

private:
    qint64 mOffsetSeconds = 0;
    bool mLiveUpdates = false;
};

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

class cScheduledEventsManagerBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cScheduledEventsManagerBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
};

// Firmware updates; kept for the application's lifetime. This build carries no firmware: an
// update is refused (logged) and nothing is ever ready to send.
class cUpdaterBackend : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(bool hasPackagedFirmware READ hasPackagedFirmware CONSTANT)
    Q_PROPERTY(bool readyToUpdate READ readyToUpdate NOTIFY updateStateChanged)
    Q_PROPERTY(bool isDowngrade READ isDowngrade NOTIFY updateStateChanged)
public:
    explicit cUpdaterBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
    bool hasPackagedFirmware() const { return false; }
    bool readyToUpdate() const { return false; }
    bool isDowngrade() const { return false; }
    // A unit's dotted IPv4 address (four numbers 0-255).
    Q_INVOKABLE bool checkDottedAddress(QString const& text) const;
    Q_INVOKABLE bool uploadFirmware(QString const& unit, QString const& file, QString const& password);
    Q_INVOKABLE bool uploadPackagedFirmware(QString const& unit, QString const& password);
    Q_INVOKABLE void confirmUpdate() {}
    Q_INVOKABLE void cancelUpdate() {}

signals:
    void updateStateChanged();
};

// Preset libraries; kept for the application's lifetime.
class cLibraryManager : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cLibraryManager(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
    Q_INVOKABLE void updateAll() { emit librariesUpdated(); }

signals:
    void librariesUpdated();
};

// The front-panel simulator of the 32- and 16-channel units.
class cFrontPanelBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cFrontPanelBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
};
