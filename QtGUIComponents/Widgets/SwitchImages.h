#pragma once
// The images of one multi-state switch: per state an image for each display state (normal,
// pressed, disabled). Made by a switch image factory; a set from the caching factory belongs to
// its cache, any other to whoever made it.
#include "TWNet/Core/TWNetTypes.h"

#include <QImage>
#include <QVector>

class QWidget;

class cSwitchImages
{
public:
    enum eDisplayState : int
    {
        eNormal = 0,
        eDown = 1,
        eDisabled = 2,
        eDisplayStateCount = 3,
        DISPLAY_UP = eNormal,
        DISPLAY_DOWN = eDown,
        DISPLAY_DISABLED = eDisabled,
    };

    // Every image null.
    explicit cSwitchImages(UBYTE numberOfStates);
    virtual ~cSwitchImages() = default;

    UBYTE GetNumberOfStates() const { return mNumberOfStates; }

    // Stores the image in its slot; a slot that already holds an image is reported and
    // overwritten. A state or display state out of range is reported and ignored.
    void SetPixmap(int state, eDisplayState display, QImage image);
    // As SetPixmap with the file's image (null when it does not load).
    void SetPixmapFromFile(int state, eDisplayState display, const char* path);
    // The image of a slot, or a null image for a slot out of range.
    QImage GetPixmap(int state, eDisplayState display) const;
    QImage GetUpPixmap(UBYTE state) const { return GetPixmap(state, eNormal); }
    QImage GetDownPixmap(UBYTE state) const { return GetPixmap(state, eDown); }
    QImage GetDisabledPixmap(UBYTE state) const { return GetPixmap(state, eDisabled); }

    // Draws the image into the widget less the margins, turned a quarter clockwise with rotate.
    // Called from the widget's paintEvent. Bad arguments are reported and draw nothing.
    void Paint(QWidget* widget, UBYTE state, eDisplayState display, int top, int right, int bottom, int left,
               bool rotate) const;

private:
    bool InRange(int state, int display) const;

    UBYTE mNumberOfStates;
    QVector<QImage> mImages;  // state * eDisplayStateCount + display
};
