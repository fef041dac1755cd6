#pragma once
// The eight fixed colours a channel strip or group can take, by the colour index the unit
// keeps with each channel's name, and the text colour readable on each. QML asks the system
// manager, which forwards here.
#include <QColor>

class cChannelColours
{
public:
    static constexpr int COUNT = 8;
    // Any other index is reported and answered with the first colour.
    static QColor Colour(int index);
    // Black on the last (the light one), white on the others and for any other index.
    static QColor ContrastColour(int index);
};
