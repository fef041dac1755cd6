#pragma once
// The creation table of the processing blocks' channel objects (one per input channel, zone
// or crossover way), as the channel chains build them: each kind with its name, parameter
// count and stored cells.
// stand-in: each block's full channel object (Processing/<Block>) takes over its entry.
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

enum eProcessingChannelObject : int {
    CHANNEL_OBJECT_SIDE_CHAIN_FILTER,
    CHANNEL_OBJECT_COMPRESSOR,
};
// forceDefaults: the block starts from its defaults even over valid stored settings.
cStandInNetObject* CreateProcessingChannelObject(eProcessingChannelObject kind, char const* name,
                                                 cNonVolatileStorageManager& storage, bool forceDefaults);
UWORD ProcessingChannelObjectParameters(eProcessingChannelObject kind);

// A block whose channel object is a stand-in: reset loads its bound defaults.
class cStandInBlock : public cProcessingBlock
{
public:
    explicit cStandInBlock(cStandInNetObject* object);
    ~cStandInBlock() override;

    cStandInNetObject* GetObject() const;
    void Reset() override;
    void SetRecallFilter(bool protect) override;
};
