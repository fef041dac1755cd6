#pragma once
// "Expander Return Mixer": the 32 returns of the expansion module (or of the echo-canceller
// module where one is fitted) mixed into the zone mixes through the FPGA mixing engine's
// return crosspoints. Each crosspoint of return r into mix m keeps a gain with its scene
// crossfade, a fade length, a mute and an on switch; the object stores them, answers the
// application, ramps recalled gains on the action tick and has its driver write the
// coefficient of every applied gain that changed.
//
// Parameters (method 4096 + n, k = 64r + m): applied gains 4096 + k (read-outs), gains
// 6144 + k, fade lengths 8192 + k, mutes 10240 + k, on switches 12288 + k. Status version 2:
// 2, M, then for every return and within it every mix the current gain (SWORD), fade length
// (UWORD), mute and on (a byte each).
#include "UnitFirmware/Core/Mixing/CrosspointMatrix.h"

#include "TWNet/Core/TWNetTypes.h"

class cExpanderReturnMixerDriver;
class cFPGAMixer;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;

class cExpanderReturnMixer : public cCrosspointMatrix
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 10240;
    static constexpr UBYTE RETURNS = 32;
    static constexpr UWORD START_SENTINEL = 5162;    // 0x142A
    static constexpr UWORD END_SENTINEL = 47938;     // 0xBB42
    // Parameter numbers (method less 4096) of crosspoint (0, 0) of each kind.
    enum eParameter : UWORD {
        APPLIED_GAIN = 0,
        MATRIX_GAIN = 2048,
        FADE_LENGTH = 4096,
        MATRIX_MUTE = 6144,
        MATRIX_ON = 8192,
    };

    cExpanderReturnMixer(cExpanderReturnMixerDriver* driver, cNonVolatileStorageManager& storage,
                         cMixerConfigurationBase& configuration, UBYTE mixes);
    ~cExpanderReturnMixer() override;

    // A gain, fade length, mute or on switch from the application, with the stereo partner
    // (mix + 1 of a stereo pair's first mix); the applied gains written.
    void SetMatrixGain(UBYTE expanderReturn, UBYTE mix, UWORD word) { ApplySetting(KIND_GAIN, expanderReturn, mix, word); }
    void SetMatrixFadeLength(UBYTE expanderReturn, UBYTE mix, UWORD fadeLength)
    {
        ApplySetting(KIND_FADE_LENGTH, expanderReturn, mix, fadeLength);
    }
    void SetMatrixMute(UBYTE expanderReturn, UBYTE mix, bool mute) { ApplySetting(KIND_MUTE, expanderReturn, mix, mute); }
    void SetMatrixOn(UBYTE expanderReturn, UBYTE mix, bool on) { ApplySetting(KIND_ON, expanderReturn, mix, on); }
    // The gain the crosspoint should have now: off when muted, not on or at -32768.
    GAIN CalculateGain(UBYTE expanderReturn, UBYTE mix) const override;

    sGainXFade GetGain(UBYTE expanderReturn, UBYTE mix) const { return GetCrosspointGain(expanderReturn, mix); }
    bool GetMute(UBYTE expanderReturn, UBYTE mix) const { return GetCrosspointMute(expanderReturn, mix); }
    bool GetOn(UBYTE expanderReturn, UBYTE mix) const { return GetCrosspointOn(expanderReturn, mix); }

protected:
    bool IsRecallSafe(eKind kind, UBYTE expanderReturn, UBYTE mix) const override;
};

class cExpanderReturnMixerDriver : public cCrosspointMatrixDriver
{
public:
    // Builds the "Expander Return Mixer" object as well; its applied gains are written at once.
    cExpanderReturnMixerDriver(cNonVolatileStorageManager& storage, cFPGAMixer* mixer,
                               cMixerConfigurationBase& configuration, UBYTE mixes);
    ~cExpanderReturnMixerDriver() override;

    // Writes the coefficient of a gain to crosspoint (return, mix), nothing stored or told.
    void SetMatrixGain(UBYTE expanderReturn, UBYTE mix, GAIN gain) override;
    // The engine's coefficient of a gain: the table 1 (S4.27) coefficient shifted right by 4;
    // 0 for off and below about -103.9 dB.
    static ULONG Coefficient(GAIN gain);

    cExpanderReturnMixer* GetExpanderReturnMixer() const;
};
