#pragma once
// The mixer processor's engine: groups of six mixes, the generated mixer program, the
// coefficient matrix and the crosspoint writes.
#include "UnitFirmware/Core/FDSPDriver.h"

#include <cstddef>

// Send-source indexes carried in a crosspoint word's low four bits; declared by the
// mixing objects that choose them.
enum eInputMixSendSourceIndex : UBYTE;
enum eMixMixSendSourceIndex : UBYTE;

class cFPGAMixer
{
public:
    static constexpr int MIX_GROUP_SIZE = 6;
    static constexpr int EXPANDER_RETURNS = 32;
    static constexpr size_t PROGRAM_WORDS = 1024;
    static constexpr UWORD MAX_BLOCK_COUNT = 128;
    // Rows a program word can name (bits 22-33); the row times eight must also be a 16-bit address.
    static constexpr int MAX_ROW = 4095;

    cFPGAMixer(cFDSPDriver* driver, UBYTE inputs, UBYTE mixes);
    virtual ~cFPGAMixer();
    cFPGAMixer(cFPGAMixer const&) = delete;
    cFPGAMixer& operator=(cFPGAMixer const&) = delete;

    void SetInputMixCoefficient(UBYTE input, UBYTE mix, ULONG coefficient, eInputMixSendSourceIndex index);
    void SetMixMixCoefficient(UBYTE fromMix, UBYTE toMix, ULONG coefficient, eMixMixSendSourceIndex index);
    void SetExpanderReturnMixCoefficient(UBYTE expanderReturn, UBYTE mix, ULONG coefficient);
    UWORD GetInputDelayCompensation() const { return 0; }
    UWORD GetMixDelayCompensation() const { return 0; }

    UBYTE GetGroupCount() const { return mGroupCount; }
    UBYTE GetGroupOfMix(UBYTE mix) const { return mix < mMixes ? mMixGroup[mix] : 0; }
    UBYTE GetSlotOfMix(UBYTE mix) const { return mix < mMixes ? mMixSlot[mix] : 0; }
    UWORD GetInputMixAddress(UBYTE input, UBYTE mix) const;
    UWORD GetMixMixAddress(UBYTE fromMix, UBYTE toMix) const;
    UWORD GetExpanderReturnMixAddress(UBYTE expanderReturn, UBYTE mix) const;

    static ULONGLONG BuildProgramWord(UBYTE countMinusOne, UWORD source, UBYTE field, UWORD row, UBYTE slot,
                                      ULONGLONG opcode);
    // Writes the mixer program for the counts into program (capacity words) and answers the
    // number of words, or -1 (with an error trace) when it would not fit or a block is too long.
    static int GenerateProgram(UBYTE inputs, UBYTE mixes, ULONGLONG* program, size_t capacity);

private:
    void BuildFPGAMixConfig();
    void ZeroMixMatrix();
    void BuildFPGAProgramCode();
    void WriteWord(UWORD address, ULONG word);
    void ZeroRow(UWORD row);

    cFDSPDriver* mDriver;
    UBYTE mInputs;
    UBYTE mMixes;
    UBYTE* mMixGroup;
    UBYTE* mMixSlot;
    UBYTE mGroupCount;
    UBYTE mAssignedMixes;
    UBYTE mCurrentSlot;
    UWORD mInputAudioBase;
    UWORD mInputRowBase;
    UWORD mMixAudioBase;
    UWORD mMixRowBase;
    UWORD mReturnAudioBase;
    UWORD mReturnRowBase;
    UBYTE mRowShift;
};
