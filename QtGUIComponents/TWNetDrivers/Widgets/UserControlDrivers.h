#pragma once
// The drivers that bind a continuous widget control (rotary, fader) to a network object. They
// keep no value: the value is the widget's position (0.0 to 1.0) mapped onto the range, read and
// written on the message-poll thread through the widget's atomic position and UpdateToPos. Each
// driver QObject is also the control's value interpreter.
#include "QtGUIComponents/TWNetDrivers/Widgets/NonLinearContCntrDriver.h"
#include "QtGUIComponents/TWNetDrivers/Widgets/ValueInterpreterQObject.h"
#include "TWNet/Core/ContinuousController.h"

#include <atomic>

class cUserControl;

// The value a position gives in a range, and the position of a value (0.0 for an empty range
// or, with the level type, for 0).
UWORD UserControlValueForPosition(float position, UWORD lower, UWORD upper, UWORD span, bool levelType);
float UserControlPositionForValue(UWORD value, UWORD lower, UWORD upper, UWORD span, bool levelType);

class cUserControlCCDriver : public cContinuousControllerDriver
{
public:
    cUserControlCCDriver(cUserControl* widget, const char* name, UWORD lower, UWORD upper, bool levelType);

    UBYTE ReadControllerTouched() override;
    UWORD ReadControllerValue() override;
    void WriteControllerValue(UWORD value) override;
    void WriteControllerRange(UWORD lower, UWORD upper, bool levelType) override;

protected:
    cUserControl* mWidget;
};

// Takes steps (DELTA) from linked objects; never sends any.
class cUserControlCCDeltaDriver : public cContinuousControllerWithDeltaDriver
{
public:
    cUserControlCCDeltaDriver(cUserControl* widget, const char* name, UWORD lower, UWORD upper, bool levelType,
                              bool createObject);

    UBYTE ReadControllerTouched() override;
    UWORD ReadControllerValue() override;
    void WriteControllerValue(UWORD value) override;
    void WriteControllerRange(UWORD lower, UWORD upper, bool levelType) override;
    SWORD ReadControllerDelta() override { return 0; }
    void WriteControllerDelta(SWORD delta) override;

    SWORD GetDeltaAccumulator() const { return mDeltaAccumulator; }

protected:
    void ApplyDeltaForSmallRange(UWORD span, SWORD delta);
    void ApplyDeltaForLargeRange(double span, SWORD delta);
    void ApplyRawModifierInt(SWORD delta, unsigned steps);

    UWORD mLargeSpanThreshold = 136;
    UBYTE mDivisorLimit = 10;
    SWORD mDeltaAccumulator = 0;
    cUserControl* mWidget;
};

class cUserControlCCDriverQObject : public cTWCCValueInterpreterQObject, public cUserControlCCDriver
{
    Q_OBJECT
public:
    cUserControlCCDriverQObject(const cTWCCFormat* format, cUserControl* widget, const char* name, UWORD lower,
                                UWORD upper, bool levelType, cExternalControllerManagerBase* manager);
    UWORD ReadControllerValue() override;
    void WriteControllerValue(UWORD value) override;
};

class cUserControlCCDeltaDriverQObject : public cTWCCValueInterpreterQObject, public cUserControlCCDeltaDriver
{
    Q_OBJECT
public:
    cUserControlCCDeltaDriverQObject(const cTWCCFormat* format, cUserControl* widget, const char* name,
                                     UWORD lower, UWORD upper, bool levelType,
                                     cExternalControllerManagerBase* manager);
    UWORD ReadControllerValue() override;
    void WriteControllerValue(UWORD value) override;
};

// Sends a value only once the control has rested for 50 ticks.
class cUserControlDelayedCCDeltaDriverQObject : public cTWCCValueInterpreterQObject,
                                                public cUserControlCCDeltaDriver
{
    Q_OBJECT
public:
    cUserControlDelayedCCDeltaDriverQObject(const cTWCCFormat* format, cUserControl* widget, const char* name,
                                            UWORD lower, UWORD upper, bool levelType,
                                            cExternalControllerManagerBase* manager);
    UWORD ReadControllerValue() override;
    void WriteControllerValue(UWORD value) override;
};

class cDelayedContinuousControllerWithDelta : public cContinuousControllerWithDelta
{
public:
    static constexpr UWORD SETTLE_TICKS = 50;

    cDelayedContinuousControllerWithDelta(const char* name, cUserControlDelayedCCDeltaDriverQObject* driver,
                                          UWORD numberOfParameters);
    ~cDelayedContinuousControllerWithDelta() override;

    void ActionTick() override;

private:
    UWORD mSettleCountdown = 0;
};

class cUserControlNonLinearCCDriverQObject : public cTWCCValueInterpreterQObject, public cNonLinearContCntrDriver
{
    Q_OBJECT
public:
    cUserControlNonLinearCCDriverQObject(const cTWCCFormat* format, cUserControl* widget, const char* name,
                                         const cNonLinearLookup* lookup, cExternalControllerManagerBase* manager);

    // The widget position of an index; 0.0 when the table has a single entry.
    virtual float CalculatePosition(UWORD linear);
    void InternalValueChanged() override;
    // Message-poll thread: takes a position the user moved the widget to into the index.
    void SyncControl() override;

public slots:
    void PositionChanged(float Position);

private:
    cUserControl* mWidget;
    std::atomic<UBYTE> mPositionChanged{0};
};
