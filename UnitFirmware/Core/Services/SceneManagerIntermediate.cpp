#include "UnitFirmware/Core/Services/SceneManagerIntermediate.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/Processing/MixChannel.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/VBBox.h"

#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"

cSceneManagerIntermediate::cSceneManagerIntermediate(cVBBox* box) : cSeekObject(OBJECT_NAME, 0, true, 0), mBox(box)
{
    SeekObject("Unit Scene Manager");
}

cSceneManagerIntermediate::~cSceneManagerIntermediate() { Unregister(); }

void cSceneManagerIntermediate::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    (void)name;
    mSceneManagerConnectionId = connectionId;
    mSceneManagerHandle = handle;
}

void cSceneManagerIntermediate::StoreCurrentSettings()
{
    ++mStoreCount;
    mStorePending = true;
}

void cSceneManagerIntermediate::ActionTick()
{
    if (!mStorePending)
        return;
    // The settings are taken in the same step as the rebuild that follows: nothing can reach
    // the blocks in between and be lost with them.
    mStorePending = false;
    KeepZoneSideSettings();
    if (mBox)
        mBox->CurrentSettingsStored(false);
}

void cSceneManagerIntermediate::KeepZoneSideSettings()
{
    mKept.clear();
    cAudioCoreDM* core = mBox ? mBox->GetAudioCore() : nullptr;
    if (!core)
        return;
    auto keep = [this](cMixChannel const* channel) {
        if (!channel)
            return;
        for (int b = 0; b < cMixChannel::NUMBER_OF_BLOCKS; ++b) {
            cProcessingBlock* block = channel->GetBlock(cMixChannel::eBlock(b));
            auto* object = block ? dynamic_cast<cProcessingObject*>(block->GetAudioObject()) : nullptr;
            if (!object || !object->HasName())
                continue;
            QByteArray const record = object->StatusRecord();
            if (!record.isEmpty())
                mKept.emplace_back(QByteArray(object->GetName()), record);
        }
    };
    for (int mix = 0; mix < cAudioCoreDM::MAX_CHANNELS; ++mix) {
        keep(core->GetMixChannel(mix));
        for (int way = 0; way < cAudioCoreDM::MAX_XOVER_WAYS; ++way)
            keep(core->GetXOverMixChannel(mix, way));
    }
}

void cSceneManagerIntermediate::RestoreCurrentSettings()
{
    ++mRestoreCount;
    std::vector<std::pair<QByteArray, QByteArray>> kept;
    kept.swap(mKept);
    if (!gRegistryRouter)
        return;
    for (auto const& [name, record] : kept) {
        UWORD const handle = gRegistryRouter->FindHandle(name.constData());
        auto* object =
            handle == INVALID_HANDLE ? nullptr : dynamic_cast<cProcessingObject*>(gRegistryRouter->GetObject(handle));
        if (!object)
            continue;   // not in the new configuration
        cTWNetMessage message(static_cast<UWORD>(record.size()));
        message.SetLength(static_cast<UWORD>(record.size()));
        for (int i = 0; i < record.size(); ++i)
            message.SetDataBufferUBYTE(static_cast<UBYTE>(record[i]), i);
        message.mConnectionId = LOCAL_CONNECTION_ID;
        message.mDestination = handle;
        message.mSource = GetHandle();
        message.mMethod = M_ALL_SET_CURRENT_STORE;
        object->EntrypointMessage(message);
    }
}
