#include "UnitFirmware/Core/Processing/ProcessingChannelObjects.h"

#include <vector>

namespace {
constexpr UBYTE SIDE_CHAIN_BANDS = 2;
constexpr UBYTE PEQ_BANDS = 8;

// The side-chain filter's cells (its own group) for a band count.
std::vector<size_t> SideChainFilterCells(UBYTE bands)
{
    return {2,         1,         1,         2,         size_t(2) * bands, size_t(2) * bands, size_t(2) * bands,
            size_t(4) * bands, size_t(bands), size_t(bands), size_t(20) * bands, size_t(bands), size_t(8) * bands, 2};
}
} // namespace

UWORD ProcessingChannelObjectParameters(eProcessingChannelObject kind)
{
    switch (kind) {
    case CHANNEL_OBJECT_STEREO_IMAGE:
        return 2;
    case CHANNEL_OBJECT_SIDE_CHAIN_FILTER:
        return 7 * SIDE_CHAIN_BANDS + 4;
    case CHANNEL_OBJECT_GATE:
        return 7;
    case CHANNEL_OBJECT_INSERT:
        return 3;
    case CHANNEL_OBJECT_PARAMETRIC_EQ:
        return 3;
    case CHANNEL_OBJECT_COMPRESSOR:
        return 53;
    case CHANNEL_OBJECT_DIRECT_OUTPUT:
        return 6;
    case CHANNEL_OBJECT_SIDE_CHAIN_SELECT:
        return 1;
    case CHANNEL_OBJECT_DELAY:
        return 3;
    case CHANNEL_OBJECT_GRAPHIC_EQ:
        return 60;
    case CHANNEL_OBJECT_LIMITER:
        return 4;
    }
    return 0;
}

cStandInNetObject* CreateProcessingChannelObject(eProcessingChannelObject kind, char const* name,
                                                 cNonVolatileStorageManager& storage, bool forceDefaults)
{
    bool const scan = kind == CHANNEL_OBJECT_SIDE_CHAIN_FILTER || kind == CHANNEL_OBJECT_INSERT ||
                      kind == CHANNEL_OBJECT_DELAY || kind == CHANNEL_OBJECT_GRAPHIC_EQ;
    auto* object = new cStandInNetObject(name, ProcessingChannelObjectParameters(kind), scan);
    switch (kind) {
    case CHANNEL_OBJECT_STEREO_IMAGE:
        object->BindParameters({{0, 0, 0, STANDIN_WORD, 100}, {1, 1, 0, STANDIN_BYTE, 0}});
        object->AllocateGroup(storage, 11093, {2, 1}, 38769, name, forceDefaults);
        break;
    case CHANNEL_OBJECT_SIDE_CHAIN_FILTER:
        // The full filter's defaults include designed coefficients: its cells are only laid out.
        object->AllocateCells(storage, SideChainFilterCells(SIDE_CHAIN_BANDS));
        break;
    case CHANNEL_OBJECT_GATE:
        object->AllocateCells(storage, {2, 4, 2, 2, 2, 4, 2, 4, 2, 4, 2, 2});
        break;
    case CHANNEL_OBJECT_INSERT:
        object->SetParameterKind(0, STANDIN_BYTE);
        object->SetParameterKind(1, STANDIN_BYTE);
        object->SetParameterKind(2, STANDIN_BYTE);
        object->AllocateCells(storage, {2, 1, 4, 2});
        break;
    case CHANNEL_OBJECT_PARAMETRIC_EQ:
        object->SetParameterKind(0, STANDIN_BLOCK, 29);
        object->SetParameterKind(1, STANDIN_BLOCK, 28 * PEQ_BANDS + 1);
        object->SetParameterKind(2, STANDIN_BYTE);
        object->AllocateCells(storage, {2, size_t(20) * PEQ_BANDS, size_t(2) * PEQ_BANDS, size_t(2) * PEQ_BANDS,
                                        size_t(2) * PEQ_BANDS, PEQ_BANDS, PEQ_BANDS, 1, 2});
        break;
    case CHANNEL_OBJECT_COMPRESSOR:
        object->AllocateCells(storage, SideChainFilterCells(SIDE_CHAIN_BANDS));
        object->AllocateCells(storage, {2, 1, 2, 2, 2, 2, 2, 1, 4, 2, 2, 1, 1, 1, 1, 1, 2, 2,
                                        1, 2, 2, 1, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 1, 1, 1, 2});
        break;
    case CHANNEL_OBJECT_DIRECT_OUTPUT:
        object->SetParameterKind(0, STANDIN_BYTE);
        object->SetParameterKind(2, STANDIN_BYTE);
        object->SetParameterKind(3, STANDIN_BYTE);
        object->SetParameterKind(4, STANDIN_BYTE);
        object->BindParameters({{1, 0, 0, STANDIN_GAIN, 0}});
        object->AllocateGroup(storage, 55709, {2}, 47685, name, forceDefaults);
        break;
    case CHANNEL_OBJECT_SIDE_CHAIN_SELECT:
        object->SetParameterKind(0, STANDIN_BLOCK, 5);
        object->AllocateCells(storage, {2, 4, 1, 2});
        break;
    case CHANNEL_OBJECT_DELAY:
        object->SetParameterKind(2, STANDIN_BYTE);
        object->BindParameters({{0, 0, 0, STANDIN_WORD, 0}, {1, 1, 0, STANDIN_BYTE, 1}});
        object->AllocateGroup(storage, 42677, {2, 1}, 18087, name, forceDefaults);
        break;
    case CHANNEL_OBJECT_GRAPHIC_EQ:
        object->AllocateCells(storage, {2, 560, 56, 1, 1, 2});
        break;
    case CHANNEL_OBJECT_LIMITER:
        object->BindParameters({{0, 0, 0, STANDIN_GAIN, 0},
                                {1, 1, 0, STANDIN_WORD, 9545},
                                {2, 2, 0, STANDIN_WORD, 27996},
                                {3, 3, 0, STANDIN_BYTE, 1}});
        object->AllocateGroup(storage, 43852, {2, 2, 2, 1}, 5695, name, forceDefaults);
        object->SetRecallFilter(true);
        break;
    }
    return object;
}
