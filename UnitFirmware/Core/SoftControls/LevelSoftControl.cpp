/*
 * Moves one mixer level in steps while a key is held. A press makes the first step at once and
 * sets mStepping, ActionTick repeats smaller or larger steps as TICK_STEP sets, and the release
 * clears mStepping. Levels arriving on VALUE_METHOD replace mLevel, so every step starts from the
 * last level received or set here.
 */
#include "UnitFirmware/Core/SoftControls/LevelSoftControl.h"

#include "UnitFirmware/Core/SoftControls/SoftControlLinks.h"

#include "TWNet/Core/Trace.h"

#include <algorithm>

namespace {

// Gives the starting direction. Functions stepped by separate up and down switches get theirs from
// UpOrDown before each first step.
bool IsUpFunction(int function)
{
    using S = cSoftControlSetting;
    return function == S::INPUT_LEVEL_UP || function == S::ZONE_LEVEL_UP || function == S::CONTROL_GROUP_LEVEL_UP ||
           function == S::INPUT_XPOINT_UP || function == S::ZONE_XPOINT_UP;
}

} // namespace

cLevelSoftControl::cLevelSoftControl(char const* name, bool activationState,
                                     cSoftControlSetting::eSoftControlFunction function, UBYTE firstChannel,
                                     UBYTE secondChannel, UWORD minimum, UWORD maximum, bool minusInfinity,
                                     UWORD numberOfParameters)
    : cSoftSwitchControl(name, numberOfParameters ? numberOfParameters : 1, activationState, true),
      mFunction(function), mFirstChannel(firstChannel), mSecondChannel(secondChannel), mMinimum(minimum),
      mMaximum(maximum), mMinusInfinity(minusInfinity), mUpward(IsUpFunction(function))
{
    CreateAssignments(false);
}

cLevelSoftControl::~cLevelSoftControl() = default;

bool cLevelSoftControl::StepsWithUpAndDown() const
{
    // A range test, so it depends on the enum keeping these functions together between the two
    // names.
    return mFunction >= cSoftControlSetting::INPUT_LEVEL && mFunction <= cSoftControlSetting::ZONE_XPOINT_LEVEL;
}

void cLevelSoftControl::CreateAssignments(bool remove)
{
    nSoftControlLinks::sMixerParameter const p =
        nSoftControlLinks::LevelParameter(mFunction, mFirstChannel, mSecondChannel);
    // Without a valid mixer parameter the control stays unlinked.
    if (!p.IsValid()) {
        TRACE_ERR("Unknown mLevelFunctionType = %d", int(mFunction));
        return;
    }
    nSoftControlLinks::QueueLink(p.object, p.method, GetName(), VALUE_METHOD, true, true, remove, LinkFailedCallback);
}

void cLevelSoftControl::SwitchStateChanged(bool state)
{
    // Comes before the function check, so the release ends the stepping whatever the function.
    if (state != mActivationState) {
        mStepping = false;
        return;
    }
    // These functions move only through UpOrDown; their own switch has no direction to give.
    if (StepsWithUpAndDown())
        return;
    mStepping = true;
    ChangeLevel(FIRST_STEP);
}

void cLevelSoftControl::UpOrDown(bool upward, bool state)
{
    if (!StepsWithUpAndDown())
        return;
    if (!state) {
        mStepping = false;
        return;
    }
    mStepping = true;
    // Kept for the ticks that follow, which carry no direction of their own.
    mUpward = upward;
    ChangeLevel(FIRST_STEP);
}

void cLevelSoftControl::UpSwitchStateChanged(bool state) { UpOrDown(true, state); }

void cLevelSoftControl::DownSwitchStateChanged(bool state) { UpOrDown(false, state); }

void cLevelSoftControl::ActionTick()
{
    if (mStepping)
        ChangeLevel(TICK_STEP);
}

void cLevelSoftControl::ChangeLevel(SWORD step)
{
    // Held as int so that a step below zero shows as negative instead of wrapping round: 3 less a
    // step of 5 is -2.
    int level = mLevel;
    // With a minimum of 100 and a maximum of 1000, a step of 10 takes 0 to 100, 100 to 110 and 995
    // to 1000.
    if (mUpward) {
        if (level >= mMaximum) {
            DrawLevel();
            return;
        }
        // From off the key jumps to its minimum; with a minimum of off it rises from there.
        if (level == 0 && mMinimum > 0)
            level = mMinimum;
        else
            level = std::min(level + step, int(mMaximum));
    } else {
        if (level == 0) {
            DrawLevel();
            return;
        }
        level -= step;
        // With a minimum of 100, a step of 10 down from 105 gives 95, which becomes 0 if the key
        // may reach off and 100 if not.
        if (level < int(mMinimum) || level < 0)
            level = mMinusInfinity ? 0 : mMinimum;
    }
    // A step that ends where it began, such as one held at the minimum, sends nothing.
    bool const changed = level != mLevel;
    mLevel = UWORD(level);
    if (changed)
        SendLevel();
    DrawLevel();
}

void cLevelSoftControl::SendLevel()
{
    cTWNetMessage m(2);
    m.SetDataBufferUWORD(mLevel, 0);
    InformOwnValue(m);
}

void cLevelSoftControl::DrawLevel() {}

void cLevelSoftControl::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != VALUE_METHOD) {
        cSoftSwitchControl::EntrypointMessage(message);
        return;
    }
    if (!message.HasBytes(0, 2)) {
        TRACE_ERR("Level of %d bytes for \"%s\" dropped", int(message.GetLength()), GetName());
        return;
    }
    // Taken as it comes, without limiting it to the key's range, and not sent back.
    mLevel = message.GetDataBufferUWORD(0);
    DrawLevel();
}
