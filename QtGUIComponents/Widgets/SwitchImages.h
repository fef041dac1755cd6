#pragma once
// The images of one multi-state switch: per state an image for each display state (normal,
// pressed, disabled). Made by a switch image factory and owned by whoever asked for it.
#include "TWNet/Core/TWNetTypes.h"

#include <QImage>
#include <QVector>

class cSwitchImages
{
public:
    enum eDisplayState
    {
        eNormal = 0,
        eDown = 1,
        eDisabled = 2,
        eDisplayStateCount = 3,
    };

    // Every image null.
    explicit cSwitchImages(UBYTE numberOfStates);

    UBYTE GetNumberOfStates() const { return mNumberOfStates; }

    // Stores the image in its slot; a slot that already holds an image is reported and
    // overwritten. A state or display state out of range is reported and ignored.
    void SetPixmap(int state, eDisplayState display, QImage image);
    // The image of a slot, or a null image for a slot out of range.
    QImage GetPixmap(int state, eDisplayState display) const;

private:
    bool InRange(int state, int display) const;

    UBYTE mNumberOfStates;
    QVector<QImage> mImages;  // state * eDisplayStateCount + display
};
