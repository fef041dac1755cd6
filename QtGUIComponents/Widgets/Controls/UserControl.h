#pragma once
// The continuous control (rotary, fader): a position from 0.0 to 1.0, the network value range
// it maps onto, the maths that turn pointer movement into a new position, and the state of its
// attachment to an external control surface (attached, and shown attached with a glow).
//
// The drivers read and write the position, and read the dragging flag, on the message-poll
// thread; everything else runs on the GUI thread.
#include "QtGUIComponents/Widgets/ControlData.h"
#include "QtGUIComponents/Widgets/Controls/SingleTouchWidget.h"

#include <QGraphicsDropShadowEffect>
#include <QPointer>
#include <atomic>

class cTextDisplay;

class cUserControl : public cSingleTouchWidget
{
    Q_OBJECT
    Q_PROPERTY(int Position READ CurrentPos WRITE SetCurrentIntPosSquish)
    Q_PROPERTY(bool ControlConnected READ IsControlConnected)
    Q_PROPERTY(bool MousePressRedirect READ CanMousePressRedirect WRITE SetMousePressRedirect)
    Q_PROPERTY(bool MouseReleaseRedirect READ CanMouseReleaseRedirect WRITE SetMouseReleaseRedirect)
public:
    // A fixed underlying type: a kind from outside the table is a value the checks can refuse.
    enum eContinuousControllerType : int
    {
        LINEAR_WITH_DELTA = 0,
        LINEAR = 1,
        NON_LINEAR = 2,
        DELAYED_LINEAR_WITH_DELTA = 3,
    };

    cUserControl(QFlags<cControlData::ControlFlags> flags, QWidget* parent = nullptr);
    ~cUserControl() override;

    virtual void SetCurrentPos(float p) = 0;
    virtual void UpdateToPos(float p) = 0;
    virtual void SetBypassed(bool b);
    virtual cTextDisplay* GetTextDisplay();
    virtual void VisualUpdate();
    void setObjectName(const QString& name) override;

    // The Position property: 0..255, out-of-range values reported and limited.
    void SetCurrentIntPosSquish(int p);
    int CurrentPos() const;

    float GetPosition() const { return mPosition.load(); }
    bool IsDragging() const { return mDragging.load(); }
    bool IsControlConnected() const { return mConnectedToExternalControl; }
    bool IsDisplayedAsConnected() const { return mDisplayedAsConnected; }
    bool CanMousePressRedirect() const { return mMousePressRedirect; }
    bool CanMouseReleaseRedirect() const { return mMouseReleaseRedirect; }
    // Redirection is never used: both clear their flag whatever is passed.
    void SetMousePressRedirect(bool);
    void SetMouseReleaseRedirect(bool);
    void SetDontToggleConnection(bool b) { mDontToggleConnection = b; }
    void SetMouseControlForced(bool b) { mMouseControlForced = b; }
    void SetExternalControlSuspended(bool s);
    bool IsExternalControlSuspended() const { return mExternalControlSuspended; }
    bool IsExternallyControllable() const { return mExternallyControllable; }
    bool IsDisplayConnectedWhenTouched() const { return mDisplayConnectedWhenTouched; }
    bool IsBypassed() const { return mBypassed; }
    bool IsMouseControlSuspended() const { return mMouseControlSuspended; }
    void EnableExternalControlEffect(bool e);
    QGraphicsDropShadowEffect* GetGlowEffect() const { return mGlowEffect; }
    void SignalDeletion();
    void ThreadSafeShow();
    void ThreadSafeHide();
    void SetOpaque();

    // Driver-side settings.
    void SetContinuousControllerType(eContinuousControllerType kind) { mContinuousControllerType = kind; }
    eContinuousControllerType GetContinuousControllerType() const { return mContinuousControllerType; }
    void SetContinuousControlSettings(UWORD lower, UWORD upper, bool levelType);
    void SetMouseControlSuspended(bool b) { mMouseControlSuspended = b; }
    bool HasContinuousControlSettings() const { return mContinuousControlSettingsPresent; }
    UWORD GetLower() const { return mLower; }
    UWORD GetUpper() const { return mUpper; }
    bool IsLevelType() const { return mLevelType; }
    UWORD GetGestureStep() const { return mGestureStep; }
    void SetLargeSpanThreshold(UWORD t) { mLargeSpanThreshold = t; }
    void SetDivisorLimit(UBYTE d) { mDivisorLimit = d; }
    SWORD GetDeltaAccumulator() const { return mDeltaAccumulator; }

    // Value maths: the new position for a pointer movement (deltaY positive upward).
    float GetNewFloatForDelta(int deltaX, int deltaY, bool fine, float fineDivisor);
    float ApplyDeltaForSmallRange(UWORD span, SWORD delta, UWORD lower, UWORD upper, bool levelType);
    float ApplyDeltaForLargeRange(double span, SWORD delta, UWORD lower, UWORD upper, bool levelType);
    float ApplyRawModifierInt(SWORD delta, unsigned int steps, UWORD lower, UWORD upper, bool levelType);
    static UWORD GetUWORDForFloat(float f, UWORD lower, UWORD upper, bool levelType);
    static float GetFloatForUWORD(UWORD v, UWORD lower, UWORD upper, bool levelType);
    static UWORD ClampValue(int v, UWORD lower, UWORD upper);
    static UWORD EncodeLevelTypeValue(const UWORD& v, UWORD lower, bool levelType);
    static UWORD DecodeLevelTypeValue(const UWORD& v, UWORD lower, bool levelType);

signals:
    void ToggleConnection();
    void ConnectionRequested();
    void DisconnectionRequested();
    void DisplayAsConnected(bool Active);
    void ConnectionChanged(bool ConnectedToExternalControl);
    void PositionChanged(float Position);
    void RequestShow();
    void RequestHide();
    void AboutToBeDeleted();
    void DraggingChanged(bool Dragging);

public slots:
    void ConnectedToExternalControl();
    void DisconnectedFromExternalControl();
    void SetDisplayAsConnectedToExternalControl(bool Connected);
    void DisplayAsConnectedToExternalControl();
    void DisplayAsDisconnectedFromExternalControl();
    void PublicToggleConnection();
    void PublicRequestConnection();
    void PublicRequestDisconnection();
    void Repaint();

protected:
    // UpdateToPos, then PositionChanged when the position changed: SetCurrentPos of the
    // concrete controls.
    void UpdateAndReportPosition(float p);
    // Shared steps of the concrete controls' gestures.
    void StartDragging();
    void StopDragging();
    // Shows the control attached for the gesture (display-connected-when-touched controls).
    void ShowConnectedForGesture();
    void EndConnectedForGesture();
    void SetDisplayed(bool displayed);
    // Current network value of the position in [lower, upper].
    int CurrentValue(UWORD lower, UWORD upper) const;

    std::atomic<float> mPosition{0.0f};
    bool mMousePressRedirect = false;
    bool mMouseReleaseRedirect = false;
    std::atomic<bool> mDragging{false};
    bool mConnectedToExternalControl = false;
    bool mDisplayedAsConnected = false;
    bool mExternalControlSuspended = false;
    bool mDontToggleConnection = false;
    bool mMouseControlSuspended = false;
    bool mMouseControlForced = false;
    bool mBypassed = false;
    bool mExternallyControllable = false;
    bool mDisplayConnectedWhenTouched = false;
    eContinuousControllerType mContinuousControllerType = LINEAR;
    bool mExternalControlEffectEnabled = false;
    // The widget it is set on owns it; the pointer clears itself when that widget drops it.
    QPointer<QGraphicsDropShadowEffect> mGlowEffect;
    bool mContinuousControlSettingsPresent = false;
    UWORD mLower = 0;
    UWORD mUpper = 65535;
    bool mLevelType = false;
    UWORD mGestureStep = 1;
    UWORD mLargeSpanThreshold = 136;
    UBYTE mDivisorLimit = 10;
    SWORD mDeltaAccumulator = 0;
};
