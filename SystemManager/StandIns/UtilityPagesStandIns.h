#pragma once
// Stand-ins for the scene, library and utility pages' backends.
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

