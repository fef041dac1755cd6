#pragma once
// Conversions between the wire forms of parameters (bytes and 16-bit words) and the
// quantities they carry. Both programs read and write parameters through these, so the
// scales are part of the protocol:
//   boolean    UBYTE  0 = false, 1 = true
//   gain       UWORD  offset binary, 0x8000 = 0 dB, 1/256 dB per step, 0 = off
//   gain       SWORD  (in the program) 1/256 dB, -32767 = off, 32767 = plus infinity
//   frequency  UWORD  4608 steps per octave upward from 4 Hz
//   time       UWORD  0 = zero, otherwise 11 decades over 65536 steps upward from 1 us
#include "TWNetTypes.h"

constexpr SWORD GAIN_OFF = -32767;
constexpr SWORD GAIN_PLUS_INFINITY = 32767;

// False for 0, true for 1; any other byte is logged as a bad conversion and reads as true.
bool UBYTEToBool(UBYTE b);
UBYTE BoolToUBYTE(bool b);

// Word 0 (and 1) is off (-32767); any other word has its top bit flipped.
SWORD UWORDToGain(UWORD w);
// Off (-32767, or anything below it) is word 0; any other gain has its top bit flipped.
UWORD GainToUWORD(SWORD g);

// 4 * 2^(w / 4608) Hz.
double UWORDToFreq(UWORD w);
// log2(f / 4) * 4608, truncated toward zero. Frequencies outside the scale (below 4 Hz,
// above about 76.4 kHz, not a number) are held at its ends, 0 and 0xFFFF.
UWORD FreqToUWORD(double f);

// 0.0 for word 0; otherwise 10^((w - 1) * 11 / 65536) microseconds, in seconds.
double UWORDToTime(UWORD w);
// 0 for 0.0; otherwise log10(t / 1 us) / (11 / 65536) + 1, truncated toward zero. Times
// outside the scale are held at its ends: below one microsecond (or negative, or not a
// number) gives 0, above about 10^11 us gives 0xFFFF.
UWORD TimeToUWORD(double t);
