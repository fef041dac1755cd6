// Stereo pairs, zones and crossovers of the connected unit, and its monitor point; the grid
// selections and message texts the pages ask the system manager for.
//
// A configuration report of the unit reaches every page backend from here: the stereo flags
// of the strips and crosspoints, the active zones and their crossover ways. QML calls land
// here too; each checks its indexes and list lengths, so a bad call is logged and ignored.
#include "SystemManager/SystemManager.h"

#include "SystemManager/MessageTexts.h"
#include "TWNet/Core/Trace.h"


namespace {

// The range is half open: with a count of 8, indexes 0 to 7 pass and 8 fails. A count of zero lets
// nothing through, so the callers below need no separate test for an empty list.
bool InRange(int index, int count) { return index >= 0 && index < count; }

} // namespace

// ---- the hub's owner interface

int cSystemManager::MixerHubNumberOfInputs() const { return mUnitNumberOfInputs; }
int cSystemManager::MixerHubNumberOfMixes() const { return mUnitNumberOfMixes; }

QString cSystemManager::MixerHubUnitObjectPath(char const* objectName)
{
    // Converted as Latin-1 because the hub turns this path back with toLatin1 before it names its
    // parameter hubs.
    return QString::fromLatin1(ConnectedUnitPath(objectName));
}

int cSystemManager::numberOfZones() const
{
    // Zero zones stands for "no hub", and ZonesMixConfigChanged then marks each strip inactive.
    return mMixerConfigurationHub ? mMixerConfigurationHub->NumberOfZones() : 0;
}

int cSystemManager::numberOfSpareChannels() const
{
    // Zero here means there is no hub. A hub that has no zones yet answers with its full number of
    // mixes instead.
    return mMixerConfigurationHub ? mMixerConfigurationHub->NumberOfSpareChannels() : 0;
}

void cSystemManager::ScheduleGridRefreshes()
{
    // Either grid may be absent, so each is tested separately.
    if (mIOGrid)
        mIOGrid->ScheduleRefresh();
    if (mAssignGrid)
        mAssignGrid->ScheduleRefresh();
}

void cSystemManager::InputStereoChanged(int pair, bool stereo)
{
    int const inputs = mUnitNumberOfInputs;
    // Pair p covers inputs 2p and 2p + 1, so pair 3 is inputs 6 and 7.
    int const left = 2 * pair;
    int const right = left + 1;
    // The right side is tested as well because an odd input count leaves the last input without a
    // partner: with 5 inputs, pair 2 would give 4 and 5, and 5 does not exist.
    if (!InRange(left, inputs) || !InRange(right, inputs)) {
        TRACE_ERR("Input stereo pair %d outside the unit's %d inputs ignored", pair, inputs);
        return;
    }
    QQmlObjectListModelBase const* strips = inputChannelBackendsModel();
    // With no strips built, only the backend updates are skipped. The refreshes and signals below
    // still go out.
    if (strips && strips->count() > 0) {
        if (cInputChannelBackend* b = inputChannelBackend(left))
            b->SetStereoLHS(stereo);
        if (cInputChannelBackend* b = inputChannelBackend(right))
            b->SetStereoRHS(stereo);
        // Runs over all mixes, not just the active zones, so a zone that is switched on later
        // already has the right input flags on its crosspoints.
        for (int z = 0; z < mUnitNumberOfMixes; ++z) {
            if (cZoneInputCrossBackend* x = zoneInputCrossBackend(z, left))
                x->SetInputStereoLHS(stereo);
            if (cZoneInputCrossBackend* x = zoneInputCrossBackend(z, right))
                x->SetInputStereoRHS(stereo);
        }
    }
    // Refreshes and signals come after all backends have the new flag, so a listener that reads
    // them back finds both sides of the pair in agreement.
    ScheduleGridRefreshes();
    emit inputStereosChanged();
    emit forceCloseAllPopups();
    emit inputChannelBackendsNoRHSChanged();
}

// Called by the hub after it has stored a new zone report. The new state is therefore read back
// from the hub, and only the previous zone count has to come in as an argument.
void cSystemManager::ZonesMixConfigChanged(int oldZones, bool waysChanged)
{
    // Without a hub both lists stay empty, and the range checks in the loop turn that into mono
    // strips with no crossover ways.
    QList<int> const ways = mMixerConfigurationHub ? mMixerConfigurationHub->GetZonesXOverConfig() : QList<int>();
    QList<bool> const pairs = mMixerConfigurationHub ? mMixerConfigurationHub->GetZonesStereoConfig() : QList<bool>();
    int const zones = numberOfZones();
    int const mixes = mUnitNumberOfMixes;
    int const inputs = mUnitNumberOfInputs;
    int const returns = mUnitNumberOfExpanderReturns;

    bool stereoPairsChanged = false;
    QQmlObjectListModelBase const* strips = zoneChannelBackendsModel();
    int const stripCount = strips ? strips->count() : 0;
    for (int u = 0; u < stripCount; ++u) {
        cZoneChannelBackend* zone = zoneChannelBackend(u);
        if (!zone)
            continue;
        // Both strips of a pair get the same flag: zones 4 and 5 both read entry 2.
        bool const stereo = InRange(u / 2, pairs.size()) && pairs[u / 2];
        bool const even = u % 2 == 0;
        // Has to be compared before SetActiveStatusAndXOvers hands the strip its new flag, or the
        // change would go unseen. Looking at the even strip is enough as the odd one shares its
        // flag, and pairs beyond the active zones do not count as a change.
        if (u < zones && even && zone->isStereoLHS() != stereo)
            stereoPairsChanged = true;
        int const zoneWays = InRange(u, ways.size()) ? ways[u] : 0;
        // Strips past the zone count are updated too, with an inactive status, so that none keeps
        // the state of an earlier configuration.
        zone->SetActiveStatusAndXOvers(u < zones, zoneWays, stereo, waysChanged);
        for (int i = 0; i < inputs; ++i) {
            if (cZoneInputCrossBackend* x = zoneInputCrossBackend(u, i)) {
                // An even zone is the left side of its pair and an odd one the right, and each
                // side has its own setter on the crosspoint.
                if (even)
                    x->SetZoneStereoLHS(stereo);
                else
                    x->SetZoneStereoRHS(stereo);
            }
        }
        // Here zone u is the first index of the crosspoint and sets its "to" side, while the next
        // loop uses u as the second index and sets the "from" side. For u = 2 and j = 5 that is
        // crosspoint (2, 5) here and (5, 2) there, so both loops are needed to give a crosspoint
        // its two flags.
        for (int j = 0; j < mixes; ++j) {
            if (cZoneZoneCrossBackend* x = zoneZoneCrossBackend(u, j)) {
                if (even)
                    x->SetZoneToStereoLHS(stereo);
                else
                    x->SetZoneToStereoRHS(stereo);
            }
        }
        for (int j = 0; j < mixes; ++j) {
            if (cZoneZoneCrossBackend* x = zoneZoneCrossBackend(j, u)) {
                if (even)
                    x->SetZoneFromStereoLHS(stereo);
                else
                    x->SetZoneFromStereoRHS(stereo);
            }
        }
        // Expander returns carry no pair flag here; only the zone's side is set.
        for (int r = 0; r < returns; ++r) {
            if (cZoneExpanderCrossBackend* x = zoneExpanderCrossBackend(u, r)) {
                if (even)
                    x->SetZoneStereoLHS(stereo);
                else
                    x->SetZoneStereoRHS(stereo);
            }
        }
    }

    // A restore waiting for the unit's zone report goes on now.
    ZoneReportForRestore();

    ScheduleGridRefreshes();

    // The flag is cleared before the busy state ends, so a later report that answers no pending
    // change leaves the busy state alone.
    if (mZoneMixConfigChanged) {
        mZoneMixConfigChanged = false;
        setBusy(false);
    }
    // A change of the crossover ways alone closes no popups. If both the pairs and the zone count
    // changed, the close signal is sent twice.
    if (stereoPairsChanged) {
        emit zoneStereosChanged();
        emit forceCloseAllPopups();
    }
    if (zones != oldZones) {
        emit numberOfZonesChanged();
        emit forceCloseAllPopups();
    }
    // Sent without a condition, because the spare channels depend on the ways as well and can
    // change while the zone count stays the same.
    emit numberOfSpareChannelsChanged();
    emit zoneChannelBackendsNoRHSChanged();
}

void cSystemManager::ClearMonitoringPoint()
{
    // The hub calls this after each zone report it accepts. The drivers are updated first so that
    // the clear reaches the monitoring object now in use.
    UpdateCrosspointDrivers();
    mCrosspointDrivers.monitorClear();
}

// ---- stereo pairs and zones from QML

void cSystemManager::setInputsStereoConfig(QList<bool> flags)
{
    if (!mMixerConfigurationHub) {
        TRACE_ERR("Input stereo pairs not set: no unit connected");
        return;
    }
    // Counts pairs from the hub's inputs, since the hub sizes its list from the same number. The
    // integer division leaves out an unpaired last input.
    int const pairs = mMixerConfigurationHub->NumberOfInputs() / 2;
    if (flags.size() > pairs) {
        TRACE_ERR("Input stereo pairs: %d flags for %d pairs, the extra ones ignored", flags.size(), pairs);
        // Cut here so that the hub does not log the same surplus again. A shorter list is passed
        // on as it is, and the hub sends the missing pairs as mono.
        flags = flags.mid(0, pairs);
    }
    mMixerConfigurationHub->SetInputsStereoConfig(flags);
}

QList<bool> cSystemManager::inputsStereoConfig() const
{
    // An empty list means there is no hub, so callers must check the length before they index it.
    return mMixerConfigurationHub ? mMixerConfigurationHub->GetInputsStereoConfig() : QList<bool>();
}

QList<bool> cSystemManager::zonesStereoConfig() const
{
    return mMixerConfigurationHub ? mMixerConfigurationHub->GetZonesStereoConfig() : QList<bool>();
}

QList<int> cSystemManager::zonesXOverConfig() const
{
    return mMixerConfigurationHub ? mMixerConfigurationHub->GetZonesXOverConfig() : QList<int>();
}

// The last argument passed to the hub says this is no restore, so a change of zones or ways asks
// for the busy state. The hub's answer is dropped: a refused request shows up only in the trace,
// and an accepted one takes effect here when the unit reports it back.
void cSystemManager::setZonesConfig(int NumberOfZones, QList<bool> StereoPairs, QList<int> XOvers)
{
    if (!mMixerConfigurationHub) {
        TRACE_ERR("Zone configuration not set: no unit connected");
        return;
    }
    // The hub refuses (and logs) a configuration that is short, out of range or does not fit.
    mMixerConfigurationHub->SetZonesConfig(NumberOfZones, StereoPairs, XOvers, false);
}

int cSystemManager::GetMixNumberForXOver(int zone, int way) const
{
    // The mix count is one past the last mix and means "no such mix". The hub uses the same value,
    // so callers need just one test.
    if (!mMixerConfigurationHub)
        return mUnitNumberOfMixes;
    return mMixerConfigurationHub->GetMixNumberForXOver(zone, way);
}

// ---- names and colours

void cSystemManager::InputNameColourChanged(int input)
{
    // The grids are refreshed for any input, whether it is monitored or not.
    ScheduleGridRefreshes();
    // Type and channel must both match: input 3 and zone 3 share a number, and a change to one
    // must not announce new monitor information for the other.
    if (mMonitoringObject &&
        mMonitoringObject->channelType() == nMonitor::MONITOR_CHANNEL_INPUT && mMonitoringObject->channel() == input)
        emit monitorPointInfoChanged();
}

void cSystemManager::ZoneNameColourChanged(int zone)
{
    ScheduleGridRefreshes();
    // The same double test as for inputs, here for a monitored zone.
    if (mMonitoringObject &&
        mMonitoringObject->channelType() == nMonitor::MONITOR_CHANNEL_ZONE && mMonitoringObject->channel() == zone)
        emit monitorPointInfoChanged();
}

void cSystemManager::GroupNameColourChanged(int) { ScheduleGridRefreshes(); }

// ---- crosspoints and monitor points

void cSystemManager::UpdateCrosspointDrivers()
{
    // The wiring is done once, on the first call. Repeating it would connect the signal again, and
    // each change would then be announced several times.
    if (!mCrosspointDriversConnected) {
        mCrosspointDriversConnected = true;
        connect(&mCrosspointDrivers, &cCrosspointDrivers::monitorPointInfoChanged, this,
                &cSystemManager::monitorPointInfoChanged);
        // The strips and crosspoints are read through the accessors, so the views stay valid
        // whatever is built or cleared.
        mCrosspointDrivers.SetStrips(
            [this](int position, cCrosspointDrivers::sStrip& s) {
                // The position is tested against the model's count before the accessor is used.
                // False tells the drivers that there is no such strip, and the struct is then left
                // as it was.
                QQmlObjectListModelBase const* model = inputChannelBackendsModel();
                cInputChannelBackend const* input =
                    model && InRange(position, model->count()) ? inputChannelBackend(position) : nullptr;
                if (!input)
                    return false;
                s.channelNumber = input->channelNumber();
                s.isStereoLHS = input->isStereoLHS();
                // Inputs have no crossover ways, so this is fixed at zero, while the zone reader
                // below fills in the strip's own number.
                s.numberOfXOvers = 0;
                return true;
            },
            [this](int position, cCrosspointDrivers::sStrip& s) {
                QQmlObjectListModelBase const* model = zoneChannelBackendsModel();
                cZoneChannelBackend const* zone =
                    model && InRange(position, model->count()) ? zoneChannelBackend(position) : nullptr;
                if (!zone)
                    return false;
                s.channelNumber = zone->channelNumber();
                s.isStereoLHS = zone->isStereoLHS();
                s.numberOfXOvers = zone->numberOfXOvers();
                return true;
            });

        cCrosspointDrivers::sCrosspointList zoneInput;
        // The first crosspoint stands for the whole grid: if it does not exist, the list counts as
        // empty whatever the unit's sizes are.
        zoneInput.count = [this]() {
            return zoneInputCrossBackend(0, 0) ? mUnitNumberOfInputs * mUnitNumberOfMixes : 0;
        };
        zoneInput.groupAssignmentsChanged = [this](int position) {
            // Positions run input by input within a zone, as zone * inputs + input. With 16
            // inputs, position 35 is zone 2, input 3. The fallback of 1 keeps the division valid
            // when no inputs are known.
            int const inputs = mUnitNumberOfInputs > 0 ? mUnitNumberOfInputs : 1;
            if (cZoneInputCrossBackend* x = zoneInputCrossBackend(position / inputs, position % inputs))
                x->GroupAssignmentsChanged();
        };
        zoneInput.confirmAdditionalDrivers = [this](int position) {
            int const inputs = mUnitNumberOfInputs > 0 ? mUnitNumberOfInputs : 1;
            if (cZoneInputCrossBackend* x = zoneInputCrossBackend(position / inputs, position % inputs))
                x->ConfirmAdditionalDrivers();
        };
        mCrosspointDrivers.SetZoneInputCrosspoints(zoneInput);

        // Only the zone-input list gets a handler for group assignments; this one and the expander
        // list have just a count and a confirmation.
        cCrosspointDrivers::sCrosspointList zoneZone;
        zoneZone.count = [this]() {
            return zoneZoneCrossBackend(0, 0) ? mUnitNumberOfMixes * mUnitNumberOfMixes : 0;
        };
        zoneZone.confirmAdditionalDrivers = [this](int position) {
            // The same layout with the mixes as row length: with 8 mixes, position 19 is
            // crosspoint (2, 3).
            int const mixes = mUnitNumberOfMixes > 0 ? mUnitNumberOfMixes : 1;
            if (cZoneZoneCrossBackend* x = zoneZoneCrossBackend(position / mixes, position % mixes))
                x->ConfirmAdditionalDrivers();
        };
        mCrosspointDrivers.SetZoneZoneCrosspoints(zoneZone);

        cCrosspointDrivers::sCrosspointList zoneExpander;
        zoneExpander.count = [this]() {
            return zoneExpanderCrossBackend(0, 0) ? mUnitNumberOfMixes * mUnitNumberOfExpanderReturns : 0;
        };
        zoneExpander.confirmAdditionalDrivers = [this](int position) {
            // The row length here is the number of expander returns, which can differ from the
            // number of mixes.
            int const returns = mUnitNumberOfExpanderReturns > 0 ? mUnitNumberOfExpanderReturns : 1;
            if (cZoneExpanderCrossBackend* x = zoneExpanderCrossBackend(position / returns, position % returns))
                x->ConfirmAdditionalDrivers();
        };
        mCrosspointDrivers.SetZoneExpanderCrosspoints(zoneExpander);
        // Goes through the member function on each call, so the answer comes from the hub that
        // exists at that time, or is the mix count when there is none.
        mCrosspointDrivers.SetMixForXOver([this](int zone, int way) { return GetMixNumberForXOver(zone, way); });
    }
    // Stands outside the one-time block so that the drivers get the current counts on every call.
    mCrosspointDrivers.SetUnitCounts(mUnitNumberOfInputs, mUnitNumberOfMixes);
    // The wrapper is rebuilt only when the pointer differs from the one last handed over. The
    // drivers own the wrapper, and a null object takes the old one away.
    if (mCrosspointDriversMonitoring != mMonitoringObject) {
        mCrosspointDriversMonitoring = mMonitoringObject;
        if (mMonitoringObject)
            mCrosspointDrivers.SetMonitoring(std::make_unique<cMonitoringPointFor<cMonitoringNetObject>>(mMonitoringObject));
        else
            mCrosspointDrivers.SetMonitoring(nullptr);
    }
}

// The arguments are input first and zone second, the reverse of zoneInputCrossBackend(zone,
// input).
void cSystemManager::CrosspointGroupAssignmentsChanged(int input, int zone)
{
    UpdateCrosspointDrivers();
    mCrosspointDrivers.CrosspointGroupAssignmentsChanged(input, zone);
}

void cSystemManager::ConfirmAllZoneInputCrosspointAdditionalDrivers()
{
    UpdateCrosspointDrivers();
    mCrosspointDrivers.ConfirmAllZoneInputCrosspointAdditionalDrivers();
}

void cSystemManager::ConfirmAllZoneZoneCrosspointAdditionalDrivers()
{
    UpdateCrosspointDrivers();
    mCrosspointDrivers.ConfirmAllZoneZoneCrosspointAdditionalDrivers();
}

void cSystemManager::ConfirmAllZoneExpanderCrosspointAdditionalDrivers()
{
    UpdateCrosspointDrivers();
    mCrosspointDrivers.ConfirmAllZoneExpanderCrosspointAdditionalDrivers();
}

void cSystemManager::monitorZonePoint(int WhichZone, int WhichPoint)
{
    UpdateCrosspointDrivers();
    mCrosspointDrivers.monitorZonePoint(WhichZone, WhichPoint);
}

void cSystemManager::monitorInputPoint(int WhichInput, int WhichPoint)
{
    UpdateCrosspointDrivers();
    mCrosspointDrivers.monitorInputPoint(WhichInput, WhichPoint);
}

void cSystemManager::monitorXOverPoint(int WhichZone, int WhichWay, int WhichPoint)
{
    UpdateCrosspointDrivers();
    // Switching off is let through with any zone number, so monitoring can be ended without naming
    // a valid zone. The way is not checked here; GetMixNumberForXOver answers with the mix count
    // for a way the zone does not have.
    if (WhichPoint != nMonitor::MONITOR_OFF && !InRange(WhichZone, mUnitNumberOfMixes)) {
        TRACE_ERR("Crossover monitor request for zone %d outside the unit's %d zones ignored", WhichZone,
                  mUnitNumberOfMixes);
        return;
    }
    mCrosspointDrivers.monitorXOverPoint(WhichZone, WhichWay, WhichPoint);
}

void cSystemManager::monitorClear()
{
    UpdateCrosspointDrivers();
    mCrosspointDrivers.monitorClear();
}

QString cSystemManager::monitorPointInfo() const
{
    // With nothing to monitor the text is empty.
    if (!mMonitoringObject)
        return QString();
    return mMonitoringObject->monitoringPointInfo();
}

// ---- grid selections

void cSystemManager::UpdateGridSelectionBuilders()
{
    // The Mirobus outputs exist with the unit's expander status backend (64-channel unit).
    mGridSelectionBuilders.SetOutputPolarityHub(mOutputPolarityHub, mUnitNumberOfLocalOutputs,
                                                mTavlexStatusBackendUnit != nullptr);
    // The scene manager is tested inside the functions at each call, not when they are set.
    // Without one, no scene has data.
    mGridSelectionBuilders.SetSceneSource(
        [this](int scene) { return mSceneManager && mSceneManager->sceneHasData(scene); },
        [this](int scene) {
            // The fallback label counts from one, so scene 0 reads "1: ".
            return mSceneManager ? mSceneManager->sceneNameBackend().sceneLabelForIndex(scene)
                                 : QStringLiteral("%1: ").arg(scene + 1);
        });
    // The track list is read when the builders ask for it, so it reflects the tracks present at
    // that moment. Each entry carries the unique index with the name, which is also how
    // createTrackGridSelection receives the current track.
    mGridSelectionBuilders.SetTrackSource([this]() {
        QList<cGridSelectionBuilders::sTrack> tracks;
        QQmlObjectListModel<cAudioPlaybackTrack> const* list =
            mAudioPlaybackBackend ? mAudioPlaybackBackend->trackList() : nullptr;
        if (!list)
            return tracks;
        for (int i = 0; i < list->count(); ++i) {
            if (cAudioPlaybackTrack const* track = list->at(i))
                tracks.append({track->name(), track->uniqueIndex()});
        }
        return tracks;
    });
}

cGridSelectionTabsBackend* cSystemManager::createSceneGridSelection(QString title, QObject* resultObject, int gridID,
                                                                    int currentScene, bool offerNone, bool noneActive,
                                                                    bool includeEmptyScenes, bool multipleSelection)
{
    UpdateGridSelectionBuilders();
    return mGridSelectionBuilders.createSceneGridSelection(title, resultObject, gridID, currentScene, offerNone,
                                                           noneActive, includeEmptyScenes, multipleSelection);
}

QObject* cSystemManager::createGenericNumberedGridSelection(QObject* ResultObject, QString Title, int GridID, int Min,
                                                            int Max, int Columns, int CurrentValue, bool EvenOnly,
                                                            int MinWidth)
{
    // The one create call that does not update the builders first: the range, columns and current
    // value all come in as arguments.
    return mGridSelectionBuilders.createGenericNumberedGridSelection(ResultObject, Title, GridID, Min, Max, Columns,
                                                                     CurrentValue, EvenOnly, MinWidth);
}

QObject* cSystemManager::createOutputPolaritySelection()
{
    UpdateGridSelectionBuilders();
    return mGridSelectionBuilders.createOutputPolaritySelection();
}

QObject* cSystemManager::createTrackGridSelection(QObject* ResultObject, int GridID, int CurrentUniqueIndex)
{
    UpdateGridSelectionBuilders();
    return mGridSelectionBuilders.createTrackGridSelection(ResultObject, GridID, CurrentUniqueIndex);
}

void cSystemManager::gridItemsChanged(int gridType, QList<int> params, QList<bool> states)
{
    // The sources are set again before the change is applied, as the polarity hub or the output
    // count may differ from when the grid was created.
    UpdateGridSelectionBuilders();
    mGridSelectionBuilders.gridItemsChanged(gridType, params, states);
}

cParamHubBoolDriver* cSystemManager::OutputPolarityDriver(cChannelMapperDiscovery::ePatchType patchType, int index)
{
    // Can be called before any grid was created, so the polarity hub has to be handed over here as
    // well.
    UpdateGridSelectionBuilders();
    return mGridSelectionBuilders.OutputPolarityDriver(patchType, index);
}

// ---- MIDI and custom IP message texts

int cSystemManager::verifyMIDIFromQString(QString text, int Base) const
{
    // This and the text calls below use no state of the system manager. They pass their arguments
    // straight to static functions, so they also work with no unit connected.
    return cMessageTexts::verifyMIDIFromQString(text, Base);
}

int cSystemManager::verifyCustomIPMessageFromQString(QString text, int Base) const
{
    return cMessageTexts::verifyCustomIPMessageFromQString(text, Base);
}

bool cSystemManager::verifyCustomIPPlainString(QString text) const
{
    return cMessageTexts::verifyCustomIPPlainString(text);
}

int cSystemManager::verifyPresetCustomIPMessageFromQString(QString text, int Base) const
{
    return cMessageTexts::verifyPresetCustomIPMessageFromQString(text, Base);
}

bool cSystemManager::verifyPresetCustomIPPlainString(QString text) const
{
    return cMessageTexts::verifyPresetCustomIPPlainString(text);
}

QList<int> cSystemManager::convertMIDIFromQString(QString text, int Base) const
{
    return cMessageTexts::convertMIDIFromQString(text, Base);
}

QString cSystemManager::convertMIDIOrCustomIPToQString(QList<int> values, int Base) const
{
    // One function writes both MIDI and custom IP values as text, whereas reading text has a
    // separate call for each.
    return cMessageTexts::convertMIDIOrCustomIPToQString(values, Base);
}

QList<int> cSystemManager::convertCustomIPFromQString(QString text, int Base) const
{
    return cMessageTexts::convertCustomIPFromQString(text, Base);
}

QString cSystemManager::convertCustomIPToPlainQString(QList<int> values) const
{
    return cMessageTexts::convertCustomIPToPlainQString(values);
}

QList<int> cSystemManager::convertPlainStringToList(QString text) const
{
    return cMessageTexts::convertPlainStringToList(text);
}

QList<int> cSystemManager::convertMIDIOrCustomIPFromQStringWithError(QString text, int& errorPosition, int Base) const
{
    // The error position is handed through by reference, so the caller's variable is the one the
    // conversion can write to.
    return cMessageTexts::convertMIDIOrCustomIPFromQStringWithError(text, errorPosition, Base);
}

