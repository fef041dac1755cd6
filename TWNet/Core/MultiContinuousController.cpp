/*
 * Turns the movement of a single encoder into value changes on whichever child is selected. A
 * selection message sets mSelected; reading a child goes through its parent, which fetches the
 * movement only for the selected child and has that child scale, add and clamp it. Parent and
 * child point at each other, and each destructor clears the other side's pointer, so either may go
 * first.
 */
#include "MultiContinuousController.h"

#include "Trace.h"

// ---------------------------------------------------------------------------------------
// cMultiContinuousControllerDriverBase

cMultiContinuousControllerDriverBase::cMultiContinuousControllerDriverBase(char const* name, UBYTE numberOfChildren,
                                                                           char const* assignmentPath)
    : cNetObject(name, 1, false, false), mNumberOfChildren(numberOfChildren), mChildren(numberOfChildren, nullptr),
      mEnabled(numberOfChildren, true)
{
    if (assignmentPath && *assignmentPath)
        CreateAssignments(assignmentPath);
}

cMultiContinuousControllerDriverBase::~cMultiContinuousControllerDriverBase()
{
    Unregister();
    for (UBYTE i = 0; i < mNumberOfChildren; ++i) {
        cMultiCCDriverChild* child = mChildren[i];
        mChildren[i] = nullptr;
        // Without this the child's destructor would call DetachChild on a parent that is being
        // destroyed.
        if (child)
            child->mParent = nullptr;
        delete child;
    }
}

bool cMultiContinuousControllerDriverBase::AttachChild(UBYTE index, cMultiCCDriverChild* child)
{
    if (index >= mNumberOfChildren) {
        TRACE_ERR("Multi controller \"%s\": child %d out of range (%d children)", GetName(), index, mNumberOfChildren);
        return false;
    }
    if (mChildren[index]) {
        TRACE_ERR("Multi controller \"%s\": child %d exists already", GetName(), index);
        return false;
    }
    mChildren[index] = child;
    return true;
}

void cMultiContinuousControllerDriverBase::DetachChild(UBYTE index, cMultiCCDriverChild* child)
{
    if (index < mNumberOfChildren && mChildren[index] == child)
        mChildren[index] = nullptr;
}

void cMultiContinuousControllerDriverBase::CreateAssignments(char const* path)
{
    // The name is null when the router refused it, for example as too long or already taken; the
    // link would then have no target.
    if (!HasName()) {
        TRACE_ERR("CreateAssignments: the multi controller is not registered");
        return;
    }
    cAudioDriver::QueueLink(path, 0x1000, GetName(), 0x1000, true, false, false);
}

void cMultiContinuousControllerDriverBase::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod == 0x1000) {
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("Multi controller \"%s\": selection message without data", GetName());
            return;
        }
        // Stored as it comes: an index past the last child matches none in ReadControllerValue, so
        // the encoder then moves nothing.
        mSelected = message.GetDataBufferUBYTE(0);
        InformOtherObjects(message);
        return;
    }
    cNetObject::EntrypointMessage(message);
}

void cMultiContinuousControllerDriverBase::SetRange(UBYTE child, UWORD lower, UWORD upper, bool levelType)
{
    if (child < mNumberOfChildren && mChildren[child])
        mChildren[child]->WriteControllerRange(lower, upper, levelType);
}

void cMultiContinuousControllerDriverBase::SetEnabled(UBYTE child, bool enabled)
{
    if (child < mNumberOfChildren)
        mEnabled[child] = enabled;
}

UWORD cMultiContinuousControllerDriverBase::ReadControllerValue(UBYTE child)
{
    if (child >= mNumberOfChildren || !mChildren[child])
        return 0;
    cMultiCCDriverChild* c = mChildren[child];
    if (child == mSelected) {
        // Read before the enabled check, so movement made while the child is disabled is used up
        // and does not appear as a jump once it is enabled.
        SBYTE movement = ReadEncoderDelta();
        if (movement != 0 && mEnabled[child])
            c->ApplyMovement(movement);
    }
    // A level control at the bottom of its range reads as 0: with a lower limit of 100, a stored
    // 100 is returned as 0 but 101 as 101.
    if (c->IsLevelType() && c->GetCurrentValue() == c->GetLower())
        return 0;
    return c->GetCurrentValue();
}

// ---------------------------------------------------------------------------------------
// cMultiCCDriverChild

cMultiCCDriverChild::cMultiCCDriverChild(cMultiContinuousControllerDriverBase* parent, UBYTE index, char const* name)
    : cContinuousControllerDriver(name, 0, 65535, false, true), mParent(parent), mIndex(index)
{
    CalculateRotaryScaleFactor();
    // A refused child keeps no parent: it reads its own stored value, and the parent never deletes
    // it.
    if (mParent && !mParent->AttachChild(index, this))
        mParent = nullptr;
}

cMultiCCDriverChild::~cMultiCCDriverChild()
{
    if (mParent)
        mParent->DetachChild(mIndex, this);
    DestroyAudioObject();
}

UWORD cMultiCCDriverChild::ReadControllerValue()
{
    if (!mParent)
        return (IsLevelType() && mCurrentValue == mLower) ? 0 : mCurrentValue;
    return mParent->ReadControllerValue(mIndex);
}

void cMultiCCDriverChild::WriteControllerValue(UWORD value) { mCurrentValue = ClampValue(value); }

void cMultiCCDriverChild::WriteControllerRange(UWORD lower, UWORD upper, bool levelType)
{
    cContinuousControllerDriver::WriteControllerRange(lower, upper, levelType);
    CalculateRotaryScaleFactor();
}

void cMultiCCDriverChild::SetRange(UWORD lower, UWORD upper, bool levelType)
{
    WriteControllerRange(lower, upper, levelType);
}

void cMultiCCDriverChild::CalculateRotaryScaleFactor()
{
    // Span 1000 gives 11.72 + 0.5, cut to 12. Span 40 gives 0.97, cut to 0 and raised to 1, so
    // that a detent still moves the value.
    int factor = static_cast<int>(mSpan / 256.0 * 3.0 + 0.5);
    if (factor < 1)
        factor = 1;
    if (factor > MAX_SCALE_FACTOR)
        factor = MAX_SCALE_FACTOR;
    mRotaryScaleFactor = static_cast<UWORD>(factor);
}

void cMultiCCDriverChild::ApplyMovement(int movement)
{
    // The sum is an int, so it can pass either end of the 16-bit range without wrapping before it
    // is clamped.
    mCurrentValue = ClampValue(mCurrentValue + static_cast<int>(mRotaryScaleFactor) * movement);
}
