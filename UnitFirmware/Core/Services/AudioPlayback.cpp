/*
 * Feeds decoded audio into a ring buffer in mapped memory, from which the playback hardware reads.
 * A timer calls TickEvent, which takes the hardware's read position and has FillRing write frames
 * up to it; each frame comes from the decoder, or is silence when there is none or playback is not
 * running. StartDecoder hands over a decoder, which is deleted on stop, replacement, end of data
 * or destruction. mMutex guards the decoder and the write index.
 */
#include "UnitFirmware/Core/Services/AudioPlayback.h"

#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/Services/WAVDecode.h"

#include "Common/Qt/ProcessUtilities.h"
#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QTimerEvent>

// The playback registers belong to the Zynq clock control; without one the player behaves
// as with an unmapped register block (writes skipped, read position 0).
#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqClockControl.h"

namespace {
void SetPlaybackRatio(cZynqClockControl* clock, unsigned int ratio)
{
    if (clock)
        clock->SetAudioPBRatio(ratio);
}
void SetPlaybackMute(cZynqClockControl* clock, bool on)
{
    if (clock)
        clock->SetAudioPBMute(on);
}
void SetPlaybackEnable(cZynqClockControl* clock, bool on)
{
    if (clock)
        clock->SetAudioPBEnable(on);
}
ULONG GetPlaybackOffset(cZynqClockControl* clock)
{
    return clock ? static_cast<ULONG>(clock->GetAudioPBOffset()) : 0;
}
} // namespace

cAudioTickObject::cAudioTickObject(cAudioPlayback* player) : mPlayer(player)
{
    mTimerId = startTimer(20, Qt::PreciseTimer);
}

cAudioTickObject::~cAudioTickObject()
{
    // startTimer returns 0 when it fails, so there may be no timer to stop.
    if (mTimerId)
        killTimer(mTimerId);
}

void cAudioTickObject::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == mTimerId && mPlayer)
        mPlayer->TickEvent();
}

cAudioPlayback::cAudioPlayback(cZynqClockControl* clockControl, cHWGPIODriverBase* gpio, cLinuxMemoryMapper& mapper)
    : mClockControl(clockControl),
      mGPIO(gpio),
      mMapper(mapper),
      mTempFolder(QDir::tempPath() + QStringLiteral("/zrx-playback-XXXXXX"))
{
    mPlayState = cPlayback::Idle;
    mWriteIndex = 0;
    mWindow = mMapper.MapMemory(BUFFER_PHYSICAL_ADDRESS, BUFFER_SIZE);
    if (mWindow)
        mSampleBuffer = static_cast<ULONG*>(mMapper.RegisterPointer(mWindow, BUFFER_PHYSICAL_ADDRESS));
    if (!mTempFolder.isValid())
        TRACE_ERR("Unable to create the playback folder - %s", qPrintable(mTempFolder.errorString()));
    SetPlaybackRatio(mClockControl, RATE_RATIO);
    // Muted before it is enabled, so whatever the ring holds at that moment is not heard.
    SetPlaybackMute(mClockControl, true);
    SetPlaybackEnable(mClockControl, true);
    CleanTempFile();
}

cAudioPlayback::~cAudioPlayback()
{
    SetPlaybackMute(mClockControl, true);
    // The tick object goes before the window is unmapped, as a later tick would write to memory no
    // longer mapped.
    delete mTickObject;
    mTickObject = nullptr;
    {
        QMutexLocker lock(&mMutex);
        delete mDecoder;
        mDecoder = nullptr;
    }
    if (mWindow)
        mMapper.UnMapMemory(mWindow, BUFFER_PHYSICAL_ADDRESS, BUFFER_SIZE);
    mWindow = nullptr;
    mSampleBuffer = nullptr;
    CleanTempFile();
}

QString cAudioPlayback::TempFilePath() const
{
    // CleanTempFile takes an empty path to mean there is nothing to remove.
    if (!mTempFolder.isValid())
        return QString();
    return mTempFolder.filePath(QStringLiteral("Temp.wav"));
}

void cAudioPlayback::PlayAudioFile(QString)
{
    // Needs the playback buffer of the programmable logic; nothing is mapped here.
}

void cAudioPlayback::ClearAudioBuffer()
{
}

void cAudioPlayback::SetMute(bool on)
{
    SetPlaybackMute(mClockControl, on);
}

// The decoder is kept and no samples are drawn from it while paused, so ResumePlaying goes on from
// the same place.
void cAudioPlayback::PausePlaying()
{
    mPlayState = cPlayback::Paused;
    SetMute(true);
}

void cAudioPlayback::ResumePlaying()
{
    mPlayState = cPlayback::Playing;
    SetMute(false);
}

void cAudioPlayback::StopPlaying()
{
    QMutexLocker lock(&mMutex);
    mPlayState = cPlayback::Idle;
    SetMute(true);
    delete mDecoder;
    mDecoder = nullptr;
    // The shell is not available to the unit software here: this asks, and nothing runs.
    RunShellCommand(QStringLiteral("killall -s SIGKILL mpg123"));
    CleanTempFile();
}

void cAudioPlayback::CleanTempFile()
{
    QString const path = TempFilePath();
    if (!path.isEmpty() && QFile::exists(path))
        QFile::remove(path);
}

// Takes ownership. The decoder held before is deleted first, so the caller must pass a new object
// and not the current one.
void cAudioPlayback::StartDecoder(cWAVDecode* decoder)
{
    QMutexLocker lock(&mMutex);
    delete mDecoder;
    mDecoder = decoder;
    mPlayState = cPlayback::Playing;
    SetMute(false);
}

// Must be called with mMutex held, because it may delete the decoder. Both samples are zeroed
// first, so each early return gives silence, including the frame on which the end is found.
void cAudioPlayback::ProduceFrame(SLONG& left, SLONG& right)
{
    left = 0;
    right = 0;
    if (!mDecoder || mPlayState != cPlayback::Playing)
        return;
    if (mDecoder->IsAtEnd()) {
        delete mDecoder;
        mDecoder = nullptr;
        mPlayState = cPlayback::Idle;
        CleanTempFile();
        return;
    }
    left = mDecoder->GetNextLeftSample();
    right = mDecoder->GetNextRightSample();
}

// Writes from mWriteIndex up to but not including target: from 10 to 13 it fills frames 10, 11 and
// 12. When both are equal at the start, the whole ring is written once.
void cAudioPlayback::FillRing(ULONG* ring, UWORD target)
{
    QMutexLocker lock(&mMutex);
    if (!ring)
        return;
    target = static_cast<UWORD>(target % RING_FRAMES);
    for (int written = 0; written < RING_FRAMES; ++written) {
        SLONG left;
        SLONG right;
        ProduceFrame(left, right);
        // Two words a frame, left then right: frame 5 fills words 10 and 11.
        ring[2 * mWriteIndex] = static_cast<ULONG>(left);
        ring[2 * mWriteIndex + 1] = static_cast<ULONG>(right);
        mWriteIndex = static_cast<UWORD>((mWriteIndex + 1) % RING_FRAMES);
        if (mWriteIndex == target)
            break;
    }
}

void cAudioPlayback::TickEvent()
{
    QMutexLocker lock(&mMutex);
    if (!mSampleBuffer)
        return;
    // The offset is divided by 8, the bytes in one frame, so an offset of 80 makes frame 10 the
    // target and writing stops just short of it.
    FillRing(mSampleBuffer, static_cast<UWORD>(GetPlaybackOffset(mClockControl) / 8));
}
