#pragma once
// The rotary knob: a round knob whose pointer turns through 270 degrees in fixed angle steps,
// drawn from colours or from four images of the owner's. The pointer is rendered once and the
// rendering rotated for each new angle. Angles are degrees clockwise from straight down.
#include "QtGUIComponents/Widgets/Controls/UserControl.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPixmap>

class QPainterPath;
class QRadialGradient;

// The owner's pictures of an imaged knob; the widget keeps a pointer, the owner keeps them.
struct sAffinePotImages
{
    QImage mNormalBackground;
    QImage mConnectedBackground;
    QImage mDisabledOverlay;
    QImage mPointer;
    UWORD mNumberOfSteps = 135;
    UWORD mRotationOffset = 0;
    UWORD mHorizontalInset = 0;
    UWORD mVerticalInset = 0;
    UWORD mDegreesPerStep = 2;
};

class cRotaryWidget : public cUserControl
{
    Q_OBJECT
public:
    enum eRotaryStyle : int
    {
        NO_INDICATOR = 0,
        INDICATOR_FROM_MIN = 1,
        INDICATOR_FROM_CENTRE = 2,
    };
    // A fixed underlying type: a size from outside the table is a value the checks can refuse.
    enum eStandardRotarySizes : int
    {
        ROTARY_SIZE_80 = 0,
        ROTARY_SIZE_56 = 1,
        ROTARY_SIZE_40 = 2,
        ROTARY_SIZE_35 = 3,
        ROTARY_SIZE_20 = 4,
    };

    cRotaryWidget(QFlags<cControlData::ControlFlags> flags, QWidget* parent = nullptr);
    ~cRotaryWidget() override;

    void SetColour(QColor c);
    void SetZeroPointColour(QColor c);
    void SetZeroPoint(float z);
    void SetIndicatorStyle(eRotaryStyle style);
    void SetRadialInset(float inset);
    void SetBackground(QColor c);
    void SetStandardSize(eStandardRotarySizes size);
    void MakeRigid(int w, int h);
    // Switches to images mode for good; fixSize fixes the widget to the images' size.
    void SetAffinePotImages(sAffinePotImages* images, bool fixSize);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void SetCurrentPos(float p) override;
    // Safe on the message-poll thread: the position, the angle and a queued repaint.
    void UpdateToPos(float p) override;
    void BeginGesture(QPoint p) override;
    void UpdateGesture(QPoint p) override;
    void EndGesture(QPoint p) override;

    virtual void CreateRotaryFromImages();
    virtual void CalculateRotatedRotary();
    void UpdateRadius();
    void UpdateZeroLocation();
    void CreateRotaryFromColour();

    int GetCurrentAngle() const { return mCurrentAngle; }
    int GetZeroPointAngle() const { return mZeroPointAngle; }
    QLineF GetZeroPointLine() const { return mZeroPointLine; }
    float GetRadius() const { return mRadius; }
    float GetDiameter() const { return mDiameter; }
    float GetHorizontalInset() const { return mHorizontalInset; }
    float GetVerticalInset() const { return mVerticalInset; }
    QRect GetKnobRect() const { return mKnobRect; }
    float GetPointerLineWidth() const { return mPointerLineWidth; }
    int GetPointerLength() const { return mPointerLength; }
    int GetArcStartAngle() const { return mArcStartAngle; }
    // The arc's span in degrees as drawn now (negative: clockwise on screen).
    int GetArcSpan() const;
    bool IsArcShown() const { return mArcShown; }

signals:
    void RequestPixmapUpdate();
    void Pressed();

private slots:
    void CreateRotary();

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int AngleFor(float position) const;
    void PaintColouredRotary(QPainter& painter);
    void PaintImagedRotary(QPainter& painter);
    void DrawArc(QPainter& painter, QRectF r);

    QPoint mLastGesturePoint;
    float mDiameter = 0;
    float mRadius = 0;
    int mCurrentAngle = 45;
    int mStartAngle = 45;
    int mEndAngle = 315;
    UBYTE mDegreesPerStep = 2;
    bool mRotatedPointerValid = false;
    QPixmap* mImageLayers = nullptr; // three: normal, connected, disabled overlay
    sAffinePotImages* mImages = nullptr;
    UWORD mNumberOfSteps = 135;
    int mZeroPointAngle = 0;
    QLineF mZeroPointLine{0, 0, 0, 0};
    float mPointerLineWidth = 3.0f;
    int mPointerLength = 0;
    QPixmap mKnobSource;
    QRadialGradient* mLightGradient = nullptr;
    QPainterPath* mOuterPath = nullptr;
    QPainterPath* mInnerPath = nullptr;
    QPixmap mRotated;
    QColor mKnobColour{70, 70, 70, 190};
    QColor mZeroPointColour{Qt::white};
    float mVerticalInset = 0;
    float mHorizontalInset = 0;
    QRect mKnobRect;
    eRotaryStyle mIndicatorStyle = NO_INDICATOR;
    bool mArcShown = false;
    int mArcStartAngle = 0;
    int mArcSpanOffset = 0;
    float mRadialInset = 1.5f;
    QPoint mSavedCursorPos;
    int mSweep = 270;
    QColor mBackgroundColour;
    bool mBackgroundSet = false;
    bool mCursorHidden = false;
    Qt::KeyboardModifiers mGestureModifiers;
};
