/*
 * Walks the mix channels and their crossover ways and stores the status record of each named
 * processing object in an empty scene data, under the object's name. The count returned covers
 * only records that were really stored.
 */
#include "UnitFirmware/Core/Services/CurrentSettingsRecordsStandIn.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/Processing/MixChannel.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/VBBox.h"

#include "Common/Scene.h"
#include "TWNet/Core/Trace.h"

int cCurrentSettingsRecordsStandIn::AddZoneSideRecords(cVBBox* box, cSceneData& data)
{
    cAudioCoreDM* core = box ? box->GetAudioCore() : nullptr;
    // Data already in use is left alone, so records are not mixed with or added twice to what it
    // holds.
    if (!core || data.GetUsedLength() != 0)
        return 0;
    int added = 0;
    auto keep = [&](cMixChannel const* channel) {
        if (!channel)
            return;
        for (int b = 0; b < cMixChannel::NUMBER_OF_BLOCKS; ++b) {
            cProcessingBlock* block = channel->GetBlock(cMixChannel::eBlock(b));
            // The cast gives null for an audio object of another type; an unnamed one has no key
            // for its record.
            auto* object = block ? dynamic_cast<cProcessingObject*>(block->GetAudioObject()) : nullptr;
            if (!object || !object->HasName())
                continue;
            QByteArray const record = object->StatusRecord();
            if (record.isEmpty())
                continue;
            // A record that does not fit is skipped, not the rest: a smaller one may still find
            // room.
            if (!data.AddRecord(object->GetName(), reinterpret_cast<UBYTE const*>(record.constData()), record.size())) {
                TRACE_ERR("The record of \"%s\" does not fit the current settings; it is not kept", object->GetName());
                continue;
            }
            ++added;
        }
    };
    for (int mix = 0; mix < cAudioCoreDM::MAX_CHANNELS; ++mix) {
        keep(core->GetMixChannel(mix));
        for (int way = 0; way < cAudioCoreDM::MAX_XOVER_WAYS; ++way)
            keep(core->GetXOverMixChannel(mix, way));
    }
    return added;
}
