#include "UnitFirmware/Core/Processing/ProcessingChannelObjects.h"

#include "UnitFirmware/Core/Processing/GraphicEq.h"
#include "UnitFirmware/Core/Processing/ParametricEq.h"
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"

namespace {
constexpr UBYTE CHAIN_PEQ_BANDS = 8;
} // namespace

UWORD ProcessingChannelObjectParameters(eProcessingChannelObject kind)
{
    switch (kind) {
    case CHANNEL_OBJECT_PARAMETRIC_EQ:
        return 3;
    case CHANNEL_OBJECT_GRAPHIC_EQ:
        return 60;
    }
    return 0;
}

cStandInNetObject* CreateProcessingChannelObject(eProcessingChannelObject kind, char const* name,
                                                 cNonVolatileStorageManager& storage, bool forceDefaults)
{
    bool const scan = kind == CHANNEL_OBJECT_GRAPHIC_EQ;
    auto* object = new cStandInNetObject(name, ProcessingChannelObjectParameters(kind), scan);
    switch (kind) {
    case CHANNEL_OBJECT_PARAMETRIC_EQ:
        object->SetParameterKind(0, STANDIN_BLOCK, 29);
        object->SetParameterKind(1, STANDIN_BLOCK, 28 * CHAIN_PEQ_BANDS + 1);
        object->SetParameterKind(2, STANDIN_BYTE);
        object->AllocateCells(storage, {2, size_t(20) * CHAIN_PEQ_BANDS, size_t(2) * CHAIN_PEQ_BANDS, size_t(2) * CHAIN_PEQ_BANDS,
                                        size_t(2) * CHAIN_PEQ_BANDS, CHAIN_PEQ_BANDS, CHAIN_PEQ_BANDS, 1, 2});
        break;
    case CHANNEL_OBJECT_GRAPHIC_EQ:
        object->AllocateCells(storage, {2, 560, 56, 1, 1, 2});
        break;
    }
    return object;
}

// ---------------------------------------------------------------------------------------
// The blocks' builders until each block's own driver takes its rows over.

cStandInBlock::cStandInBlock(cStandInNetObject* object)
{
    mAudioObject = object;
}

cStandInBlock::~cStandInBlock()
{
    DestroyAudioObject();
}

cStandInNetObject* cStandInBlock::GetObject() const
{
    return static_cast<cStandInNetObject*>(mAudioObject);
}

void cStandInBlock::Reset()
{
    GetObject()->LoadDefaults();
}

void cStandInBlock::SetRecallFilter(bool protect)
{
    GetObject()->SetRecallFilter(protect);
}

namespace {
cProcessingBlock* StandInBlock(eProcessingChannelObject kind, sBlockContext const& context)
{
    return new cStandInBlock(
        CreateProcessingChannelObject(kind, context.mName, *context.mStorage, context.mForceDefaults));
}
} // namespace

cProcessingBlock* BuildInputParametricEQ(sBlockContext const& c)
{
    return StandInBlock(CHANNEL_OBJECT_PARAMETRIC_EQ, c);
}
cProcessingBlock* BuildMixParametricEQ(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_PARAMETRIC_EQ, c); }
cProcessingBlock* BuildGEQParametricEQ(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_PARAMETRIC_EQ, c); }
cProcessingBlock* BuildGraphicEQ(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_GRAPHIC_EQ, c); }

// ---------------------------------------------------------------------------------------
// The intermediates' builders until each block's own intermediate takes its rows over.

cNetObject* BuildParametricEQIntermediate(sIntermediateContext const& c)
{
    return new cParametricEqIntermediate(c.mName, 8, c.mChannel1, c.mChannel2, 1.0, true, false, 96000.0,
                                         1.0 / 96000.0, 0x10000000);
}
cNetObject* BuildGraphicEQIntermediate(sIntermediateContext const& c)
{
    return new cGraphicEqIntermediate(c.mName, c.mChannel1, c.mChannel2);
}
