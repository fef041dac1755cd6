/*
 * Lays out a coefficient matrix for a digital mixer, generates the program that walks it, and
 * writes single crosspoints. The constructor must assign mixes to groups and slots first, because
 * the row bases, the zeroing and the addresses all depend on the group count. Rows run in three
 * regions, inputs, then mixes, then expander returns, each repeated once per group.
 * GenerateProgram computes the same layout on its own from the two counts, so a change to the row
 * order must be made there, in ZeroMixMatrix and in the address methods together.
 */
#include "UnitFirmware/Core/FPGAMixer.h"

#include "TWNet/Core/Trace.h"

#include <vector>

namespace
{
// Appends program words into a fixed buffer; the first word past the end marks it failed.
struct sProgramWriter
{
    ULONGLONG* mProgram;
    size_t mCapacity;
    size_t mCount = 0;
    bool mFailed = false;
    void Add(ULONGLONG word)
    {
        // A refused word leaves mCount at the capacity, so every later word is refused too and one
        // test of mFailed at the end is enough.
        if (mCount >= mCapacity)
        {
            mFailed = true;
            return;
        }
        mProgram[mCount++] = word;
    }
};
}

cFPGAMixer::cFPGAMixer(cFDSPDriver* driver, UBYTE inputs, UBYTE mixes)
    : mDriver(driver)
    , mInputs(inputs)
    , mMixes(mixes)
    , mMixGroup(new UBYTE[mixes > 0 ? mixes : 1]())
    , mMixSlot(new UBYTE[mixes > 0 ? mixes : 1]())
    , mGroupCount(0)
    , mAssignedMixes(0)
    , mCurrentSlot(0)
    , mInputAudioBase(0)
    , mInputRowBase(0)
    , mMixAudioBase(0)
    , mMixRowBase(0)
    , mReturnAudioBase(0)
    , mReturnRowBase(0)
    , mRowShift(3)
{
    // A null driver is accepted: the layout and addresses are still worked out, and nothing is
    // sent.
    if (mDriver != nullptr)
        mDriver->WriteMixerMicroCode();
    BuildFPGAMixConfig();
    mInputAudioBase = 0;
    mInputRowBase = 0;
    mMixAudioBase = mInputs;
    mMixRowBase = UWORD(mGroupCount * mInputs);
    mReturnAudioBase = UWORD(mInputs + mMixes);
    mReturnRowBase = UWORD(mGroupCount * (mInputs + mMixes));
    ZeroMixMatrix();
    BuildFPGAProgramCode();
}

cFPGAMixer::~cFPGAMixer()
{
    delete[] mMixGroup;
    delete[] mMixSlot;
}

void cFPGAMixer::BuildFPGAMixConfig()
{
    mGroupCount = 0;
    mCurrentSlot = 0;
    // The member itself is the loop counter and ends equal to mMixes, which is the limit the
    // coefficient setters check against. Mix 7 lands in group 1, slot 1.
    for (mAssignedMixes = 0; mAssignedMixes < mMixes; ++mAssignedMixes)
    {
        if (mCurrentSlot == 0)
            ++mGroupCount;
        mMixGroup[mAssignedMixes] = UBYTE(mGroupCount - 1);
        mMixSlot[mAssignedMixes] = mCurrentSlot;
        mCurrentSlot = UBYTE((mCurrentSlot + 1) % MIX_GROUP_SIZE);
    }
}

void cFPGAMixer::WriteWord(UWORD address, ULONG word)
{
    if (mDriver != nullptr)
        mDriver->SetDSPCommand(FDSP_MIXER, address, &word, 1);
}

void cFPGAMixer::ZeroRow(UWORD row)
{
    // A row spans eight addresses because of the shift by three, but only its six slots are
    // written.
    static const ULONG zeros[MIX_GROUP_SIZE] = {};
    if (mDriver != nullptr)
        mDriver->SetDSPCommand(FDSP_MIXER, UWORD(row << mRowShift), zeros, MIX_GROUP_SIZE);
}

void cFPGAMixer::ZeroMixMatrix()
{
    for (UWORD i = 0; i < mInputs; ++i)
        for (UWORD g = 0; g < mGroupCount; ++g)
            ZeroRow(UWORD(g * mInputs + i));
    for (UWORD a = 0; a < mMixes; ++a)
        for (UWORD g = 0; g < mGroupCount; ++g)
            ZeroRow(UWORD(mMixRowBase + g * mMixes + a));
    for (UWORD r = 0; r < EXPANDER_RETURNS; ++r)
        for (UWORD g = 0; g < mGroupCount; ++g)
            ZeroRow(UWORD(mReturnRowBase + g * EXPANDER_RETURNS + r));
}

ULONGLONG cFPGAMixer::BuildProgramWord(UBYTE countMinusOne, UWORD source, UBYTE field, UWORD row, UBYTE slot,
                                       ULONGLONG opcode)
{
    // The fields are added, not masked, so each must fit its width or it carries into the next:
    // seven bits of count, eight of source, four of field and twelve of row.
    return opcode + (ULONGLONG(countMinusOne) << 3) + (ULONGLONG(source) << 10) + (ULONGLONG(field) << 18) +
           (ULONGLONG(row) << 22) + (ULONGLONG(slot) << 34);
}

int cFPGAMixer::GenerateProgram(UBYTE inputs, UBYTE mixes, ULONGLONG* program, size_t capacity)
{
    int const I = inputs;
    int const M = mixes;
    int const G = (M + MIX_GROUP_SIZE - 1) / MIX_GROUP_SIZE;
    if (M > MAX_BLOCK_COUNT)
    {
        TRACE_ERR("Mixer program refused: %d mixes do not fit one block of %d", M, int(MAX_BLOCK_COUNT));
        return -1;
    }
    // With 48 inputs and 12 mixes there are 2 groups, so the last row is 2 * 60 + 64 - 1 = 183.
    int const lastRow = G * (I + M) + EXPANDER_RETURNS * G - 1;
    if (lastRow > MAX_ROW)
    {
        TRACE_ERR("Mixer program refused: %d inputs and %d mixes need row %d, the engine has %d", I, M, lastRow,
                  MAX_ROW + 1);
        return -1;
    }
    sProgramWriter out{program, capacity};
    auto block = [&](int count, int source, int row) {
        out.Add(BuildProgramWord(UBYTE(count - 1), UWORD(source), 0, UWORD(row), 0, 1));
    };
    for (int g = 0; g < G; ++g)
    {
        // Input 0 has a word of its own with opcode 2, so the blocks start from input 1.
        if (I > 0)
            out.Add(BuildProgramWord(0, 0, 0, UWORD(g * I), 0, 2));
        int next = 1;
        // The count field holds at most 128. With 129 inputs the remaining 128 fit one block; with
        // 200, inputs 1 to 128 go first and 129 to 199 follow as a block of 71.
        if (I >= 130)
        {
            block(128, 1, g * I + 1);
            next = 129;
        }
        if (I > next)
            block(I - next, next, g * I + next);
        if (M > 4)
            block(M, I, G * I + g * M);
        else
            for (int a = 0; a < M; ++a)
                block(1, I + a, G * I + g * M + a);
        block(EXPANDER_RETURNS, I + M, G * (I + M) + EXPANDER_RETURNS * g);
        out.Add(3);
        for (int s = 0; s < MIX_GROUP_SIZE && g * MIX_GROUP_SIZE + s < M; ++s)
        {
            ULONGLONG const n = ULONGLONG(g * MIX_GROUP_SIZE + s);
            out.Add(4 + (n << 10) + (ULONGLONG(s) << 34));
        }
    }
    if (out.mFailed)
    {
        TRACE_ERR("Mixer program refused: %d inputs and %d mixes need more than %d program words", I, M,
                  int(capacity));
        return -1;
    }
    return int(out.mCount);
}

void cFPGAMixer::BuildFPGAProgramCode()
{
    // The buffer is always PROGRAM_WORDS long and zero filled, so the words after the generated
    // ones are zero.
    std::vector<ULONGLONG> program(PROGRAM_WORDS, 0);
    if (GenerateProgram(mInputs, mMixes, program.data(), program.size()) < 0)
        return;
    if (mDriver != nullptr)
        mDriver->LoadDSPProgramCode(FDSP_MIXER, program.data());
}

UWORD cFPGAMixer::GetInputMixAddress(UBYTE input, UBYTE mix) const
{
    // With 48 inputs, input 5 into mix 7 is row 1 * 48 + 5 = 53, slot 1, address 53 * 8 + 1 = 425.
    UWORD const row = UWORD(mMixGroup[mix] * mInputs + input);
    return UWORD((row << mRowShift) + mMixSlot[mix]);
}

UWORD cFPGAMixer::GetMixMixAddress(UBYTE fromMix, UBYTE toMix) const
{
    UWORD const row = UWORD(mMixRowBase + mMixGroup[toMix] * mMixes + fromMix);
    return UWORD((row << mRowShift) + mMixSlot[toMix]);
}

UWORD cFPGAMixer::GetExpanderReturnMixAddress(UBYTE expanderReturn, UBYTE mix) const
{
    UWORD const row = UWORD(mReturnRowBase + mMixGroup[mix] * EXPANDER_RETURNS + expanderReturn);
    return UWORD((row << mRowShift) + mMixSlot[mix]);
}

void cFPGAMixer::SetInputMixCoefficient(UBYTE input, UBYTE mix, ULONG coefficient, eInputMixSendSourceIndex index)
{
    if (mix >= mAssignedMixes || input >= mInputs)
        return;
    // The coefficient moves up four bits to make room for the index, so its own top four bits are
    // lost: 0x100 with index 2 becomes 0x1002.
    WriteWord(GetInputMixAddress(input, mix), (coefficient << 4) | (ULONG(index) & 0xFu));
}

void cFPGAMixer::SetMixMixCoefficient(UBYTE fromMix, UBYTE toMix, ULONG coefficient, eMixMixSendSourceIndex index)
{
    if (fromMix >= mAssignedMixes || toMix >= mAssignedMixes)
        return;
    WriteWord(GetMixMixAddress(fromMix, toMix), (coefficient << 4) | (ULONG(index) & 0xFu));
}

void cFPGAMixer::SetExpanderReturnMixCoefficient(UBYTE expanderReturn, UBYTE mix, ULONG coefficient)
{
    if (mix >= mAssignedMixes || expanderReturn >= EXPANDER_RETURNS)
        return;
    WriteWord(GetExpanderReturnMixAddress(expanderReturn, mix), coefficient << 4);
}
