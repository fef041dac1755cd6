#include "UnitFirmware/Core/Processing/Crossover.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetMessage.h"

cXOverIntermediate::cXOverIntermediate(char const* name, UBYTE zone, UBYTE ways, bool stereo)
    : cStandInIntermediate(name, NUMBER_OF_PARAMETERS), mZone(zone), mWays(ways), mStereo(stereo), mBypass(0)
{
    for (UWORD& frequency : mFrequencies)
        frequency = INITIAL_FREQUENCY;
    for (UBYTE& slope : mSlopes)
        slope = INITIAL_SLOPE;
    SetParameterKind(2, STANDIN_BYTE);
    for (UWORD w = 0; w < 4; ++w) {
        SetParameterKind(static_cast<UWORD>(3 + w), STANDIN_BLOCK, 29);
        SetParameterKind(static_cast<UWORD>(7 + w), STANDIN_BLOCK, 28 * 8 + 1);
    }
    for (UWORD s = 0; s < 6; ++s)
        SetParameterKind(static_cast<UWORD>(11 + s), STANDIN_BYTE);
    for (UWORD s = 0; s < 6; ++s)
        SetParameterWord(static_cast<UWORD>(11 + s), INITIAL_SLOPE, false);
    for (UWORD k = 0; k < 3; ++k)
        SetParameterWord(static_cast<UWORD>(17 + k), INITIAL_FREQUENCY, false);
    SetParameterKind(20, STANDIN_BYTE);
    SetParameterWord(20, 0, false);
    CreateAssignments(stereo);
}

cXOverIntermediate::~cXOverIntermediate() = default;

void cXOverIntermediate::CreateAssignments(bool stereo, bool remove)
{
    for (UBYTE w = 0; w < mWays && w < 4; ++w) {
        QByteArray const peq = StandInName("Parametric EQ, XOver Zone %02d Way %02d - %02d", mZone + 1, w + 1, mWays);
        cAudioDriver::QueueLink(peq.constData(), PARAMETER_BASE, GetName(), static_cast<UWORD>(PARAMETER_BASE + 3 + w),
                                false, remove, true);
        cAudioDriver::QueueLink(peq.constData(), PARAMETER_BASE + 1, GetName(),
                                static_cast<UWORD>(PARAMETER_BASE + 7 + w), true, remove, true);
        if (w == 0)
            cAudioDriver::QueueLink(peq.constData(), PARAMETER_BASE + 2, GetName(), PARAMETER_BASE + 2, true, remove,
                                    true);
        if (!stereo)
            continue;
        QByteArray const right =
            StandInName("Parametric EQ, XOver Zone %02d Way %02d - %02d", mZone + 2, w + 1, mWays);
        cAudioDriver::QueueLink(GetName(), static_cast<UWORD>(PARAMETER_BASE + 3 + w), right.constData(),
                                PARAMETER_BASE, false, remove, false);
        if (w == 0)
            cAudioDriver::QueueLink(GetName(), PARAMETER_BASE + 2, right.constData(), PARAMETER_BASE + 2, false,
                                    remove, false);
    }
}

void cXOverIntermediate::ParameterChanged(UWORD parameter)
{
    if (parameter >= 11 && parameter <= 16)
        mSlopes[parameter - 11] = GetParameterByte(parameter);
    else if (parameter >= 17 && parameter <= 19)
        mFrequencies[parameter - 17] = GetParameterWord(parameter);
    else if (parameter == 20 || parameter == 2)
        mBypass = GetParameterByte(parameter) != 0 ? 1 : 0;
}

QByteArray cXOverIntermediate::GetStateBytes() const
{
    QByteArray bytes;
    for (UWORD frequency : mFrequencies)
        bytes.append(reinterpret_cast<char const*>(&frequency), sizeof(frequency));
    for (UBYTE slope : mSlopes)
        bytes.append(static_cast<char>(slope));
    bytes.append(static_cast<char>(mBypass));
    return bytes;
}
