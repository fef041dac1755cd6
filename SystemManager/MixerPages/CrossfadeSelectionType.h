#pragma once
// The six kinds of item whose scene crossfade times the preset crossfades page sets: the
// three channel kinds (picked on an item grid) and the three crosspoint kinds (picked on a
// crosspoint grid). 0 stands for no kind chosen yet.

enum eCrossfadeSelectionType {
    CROSSFADE_NONE = 0,
    CROSSFADE_INPUTS = 1,
    CROSSFADE_ZONES = 2,
    CROSSFADE_GROUPS = 3,
    CROSSFADE_INPUT_ZONE = 4,
    CROSSFADE_ZONE_ZONE = 5,
    CROSSFADE_EXPANDER_ZONE = 6,
};

namespace nCrossfade
{
constexpr int NUMBER_OF_CATEGORIES = 6;
// A crossfade time counts 20 ms frames; the unit takes up to 20 s.
constexpr int MAX_FRAMES = 1000;
constexpr double SECONDS_PER_FRAME = 0.02;
// The unit's mixer objects keep 64 places per input, zone or return, and the expander
// return mixer 32 returns: larger counts would reach other parameters.
constexpr int PARAMETER_ROW_STRIDE = 64;
constexpr int MAX_EXPANDER_RETURNS = 32;
constexpr int NUMBER_OF_GROUPS = 32;

// Seconds with one decimal and "s" (125 frames read 2.5s); nothing for no crossfade.
inline QString TimeText(int frames)
{
    if (frames == 0)
        return QString();
    return QString::number(frames * SECONDS_PER_FRAME, 'f', 1) + QLatin1Char('s');
}
} // namespace nCrossfade
