/*
 * Maps gains and levels linearly to pixel heights above a minimum. The overloads taking pixels per
 * unit round down, while the one working from a height rounds to nearest.
 */
#include "QtGUIComponents/Widgets/Controls/ScaleUtility.h"

#include <cmath>

int cScaleUtility::GetHeightFromGain(int gain, float pixelsPerUnit, int minGain)
{
    return static_cast<int>(std::floor(static_cast<float>(gain - minGain) * pixelsPerUnit));
}

// Gain 0 in a range of -60 to 10 over 100 pixels gives 60 * 100 / 70, about 85.7, so 86.
int cScaleUtility::GetHeightFromGain(int gain, int minGain, int maxGain, int height)
{
    if (maxGain == minGain)
        return 0;
    float const perUnit = static_cast<float>(height) / static_cast<float>(maxGain - minGain);
    return static_cast<int>(std::round(static_cast<float>(gain - minGain) * perUnit));
}

float cScaleUtility::GetFloatHeightFromGain(int gain, float pixelsPerUnit, int minGain)
{
    return static_cast<float>(gain - minGain) * pixelsPerUnit;
}

int cScaleUtility::ScaleLevel(int level, float pixelsPerUnit, int minLevel)
{
    return static_cast<int>(std::floor(static_cast<float>(level - minLevel) * pixelsPerUnit));
}

// Rounds the quotient up: 10 / 4 on a base of -60 gives -57.
int cScaleUtility::ScaleHeight(float a, float b, int base)
{
    if (b == 0.0f)
        return base;
    return static_cast<int>(base + std::ceil(a / b));
}

// Levels beyond the range stick to its ends, the upper one cut to whole pixels.
float cScaleUtility::ScaleLevelFloat(int level, float pixelsPerUnit, int minLevel, int maxLevel, float fullHeight)
{
    if (level > maxLevel)
        return static_cast<float>(static_cast<int>(fullHeight));
    if (level < minLevel)
        return 0.0f;
    return static_cast<float>(level - minLevel) * pixelsPerUnit;
}
