#pragma once
// The display's process-wide numbers: the factor by which design-pixel sizes are multiplied,
// the font scale for QML text and the pixel density. All three are 1.0 at program start and
// stay so unless a setter is called.
class cScreenScaling
{
public:
    static double GetScalingFactor();
    // Also sets the QML font scaling factor to the application's device pixel ratio times f.
    static void SetScalingFactor(double f);
    static double GetQMLFontScalingFactor();
    static double GetPlatformDpiFontScale();
    static void SetPixelDensity(double density);
    static double GetPixelDenisty();

private:
    static double mScreenScalingFactor;
    static double mQMLFontScalingFactor;
    static double mPixelDensity;
};
