/*
 * Keeps three views of the input assignment in step: the slot table driver, the mixers' flags and
 * the held copy of the table with its mixer count. Reports from the unit pass through
 * InputUpdateReceived or NumberOfMixersChanged into ReadSlotTable, which sets the flags. Edits go
 * the other way: ReleaseFromOtherMixers touches flags only, so ChangedAssignedInputs must follow
 * it to build the table and send it. Output gains take a separate path straight to the inputs.
 */
#include "SystemManager/ProcessingPages/AMMManagerBackend.h"

#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/ProcessingPages/AMMBackend.h"
#include "SystemManager/ProcessingPages/AMMInputBackend.h"
#include "SystemManager/ProcessingPages/FilterPEQDriverInterface.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

namespace
{
constexpr char const* HUB_NAME = "SM AMM MANAGER BACKEND HUB";
constexpr char const* UNIT_OBJECT = "Automatic Mic Mixer";

bool ValidNumberOfMixers(int n) { return n == 1 || n == 2 || n == 4 || n == 8; }
} // namespace

cAMMManagerBackend::cAMMManagerBackend(cSystemManager& systemManager) : mSystemManager(systemManager)
{
    // The hub comes first because the input backends fetch their drivers from it in their
    // constructors.
    mHub = new cParamHub(HUB_NAME, mSystemManager.ConnectedUnitPath(UNIT_OBJECT), HUB_PARAMETERS);
    for (int a = 0; a < MAXIMUM_MIXERS; ++a) {
        auto* mixer = new cAMMBackend(mSystemManager, *this, a);
        mMixerList.append(mixer);
        mMixers.append(mixer);
    }
    int const inputs = qMax(0, mSystemManager.unitNumberOfInputs());
    mOutputGainDriver = mHub->MultiSWORDDriverForParam(OUTPUT_GAINS, inputs);
    if (mOutputGainDriver)
        connect(mOutputGainDriver, &cParamHubMultiValDriver::valueChanged, this,
                &cAMMManagerBackend::OutputGainsReceived);
    for (int i = 0; i < inputs; ++i) {
        mInputBackends.append(new cAMMInputBackend(*this, mSystemManager.inputChannelBackend(i), 0));
        mAssignedAnywhere.append(false);
    }
    // Asks the hub for the number's driver ahead of the slot table's; the result is not kept
    // because numberOfAMMsDriver asks for it again.
    mHub->UBYTEDriverForParam(NUMBER_OF_MIXERS);
    mSlotTableDriver = mHub->MultiUBYTEDriverForParam(SLOT_TABLE, inputs);
    if (mSlotTableDriver)
        connect(mSlotTableDriver, &cParamHubMultiValDriver::valueChanged, this,
                &cAMMManagerBackend::InputUpdateReceived);
    if (cParamHubUBYTEDriver* count = numberOfAMMsDriver())
        connect(count, &cParamHubUBYTEDriver::valueChanged, this, &cAMMManagerBackend::NumberOfMixersChanged);
    mFilter = new cFilterPEQDriverInterface();
    mFilter->CreateConnections(hpfDriver(), lpfDriver());
}

cAMMManagerBackend::~cAMMManagerBackend() = default;

void cAMMManagerBackend::UnregisterAndDeleteLater()
{
    // deleteLater waits for the event loop, so the strips are made to let go now rather than show
    // objects that are about to vanish.
    for (cAMMInputBackend* input : qAsConst(mInputBackends)) {
        input->Detach();
        input->deleteLater();
    }
    for (cAMMBackend* mixer : qAsConst(mMixers))
        mixer->deleteLater();
    if (mFilter)
        mFilter->deleteLater();
    if (mHub)
        mHub->UnregisterAndDeleteLater();
    // From here the driver getters and Hub answer null until this object is deleted.
    mHub = nullptr;
    deleteLater();
}

cParamHubUBYTEDriver* cAMMManagerBackend::numberOfAMMsDriver() const
{
    return mHub ? mHub->UBYTEDriverForParam(NUMBER_OF_MIXERS) : nullptr;
}
cParamHubBoolDriver* cAMMManagerBackend::modeDriver() const { return mHub ? mHub->BoolDriverForParam(MODE) : nullptr; }
cParamHubBoolDriver* cAMMManagerBackend::followFaderDriver() const
{
    return mHub ? mHub->BoolDriverForParam(FOLLOW_FADER) : nullptr;
}
cParamHubCCDriver* cAMMManagerBackend::lpfDriver() const
{
    return mHub ? mHub->CCDriverForParam(LOW_PASS, 22611, 56622, false, false) : nullptr;
}
cParamHubCCDriver* cAMMManagerBackend::hpfDriver() const
{
    return mHub ? mHub->CCDriverForParam(HIGH_PASS, 10699, 47406, false, false) : nullptr;
}
cParamHubCCDriver* cAMMManagerBackend::holdTimeDriver() const
{
    return mHub ? mHub->CCDriverForParam(HOLD_TIME, 50, 250, false, false) : nullptr;
}
cParamHubCCDriver* cAMMManagerBackend::offAttenuationDriver() const
{
    return mHub ? mHub->GainDriverForParam(OFF_ATTENUATION, 9728, 30208, false) : nullptr;
}
cParamHubCCDriver* cAMMManagerBackend::chairThresholdDriver() const
{
    return mHub ? mHub->CCDriverForParam(CHAIR_THRESHOLD, 32784, 32928, false, false) : nullptr;
}
cParamHubCCDriver* cAMMManagerBackend::chairOverrideDriver() const
{
    return mHub ? mHub->GainDriverForParam(CHAIR_OVERRIDE, 22528, 32000, false) : nullptr;
}
cParamHubUBYTEDriver* cAMMManagerBackend::onAttenuationDriver() const
{
    return mHub ? mHub->UBYTEDriverForParam(ON_ATTENUATION) : nullptr;
}
QObject* cAMMManagerBackend::filterBackend() const { return mFilter; }

QObject* cAMMManagerBackend::inputBackend(int WhichInput) const
{
    if (WhichInput < 0 || WhichInput >= mInputBackends.size()) {
        TRACE_ERR("No automatic mic mixer input %d (the unit has %d)", WhichInput, int(mInputBackends.size()));
        return nullptr;
    }
    return mInputBackends.at(WhichInput);
}

cAMMInputBackend* cAMMManagerBackend::InputBackendAt(int input) const
{
    return input >= 0 && input < mInputBackends.size() ? mInputBackends.at(input) : nullptr;
}

cAMMBackend* cAMMManagerBackend::Mixer(int index) const
{
    return index >= 0 && index < mMixers.size() ? mMixers.at(index) : nullptr;
}

int cAMMManagerBackend::NumberOfMixers() const
{
    cParamHubUBYTEDriver* d = numberOfAMMsDriver();
    // Capped at 8 because callers index mMixers up to this number.
    return d ? qMin(int(d->value()), int(MAXIMUM_MIXERS)) : 0;
}

int cAMMManagerBackend::SlotsPerMixer() const
{
    int const a = NumberOfMixers();
    return a > 0 ? NumberOfInputs() / a : 0;
}

bool cAMMManagerBackend::AssignedAnywhere(int input) const
{
    return input >= 0 && input < mAssignedAnywhere.size() && mAssignedAnywhere.at(input);
}

int cAMMManagerBackend::ammPresence(int input) const
{
    if (!AssignedAnywhere(input))
        return -1;
    for (cAMMBackend const* mixer : mMixers)
        if (mixer->HoldsInput(input))
            return mixer->Index();
    return -1;
}

void cAMMManagerBackend::InputUpdateReceived()
{
    int const n = NumberOfInputs();
    QList<int> const table = mSlotTableDriver ? mSlotTableDriver->value() : QList<int>();
    // ReadSlotTable indexes the first N entries, so a short table is dropped whole and the current
    // flags stay. An empty one is no error and goes unlogged.
    if (table.size() < n) {
        if (!table.isEmpty())
            TRACE_ERR("%s: slot table of %d entries for %d inputs; ignored", HUB_NAME, int(table.size()), n);
        return;
    }
    // The unit reports its table after its number of mixers: it is laid out for the number
    // the driver holds.
    ReadSlotTable(table, NumberOfMixers());
}

void cAMMManagerBackend::NumberOfMixersChanged()
{
    int const a = NumberOfMixers();
    if (mLaidOutTable.size() < NumberOfInputs())
        return;   // no table yet: the unit's comes after the number
    // Until the unit's table for the new number arrives, the one held stands for what the
    // unit makes of it; read under the new number as it is, mixers would show other mixers'
    // inputs, and a choice made meanwhile would write them there.
    bool const known = ValidNumberOfMixers(mLaidOutMixers) && ValidNumberOfMixers(a);
    // A count other than 1, 2, 4 or 8 on either side leaves the held table as it is; with 0 mixers
    // ReadSlotTable then clears every flag.
    ReadSlotTable(known ? LaidOutFor(mLaidOutTable, mLaidOutMixers, a) : mLaidOutTable, a);
}

// Copies by mixer and position. With 8 slots going from 2 mixers to 4, from is 4 and to is 2:
// slots 0 and 1 stay, 4 and 5 move to 2 and 3, the inputs in 2, 3, 6 and 7 are dropped, and mixers
// 2 and 3 start empty. From 4 mixers to 2, slots 2 and 3 move to 4 and 5.
QList<int> cAMMManagerBackend::LaidOutFor(QList<int> const& table, int fromMixers, int toMixers)
{
    int const n = table.size();
    QList<int> laidOut;
    for (int slot = 0; slot < n; ++slot)
        laidOut.append(EMPTY_SLOT);
    if (fromMixers <= 0 || toMixers <= 0)
        return laidOut;
    int const from = n / fromMixers;
    int const to = n / toMixers;
    for (int m = 0; m < qMin(fromMixers, toMixers); ++m)
        for (int k = 0; k < qMin(from, to); ++k)
            laidOut[m * to + k] = table.at(m * from + k);
    return laidOut;
}

void cAMMManagerBackend::ReadSlotTable(QList<int> const& table, int a)
{
    int const n = NumberOfInputs();
    mLaidOutTable = table.mid(0, n);
    mLaidOutMixers = a;
    for (int i = 0; i < n; ++i)
        mAssignedAnywhere[i] = false;
    int const s = a > 0 ? n / a : 0;
    for (cAMMBackend* mixer : qAsConst(mMixers)) {
        QList<bool> flags;
        for (int i = 0; i < n; ++i)
            flags.append(false);
        // Mixers from a upward get no flags set, which empties those no longer in use.
        if (mixer->Index() < a) {
            for (int slot = mixer->Index() * s; slot < mixer->Index() * s + s && slot < n; ++slot) {
                int const v = table.at(slot);
                // The first slot naming an input wins, so a table that repeats one still leaves it
                // in a single mixer. Out-of-range entries are skipped because v indexes flags.
                if (v == EMPTY_SLOT || v < 0 || v >= n || mAssignedAnywhere[v])
                    continue;
                flags[v] = true;
                mAssignedAnywhere[v] = true;
            }
        }
        if (flags != mixer->Flags())
            mixer->SetInputAssignsFromManager(flags);
    }
    // Last, because presence is read from the mixers' flags, which must all be set by now.
    NotifyInputChannelsOfAMMChanges();
}

// Works on a copy of each mixer's flags and hands it back only if something was cleared.
void cAMMManagerBackend::ReleaseFromOtherMixers(int mixer, QList<bool> const& flags)
{
    for (cAMMBackend* other : qAsConst(mMixers)) {
        if (other->Index() == mixer)
            continue;
        QList<bool> kept = other->Flags();
        bool changed = false;
        for (int i = 0; i < kept.size() && i < flags.size(); ++i)
            if (kept.at(i) && flags.at(i)) {
                kept[i] = false;
                changed = true;
            }
        if (changed)
            other->SetInputAssignsFromManager(kept);
    }
}

// Rebuilds the whole table from the flags in two passes per mixer: held slots first, then
// newcomers. Example with 8 inputs and 2 mixers: mixer 0's slots hold 3, 5, 254, 254 and its flags
// now name inputs 1 and 3. Input 3 keeps slot 0, input 5 is no longer flagged, and input 1 takes
// slot 1, giving 3, 1, 254, 254.
void cAMMManagerBackend::ChangedAssignedInputs()
{
    int const n = NumberOfInputs();
    QList<int> table;
    for (int i = 0; i < n; ++i) {
        table.append(EMPTY_SLOT);
        mAssignedAnywhere[i] = false;
    }
    int const a = NumberOfMixers();
    int const s = SlotsPerMixer();
    // An input that stays in its mixer keeps the slot the held layout gives it: moved within
    // the mixer, the unit would take it out and put it back, which resets its switches. An
    // input is written once, in the first mixer that holds it.
    bool const held = mLaidOutMixers == a && mLaidOutTable.size() >= n;
    for (int m = 0; m < a; ++m) {
        cAMMBackend const* mixer = mMixers.at(m);
        int count = 0;
        // Skipped when the held layout was made for another number of mixers, since its slots
        // would belong to other mixers; the inputs are then placed in input order.
        for (int k = 0; held && k < s; ++k) {
            int const v = mLaidOutTable.at(m * s + k);
            if (v >= 0 && v < n && mixer->HoldsInput(v) && !mAssignedAnywhere[v]) {
                table[m * s + k] = v;
                mAssignedAnywhere[v] = true;
                ++count;
            }
        }
        int free = 0;
        for (int i = 0; i < n; ++i) {
            if (!mixer->HoldsInput(i) || mAssignedAnywhere[i])
                continue;
            // Marked before the slot check, so an input that finds no slot still counts as
            // assigned and is not written by a later mixer.
            mAssignedAnywhere[i] = true;
            // Inputs beyond the mixer's slots are shown as chosen but not written.
            if (count >= s)
                continue;
            // Ends within the mixer's own slots: count is below s, so at least one of them is
            // still empty.
            while (table.at(m * s + free) != EMPTY_SLOT)
                ++free;
            table[m * s + free] = i;
            ++count;
        }
    }
    // The next edit keeps slots by this copy, so it has to match what is sent.
    mLaidOutTable = table;
    mLaidOutMixers = a;
    if (mSlotTableDriver)
        mSlotTableDriver->setValue(table);
    NotifyInputChannelsOfAMMChanges();
}

void cAMMManagerBackend::OutputGainsReceived()
{
    QList<int> const gains = mOutputGainDriver ? mOutputGainDriver->value() : QList<int>();
    if (gains.size() < mInputBackends.size()) {
        TRACE_ERR("%s: %d output gains for %d inputs; ignored", HUB_NAME, int(gains.size()),
                  int(mInputBackends.size()));
        return;
    }
    for (int i = 0; i < mInputBackends.size(); ++i)
        mInputBackends.at(i)->SetOutputGain(gains.at(i));
}

void cAMMManagerBackend::NotifyInputChannelsOfAMMChanges()
{
    // Sent to every input, changed or not: bypassed depends on the mixer holding the input, so a
    // move can alter both.
    for (cAMMInputBackend* input : qAsConst(mInputBackends)) {
        emit input->ammPresenceChanged();
        emit input->bypassedChanged();
    }
}

bool cAMMManagerBackend::changeToNumberOfAMMsIsDestructive(int newNumber) const
{
    if (!ValidNumberOfMixers(newNumber)) {
        TRACE_ERR("Invalid number of AMMs: %d", newNumber);
        return false;
    }
    int const a = NumberOfMixers();
    // More mixers mean fewer slots each. With 16 inputs, going from 2 to 4 cuts a mixer from 8
    // slots to 4, so 5 inputs in one would not fit.
    if (newNumber > a) {
        if (a == 0)
            return false;
        int const fit = NumberOfInputs() / newNumber;
        for (int m = 0; m < a; ++m)
            if (mMixers.at(m)->NumberOfAssignedInputs() > fit)
                return true;
        return false;
    }
    if (newNumber == a)
        return false;
    // Fewer mixers mean more slots each, so only the ones that go are checked: from 4 to 2, mixers
    // 2 and 3.
    for (int m = newNumber; m < a; ++m)
        if (mMixers.at(m)->NumberOfAssignedInputs() > 0)
            return true;
    return false;
}
