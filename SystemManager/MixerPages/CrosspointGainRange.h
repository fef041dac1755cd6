#pragma once
// The gain range of every crosspoint fader: -60 dB to +10 dB in gain words.
#include "TWNet/Core/TWNetTypes.h"

// Gain range of the crosspoint gain drivers.
constexpr UWORD CROSSPOINT_GAIN_MIN = 17408;
constexpr UWORD CROSSPOINT_GAIN_MAX = 35328;
