#pragma once
// Conversions from a gain or level to a height in pixels (single precision throughout).
class cScaleUtility
{
public:
    static int GetHeightFromGain(int gain, float pixelsPerUnit, int minGain);
    // 0 for an empty gain range.
    static int GetHeightFromGain(int gain, int minGain, int maxGain, int height);
    static float GetFloatHeightFromGain(int gain, float pixelsPerUnit, int minGain);
    static int ScaleLevel(int level, float pixelsPerUnit, int minLevel);
    // base for a divisor of 0.
    static int ScaleHeight(float a, float b, int base);
    static float ScaleLevelFloat(int level, float pixelsPerUnit, int minLevel, int maxLevel, float fullHeight);
};
