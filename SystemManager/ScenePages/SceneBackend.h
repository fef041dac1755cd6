#pragma once
// One row of the scene list: what the scene page backend knows of one scene's header, and
// the user's edits and buttons for that scene turned into the backend's requests. A rename
// or description change shows at once; the lock flag follows the unit's next header.
#include "SystemManager/QObjectCppOwned.h"

#include <QString>

class cSceneManagerBackend;

class cSceneBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(int sceneNumber READ sceneNumber CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setNameFromUI NOTIFY nameChanged)
    Q_PROPERTY(QString description READ description WRITE setDescriptionFromUI NOTIFY descriptionChanged)
    Q_PROPERTY(bool locked READ locked WRITE setLockedFromUI NOTIFY lockedChanged)
    Q_PROPERTY(bool hasData READ hasData NOTIFY hasDataChanged)
    Q_PROPERTY(bool hasEmbeddedRecall READ hasEmbeddedRecall NOTIFY hasEmbeddedRecallChanged)
    Q_PROPERTY(bool hasExternalControl READ hasExternalControl NOTIFY hasExternalControlChanged)
    Q_PROPERTY(bool hasTrackPlayback READ hasTrackPlayback NOTIFY hasTrackPlaybackChanged)
    Q_PROPERTY(bool hasAllFiltersSet READ hasAllFiltersSet NOTIFY hasAllFiltersSetChanged)

public:
    static constexpr int MAX_NAME_LENGTH = 20;
    static constexpr int MAX_DESCRIPTION_LENGTH = 300;

    cSceneBackend(cSceneManagerBackend& manager, int sceneNumber, QObject* parent);

    int sceneNumber() const { return mSceneNumber; }
    QString name() const { return mName; }
    QString description() const { return mDescription; }
    bool locked() const { return mLocked; }
    bool hasData() const { return mHasData; }
    bool hasEmbeddedRecall() const { return mHasEmbeddedRecall; }
    bool hasExternalControl() const { return mHasExternalControl; }
    bool hasTrackPlayback() const { return mHasTrackPlayback; }
    bool hasAllFiltersSet() const { return mHasAllFiltersSet; }

    void setNameFromUI(QString text);
    void setDescriptionFromUI(QString text);
    void setLockedFromUI(bool locked);

    Q_INVOKABLE void store();
    Q_INVOKABLE void recall();
    Q_INVOKABLE void deleteScene();

    // A header from the unit (GUI thread): each value that differs is taken and announced.
    // With keepName or keepDescription that text stays as the user left it.
    void Update(QString const& name, QString const& description, bool locked, bool hasData, bool hasEmbeddedRecall,
                bool hasExternalControl, bool hasTrackPlayback, bool hasAllFiltersSet, bool keepName = false,
                bool keepDescription = false);

signals:
    void nameChanged();
    void descriptionChanged();
    void lockedChanged();
    void hasDataChanged();
    void hasEmbeddedRecallChanged();
    void hasExternalControlChanged();
    void hasTrackPlaybackChanged();
    void hasAllFiltersSetChanged();

private:
    cSceneManagerBackend& mManager;
    int const mSceneNumber;
    QString mName;
    QString mDescription;
    bool mLocked = false;
    bool mHasData = false;
    bool mHasEmbeddedRecall = false;
    bool mHasExternalControl = false;
    bool mHasTrackPlayback = false;
    bool mHasAllFiltersSet = false;
};
