// The slot mirror's setting editors: one press, release and lamp editor for the selected key
// (made afresh per key), one continuous-control editor for the mirror's lifetime. The editors
// show the stored records and hand an accepted edit back here, where it becomes a record that
// is stored and sent; the unit's report of it refills them.
#include "SystemManager/IPController/IPCUnitManager.h"

#include "SystemManager/IPController/IPCContinuousControlSettingBackend.h"
#include "SystemManager/IPController/IPCSoftControlSettingBackend.h"

using namespace nSystemManagerControllers;

cIPCContinuousControlSettingBackend* cIPCUnitManager::continuousControlSettingBeingConfigured() const
{
    return mCCEditor && mCCEditor->active() ? mCCEditor : nullptr;
}

void cIPCUnitManager::CreateContinuousEditor()
{
    mCCEditor = new cIPCContinuousControlSettingBackend(mSystemManager, *this);
}

void cIPCUnitManager::DeleteSwitchEditors(bool now)
{
    for (cIPCSoftControlSettingBackend** editor : {&mPressEditor, &mReleaseEditor, &mLEDEditor}) {
        if (!*editor)
            continue;
        if (now)
            delete *editor;
        else
            (*editor)->deleteLater();
        *editor = nullptr;
    }
}

void cIPCUnitManager::DeleteEditors(bool now)
{
    DeleteSwitchEditors(now);
    if (!mCCEditor)
        return;
    if (now)
        delete mCCEditor;
    else
        mCCEditor->deleteLater();
    mCCEditor = nullptr;
}

void cIPCUnitManager::RefillSwitchEditors()
{
    if (!mPressEditor && !mLEDEditor)
        return;
    auto const [led, press, release] = KeyRecords(UBYTE(mLayerBeingConfigured), UWORD(mSelectedSwitch));
    using cEditor = cIPCSoftControlSettingBackend;
    if (mLEDEditor)
        mLEDEditor->setFromSoftControlSetting(mKind, mLEDEditor->switchIndex(), mLEDEditor->switchLocation(),
                                              cEditor::LED, led, true);
    // Whether the press also sets the lamp follows the records at every reload: a lamp set on
    // its own (a static LED, say) no longer matches the press, and the next press edit must
    // leave it alone. An edit of the press stores both records here before it sends them, so
    // a report of either finds them alike.
    if (mPressEditor)
        mPressEditor->setFromSoftControlSetting(mKind, mPressEditor->switchIndex(), mPressEditor->switchLocation(),
                                                cEditor::PRESS, press, mLEDEditor && press.MatchesLED(led));
    if (mReleaseEditor)
        mReleaseEditor->setFromSoftControlSetting(mKind, mReleaseEditor->switchIndex(),
                                                  mReleaseEditor->switchLocation(), cEditor::RELEASE, release, true);
}

void cIPCUnitManager::RefillContinuousEditor()
{
    if (!mCCEditor || !mCCEditor->active())
        return;
    mCCEditor->setFromContinuousControlSetting(
        mSelectedCC, mCCEditor->ccLocation(),
        GetContinuousControllerSetting(UBYTE(mLayerBeingConfigured), UWORD(mSelectedCC)));
}

void cIPCUnitManager::setSoftControlBeingConfigured(int SwitchIndex, int Position)
{
    bool const closing = SwitchIndex == -1 && Position == -1;
    mSelectedSwitch = closing ? -1 : SwitchNumber(SwitchIndex, Position);
    mSelectedCC = -1;
    bool const ccWasActive = mCCEditor && mCCEditor->active();
    if (mCCEditor)
        mCCEditor->disable();
    if (ccWasActive)
        emit continuousControlSettingBeingConfiguredChanged();
    DeleteSwitchEditors(false);
    if (closing)
        return;

    if (mSelectedSwitch >= 0) {
        auto const [led, press, release] = KeyRecords(UBYTE(mLayerBeingConfigured), UWORD(mSelectedSwitch));
        using cEditor = cIPCSoftControlSettingBackend;
        auto make = [&](cEditor::eSoftControlType type, cSoftControlSetting const& record, bool flag) {
            auto* editor = new cEditor(mSystemManager, *this);
            editor->setFromSoftControlSetting(mKind, SwitchIndex, Position, type, record, flag);
            return editor;
        };
        if (IsGPIOKind(mKind)) {
            if (Position == 0) {
                mPressEditor = make(cEditor::PRESS, press, false);
                mReleaseEditor = make(cEditor::RELEASE, release, true);
            } else if (press.GetFunction() != cSoftControlSetting::PAGING) {
                // A paging input drives its output itself: nothing to edit there.
                mLEDEditor = make(cEditor::LED, led, true);
            }
        } else {
            mLEDEditor = make(cEditor::LED, led, true);
            mPressEditor = make(cEditor::PRESS, press, press.MatchesLED(led));
            mReleaseEditor = make(cEditor::RELEASE, release, true);
        }
    }
    emit softControlSettingBeingConfiguredPressChanged();
    emit softControlSettingBeingConfiguredReleaseChanged();
    emit softControlSettingBeingConfiguredLEDChanged();
}

void cIPCUnitManager::setContinuousControlBeingConfigured(int StripIndex, int Position)
{
    bool const closing = StripIndex == -1 && Position == -1;
    mSelectedCC = closing ? -1 : CCNumber(StripIndex, Position);
    mSelectedSwitch = -1;
    for (cIPCSoftControlSettingBackend* editor : {mPressEditor, mReleaseEditor, mLEDEditor})
        if (editor)
            editor->disable();
    if (!mCCEditor)
        return;
    if (closing || mSelectedCC < 0) {
        mCCEditor->disable();
        emit continuousControlSettingBeingConfiguredChanged();
        return;
    }
    // A control the kind does not have shows as unused.
    mCCEditor->setFromContinuousControlSetting(
        mSelectedCC, Position, GetContinuousControllerSetting(UBYTE(mLayerBeingConfigured), UWORD(mSelectedCC)));
    emit continuousControlSettingBeingConfiguredChanged();
}

void cIPCUnitManager::disableControlBeingConfigured()
{
    for (cIPCSoftControlSettingBackend* editor : {mPressEditor, mReleaseEditor, mLEDEditor})
        if (editor)
            editor->disable();
    if (mCCEditor)
        mCCEditor->disable();
    mSelectedSwitch = -1;
    mSelectedCC = -1;
    emit softControlSettingBeingConfiguredPressChanged();
    emit softControlSettingBeingConfiguredReleaseChanged();
    emit softControlSettingBeingConfiguredLEDChanged();
    emit continuousControlSettingBeingConfiguredChanged();
}

void cIPCUnitManager::ApplySoftControlSettingBeingConfigured(cIPCSoftControlSettingBackend* editor)
{
    if (!editor || editor->switchIndex() < 0 || editor->switchLocation() < 0)
        return;
    int const number = SwitchNumber(editor->switchIndex(), editor->switchLocation());
    if (number < 0)
        return;
    cSoftControlSetting const record = editor->BuildSoftControlSetting();
    UBYTE const layer = UBYTE(mLayerBeingConfigured);
    switch (editor->softControlType()) {
    case cIPCSoftControlSettingBackend::RELEASE: SetSoftSwitchSetting(layer, UWORD(number), false, record); break;
    case cIPCSoftControlSettingBackend::LED: SetSoftLEDSetting(layer, UWORD(number), record); break;
    case cIPCSoftControlSettingBackend::PRESS:
        SetSoftSwitchSetting(layer, UWORD(number), true, record);
        if (editor->pressSetsLED())
            SetSoftLEDSetting(layer, UWORD(number), record.ValidForLED() ? record : cSoftControlSetting());
        break;
    }
}

void cIPCUnitManager::ApplyContinuousControlSettingBeingConfigured()
{
    if (!mCCEditor || mCCEditor->ccIndex() < 0 || mCCEditor->ccLocation() < 0)
        return;
    SetContinuousControllerSetting(UBYTE(mLayerBeingConfigured), UWORD(mCCEditor->ccIndex()),
                                   mCCEditor->ContinuousControlSetting());
}
