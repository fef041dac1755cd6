/*
 * Routes the insert sends of input channels through AEC channels by writing source entries into
 * the channel mapper's patch tables. Insert A carries the near end and belongs to one AEC; insert
 * B carries the far end and may feed several AECs, which then form a multi-mic group. A choice in
 * the selection grid comes back through gridItemChosen, which calls the assign methods; these
 * clear old routes before patching send and return. The channel backends are held in a list whose
 * position doubles as the AEC number, so its order must not change.
 */
#include "SystemManager/ProcessingPages/AECBackend.h"

#include "Common/ChannelMapperDiscovery.h"
#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/ProcessingPages/AECChannelBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>

namespace
{
using ePatch = cChannelMapperDiscovery::ePatchType;
constexpr int MIROBUS_OUTPUTS = 128;
constexpr int IO_PORT_OUTPUTS = 128;
// Each AEC owns four consecutive points, 4 * k to 4 * k + 3, so 256 points cover AECs 0 to 63.
constexpr int AEC_PATCH_POINTS = 256;

// Every patch point that may carry an input's insert B send, and how many there are.
struct sSendPoints {
    ePatch type;
    int count;
};
} // namespace

cAECBackend::cAECBackend(cSystemManager& systemManager) : mSystemManager(systemManager)
{
    // The list must be complete before the notification below, because multi-mic groups are found
    // by comparing the far ends of all channels.
    for (int k = 0; k < mSystemManager.unitNumberOfAECChannels(); ++k)
        mChannels.append(new cAECChannelBackend(mSystemManager, *this, k));
    // What the patch tables already hold (a reconnection finds its assignments again).
    NotifyInsertChanged();
}

cAECBackend::~cAECBackend() = default;

void cAECBackend::UnregisterAndDeleteLater()
{
    for (cAECChannelBackend* channel : qAsConst(mChannels)) {
        channel->Retire();
        channel->deleteLater();
    }
    // Emptied at once although the objects die later: a call arriving before the deletion then
    // finds no AEC instead of a retired one.
    mChannels.clear();
    deleteLater();
}

// Also requires the input's backend to exist, so callers may dereference
// inputChannelBackend(input) without a null check of their own.
bool cAECBackend::ValidInput(int input, char const* what) const
{
    if (input >= 0 && input < mSystemManager.unitNumberOfInputs() && mSystemManager.inputChannelBackend(input))
        return true;
    TRACE_ERR("%s: no input %d; ignored", what, input);
    return false;
}

bool cAECBackend::ValidChannel(int k, char const* what) const
{
    if (k >= 0 && k < mChannels.size())
        return true;
    TRACE_ERR("%s: no AEC channel %d; ignored", what, k);
    return false;
}

cAECChannelBackend* cAECBackend::aecChannelBackend(int k) const
{
    return ValidChannel(k, "aecChannelBackend") ? mChannels.at(k) : nullptr;
}

// An AEC counts only when both of its ends are free. One with just a far end is skipped here,
// though the near-end grid still offers it.
int cAECBackend::nextAvailableUnassigned() const
{
    for (cAECChannelBackend const* c : mChannels)
        if (!c->nearEndInputChannel() && !c->farEndInputChannel())
            return c->channelNumber();
    return -1;
}

bool cAECBackend::hasAvailableUnasssigned() const { return nextAvailableUnassigned() >= 0; }

cAECChannelBackend* cAECBackend::assignedAECChannelForInsertA(int input) const
{
    for (cAECChannelBackend* c : mChannels)
        if (c->nearEndInputChannel() && c->nearEndInputChannel()->channelNumber() == input)
            return c;
    return nullptr;
}

// Several AECs can share this input's insert B; the first in the list is returned, the same one
// multiMicRoot picks.
cAECChannelBackend* cAECBackend::assignedAECChannelForInsertB(int input) const
{
    for (cAECChannelBackend* c : mChannels)
        if (c->farEndInputChannel() && c->farEndInputChannel()->channelNumber() == input)
            return c;
    return nullptr;
}

cGridSelectionTabsBackend* cAECBackend::createAssignAECSelectGrid(int WhichInputChannel, bool NearEnd)
{
    if (!ValidInput(WhichInputChannel, "createAssignAECSelectGrid"))
        return nullptr;
    cGridSelectionPicker::sOptions options;
    options.minimumWidth = 350;
    options.minimumHeight = 100;
    // The grid number, 0 for near end and 1 for far end, is what gridItemChosen tells the two
    // apart by.
    cGridSelectionPicker picker(NearEnd ? 0 : 1, cGridSelectionTabsBackend::SINGLE_SELECTION,
                                QStringLiteral("Select AEC"), this, options);
    picker.AddTab(QStringLiteral("AEC"), 4, 60, 30, QString(), true);
    for (cAECChannelBackend const* c : qAsConst(mChannels)) {
        bool const free = NearEnd ? !c->nearEndInputChannel() : !c->farEndInputChannel();
        picker.AddCell(QStringLiteral("AEC %1").arg(c->channelNumber() + 1), false, free, false, c->channelNumber(),
                       WhichInputChannel);
    }
    cGridSelectionTabsBackend* dialog = picker.Finish();
    // Hands the dialog to the QML engine's garbage collector, so no C++ code here may keep or
    // delete it.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::JavaScriptOwnership);
    return dialog;
}

// The parameters follow the cell's order, AEC first and input second, while the assign methods
// take the input first; hence the swap.
void cAECBackend::gridItemChosen(int grid, int param1, int param2)
{
    if (grid == 0)
        assignInsertA(param2, param1);
    else
        assignInsertB(param2, param1);
}

void cAECBackend::assignInsertA(int input, int k)
{
    cChannelMapperManager* mapper = mSystemManager.ChannelMapperManager();
    if (!ValidInput(input, "assignInsertA") || !ValidChannel(k, "assignInsertA") || !mapper)
        return;
    cInputChannelBackend* in = mSystemManager.inputChannelBackend(input);
    in->unassignInsert(0);
    // The near end enters at the second point of the AEC's four and the result leaves at its first
    // output: for k = 3 the send goes to point 13 and the return comes from output 12.
    mapper->SetSourceForPatch(cChannelMapperBase::AEC_CHANNEL_PATCH, UWORD(4 * k + 1),
                              sAudioSource(AUDIO_SOURCE_INPUT_INSERT_SEND_A, UWORD(input)));
    mapper->SetSourceForPatch(cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH, UWORD(input),
                              sAudioSource(AUDIO_SOURCE_AEC_OUTPUT, UWORD(4 * k)));
    if (in->insertAOperatingLevelDriver())
        in->insertAOperatingLevelDriver()->setValue(0);
    if (in->insertABypassDriver())
        in->insertABypassDriver()->setValue(false);
}

void cAECBackend::assignInsertB(int input, int k)
{
    cChannelMapperManager* mapper = mSystemManager.ChannelMapperManager();
    if (!ValidInput(input, "assignInsertB") || !ValidChannel(k, "assignInsertB") || !mapper)
        return;
    cInputChannelBackend* in = mSystemManager.inputChannelBackend(input);
    // Passing k keeps the input's feeds to other AECs, which is what lets a multi-mic group grow;
    // its other insert B destinations are cleared.
    unassignInsertB(input, k);
    // For k = 3 the far end enters at point 12 and the return comes from output 14.
    mapper->SetSourceForPatch(cChannelMapperBase::AEC_CHANNEL_PATCH, UWORD(4 * k),
                              sAudioSource(AUDIO_SOURCE_INPUT_INSERT_SEND_B, UWORD(input)));
    mapper->SetSourceForPatch(cChannelMapperBase::INPUT_INSERT_RETURN_B_PATCH, UWORD(input),
                              sAudioSource(AUDIO_SOURCE_AEC_OUTPUT, UWORD(4 * k + 2)));
    // The return just written names AEC k, but in a group it must come from the root. If input 5
    // already feeds AEC 1 and is now added to AEC 2, the return moves from output 10 to output 6.
    // The send has to be patched first, as the check reads it from the table.
    VerifyAllInsertBReturns();
    if (in->insertBOperatingLevelDriver())
        in->insertBOperatingLevelDriver()->setValue(0);
    if (in->insertBBypassDriver())
        in->insertBBypassDriver()->setValue(false);
}

void cAECBackend::unassignInsertA(int input)
{
    if (ValidInput(input, "unassignInsertA"))
        mSystemManager.inputChannelBackend(input)->unassignInsert(0);
}

// With k = -1 the send is removed everywhere; otherwise, among the AEC points, only those of AEC k
// are cleared.
void cAECBackend::unassignInsertB(int input, int k)
{
    cChannelMapperManager* mapper = mSystemManager.ChannelMapperManager();
    if (!ValidInput(input, "unassignInsertB") || (k != -1 && !ValidChannel(k, "unassignInsertB")) || !mapper)
        return;
    sAudioSource const send(AUDIO_SOURCE_INPUT_INSERT_SEND_B, UWORD(input));
    sSendPoints const points[] = {{cChannelMapperBase::LOCAL_OUTPUT_PATCH, mSystemManager.unitNumberOfLocalOutputs()},
                                  {cChannelMapperBase::MIROBUS_OUTPUT_PATCH, MIROBUS_OUTPUTS},
                                  {cChannelMapperBase::IO_PORT_OUTPUT_PATCH, IO_PORT_OUTPUTS},
                                  {cChannelMapperBase::AEC_CHANNEL_PATCH, AEC_PATCH_POINTS}};
    // Counts AEC points of other channels that keep the send. With k = 2, point 12 belongs to AEC
    // 3 (12 / 4) and is counted, so the return below stays patched.
    int stillFed = 0;
    for (sSendPoints const& p : points) {
        for (int j = 0; j < p.count; ++j) {
            if (mapper->GetSourceForPatch(p.type, UWORD(j)) != send)
                continue;
            if (p.type != cChannelMapperBase::AEC_CHANNEL_PATCH || k == -1 || j / 4 == k)
                mapper->SetSourceForPatch(p.type, UWORD(j), sAudioSource::Empty());
            else
                ++stillFed;
        }
    }
    if (stillFed == 0)
        mapper->SetSourceForPatch(cChannelMapperBase::INPUT_INSERT_RETURN_B_PATCH, UWORD(input), sAudioSource::Empty());
}

// Works from the far-end point of each AEC, 4 * k, and points the input's return at the group's
// root, or at the AEC itself when it has none. Group members all write the same entry, so their
// order does not matter.
void cAECBackend::VerifyAllInsertBReturns()
{
    cChannelMapperManager* mapper = mSystemManager.ChannelMapperManager();
    if (!mapper)
        return;
    for (cAECChannelBackend const* c : qAsConst(mChannels)) {
        sAudioSource const far = mapper->GetSourceForPatch(cChannelMapperBase::AEC_CHANNEL_PATCH,
                                                          UWORD(4 * c->channelNumber()));
        if (far.mSourceType != AUDIO_SOURCE_INPUT_INSERT_SEND_B)
            continue;
        int const input = far.mSourceNumber;
        // A patch entry may name an input beyond this unit's count; it has no return to set.
        if (input >= mSystemManager.unitNumberOfInputs())
            continue;
        cAECChannelBackend const* root = c->multiMicRoot();
        int const owner = root ? root->channelNumber() : c->channelNumber();
        mapper->SetSourceForPatch(cChannelMapperBase::INPUT_INSERT_RETURN_B_PATCH, UWORD(input),
                                  sAudioSource(AUDIO_SOURCE_AEC_OUTPUT, UWORD(4 * owner + 2)));
    }
}

// AECs belong together when their far ends are the same input backend. A lone AEC gives an empty
// list, as does one without a far end or a k out of range, which is not logged here.
QList<int> cAECBackend::multiMicAECs(int k) const
{
    if (k < 0 || k >= mChannels.size() || !mChannels.at(k)->farEndInputChannel())
        return {};
    cInputChannelBackend const* far = mChannels.at(k)->farEndInputChannel();
    QList<int> members;
    for (cAECChannelBackend const* c : mChannels)
        if (c->farEndInputChannel() == far)
            members.append(c->channelNumber());
    return members.size() >= 2 ? members : QList<int>();
}

// Members are gathered in list order, so the root is the lowest-numbered AEC: 1 for a group of 1
// and 3.
cAECChannelBackend* cAECBackend::multiMicRoot(int k) const
{
    QList<int> const members = multiMicAECs(k);
    return members.isEmpty() ? nullptr : mChannels.at(members.first());
}

void cAECBackend::NotifyInsertChanged()
{
    ++mInsertChanges;
    for (cAECChannelBackend* c : qAsConst(mChannels))
        c->NotifyInsertsChanged();
    // A separate pass, so that whoever reacts to a multi-mic change finds every channel already
    // notified of the new inserts.
    for (cAECChannelBackend* c : qAsConst(mChannels))
        c->EmitMultiMicChanged();
}
