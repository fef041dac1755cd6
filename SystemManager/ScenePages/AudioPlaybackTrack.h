#pragma once
// The list items of the audio playback page: a track stored on the unit, and one playback
// slot of the unit with what it plays. Both live on the GUI thread.
#include "UnitFirmware/Core/Services/PlaybackManager.h"

#include <QObject>
#include <QString>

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

// A playback slot: its requests for another state go out through requestStateChange, and
// the unit's report of the slot comes back through the setters.
class cPlayingTrack : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int channel READ channel NOTIFY channelChanged)
    Q_PROPERTY(int playState READ playState NOTIFY playStateChanged)
    Q_PROPERTY(int slotNumber READ slotNumber CONSTANT)
public:
    explicit cPlayingTrack(UBYTE slot, QObject* parent = nullptr) : QObject(parent), mSlot(slot) {}
    QString name() const { return mName; }
    int channel() const { return mChannel; }
    int playState() const { return mState; }
    int slotNumber() const { return mSlot; }

public slots:
    // Playing asks for Paused, Paused for Playing; an idle slot asks for nothing.
    void playPause();
    // Asks for Idle unless the slot is idle already.
    void stop();
    void setName(QString Name);
    void setPlayState(int State);
    void setChannel(int Channel);

signals:
    void nameChanged(QString name);
    void channelChanged();
    void playStateChanged();
    void requestStateChange(int slot, int state);

private:
    UBYTE const mSlot;
    QString mName;
    cPlayback::eChannel mChannel = cPlayback::Mono1;
    cPlayback::ePlaybackState mState = cPlayback::Idle;
};
