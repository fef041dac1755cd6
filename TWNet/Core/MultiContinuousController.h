#pragma once
// One encoder fanned out to several continuous controls: the base selects which child the
// encoder moves (its parameter 0, linked to an assignment object), and each child is a
// continuous-controller driver with its own network object. Control surfaces derive from
// the base and supply the encoder movement.
#include "ContinuousController.h"

#include <vector>

class cMultiCCDriverChild;

class cMultiContinuousControllerDriverBase : public cNetObject
{
public:
    // With an assignment path, links that object's value parameter to the selection.
    cMultiContinuousControllerDriverBase(char const* name, UBYTE numberOfChildren, char const* assignmentPath);
    // Unregisters, then deletes every child.
    ~cMultiContinuousControllerDriverBase() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    // The encoder movement since the last read.
    virtual SBYTE ReadEncoderDelta() = 0;

    // (path, 0x1000) -> own selection parameter, with sync.
    void CreateAssignments(char const* path);
    void SetRange(UBYTE child, UWORD lower, UWORD upper, bool levelType);
    void SetEnabled(UBYTE child, bool enabled);
    // The child's value after applying the encoder when the child is the selected one.
    UWORD ReadControllerValue(UBYTE child);

    UBYTE GetNumberOfChildren() const { return mNumberOfChildren; }
    UBYTE GetSelected() const { return mSelected; }
    bool IsEnabled(UBYTE child) const { return child < mNumberOfChildren && mEnabled[child]; }
    cMultiCCDriverChild* GetChild(UBYTE child) const { return child < mNumberOfChildren ? mChildren[child] : nullptr; }

    // Called by the child's constructor and destructor.
    bool AttachChild(UBYTE index, cMultiCCDriverChild* child);
    void DetachChild(UBYTE index, cMultiCCDriverChild* child);

protected:
    UBYTE mNumberOfChildren;
    std::vector<cMultiCCDriverChild*> mChildren;
    std::vector<bool> mEnabled;
    UBYTE mSelected = 0;
};

class cMultiCCDriverChild : public cContinuousControllerDriver
{
public:
    static constexpr int MAX_SCALE_FACTOR = 256;

    cMultiCCDriverChild(cMultiContinuousControllerDriverBase* parent, UBYTE index, char const* name);
    ~cMultiCCDriverChild() override;

    UBYTE ReadControllerTouched() override { return 0; }
    UWORD ReadControllerValue() override;
    void WriteControllerValue(UWORD value) override;
    void WriteControllerRange(UWORD lower, UWORD upper, bool levelType) override;

    void SetRange(UWORD lower, UWORD upper, bool levelType);
    void SetNumberOfLEDBarLEDs(UBYTE leds) { mNumberOfLEDBarLEDs = leds; }
    UBYTE GetNumberOfLEDBarLEDs() const { return mNumberOfLEDBarLEDs; }
    // About 3/256 of the range per encoder detent: span / 256 * 3, rounded, within 1..256.
    void CalculateRotaryScaleFactor();
    UWORD GetRotaryScaleFactor() const { return mRotaryScaleFactor; }
    UBYTE GetIndex() const { return mIndex; }

    // The stored value, without the encoder.
    UWORD GetCurrentValue() const { return mCurrentValue; }
    // Moves the value by scale factor * movement, within the range.
    void ApplyMovement(int movement);

private:
    friend class cMultiContinuousControllerDriverBase;
    cMultiContinuousControllerDriverBase* mParent;
    UBYTE mIndex;
    UWORD mCurrentValue = 0;
    UWORD mRotaryScaleFactor = 1;
    UBYTE mNumberOfLEDBarLEDs = 0;
};
