#pragma once
// The vertical fader: a knob sliding in a groove. The mouse drags the knob by grabbing it (the
// pointer hides while dragging and comes back on the knob); a finger moves it by relative
// movement. One pixel of pointer travel moves the knob one pixel (an eighth with Control).
#include "QtGUIComponents/Widgets/Controls/UserControl.h"

#include <QPixmap>

class cFaderWidget;

// The three pixmaps a fader paints (scale, groove, knob) and the code that draws them; a
// replacement class may draw differently (and a scale, which this one leaves empty).
class cFaderImageData
{
public:
    explicit cFaderImageData(cFaderWidget* owner = nullptr) : mOwner(owner) {}
    virtual ~cFaderImageData();
    cFaderImageData(cFaderImageData const&) = delete;
    cFaderImageData& operator=(cFaderImageData const&) = delete;

    virtual void CreateScale() {}
    virtual void CreateFader();
    virtual void CreateBackground();

    void SetOwner(cFaderWidget* owner) { mOwner = owner; }
    cFaderWidget* GetOwner() const { return mOwner; }

    QPixmap mScalePixmap;
    QPixmap mBackgroundPixmap;
    QPixmap mKnobPixmap;
    // The groove is not painted behind the knob.
    bool mKnobClipsBackground = false;

protected:
    cFaderWidget* mOwner;
};

class cFaderWidget : public cUserControl
{
    Q_OBJECT
public:
    cFaderWidget(QFlags<cControlData::ControlFlags> flags, QWidget* parent = nullptr);
    ~cFaderWidget() override;

    void RequestUpdate();
    void SetFaderKnobHeight(UBYTE h);
    UBYTE GetFaderKnobHeight() const { return mKnobHeight; }
    void ReScale();
    // The knob's rectangle in widget coordinates.
    QRect GetFaderBounds() const;
    int GetTravel() const { return mTravel; }
    bool IsPressed() const { return mPressed; }
    void SetShowFaderWhenDisabled(bool b) { mShowFaderWhenDisabled = b; }
    void SetBypassed(bool b) override;
    // Takes ownership of data, deleting the current image data.
    void SetFaderImageData(cFaderImageData* data);
    cFaderImageData* GetFaderImageData() const { return mImageData; }

    void SetCurrentPos(float p) override;
    // Safe on the message-poll thread: the position, the knob offset and a queued repaint.
    void UpdateToPos(float p) override;

    void BeginGesture(QPoint p) override;
    void UpdateGesture(QPoint p) override;
    void EndGesture(QPoint) override {}

signals:
    void RequestPixmapUpdate();

protected slots:
    void UpdatePixmaps();

protected:
    virtual bool touchEvent(QTouchEvent* e);
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The end of a gesture, whether the mouse button or the finger was lifted: the pointer
    // comes back on the knob, the touched flag and the attached display are dropped.
    void FinishGesture();
    int KnobTop() const { return mTravel - mKnobOffset; }

    cFaderImageData* mImageData;
    QPoint mLastGesturePoint;
    QPoint mSavedCursorPos;
    int mGrabOffset = 0;
    UBYTE mKnobHeight;
    int mTravel;
    bool mPressed = false;
    bool mShowFaderWhenDisabled = false;
    int mKnobOffset;
    bool mTouchTracking = false;
    int mTrackedTouchId = -2;
    // The followed finger was lifted while others stay down: the rest of the sequence is ignored.
    bool mTouchSequenceDone = false;
    bool mCursorHidden = false;
    Qt::KeyboardModifiers mGestureModifiers;
};
