#pragma once
// The model-independent "Playback Manager": keeps the split-mono setting, takes the play
// state requests of the application and hands them to the model's manager. The track list,
// uploads and downloads are the unit services' own; this object keeps the least of them
// that the models' managers use: the stored track paths and the upload time-out.
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/NetObject.h"

#include <QMap>
#include <QString>

class cNonVolatileStorageManager;

class cPlayback
{
public:
    enum eChannel : UBYTE { Mono1 = 0, Mono2 = 1 };
    enum ePlaybackState : UBYTE { Playing = 0, Paused = 1, Idle = 2 };
};

class cPlaybackManager : public cNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 12;
    static constexpr UWORD SPLIT_MONO_PARAMETER = 1;
    static constexpr UWORD PLAYBACK_STATE_PARAMETER = 2;
    static constexpr UWORD METHOD_SPLIT_MONO = PARAMETER_BASE + SPLIT_MONO_PARAMETER;            // 4097
    static constexpr UWORD METHOD_PLAYBACK_STATE = PARAMETER_BASE + PLAYBACK_STATE_PARAMETER;    // 4098
    static constexpr UWORD METHOD_CHANGE_PLAYBACK_STATE = PARAMETER_BASE + 7;                    // 4103
    static constexpr int UPLOAD_TIMEOUT_TICKS = 250;

    explicit cPlaybackManager(cNonVolatileStorageManager& storage);
    ~cPlaybackManager() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    virtual void StartPlaying(cPlayback::eChannel channel, UWORD track) = 0;
    virtual void StopAllSlots() = 0;
    virtual void RequestChangePlaybackState(UBYTE slot, cPlayback::ePlaybackState state) = 0;
    virtual void SetSplitMonoConfiguration() {}

    // The stored track's file path, or an empty text.
    QString GetFilePath(UWORD track) const { return mTracks.value(track); }
    // Makes a stored file known under a track index.
    void SetTrackFilePath(UWORD track, QString const& path) { mTracks.insert(track, path); }

    // Length = name length + 6: slot, track (UWORD), channel, state, name with its NUL.
    static void PackPlaybackStateMessage(cTWNetMessage& message, UBYTE slot, UWORD track, cPlayback::eChannel channel,
                                         cPlayback::ePlaybackState state, QString const& name);

    bool IsSplitMono() const { return mSplitMono && *mSplitMono != 0; }

protected:
    // Sets the split-mono byte and passes it on to every linked object.
    void SetSplitMono(UBYTE value);
    // Sends a message of this object's to every linked object of its method.
    void InformEveryone(cTWNetMessage& message);

    cStoredCells mCells;
    UBYTE* mSplitMono = nullptr;
    int mUploadTicksLeft = 0;
    QString mUploadFilePath;
    QMap<UWORD, QString> mTracks;
};
