// The unit's backends: built once the user has logged in, taken down on disconnection.
//
// CreateStripsAndBanks makes every hub, driver and page backend of one connection in one pass
// under the message-poll lock, walking the backend table (SystemManagerBackendTable.cpp); a
// connection walks it in turns of the event loop (StartBuildingStripsAndBanks), each under the
// lock, so that the GUI thread is never held for the whole build. The PSU hub's first message
// lets the strips make their links (in turns as well), and the last input strip to link
// completes the connection. ClearModels retires all of it under the same lock, by the same
// table. Every backend deletion is deferred.
#include "SystemManager/SystemManager.h"

#include "Common/EventLogServer.h"
#include "Common/MeteringRepeater.h"
#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/HeapReserve.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QThread>
#include <algorithm>

namespace
{
constexpr int NUMBER_OF_GROUPS = 32;
constexpr int MAX_BUILT_CHANNELS = 64;
constexpr int MAX_BUILT_EXPANDER_RETURNS = 32;
constexpr int PROGRESS_HUB_MESSAGES_MAX = 68;
constexpr int PROGRESS_COMPLETE = 100;
constexpr int BUILDER_WAIT_CHECKS = 1000;   // 1 ms apart
constexpr int FRONT_PANEL_ITEMS_ZRX32 = 8;
constexpr int FRONT_PANEL_ITEMS_ZRX16 = 4;
// A turn of the connection's build ends after the first row that ends past this: with the
// largest rows (the strips of a ZRX-64) a turn stays well below what the eye sees as a stall.
constexpr qint64 BUILD_TURN_BUDGET_NS = 12000000;
constexpr int BUILD_TURN_LOCK_WAIT_MS = 2;

// The timer of work done in turns (once): single shot with no interval, so that the next turn
// comes as soon as the events waiting meanwhile (a frame among them) are handled.
template <class Turn> void SetUpTurnTimer(QTimer& timer, cSystemManager* owner, Turn turn)
{
    if (timer.isSingleShot())
        return;
    timer.setSingleShot(true);
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, owner, turn);
}

// Patch and source types of the channel mapper that reach the strips.
constexpr int AEC_SOURCE_TYPE = AUDIO_SOURCE_AEC_OUTPUT;
constexpr int INSERT_SEND_A_SOURCE_TYPE = AUDIO_SOURCE_INPUT_INSERT_SEND_A;
constexpr int INSERT_SEND_B_SOURCE_TYPE = AUDIO_SOURCE_INPUT_INSERT_SEND_B;
constexpr int ZONE_INSERT_SEND_SOURCE_TYPE = AUDIO_SOURCE_ZONE_INSERT_SEND;
} // namespace

// ---- permanent members (construction and destruction)

void cSystemManager::CreatePermanentBackends()
{
    mInputChannelBackends = new QQmlObjectListModel<cInputChannelBackend>(this);
    mZoneChannelBackends = new QQmlObjectListModel<cZoneChannelBackend>(this);
    mGroupBackends = new QQmlObjectListModel<cGroupBackend>(this);
    mUpdaterBackend = new cUpdaterBackend(*this);
}

void cSystemManager::ReleasePermanentBackends()
{
    cSyscallMessagesPollLocker lock;
    if (mLibraryManager) {
        cLibraryManager* library = mLibraryManager;
        mLibraryManager = nullptr;
        emit libraryManagerChanged();
        library->UnregisterAndDeleteLater();
    }
    if (mXOverGraphBackend) {
        mXOverGraphBackend->UnregisterAndDeleteLater();
        mXOverGraphBackend = nullptr;
    }
    for (QObject* model : {static_cast<QObject*>(mInputChannelBackends), static_cast<QObject*>(mZoneChannelBackends),
                           static_cast<QObject*>(mGroupBackends)})
        if (model)
            model->deleteLater();
    if (mUpdaterBackend) {
        mUpdaterBackend->UnregisterAndDeleteLater();
        mUpdaterBackend = nullptr;
    }
}

// ---- accessors

QQmlObjectListModelBase* cSystemManager::inputChannelBackendsModel() const { return mInputChannelBackends; }
QQmlObjectListModelBase* cSystemManager::zoneChannelBackendsModel() const { return mZoneChannelBackends; }
QQmlObjectListModelBase* cSystemManager::groupBackendsModel() const { return mGroupBackends; }

QByteArray cSystemManager::UnitPrefix() const
{
    if (OfflineUnitExists())
        return QByteArray();
    return QByteArray(mUnitPath) + '/';
}

QList<QObject*> cSystemManager::inputChannelBackendsNoRHS() const
{
    QList<QObject*> list;
    if (mConnectionState != CONNECTED || !mInputChannelBackends)
        return list;
    for (cInputChannelBackend* backend : mInputChannelBackends->toList())
        if (backend && !backend->isStereoRHS())
            list.append(backend);
    return list;
}

QList<QObject*> cSystemManager::zoneChannelBackendsNoRHS() const
{
    QList<QObject*> list;
    if (mConnectionState != CONNECTED || !mZoneChannelBackends)
        return list;
    int const zones = numberOfZones();
    if (mZoneChannelBackends->count() < zones)
        return list;
    for (int z = 0; z < zones; ++z) {
        cZoneChannelBackend* backend = mZoneChannelBackends->at(z);
        if (backend && !backend->isStereoRHS())
            list.append(backend);
    }
    return list;
}

cInputChannelBackend* cSystemManager::inputChannelBackend(int InputChannel) const
{
    if (InputChannel < 0 || InputChannel >= std::min(mUnitNumberOfInputs, mBuiltInputs) || !mInputChannelBackends)
        return nullptr;
    return mInputChannelBackends->at(InputChannel);
}

cZoneChannelBackend* cSystemManager::zoneChannelBackend(int ZoneChannel) const
{
    if (ZoneChannel < 0 || ZoneChannel >= std::min(mUnitNumberOfMixes, mBuiltMixes) || !mZoneChannelBackends)
        return nullptr;
    return mZoneChannelBackends->at(ZoneChannel);
}

cGroupBackend* cSystemManager::groupBackend(int WhichGroup) const
{
    if (WhichGroup < 0 || WhichGroup >= NUMBER_OF_GROUPS || !mGroupBackends)
        return nullptr;
    return mGroupBackends->at(WhichGroup);
}

cZoneInputCrossBackend* cSystemManager::zoneInputCrossBackend(int ZoneChannel, int InputChannel) const
{
    if (ZoneChannel < 0 || ZoneChannel >= std::min(mUnitNumberOfMixes, mBuiltMixes) || InputChannel < 0 ||
        InputChannel >= std::min(mUnitNumberOfInputs, mBuiltInputs))
        return nullptr;
    int const index = ZoneChannel * mBuiltInputs + InputChannel;
    return index < mZoneInputCrossBackends.size() ? mZoneInputCrossBackends.at(index) : nullptr;
}

cZoneZoneCrossBackend* cSystemManager::zoneZoneCrossBackend(int ZoneToChannel, int ZoneFromChannel) const
{
    int const mixes = std::min(mUnitNumberOfMixes, mBuiltMixes);
    if (ZoneToChannel < 0 || ZoneToChannel >= mixes || ZoneFromChannel < 0 || ZoneFromChannel >= mixes)
        return nullptr;
    int const index = ZoneToChannel * mBuiltMixes + ZoneFromChannel;
    return index < mZoneZoneCrossBackends.size() ? mZoneZoneCrossBackends.at(index) : nullptr;
}

cZoneExpanderCrossBackend* cSystemManager::zoneExpanderCrossBackend(int ZoneChannel, int ExpanderChannel) const
{
    if (ZoneChannel < 0 || ZoneChannel >= std::min(mUnitNumberOfMixes, mBuiltMixes) || ExpanderChannel < 0 ||
        ExpanderChannel >= std::min(mUnitNumberOfExpanderReturns, mBuiltExpanderReturns))
        return nullptr;
    int const index = ZoneChannel * mBuiltExpanderReturns + ExpanderChannel;
    return index < mZoneExpanderCrossBackends.size() ? mZoneExpanderCrossBackends.at(index) : nullptr;
}

// ---- connection progress

void cSystemManager::ParamHubUpdateCallback()
{
    // Message-poll thread: count, raise the percent, emit only (QML gets it queued).
    qint64 const count = mHubMessagesReceived.fetch_add(1, std::memory_order_relaxed) + 1;
    int const expected = mExpectedHubMessages > 0 ? mExpectedHubMessages : 1;
    int const percent = int(std::min<qint64>(PROGRESS_HUB_MESSAGES_MAX, (PROGRESS_HUB_MESSAGES_MAX * count) / expected));
    int current = mConnectionCompletionPercent.load(std::memory_order_relaxed);
    while (percent > current) {
        if (mConnectionCompletionPercent.compare_exchange_weak(current, percent, std::memory_order_relaxed)) {
            emit connectionCompletionPercentChanged();
            break;
        }
    }
}

void cSystemManager::NotifyInputChannelLinkCompleted(cInputChannelBackend& backend)
{
    // Only the connection being made completes: a strip that links later (again, or after
    // the connection ended) changes nothing.
    if (mConnectionState != CONNECTING) {
        TRACE_DIAG("Input %d linked outside a connection attempt", backend.channelNumber());
        return;
    }
    // The strips built (a unit reporting more inputs than are built completes with the last).
    int const inputs = mBuiltInputs > 0 ? mBuiltInputs : mUnitNumberOfInputs;
    int const index = backend.channelNumber();
    if (inputs <= 0 || index < 0 || index >= inputs) {
        TRACE_ERR("Input %d linked, but the unit has %d inputs", index, inputs);
        return;
    }
    int const percent = PROGRESS_HUB_MESSAGES_MAX + std::min(31, (32 * index) / inputs);
    int current = mConnectionCompletionPercent.load(std::memory_order_relaxed);
    while (percent > current) {
        if (mConnectionCompletionPercent.compare_exchange_weak(current, percent, std::memory_order_relaxed)) {
            emit connectionCompletionPercentChanged();
            break;
        }
    }
    if (index + 1 == inputs)
        unitConnectionCompleted();
}

// ---- building

void cSystemManager::BeginStripsAndBanks()
{
    mBuildTimer.stop();
    if (mMixerHub || mPSUHub) {
        // A second build would orphan the first: take the old one down first.
        TRACE_ERR("The unit's backends exist already; they are cleared first");
        ClearModels();
    }
    QByteArray const prefix = UnitPrefix();
    // The hub parameters of a crosspoint leave room for 64 inputs and 64 mixes: a unit that
    // reports more gets 64 (more would address other crosspoints' parameters).
    int const inputs = std::max(0, std::min(mUnitNumberOfInputs, MAX_BUILT_CHANNELS));
    int const mixes = std::max(0, std::min(mUnitNumberOfMixes, MAX_BUILT_CHANNELS));
    int const returns = std::max(0, std::min(mUnitNumberOfExpanderReturns, MAX_BUILT_EXPANDER_RETURNS));
    if (inputs != mUnitNumberOfInputs || mixes != mUnitNumberOfMixes || returns != mUnitNumberOfExpanderReturns)
        TRACE_ERR("The unit reports %d inputs, %d mixes and %d expander returns; %d, %d and %d are built",
                  mUnitNumberOfInputs, mUnitNumberOfMixes, mUnitNumberOfExpanderReturns, inputs, mixes, returns);
    mBuiltInputs = inputs;
    mBuiltMixes = mixes;
    mBuiltExpanderReturns = returns;
    mBuild = sUnitBuild{prefix, inputs, mixes, returns};
    mBuildNextRow = 0;
}

bool cSystemManager::BuildRows(qint64 budgetNs)
{
    std::vector<sUnitBackendRow> const& rows = UnitBackends();
    QElapsedTimer elapsed;
    elapsed.start();
    // A turn waits only briefly for the message-poll thread, which may hold the lock for a
    // while on a busy machine: the next turn tries again, and the window goes on meanwhile.
    if (budgetNs < 0)
        SyscallMessagesPollLock();
    else if (!SyscallMessagesPollTryLock(BUILD_TURN_LOCK_WAIT_MS))
        return false;
    struct sUnlock {
        ~sUnlock() { SyscallMessagesPollUnLock(); }
    } const unlock;
    do {
        if (mBuildNextRow >= rows.size())
            break;
        sUnitBackendRow const& row = rows[mBuildNextRow++];
        if (row.make)
            row.make(*this, mBuild);
        if (row.link)
            row.link(*this, mBuild);
        if (row.publish)
            row.publish(*this);
    } while (budgetNs < 0 || elapsed.nsecsElapsed() < budgetNs);
    return mBuildNextRow >= rows.size();
}

void cSystemManager::EndStripsAndBanks()
{
    mSelectedInput = 0;
    emit selectedInputChanged();
    mSelectedGroup = 0;
    emit selectedGroupChanged();
}

void cSystemManager::CreateStripsAndBanks()
{
    BeginStripsAndBanks();
    BuildRows(-1);
    EndStripsAndBanks();
}

void cSystemManager::StartBuildingStripsAndBanks(std::function<void()> done)
{
    BeginStripsAndBanks();
    mBuildDone = std::move(done);
    mBuildGeneration = mConnectGeneration;
    SetUpTurnTimer(mBuildTimer, this, &cSystemManager::BuildTurn);
    BuildTurn();
}

void cSystemManager::BuildTurn()
{
    if (mBuildGeneration != mConnectGeneration || mConnectionState != CONNECTING) {
        mBuildDone = nullptr;
        return;
    }
    if (!BuildRows(BUILD_TURN_BUDGET_NS)) {
        mBuildTimer.start();
        return;
    }
    EndStripsAndBanks();
    std::function<void()> const done = std::move(mBuildDone);
    mBuildDone = nullptr;
    if (done)
        done();
}

void cSystemManager::unitInitialConnectionCompletedSlot()
{
    if (mPSUHub)
        disconnect(mPSUHub, &cParamHub::firstMessageReceivedSignal, this,
                   &cSystemManager::unitInitialConnectionCompletedSlot);
    DoSecondaryChannelLinking();
}

void cSystemManager::DoSecondaryChannelLinking()
{
    mLinkNextChannel = 0;
    mLinkGeneration = mConnectGeneration;
    SetUpTurnTimer(mLinkTimer, this, &cSystemManager::LinkTurn);
    LinkTurn();
}

void cSystemManager::LinkTurn()
{
    if (mLinkGeneration != mConnectGeneration)
        return;
    // Zone k, then input k, a few channels a turn; an input strip may complete the connection
    // meanwhile, which changes none of the lists walked here.
    int const count = std::max(mUnitNumberOfInputs, mUnitNumberOfMixes);
    QElapsedTimer elapsed;
    elapsed.start();
    while (mLinkNextChannel < count) {
        int const k = mLinkNextChannel++;
        if (k < mUnitNumberOfMixes)
            if (cZoneChannelBackend* zone = zoneChannelBackend(k))
                zone->becameVisible(false);
        if (k < mUnitNumberOfInputs)
            if (cInputChannelBackend* input = inputChannelBackend(k))
                input->becameVisible(false);
        if (elapsed.nsecsElapsed() >= BUILD_TURN_BUDGET_NS && mLinkNextChannel < count) {
            mLinkTimer.start();
            return;
        }
    }
}

void cSystemManager::EnableMetering()
{
    if (!mMeterRepeater)
        return;
    QByteArray const sources = ConnectedUnitPath(METERING_SOURCES_OBJECT_NAME);
    cSyscallMessagesPollLocker lock;
    mMeterRepeater->CreateAssignments(sources.constData(), 0, true);
}

void cSystemManager::unitConnectionCompleted()
{
    TRACE_DIAG("Connection successful");
    mConnectionState = CONNECTED;
    nHeapReserve::Release();

    if (mConnectedUnitName == mConnectedUnitNameOrAddress)
        UpdateLastConnected(mConnectedUnitName);
    emit lastConnectedUnitsChanged();
    emit connectedUnitNameChanged();

    cParamHubUpdateCallback* self = this;
    cParamHub::mUpdateCallback.compare_exchange_strong(self, nullptr);
    EnableMetering();

    mConnectionCompletionPercent.store(PROGRESS_COMPLETE, std::memory_order_relaxed);
    emit connectionCompletionPercentChanged();
    emit connectionStatusChanged();
    emit isRunningOfflineChanged();
    emit inputChannelBackendsNoRHSChanged();
    emit zoneChannelBackendsNoRHSChanged();
    setBusy(false);
}

// ---- patch changes

void cSystemManager::PatchSourceChangedSlot(int PatchType, int IndexNumber, int SourceType, int SourceNumber,
                                            int PriorSourceType, int PriorSourceNumber)
{
    // Indices outside the models address no backend (the accessors answer null).
    bool aecChanged = false;
    auto notifyInput = [this](int index) {
        if (cInputChannelBackend* input = inputChannelBackend(index))
            input->NotifyInsertsChanged();
    };
    auto notifyZone = [this](int index) {
        if (cZoneChannelBackend* zone = zoneChannelBackend(index))
            zone->NotifyInsertsChanged();
    };

    switch (PatchType) {
    case cChannelMapperBase::INPUT_CHANNEL_PATCH:
        if (cInputChannelBackend* input = inputChannelBackend(IndexNumber)) {
            // A notice reaches the strip two queued steps after the table took the change, so
            // one can arrive after a later change was shown: the strip shows what the table
            // holds now, never an older source the notice still carries.
            if (cChannelMapperManager* mapper = ChannelMapperManager()) {
                sAudioSource const current = mapper->GetSourceForPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH,
                                                                       static_cast<UWORD>(IndexNumber));
                SourceType = current.mSourceType;
                SourceNumber = current.mSourceNumber;
            }
            input->SetSourceFromNW(SourceType, SourceNumber);
        }
        break;
    case cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH:
    case cChannelMapperBase::INPUT_INSERT_RETURN_B_PATCH:
        notifyInput(IndexNumber);
        if (SourceType == AEC_SOURCE_TYPE || PriorSourceType == AEC_SOURCE_TYPE)
            aecChanged = true;
        break;
    case cChannelMapperBase::ZONE_INSERT_RETURN_PATCH:
        notifyZone(IndexNumber);
        break;
    default:
        break;
    }

    bool const aecPatch = PatchType == cChannelMapperBase::AEC_CHANNEL_PATCH && mAECBackend;
    if (SourceType == INSERT_SEND_A_SOURCE_TYPE || SourceType == INSERT_SEND_B_SOURCE_TYPE) {
        notifyInput(SourceNumber);
        aecChanged = aecChanged || aecPatch;
    }
    if (PriorSourceType == INSERT_SEND_A_SOURCE_TYPE || PriorSourceType == INSERT_SEND_B_SOURCE_TYPE) {
        notifyInput(PriorSourceNumber);
        aecChanged = aecChanged || aecPatch;
    }
    if (SourceType == ZONE_INSERT_SEND_SOURCE_TYPE)
        notifyZone(SourceNumber);
    if (PriorSourceType == ZONE_INSERT_SEND_SOURCE_TYPE)
        notifyZone(PriorSourceNumber);

    if (aecChanged && mAECBackend)
        mAECBackend->NotifyInsertChanged();
}

// ---- front panel

void cSystemManager::createFrontPanelBackend()
{
    if (mUnitType != nZRXUnitType::ZRX_32_TOVEMARK && mUnitType != nZRXUnitType::ZRX_16_DUNMOLE)
        return;
    if (mFrontPanelBackend)
        return;   // one at a time; the one shown stays
    cSyscallMessagesPollLocker lock;   // it registers and links network objects
    mFrontPanelBackend = new cFrontPanelBackend(*this);
    emit frontPanelBackendChanged();
}

void cSystemManager::clearFrontPanelBackend()
{
    cSyscallMessagesPollLocker lock;
    if (mFrontPanelBackend)
        mFrontPanelBackend->UnregisterAndDeleteLater();
    mFrontPanelBackend = nullptr;
    emit frontPanelBackendChanged();
}

int cSystemManager::numberOfFrontPanelSwitchesAndLEDs() const
{
    switch (mUnitType) {
    case nZRXUnitType::ZRX_32_TOVEMARK: return FRONT_PANEL_ITEMS_ZRX32;
    case nZRXUnitType::ZRX_16_DUNMOLE: return FRONT_PANEL_ITEMS_ZRX16;
    default: return 0;
    }
}

// ---- clearing

void cSystemManager::ClearModels()
{
    // A build or linking in turns stops where it is; the rows already built are retired below.
    mBuildTimer.stop();
    mLinkTimer.stop();
    mBuildDone = nullptr;
    mBuildNextRow = UnitBackends().size();
    // Let the system builder finish the links already queued (they name our objects).
    if (gSystemBuilder) {
        for (int check = 0; check < BUILDER_WAIT_CHECKS && gSystemBuilder->IsBusy(); ++check)
            QThread::msleep(1);
    }

    // No message of a hub about to go counts for a connection any more.
    cParamHubUpdateCallback* self = this;
    cParamHub::mUpdateCallback.compare_exchange_strong(self, nullptr);

    cSyscallMessagesPollLocker lock;
    if (gSystemBuilder && gSystemBuilder->IsBusy())
        TRACE_ERR("System builder still busy while the unit's backends are cleared");

    for (sUnitBackendRow const* row : UnitBackendsInRetireOrder())
        row->retire(*this);

    emit inputChannelBackendsNoRHSChanged();
    emit zoneChannelBackendsNoRHSChanged();
}
