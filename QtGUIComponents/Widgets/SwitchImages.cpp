#include "QtGUIComponents/Widgets/SwitchImages.h"

#include "TWNet/Core/Trace.h"

cSwitchImages::cSwitchImages(UBYTE numberOfStates)
    : mNumberOfStates(numberOfStates)
    , mImages(numberOfStates * eDisplayStateCount)
{
}

bool cSwitchImages::InRange(int state, int display) const
{
    return state >= 0 && state < mNumberOfStates && display >= 0 && display < eDisplayStateCount;
}

void cSwitchImages::SetPixmap(int state, eDisplayState display, QImage image)
{
    if (!InRange(state, display))
    {
        TRACE_ERR("cSwitchImages::SetPixmap() state %d display %d out of range (%d states)", state,
                  static_cast<int>(display), static_cast<int>(mNumberOfStates));
        return;
    }
    QImage& slot = mImages[state * eDisplayStateCount + display];
    if (!slot.isNull())
        DebugErrTrace("QtGUIComponents/Widgets/SwitchImages", 42, __func__,
                      "cSwitchImages::SetPixmap() where a Pixmap already exists! Are you sure you meant to do this?");
    slot = std::move(image);
}

QImage cSwitchImages::GetPixmap(int state, eDisplayState display) const
{
    if (!InRange(state, display))
        return QImage();
    return mImages[state * eDisplayStateCount + display];
}
