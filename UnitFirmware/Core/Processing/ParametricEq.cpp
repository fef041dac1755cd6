#include "UnitFirmware/Core/Processing/ParametricEq.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cStandInNetObject* CreateParametricEqChannelObject(char const* name, cNonVolatileStorageManager& storage)
{
    auto* object = new cStandInNetObject(name, PARAMETRIC_EQ_CHANNEL_PARAMETERS);
    object->SetParameterKind(0, STANDIN_BLOCK, 29);
    object->SetParameterKind(1, STANDIN_BLOCK, 28 * PEQ_BANDS + 1);
    object->SetParameterKind(2, STANDIN_BYTE);
    object->AllocateCells(storage, {2, size_t(20) * PEQ_BANDS, size_t(2) * PEQ_BANDS, size_t(2) * PEQ_BANDS,
                                    size_t(2) * PEQ_BANDS, PEQ_BANDS, PEQ_BANDS, 1, 2});
    return object;
}

cParametricEqIntermediate::cParametricEqIntermediate(char const* name, UBYTE bands, char const* channel1,
                                                     char const* channel2, double scale, bool allowFullRange,
                                                     bool bellWidth, double sampleRate, double samplePeriod,
                                                     ULONG coefficientScale)
    : cStandInIntermediate(name, static_cast<UWORD>(7 * bands + 6)), mBands(bands)
{
    (void)scale;
    (void)allowFullRange;
    (void)bellWidth;
    (void)sampleRate;
    (void)samplePeriod;
    (void)coefficientScale;
    SetParameterKind(0, STANDIN_BLOCK, 29);
    SetParameterKind(1, STANDIN_BLOCK, static_cast<UWORD>(28 * bands + 1));
    SetParameterKind(2, STANDIN_BYTE);
    SetParameterKind(3, STANDIN_BYTE);
    SetParameterKind(5, STANDIN_BYTE);
    for (UWORD b = 0; b < bands; ++b) {
        SetParameterKind(static_cast<UWORD>(6 + 3 * bands + b), STANDIN_BYTE);
        SetParameterKind(static_cast<UWORD>(6 + 4 * bands + b), STANDIN_BYTE);
    }
    // Only the band set, all bands and bypass travel to and from the channel PEQ.
    SetRelayedParameters(3);
    CreateAssignments(channel1, channel2);
}

cParametricEqIntermediate::~cParametricEqIntermediate() = default;
