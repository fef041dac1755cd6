#pragma once
// The 32/16-channel unit's audio file player: a WAV decoder feeds a ring buffer of 4,096
// stereo frames in the programmable logic, refilled on every 20 ms tick up to the
// hardware's read position. The playback registers live in the Zynq clock control.
#include "UnitFirmware/Core/Services/PlaybackManager.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <atomic>

class cAudioPlayback;
class cHWGPIODriverBase;
class cLinuxMemoryMapper;
class cWAVDecode;
class cZynqClockControl;

class cAudioTickObject : public QObject
{
public:
    explicit cAudioTickObject(cAudioPlayback* player);
    ~cAudioTickObject() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    cAudioPlayback* mPlayer;
    int mTimerId = 0;
};

class cAudioPlayback
{
public:
    static constexpr ULONG BUFFER_PHYSICAL_ADDRESS = 0x20420200;
    static constexpr ULONG BUFFER_SIZE = 32768;
    static constexpr UWORD RING_FRAMES = 4096;
    static constexpr unsigned int RATE_RATIO = 0x400000;

    cAudioPlayback(cZynqClockControl* clockControl, cHWGPIODriverBase* gpio, cLinuxMemoryMapper& mapper);
    virtual ~cAudioPlayback();
    cAudioPlayback(const cAudioPlayback&) = delete;
    cAudioPlayback& operator=(const cAudioPlayback&) = delete;

    // Playing a stored file needs the playback hardware; without it nothing starts.
    void PlayAudioFile(QString path);
    void ClearAudioBuffer();
    void PausePlaying();
    void ResumePlaying();
    void StopPlaying();
    void TickEvent();
    void CleanTempFile();

    cPlayback::ePlaybackState GetPlaybackState() const { return mPlayState; }
    // The player's working copy of a track: inside a folder of this process's own, readable
    // by its owner only.
    QString TempFilePath() const;
    UWORD GetWriteIndex() const { return mWriteIndex; }
    bool IsMapped() const { return mWindow != nullptr; }
    cHWGPIODriverBase* GetGPIODriver() const { return mGPIO; }

protected:
    // Writes frames into ring from the write index on until the write index reaches target
    // (always at least one frame, so equal indices refill the whole ring).
    void FillRing(ULONG* ring, UWORD target);
    // Hands a decoder to the player and starts it (the player owns it from here on).
    void StartDecoder(cWAVDecode* decoder);

private:
    void ProduceFrame(SLONG& left, SLONG& right);
    void SetMute(bool on);

    cZynqClockControl* mClockControl;
    cHWGPIODriverBase* mGPIO;
    cLinuxMemoryMapper& mMapper;
    void* mWindow = nullptr;
    ULONG* mSampleBuffer = nullptr;
    UWORD mWriteIndex = 0;
    cAudioTickObject* mTickObject = nullptr;
    QMutex mMutex{QMutex::Recursive};
    cWAVDecode* mDecoder = nullptr;
    // Pause and resume change it without the mutex.
    std::atomic<cPlayback::ePlaybackState> mPlayState{cPlayback::Idle};
    QTemporaryDir mTempFolder;
};
