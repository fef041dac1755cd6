#pragma once
// The switch family of the widget library: a control with a few discrete states (two by
// default, at most 256) that latches or acts momentarily, changes on press or on release, can
// be one button of a radio group or need a press-and-hold, shows its states inverted if asked,
// carries a label per state and draws itself from a cached image set or with its own painter.
// Drivers reach the state through cSwitchControl, from the message-poll thread.
#include "QtGUIComponents/Widgets/Controls/SingleTouchWidget.h"
#include "QtGUIComponents/Widgets/SwitchImages.h"
#include "QtGUIComponents/Widgets/Text/FontStyle.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <atomic>

class QTimer;
class cTextDisplay;

class cSwitchControl
{
public:
    virtual void SetState(UBYTE state) = 0;
    virtual void SetName(const char* name) = 0;

    // Read by the drivers on the message-poll thread.
    std::atomic<UBYTE> mCurrentState{0};

protected:
    ~cSwitchControl() = default;
};

class cSwitchControlWidget : public cSingleTouchWidget, public cSwitchControl
{
    Q_OBJECT
public:
    explicit cSwitchControlWidget(QWidget* parent = nullptr);
    ~cSwitchControlWidget() override;

    void SetName(const char* name) override;
    // Tells the drivers the control is going, without destroying it.
    void SignalDeletion();

    void BeginGesture(QPoint) override {}
    void UpdateGesture(QPoint) override {}
    void EndGesture(QPoint) override {}

signals:
    void AboutToBeDeleted();
};

// A switch control without a widget.
class cSwitchControlObject : public QObject, public cSwitchControl
{
    Q_OBJECT
public:
    explicit cSwitchControlObject(QObject* parent = nullptr);
    ~cSwitchControlObject() override;

    void SetName(const char* name) override;
    void SignalDeletion();

signals:
    void AboutToBeDeleted();
};

class cSwitchWidget : public cSwitchControlWidget
{
    Q_OBJECT
    Q_PROPERTY(bool MousePressRedirect READ CanMousePressRedirect WRITE SetMousePressRedirect)
    Q_PROPERTY(bool MouseReleaseRedirect READ CanMouseReleaseRedirect WRITE SetMouseReleaseRedirect)
    Q_PROPERTY(QString LabelText READ GetLabelText WRITE SetLabelText)
    Q_PROPERTY(uint State READ GetStateProperty WRITE SetStateProperty)
    Q_PROPERTY(bool OnOff READ GetIsOn)
public:
    static constexpr int PRESS_AND_HOLD_MS = 1000;

    explicit cSwitchWidget(QWidget* parent = nullptr);
    ~cSwitchWidget() override;

    void SetStyle(QString style, bool labelFollowsPress = false);
    QString GetStyle() const { return mStyle; }
    void SetMomentary(bool b) { mMomentary = b; }
    void SetPressActivated(bool b) { mPressActivated = b; }
    void SetRadioSwitch(bool b) { mRadioSwitch = b; }
    void SetMouseControlSuspended(bool b) { mMouseControlSuspended = b; }
    void SetTransparent(bool b) { mTransparent = b; }
    // At most 256; 0 is refused too (every state computation divides by it).
    void SetNumberOfStates(UWORD n);
    UWORD GetNumberOfStates() const { return mNumberOfStates; }
    void SetInverted(bool b);
    void SetDisplayState();
    UBYTE GetDisplayedState() const { return mDisplayedState; }
    UBYTE NextState() const;
    virtual void StateChanged();
    bool GetIsOn() const { return mCurrentState != 0; }
    uint GetStateProperty() const { return mCurrentState; }
    void SetStateProperty(uint v) { SetState(static_cast<UBYTE>(v)); }
    void SetPressAndHoldMode(bool on);
    bool StartPressAndHold();
    void StopPressAndHold();
    void SetOffsets(int horizontal, int vertical);
    void SetOffsets(int top, int right, int bottom, int left);
    void SetLabelXOffset(int x);
    void SetManualOnColour(QColor colour);
    // Uses the set (not owned) until the next resize with a style set.
    void SetSwitchImages(cSwitchImages* images);
    cSwitchImages* GetSwitchImages() const { return mSwitchImages; }
    void CreateSwitchImages();
    void ResizeSwitchImages();
    void SetFonts(const sFontStyle& off, const sFontStyle& on);
    void SetFonts(const sFontStyle& off, const sFontStyle& on, const sFontStyle& disabled);
    void SetLabelText(QString off, QString on);
    QString GetLabelText() const;
    void SetAlignment(Qt::Alignment alignment);
    void SetRotateVirticaly(bool rotate);
    void UpdateLabel();
    cTextDisplay* GetLabel() const { return mLabel; }
    bool IsPressed() const { return mPressed; }
    bool CanMousePressRedirect() const { return mMousePressRedirect; }
    bool CanMouseReleaseRedirect() const { return mMouseReleaseRedirect; }
    // Redirection is never used: both clear their flag whatever is passed.
    void SetMousePressRedirect(bool) { mMousePressRedirect = false; }
    void SetMouseReleaseRedirect(bool) { mMouseReleaseRedirect = false; }

    void BeginGesture(QPoint p) override;
    void UpdateGesture(QPoint p) override;
    void EndGesture(QPoint p) override;
    QSize sizeHint() const override { return QSize(40, 20); }

signals:
    void StateChangedSignal(UBYTE NewState);
    void Pressed();
    void Released();

public slots:
    // Any thread: the state bytes change at once, label and repaint follow on the GUI thread.
    void SetState(UBYTE State) override;
    void SetLabelText(QString Label);

private slots:
    void StateChangeReceived();
    void PressAndHoldTimeout();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    void SwitchImagesPaintSwitch();
    void ManuallyPaintSwitch();

private:
    void Press();
    void Release(QPoint p);
    void Move(QPoint p);
    bool IsNear(QPoint p) const;
    void PlaceLabel();
    // A number of states from an image set or the factory; 0 becomes 1 (reported).
    UWORD GuardedNumberOfStates(int n, const char* from);
    const sFontStyle& CurrentStyle() const;
    QString CurrentText() const;

    bool mMousePressRedirect = false;
    bool mMouseReleaseRedirect = false;
    std::atomic<UBYTE> mDisplayedState{0};
    std::atomic<UWORD> mNumberOfStates{2};
    bool mPressActivated = true;
    bool mPressed = false;
    bool mMouseControlSuspended = false;
    bool mInverted = false;
    bool mMomentary = false;
    bool mRadioSwitch = false;
    bool mPressAndHoldMode = false;
    QTimer* mPressAndHoldTimer = nullptr;
    QString mStyle;
    cSwitchImages* mSwitchImages = nullptr;
    bool mCreateImagesOnResize = false;
    int mTopOffset = 0, mRightOffset = 0, mBottomOffset = 0, mLeftOffset = 0;
    int mLabelXOffset = 2;
    cTextDisplay* mLabel = nullptr;
    QString mOffLabelText, mOnLabelText;
    sFontStyle mOffFontStyle, mOnFontStyle, mDisabledFontStyle;
    bool mLabelFollowsPress = false;
    QColor mManualOnColour{0, 255, 0};
    bool mRotateVertically = false;
    bool mTransparent = false;
};
