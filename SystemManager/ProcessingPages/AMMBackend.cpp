/*
 * Keeps one mixer's input assignment and offers the picker that edits it. mFlags, one entry per
 * input, is the state; mInputBackends is derived from it for QML. The flags are replaced by the
 * manager through SetInputAssignsFromManager or by a pick through gridItemsChosen, and both
 * rebuild the list with SetInputBackends. A pick also releases the inputs from the other mixers
 * and then informs the manager.
 */
#include "SystemManager/ProcessingPages/AMMBackend.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/ProcessingPages/AMMInputBackend.h"
#include "SystemManager/ProcessingPages/AMMManagerBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>

cAMMBackend::cAMMBackend(cSystemManager& systemManager, cAMMManagerBackend& manager, int index)
    : mSystemManager(systemManager), mManager(manager), mIndex(index)
{
    // Without a hub both switch drivers stay null, so users of bypassDriver() and bestMicDriver()
    // have to allow for that.
    if (cParamHub* hub = mManager.Hub()) {
        mBypassDriver = hub->BoolDriverForParam(UWORD(cAMMManagerBackend::BYPASS + index));
        mBestMicDriver = hub->BoolDriverForParam(UWORD(cAMMManagerBackend::BEST_MIC + index));
    }
    for (int i = 0; i < qMax(0, mSystemManager.unitNumberOfInputs()); ++i)
        mFlags.append(false);
    if (mBypassDriver)
        connect(mBypassDriver, &cParamHubBoolDriver::valueChanged, this, &cAMMBackend::bypassedChangedSlot);
}

cAMMBackend::~cAMMBackend() = default;

int cAMMBackend::NumberOfAssignedInputs() const { return int(mFlags.count(true)); }

void cAMMBackend::bypassedChangedSlot()
{
    // The cast holds because SetInputBackends puts nothing but cAMMInputBackend objects in the
    // list.
    for (QObject* input : qAsConst(mInputBackends))
        emit static_cast<cAMMInputBackend*>(input)->bypassedChanged();
}

void cAMMBackend::SetInputAssignsFromManager(QList<bool> const& flags)
{
    mFlags = flags;
    SetInputBackends();
}

void cAMMBackend::SetInputBackends()
{
    // Rebuilt from scratch in input order. A flagged input without a backend is left out, so the
    // list can be shorter than NumberOfAssignedInputs().
    mInputBackends.clear();
    for (int i = 0; i < mFlags.size(); ++i)
        if (mFlags.at(i))
            if (cAMMInputBackend* input = mManager.InputBackendAt(i))
                mInputBackends.append(input);
    emit inputBackendsChanged();
}

cGridSelectionTabsBackend* cAMMBackend::createAssignedInputsGridSelection()
{
    int const n = mManager.NumberOfInputs();
    int const s = mManager.SlotsPerMixer();
    QString title = QStringLiteral("Select Inputs for AMM %1").arg(mIndex + 1);
    // The limit is shown only when it can matter: 32 inputs and 8 slots give "(Maximum 8)", while
    // 8 inputs and 8 slots give the plain title.
    if (s < n)
        title = QStringLiteral("Select Inputs for AMM %1 (Maximum %2)").arg(mIndex + 1).arg(s);
    cGridSelectionPicker::sOptions options;
    options.hasValidation = true;
    cGridSelectionPicker picker(0, cGridSelectionTabsBackend::MULTI_SELECTION_SINGLE_PARAM, title, this, options);
    picker.AddTab(QString(), 8, 100, 30, QString(), true);
    for (int i = 0; i < n; ++i) {
        cInputChannelBackend const* input = mSystemManager.inputChannelBackend(i);
        bool const left = input && input->isStereoLHS();
        bool const right = input && input->isStereoRHS();
        // Stereo inputs still get a cell, without label or highlight, so that cell order keeps
        // following input order.
        if (left || right) {
            cGridSelectionBackendItem* cell = picker.AddCell(QString(), false, true, false, i, 0, false);
            if (cell && left)
                cell->setBorderColour(input->colour());
            continue;
        }
        // An input is on offer when no mixer has it (-1) or this one does. HoldsInput is tested as
        // well, so an input flagged here can still be deselected if the manager's answer differs.
        int const presence = mManager.ammPresence(i);
        cGridSelectionBackendItem* cell =
            picker.AddCell(cGridSelectionPicker::ChannelLabel(i, input ? input->name() : QString(), false),
                           HoldsInput(i), presence == -1 || presence == mIndex || HoldsInput(i), false, i, 0, true);
        if (cell && input)
            cell->setBorderColour(input->colour());
    }
    cGridSelectionTabsBackend* dialog = picker.Finish();
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::JavaScriptOwnership);
    return dialog;
}

QString cAMMBackend::validateGridItemsChosen(int, QList<int> Params)
{
    int const s = mManager.SlotsPerMixer();
    // With no mixer count from the unit yet there are no slots: nothing can be chosen.
    if (Params.size() > s || mManager.NumberOfMixers() == 0)
        return QStringLiteral("Invalid selection: %1 Inputs selected, maximum for current AMM configuration is %2")
            .arg(Params.size())
            .arg(s);
    return QString();
}

// The list is the complete new selection, not a change to the old one: an input missing from it is
// released, an empty list clears the mixer, and a repeated input just sets its flag again.
void cAMMBackend::gridItemsChosen(int, QList<int> params)
{
    // Indices start at 0, so with two mixers in use index 2 is already refused.
    if (mManager.NumberOfMixers() == 0 || mIndex >= mManager.NumberOfMixers()) {
        TRACE_ERR("AMM %d is not in use; assignment ignored", mIndex + 1);
        return;
    }
    QList<bool> flags;
    for (int i = 0; i < mFlags.size(); ++i)
        flags.append(false);
    for (int input : qAsConst(params)) {
        if (input < 0 || input >= flags.size()) {
            TRACE_ERR("AMM %d: no input %d; skipped", mIndex + 1, input);
            continue;
        }
        flags[input] = true;
    }
    // A picker opened before another mixer took an input may still offer it; the latest
    // choice wins, so that no input is written into two mixers' slots.
    mManager.ReleaseFromOtherMixers(mIndex, flags);
    // The flags and the list must be up to date before the manager is told, as it can read them
    // back through Flags() and HoldsInput().
    mFlags = flags;
    SetInputBackends();
    mManager.ChangedAssignedInputs();
}
