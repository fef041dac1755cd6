/*
 * Keeps three process-wide numbers in plain statics, of which only the font factor is derived, at
 * the moment the scaling factor is set.
 */
#include "QtGUIComponents/Widgets/ScreenScaling.h"

#include <QGuiApplication>

double cScreenScaling::mScreenScalingFactor = 1.0;
double cScreenScaling::mQMLFontScalingFactor = 1.0;
double cScreenScaling::mPixelDensity = 1.0;

double cScreenScaling::GetScalingFactor()
{
    return mScreenScalingFactor;
}

void cScreenScaling::SetScalingFactor(double f)
{
    mScreenScalingFactor = f;
    // Without an application object the ratio counts as 1.0. With a ratio of 2 and f of 1.5 the
    // font factor becomes 3.0.
    double const ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    mQMLFontScalingFactor = ratio * f;
}

double cScreenScaling::GetQMLFontScalingFactor()
{
    return mQMLFontScalingFactor;
}

double cScreenScaling::GetPlatformDpiFontScale()
{
    return 1.0;
}

void cScreenScaling::SetPixelDensity(double density)
{
    mPixelDensity = density;
}

double cScreenScaling::GetPixelDenisty()
{
    return mPixelDensity;
}
