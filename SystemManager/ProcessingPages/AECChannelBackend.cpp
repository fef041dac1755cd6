/*
 * Ties one echo-canceller channel to its settings, meters and inputs, and turns picker answers
 * into patch changes. A pick does not touch mNearEnd or mFarEnd: it goes to the page backend, and
 * NotifyInsertsChanged is the one place that sets both pointers, from the patch tables. That call
 * also moves the gate connection to the new near-end input and ends in CheckForWarnings, which
 * looks at the near ends of the whole multi-mic group and stores its text on the group's root.
 */
#include "SystemManager/ProcessingPages/AECChannelBackend.h"

#include "Common/ChannelMapperDiscovery.h"
#include "Common/MeteringRepeater.h"
#include "QtGUIComponents/GridSelectionBackend.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"
#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/ProcessingPages/AECBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>

namespace
{
// Both bases advance by 4 per channel, so send and return ids never meet: channel 0 uses 5655 and
// 5656, channel 1 uses 5659 and 5660.
constexpr UWORD METER_SEND_BASE = 5655;
constexpr UWORD METER_RETURN_BASE = 5656;
constexpr GAIN METER_BOTTOM = -12288;
constexpr GAIN METER_TOP = 0;
constexpr GAIN METER_ATTACK = 32767;
constexpr GAIN METER_DECAY = -768;

// The gate bypass driver of an input's gate backend, when it has one.
QObject* GateBypassDriver(cInputChannelBackend const* input)
{
    // Null passes through each step: no input, no gate backend or no usable "bypassDriver"
    // property all give null, so callers need only one test.
    QObject* gate = input ? input->gateBackend() : nullptr;
    return gate ? gate->property("bypassDriver").value<QObject*>() : nullptr;
}
} // namespace

// The channel is zero-based in code and one-based in every name built here, so k 0 opens "AEC
// Channel 1". The setting drivers come from the hub, which therefore has to be created first.
cAECChannelBackend::cAECChannelBackend(cSystemManager& systemManager, cAECBackend& backend, int k)
    : cQObjectCppOwned(&systemManager), mSystemManager(systemManager), mBackend(backend), mChannel(k)
{
    QByteArray const hubName = QByteArray("SM AEC CHANNEL BACKEND HUB ") + QByteArray::number(k + 1);
    QByteArray const object = QByteArray("AEC Channel ") + QByteArray::number(k + 1);
    mHub = new cParamHub(hubName.constData(), mSystemManager.ConnectedUnitPath(object.constData()), HUB_PARAMETERS);
    mAGCToggle = mHub->BoolDriverForParam(0x1000);
    mFarEndTrim = mHub->CCDriverForParam(0x1001, 28160, 37376, false, false);
    mGateToggle = mHub->BoolDriverForParam(0x1009);
    mComfortNoise = mHub->CCDriverForParam(0x1007, 9728, 25088, false, false);
    mAdaptiveToggle = mHub->BoolDriverForParam(0x1008);
    mAdaptiveLevel = mHub->CCDriverForParam(0x1004, 1, 10, false, false);
    mNLPToggle = mHub->BoolDriverForParam(0x1011);
    mNLPLevel = mHub->CCDriverForParam(0x1012, 1, 10, false, false);
    mNoiseToggle = mHub->BoolDriverForParam(0x1013);
    mNoiseLevel = mHub->CCDriverForParam(0x1014, 1, 10, false, false);

    auto meter = [this, k](char const* kind, UWORD parameter) {
        // Padded to two digits: k 0 gives "SM AEC Meter Send 01", k 11 gives "SM AEC Meter Send
        // 12".
        QByteArray const name = QByteArray("SM AEC Meter ") + kind + " " + QByteArray::number(k + 1).rightJustified(2, '0');
        auto* driver = new cQtSignalSlotMeterDriver(this, name.constData(), METER_BOTTOM, METER_TOP, METER_ATTACK,
                                                    METER_DECAY, false, cQtSignalSlotMeterDriver::NO_BALLISTICS);
        driver->Link(METERING_REPEATER_APP_NAME, parameter, false);
        return driver;
    };
    mMeterSend = meter("Send", UWORD(METER_SEND_BASE + 4 * k));
    mMeterReturn = meter("Return", UWORD(METER_RETURN_BASE + 4 * k));
}

cAECChannelBackend::~cAECChannelBackend() { disconnect(mNearGateConnection); }

void cAECChannelBackend::Retire()
{
    // Stops gate changes from reaching CheckForWarnings, and through it the page backend, while
    // teardown is under way.
    disconnect(mNearGateConnection);
    if (mHub)
        mHub->UnregisterAndDeleteLater();
    // Cleared so that a second call skips the hub and Hub() no longer hands out an object that is
    // due for deletion.
    mHub = nullptr;
    for (cQtSignalSlotMeterDriver* meter : {mMeterSend, mMeterReturn})
        if (meter)
            meter->DestroyDriver();
}

QObject* cAECChannelBackend::nearEndInputChannelObject() const { return mNearEnd.data(); }
QObject* cAECChannelBackend::farEndInputChannelObject() const { return mFarEnd.data(); }
QObject* cAECChannelBackend::meterSendDriverObject() const { return mMeterSend; }
QObject* cAECChannelBackend::meterReturnDriverObject() const { return mMeterReturn; }

bool cAECChannelBackend::isMultiMic() const { return !mBackend.multiMicAECs(mChannel).isEmpty(); }
cAECChannelBackend* cAECChannelBackend::multiMicRoot() const { return mBackend.multiMicRoot(mChannel); }
QObject* cAECChannelBackend::multiMicRootObject() const { return multiMicRoot(); }
QList<int> cAECChannelBackend::multiMicAECs() const { return mBackend.multiMicAECs(mChannel); }

cGridSelectionTabsBackend* cAECChannelBackend::createNearEndSelectGrid()
{
    // -1 stands for "no input" here and in the picker parameters, which is why input indices are
    // compared with 0 and not tested for truth.
    return createSelectGrid(mNearEnd ? mNearEnd->channelNumber() : -1, true);
}

cGridSelectionTabsBackend* cAECChannelBackend::createFarEndSelectGrid()
{
    cGridSelectionTabsBackend* dialog = createSelectGrid(mFarEnd ? mFarEnd->channelNumber() : -1, false);
    // Only the far-end picker may ask for confirmation, since unassigning there can break up a
    // multi-mic group; shouldConfirmGridItemChosen supplies the question.
    if (dialog)
        dialog->setMayNeedConfirm(true);
    return dialog;
}

// Each cell carries the new input as param1 and the current one as param2, so gridItemChosen knows
// what to release. With input 4 assigned, picking input 7 answers (7, 4) and "Unassign" answers
// (-1, 4).
cGridSelectionTabsBackend* cAECChannelBackend::createSelectGrid(int current, bool nearEnd)
{
    cGridSelectionPicker::sOptions options;
    options.topLevelChoice = QStringLiteral("Unassign");
    options.topLevelChoiceActive = current == -1;
    options.topLevelChoiceParam1 = -1;
    options.topLevelChoiceParam2 = current;
    cGridSelectionPicker picker(nearEnd ? GRID_NEAR_END : GRID_FAR_END, cGridSelectionTabsBackend::SINGLE_SELECTION,
                                nearEnd ? QStringLiteral("Select Near-end Input") : QStringLiteral("Select Far-end Input"),
                                this, options);
    picker.AddTab(QStringLiteral("Inputs"), 8, 100, 30, QString(), true);
    for (int i = 0; i < mSystemManager.unitNumberOfInputs(); ++i) {
        cInputChannelBackend const* input = mSystemManager.inputChannelBackend(i);
        cGridSelectionPicker::sChannel c;
        c.index = i;
        c.name = input ? input->name() : QString();
        c.colour = input ? input->colour() : QColor();
        c.stereoLeft = input && input->isStereoLHS();
        c.stereoRight = input && input->isStereoRHS() && !c.stereoLeft;
        cAECChannelBackend const* held = nearEnd ? mBackend.assignedAECChannelForInsertA(i)
                                                 : mBackend.assignedAECChannelForInsertB(i);
        c.highlighted = held == this;
        // An input can be picked when its insert is free or already holds this channel. The left
        // side of a stereo pair is refused in either case; the right side follows the normal rule.
        c.selectable = c.stereoLeft ? false : (!held || held == this);
        c.param1 = i;
        c.param2 = current;
        picker.AddChannelCell(c);
    }
    cGridSelectionTabsBackend* dialog = picker.Finish();
    // Hands the dialog's lifetime to the QML engine, which may delete it once script drops it; C++
    // code must not keep the pointer.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::JavaScriptOwnership);
    return dialog;
}

cGridSelectionTabsBackend* cAECChannelBackend::createAddMultiMicSelectGrid()
{
    cGridSelectionPicker::sOptions options;
    options.minimumWidth = 350;
    options.minimumHeight = 100;
    cGridSelectionPicker picker(GRID_ADD_MULTI_MIC, cGridSelectionTabsBackend::SINGLE_SELECTION,
                                QStringLiteral("Select AEC to add to multi-mic setup"), this, options);
    picker.AddTab(QStringLiteral("AEC"), 4, 60, 30, QString(), true);
    for (int c = 0; c < mBackend.NumberOfChannels(); ++c) {
        cAECChannelBackend const* other = mBackend.aecChannelBackend(c);
        // Only a channel with neither end assigned can join, so adding one never takes it away
        // from another input. This channel is left out as well.
        bool const free = other && other != this && !other->nearEndInputChannel() && !other->farEndInputChannel();
        picker.AddCell(QStringLiteral("AEC %1").arg(c + 1), false, free, false, c, 0);
    }
    cGridSelectionTabsBackend* dialog = picker.Finish();
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::JavaScriptOwnership);
    return dialog;
}

QString cAECChannelBackend::shouldConfirmGridItemChosen(int grid, int param1, int)
{
    // Switching to another far-end input needs no question, because gridItemChosen moves the whole
    // group to the new input; only unassigning dissolves it.
    if (grid == GRID_FAR_END && param1 == -1 && isMultiMic())
        return QStringLiteral("\nUnassigning Far End will remove Multi-Mic setup.\n\nUnassign anyway?");
    return QString();
}

// For the near-end and far-end pickers param1 is the new input and param2 the old one; for the
// multi-mic picker param1 is an AEC channel, so it is checked against a different range and
// handled first.
void cAECChannelBackend::gridItemChosen(int grid, int param1, int param2)
{
    int const inputs = mSystemManager.unitNumberOfInputs();
    auto validInput = [inputs](int i) { return i >= -1 && i < inputs; };
    if (grid == GRID_ADD_MULTI_MIC) {
        // A group is formed by sharing a far-end input, so without one there is nothing for the
        // added channel to share.
        if (!mFarEnd)
            return;
        if (param1 < 0 || param1 >= mBackend.NumberOfChannels()) {
            TRACE_ERR("AEC %d: no AEC channel %d to add; ignored", mChannel + 1, param1);
            return;
        }
        mBackend.assignInsertB(mFarEnd->channelNumber(), param1);
        return;
    }
    if (grid != GRID_NEAR_END && grid != GRID_FAR_END) {
        TRACE_ERR("AEC %d: unknown picker %d; ignored", mChannel + 1, grid);
        return;
    }
    if (!validInput(param1) || !validInput(param2)) {
        TRACE_ERR("AEC %d: inputs %d, %d are not on the unit; ignored", mChannel + 1, param1, param2);
        return;
    }
    // Covers picking the current input again and "Unassign" with nothing assigned (-1, -1); going
    // on would release the patch and make it again.
    if (param1 == param2)
        return;
    if (grid == GRID_NEAR_END) {
        if (param2 >= 0)
            mBackend.unassignInsertA(param2);
        if (param1 >= 0)
            mBackend.assignInsertA(param1, mChannel);
        return;
    }
    // Read the group before the old input is released: membership rests on the shared far end, so
    // afterwards the list could come back empty. With channels 0 and 2 on input 4 and input 7
    // picked, input 4 is released for all channels, then channels 0 and 2 are both placed on input
    // 7.
    QList<int> members = multiMicAECs();
    if (members.isEmpty())
        members = {mChannel};
    if (param2 >= 0)
        mBackend.unassignInsertB(param2, -1);
    if (param1 >= 0)
        for (int member : qAsConst(members))
            mBackend.assignInsertB(param1, member);
}

// Takes only this channel off the far-end input, unlike unassignAllMultiMic, which passes -1 and
// clears the insert for every channel.
void cAECChannelBackend::unassignNearFar()
{
    if (mFarEnd)
        mBackend.unassignInsertB(mFarEnd->channelNumber(), mChannel);
    if (mNearEnd)
        mNearEnd->unassignInsert(0);
}

void cAECChannelBackend::unassignAllMultiMic()
{
    QList<int> const members = multiMicAECs();
    if (members.isEmpty() || !mFarEnd)
        return;
    // Near ends are collected before the far end is released, while the member list still holds.
    // QPointer turns an input deleted in the meantime into null, which the last loop skips.
    QList<QPointer<cInputChannelBackend>> nearEnds;
    for (int member : members)
        if (cAECChannelBackend* c = mBackend.aecChannelBackend(member))
            nearEnds.append(c->mNearEnd);
    mBackend.unassignInsertB(mFarEnd->channelNumber(), -1);
    for (QPointer<cInputChannelBackend> const& input : qAsConst(nearEnds))
        if (input)
            input->unassignInsert(0);
}

// Both ends are dropped first and set again only if the patch source is the matching insert send,
// so a missing mapper or any other source type leaves them null. Each channel owns four patch
// slots, far end on the first and near end on the second: channel 2 reads slot 8 for far and 9 for
// near.
void cAECChannelBackend::NotifyInsertsChanged()
{
    disconnect(mNearGateConnection);
    QPointer<cInputChannelBackend> const oldNear = mNearEnd;
    QPointer<cInputChannelBackend> const oldFar = mFarEnd;
    mNearEnd = nullptr;
    mFarEnd = nullptr;
    if (cChannelMapperManager* mapper = mSystemManager.ChannelMapperManager()) {
        sAudioSource const nearSource =
            mapper->GetSourceForPatch(cChannelMapperBase::AEC_CHANNEL_PATCH, UWORD(4 * mChannel + 1));
        if (nearSource.mSourceType == AUDIO_SOURCE_INPUT_INSERT_SEND_A)
            mNearEnd = mSystemManager.inputChannelBackend(nearSource.mSourceNumber);
        sAudioSource const farSource = mapper->GetSourceForPatch(cChannelMapperBase::AEC_CHANNEL_PATCH, UWORD(4 * mChannel));
        if (farSource.mSourceType == AUDIO_SOURCE_INPUT_INSERT_SEND_B)
            mFarEnd = mSystemManager.inputChannelBackend(farSource.mSourceNumber);
    }
    // Connected by signal name because the driver is known here only as a QObject.
    if (QObject* gate = GateBypassDriver(mNearEnd))
        mNearGateConnection = connect(gate, SIGNAL(valueChanged()), this, SLOT(nearGateStatusChangedSlot()));
    emit nearEndInputChannelChanged();
    emit farEndInputChannelChanged();
    QList<cInputChannelBackend*> told;
    // The previous inputs are told too, so that they can drop this channel. The list keeps an
    // input that appears in several roles, such as an unchanged near end, from being told twice.
    for (cInputChannelBackend* input : {mNearEnd.data(), mFarEnd.data(), oldNear.data(), oldFar.data()}) {
        if (!input || told.contains(input))
            continue;
        told.append(input);
        input->NotifyInsertsChanged();
    }
    CheckForWarnings();
}

void cAECChannelBackend::SetWarning(QString const& warning)
{
    mWarning = warning;
    emit hasWarningChanged();
}

// A channel outside any group counts as its own root and only member. The first member whose
// near-end gate is not bypassed decides the text, numbered from one: input 3 gives "Input channel
// 4 Gate should be disabled". When none is found the empty string clears the old warning.
void cAECChannelBackend::CheckForWarnings()
{
    cAECChannelBackend* target = multiMicRoot();
    if (!target)
        target = this;
    QList<int> members = target->multiMicAECs();
    if (members.isEmpty())
        members = {target->channelNumber()};
    QString warning;
    for (int member : qAsConst(members)) {
        cAECChannelBackend const* c = mBackend.aecChannelBackend(member);
        if (!c || !c->mNearEnd)
            continue;
        QObject* gate = GateBypassDriver(c->mNearEnd);
        if (gate && !gate->property("value").toBool()) {
            warning = QStringLiteral("Input channel %1 Gate should be disabled").arg(c->mNearEnd->channelNumber() + 1);
            break;
        }
    }
    target->SetWarning(warning);
}

void cAECChannelBackend::nearGateStatusChangedSlot() { CheckForWarnings(); }
