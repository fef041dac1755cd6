// One scene list row: the header values shown and the user's edits of that scene.
#include "SystemManager/ScenePages/SceneBackend.h"

#include "SystemManager/ScenePages/SceneManagerBackend.h"

cSceneBackend::cSceneBackend(cSceneManagerBackend& manager, int sceneNumber, QObject* parent)
    : cQObjectCppOwned(parent), mManager(manager), mSceneNumber(sceneNumber)
{
}

// Takes the text by value because truncate cuts it in place. Unchanged text returns early, so
// nothing is sent or signalled.
void cSceneBackend::setNameFromUI(QString text)
{
    if (text == mName)
        return;
    text.truncate(MAX_NAME_LENGTH);
    mName = text;
    // mName is already updated here, so whoever reads it during the notification or the signal
    // gets the new name, cut to the same length the manager received.
    mManager.SetSceneName(UWORD(mSceneNumber), mName);
    mManager.NotifyOfSceneNamesChanged(mSceneNumber);
    emit nameChanged();
}

// Works like the name setter but sends no scene names notification, as no name changes.
void cSceneBackend::setDescriptionFromUI(QString text)
{
    if (text == mDescription)
        return;
    text.truncate(MAX_DESCRIPTION_LENGTH);
    mDescription = text;
    mManager.SetSceneDescription(UWORD(mSceneNumber), mDescription);
    emit descriptionChanged();
}

// The flag itself follows the unit's next header of this scene.
void cSceneBackend::setLockedFromUI(bool locked) { mManager.SetLocked(UWORD(mSceneNumber), locked); }

// Store, recall and delete just pass the request on; the row's own fields change when Update
// brings new values.
void cSceneBackend::store() { mManager.SceneStoreAll(UWORD(mSceneNumber)); }

void cSceneBackend::recall() { mManager.Recall(UWORD(mSceneNumber)); }

void cSceneBackend::deleteScene() { mManager.DeleteScene(UWORD(mSceneNumber)); }

// keepName and keepDescription leave the row's text as it is even when the incoming value differs;
// the flags are taken regardless.
void cSceneBackend::Update(QString const& name, QString const& description, bool locked, bool hasData,
                           bool hasEmbeddedRecall, bool hasExternalControl, bool hasTrackPlayback,
                           bool hasAllFiltersSet, bool keepName, bool keepDescription)
{
    if (!keepName && name != mName) {
        mName = name;
        emit nameChanged();
        mManager.NotifyOfSceneNamesChanged(mSceneNumber);
    }
    if (!keepDescription && description != mDescription) {
        mDescription = description;
        emit descriptionChanged();
    }
    // Stores before emitting, so slots read the new value, and stays silent when nothing changed.
    auto take = [this](bool& field, bool value, void (cSceneBackend::*changed)()) {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    };
    take(mLocked, locked, &cSceneBackend::lockedChanged);
    // Has to be saved before take overwrites mHasData, or the comparison below could never see a
    // change.
    bool const hadData = mHasData;
    take(mHasData, hasData, &cSceneBackend::hasDataChanged);
    take(mHasEmbeddedRecall, hasEmbeddedRecall, &cSceneBackend::hasEmbeddedRecallChanged);
    take(mHasExternalControl, hasExternalControl, &cSceneBackend::hasExternalControlChanged);
    take(mHasTrackPlayback, hasTrackPlayback, &cSceneBackend::hasTrackPlaybackChanged);
    take(mHasAllFiltersSet, hasAllFiltersSet, &cSceneBackend::hasAllFiltersSetChanged);
    // A name reads as empty on the other pages while its scene holds no data.
    if (hadData != mHasData && !mName.isEmpty())
        mManager.NotifyOfSceneNamesChanged(mSceneNumber);
}
