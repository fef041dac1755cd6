/*
 * Answers both colour questions from a fixed set of eight indices, 0 to 7. An index outside them
 * is logged as an error and gets a default colour, so callers always receive a usable one.
 */
#include "SystemManager/ChannelColours.h"

#include "TWNet/Core/Trace.h"

namespace
{
struct sRGB {
    int Red, Green, Blue;
};
constexpr sRGB COLOURS[cChannelColours::COUNT] = {
    {50, 50, 50}, {116, 0, 0}, {0, 78, 0}, {110, 110, 0}, {0, 99, 150}, {61, 34, 134}, {22, 114, 114}, {220, 220, 220},
};
} // namespace

QColor cChannelColours::Colour(int index)
{
    if (index < 0 || index >= COUNT) {
        TRACE_ERR("Invalid colour index requested");
        return QColor(COLOURS[0].Red, COLOURS[0].Green, COLOURS[0].Blue);
    }
    sRGB const& c = COLOURS[index];
    return QColor(c.Red, c.Green, c.Blue);
}

QColor cChannelColours::ContrastColour(int index)
{
    if (index < 0 || index >= COUNT) {
        TRACE_ERR("Invalid colour index requested");
        return QColor(255, 255, 255);
    }
    // Index 7 is the light (220, 220, 220), hence black text; reordering or extending the table
    // means revisiting this test.
    return index == COUNT - 1 ? QColor(0, 0, 0) : QColor(255, 255, 255);
}
