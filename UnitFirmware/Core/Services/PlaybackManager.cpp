#include "UnitFirmware/Core/Services/PlaybackManager.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QByteArray>
#include <QFile>

cPlaybackManager::cPlaybackManager(cNonVolatileStorageManager& storage)
    : cNetObject("Playback Manager", NUMBER_OF_PARAMETERS, true), mCells(&storage, "Playback Manager")
{
    // One cell without sentinels: a value the manager does not know is taken as off.
    mSplitMono = mCells.Take(1);
    mCells.Close();
    if (*mSplitMono > 1)
        *mSplitMono = 0;
}

cPlaybackManager::~cPlaybackManager()
{
    Unregister();
}

void cPlaybackManager::InformEveryone(cTWNetMessage& message)
{
    message.mConnectionId = INVALID_CONNECTION_ID;
    message.mSource = INVALID_HANDLE;
    InformOtherObjects(message);
}

void cPlaybackManager::SetSplitMono(UBYTE value)
{
    *mSplitMono = value;
    cTWNetMessage m(1);
    m.mMethod = METHOD_SPLIT_MONO;
    m.SetDataBufferUBYTE(value, 0);
    InformEveryone(m);
}

void cPlaybackManager::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case METHOD_SPLIT_MONO: {
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("Split mono message too short, length = %d", message.GetLength());
            return;
        }
        UBYTE const value = message.GetDataBufferUBYTE(0) ? 1 : 0;
        if (value != *mSplitMono) {
            *mSplitMono = value;
            StopAllSlots();
            SetSplitMonoConfiguration();
        }
        InformOtherObjects(message);
        return;
    }
    case METHOD_CHANGE_PLAYBACK_STATE:
        if (!message.HasBytes(0, 2)) {
            TRACE_ERR("Playback state request too short, length = %d", message.GetLength());
            return;
        }
        RequestChangePlaybackState(message.GetDataBufferUBYTE(0),
                                   static_cast<cPlayback::ePlaybackState>(message.GetDataBufferUBYTE(1)));
        return;
    default:
        cNetObject::EntrypointMessage(message);
    }
}

void cPlaybackManager::ActionTick()
{
    if (mUploadTicksLeft > 0 && --mUploadTicksLeft == 0 && !mUploadFilePath.isEmpty()) {
        QFile::remove(mUploadFilePath);
        mUploadFilePath.clear();
    }
}

void cPlaybackManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    if (sourceMethod == METHOD_SPLIT_MONO) {
        mSystemMessage.mConnectionId = connectionId;
        mSystemMessage.mDestination = handle;
        mSystemMessage.mMethod = destinationMethod;
        mSystemMessage.SetLength(1);
        mSystemMessage.SetDataBufferUBYTE(*mSplitMono, 0);
        SyscallSendMessage(mSystemMessage);
        return;
    }
    cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}

void cPlaybackManager::PackPlaybackStateMessage(cTWNetMessage& message, UBYTE slot, UWORD track,
                                                cPlayback::eChannel channel, cPlayback::ePlaybackState state,
                                                QString const& name)
{
    QByteArray const text = name.toLocal8Bit();
    int const length = qMin(text.size(), 0xFFFF - 6);
    message.SetLength(static_cast<UWORD>(length + 6));
    message.SetDataBufferUBYTE(slot, 0);
    message.SetDataBufferUWORD(track, 1);
    message.SetDataBufferUBYTE(channel, 3);
    message.SetDataBufferUBYTE(state, 4);
    for (int i = 0; i < length; ++i)
        message.SetDataBufferUBYTE(static_cast<UBYTE>(text[i]), 5 + i);
    message.SetDataBufferUBYTE(0, 5 + length);
}
