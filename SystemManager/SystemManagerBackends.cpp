// The unit's backends: built once the user has logged in, taken down on disconnection.
//
// CreateStripsAndBanks makes every hub, driver and page backend of one connection in one pass
// under the message-poll lock; the PSU hub's first message lets the strips make their links,
// and the last input strip to link completes the connection. ClearModels retires all of it
// under the same lock. Every backend deletion is deferred.
#include "SystemManager/SystemManager.h"

#include "Common/EventLogServer.h"
#include "Common/MeteringRepeater.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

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

constexpr UWORD MIXER_HUB_PARAMETERS = 33504;
constexpr UWORD MIX_MIXER_HUB_PARAMETERS = 20480;
constexpr UWORD EXPANDER_RETURN_MIXER_HUB_PARAMETERS = 10240;
constexpr UWORD CHANNEL_NAMES_HUB_PARAMETERS = 128;
constexpr UWORD GROUP_NAMES_HUB_PARAMETERS = 64;
constexpr UWORD SOCKET_TYPE_HUB_PARAMETERS = 128;
constexpr UWORD OUTPUT_POLARITY_HUB_PARAMETERS = 268;
constexpr UWORD DELAY_SETTINGS_HUB_PARAMETERS = 4;
constexpr UWORD PRIORITY_DUCKER_HUB_PARAMETERS = 448;
constexpr UWORD PSU_HUB_PARAMETERS = 2;

constexpr UWORD ASSIGN_PARAMETER_BASE = 0x5000;
constexpr UWORD SOCKET_TYPE_COUNT = 128;
constexpr int LOCAL_OUTPUT_POLARITIES = 12;
constexpr UWORD MIROBUS_POLARITY_FIRST = 4108;
constexpr UWORD IO_PORT_POLARITY_FIRST = 4236;
constexpr UWORD PORT_POLARITY_COUNT = 128;
constexpr UWORD METER_REPEATER_SETTINGS_FIRST = 5587;   // attack, decay, peak hold, peak reset
constexpr UWORD METER_REPEATER_SETTINGS_LAST = 5590;
constexpr UWORD DELAY_TEMPERATURE_MIN = 27648;
constexpr UWORD DELAY_TEMPERATURE_MAX = 43008;
constexpr UBYTE SWITCH_POLL_DIVISOR = 50;
constexpr int GPIO_CONTROLLER_TYPE = 4;
constexpr int TAVLEX_LOCATION_UNIT = 0;
constexpr int FRONT_PANEL_ITEMS_ZRX32 = 8;
constexpr int FRONT_PANEL_ITEMS_ZRX16 = 4;

// Patch and source types of the channel mapper that reach the strips.
constexpr int AEC_SOURCE_TYPE = AUDIO_SOURCE_AEC_OUTPUT;
constexpr int INSERT_SEND_A_SOURCE_TYPE = AUDIO_SOURCE_INPUT_INSERT_SEND_A;
constexpr int INSERT_SEND_B_SOURCE_TYPE = AUDIO_SOURCE_INPUT_INSERT_SEND_B;
constexpr int ZONE_INSERT_SEND_SOURCE_TYPE = AUDIO_SOURCE_ZONE_INSERT_SEND;

char const* const UNIT_NAMES_MANAGERS[3] = {"Input Channel Name Colour Manager", "Zone Channel Name Colour Manager",
                                            "Group Channel Name Colour Manager"};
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

void cSystemManager::CreateStripsAndBanks()
{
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

    {
        cSyscallMessagesPollLocker lock;

        // 1, 2
        mCopyResetBackend = new cCopyResetBackend("SM Copy Reset", *this);
        QQmlEngine::setObjectOwnership(mCopyResetBackend, QQmlEngine::CppOwnership);
        emit copyResetBackendChanged();
        mDateTimeManager = new cDateTimeUIManager(*this);
        emit dateTimeManagerChanged();

        // 3: the meter repeater and its ballistics settings, shared with the unit's repeater.
        mMeterRepeater = new cMeteringRepeaterBase(METERING_REPEATER_APP_NAME, true, prefix.constData(),
                                                   static_cast<UBYTE>(inputs), static_cast<UBYTE>(mixes));
        if (gSystemBuilder) {
            QByteArray const unitRepeater = ConnectedUnitPath(METERING_REPEATER_UNIT_NAME);
            for (UWORD p = METER_REPEATER_SETTINGS_FIRST; p <= METER_REPEATER_SETTINGS_LAST; ++p) {
                sParameterLinkingCommand command(unitRepeater.constData(), p, METERING_REPEATER_APP_NAME, p,
                                                 p != METER_REPEATER_SETTINGS_LAST, false, false);
                gSystemBuilder->AddLinkCommandToList(command, true);
            }
        }

        // 4, 5, 6
        mIPCHub = new cIPCStatusHub(*this);
        emit ipcHubChanged();
        mInternalGPIOManager = new cIPCUnitManager(*this, "SM Internal GPIO Manager", GPIO_CONTROLLER_TYPE);
        emit internalGPIOManagerChanged();
        mIPCPopoutManager = new cIPCPopoutManager(prefix.constData(), this);
        emit ipcPopoutManagerChanged();

        // 7
        mAudioPlaybackBackend = new cAudioPlaybackBackend(*this);
        connect(mAudioPlaybackBackend, &cAudioPlaybackBackend::downloadAllAudioFailed, this,
                &cSystemManager::writeConfigAfterAudioDownloadError);
        connect(mAudioPlaybackBackend, &cAudioPlaybackBackend::downloadAllAudioComplete, this,
                &cSystemManager::writeConfigAfterAudioDownloadComplete);
        connect(mAudioPlaybackBackend, &cAudioPlaybackBackend::downloadAllAudioProgressChanged, this,
                &cSystemManager::configProgressChanged);
        emit audioPlaybackBackendChanged();

        // 8
        mCustomControllerConfigClient = new cCustomControllerConfigTransferClient(*this);
        connect(mCustomControllerConfigClient, &cCustomControllerConfigTransferClient::downloadError, this,
                &cSystemManager::writeConfigAfterCustomControllerConfigDownloadError);
        connect(mCustomControllerConfigClient, &cCustomControllerConfigTransferClient::downloadComplete, this,
                &cSystemManager::writeConfigAfterCustomControllerConfigDownloadComplete);
        connect(mCustomControllerConfigClient, &cCustomControllerConfigTransferClient::uploadError, this,
                &cSystemManager::restoreConfigAfterCustomControllerConfigUploadError);
        connect(mCustomControllerConfigClient, &cCustomControllerConfigTransferClient::uploadComplete, this,
                &cSystemManager::restoreConfigAfterCustomControllerConfigUploadComplete);
        connect(mCustomControllerConfigClient, &cCustomControllerConfigTransferClient::progressChanged, this,
                &cSystemManager::configProgressChanged);

        // 9, 10, 11
        mSceneManager = new cSceneManagerBackend(*this);
        QQmlEngine::setObjectOwnership(mSceneManager, QQmlEngine::CppOwnership);
        emit sceneManagerChanged();
        mScheduledEventsManager = new cScheduledEventsManagerBackend(*this);
        QQmlEngine::setObjectOwnership(mScheduledEventsManager, QQmlEngine::CppOwnership);
        emit scheduledEventsManagerChanged();
        mEmailNotificationBackend = new cEmailNotificationBackend(*this);
        emit emailNotificationBackendChanged();

        // 12: a network unit's event log (the offline unit's log is this process's own).
        if (!OfflineUnitExists() && mEventLogs)
            mEventLogs->CreateUnitClient(QString::fromLatin1(mUnitPath));

        // 13, 14 and the assign switch of every input in every mix.
        mMixerHub = new cParamHub("SM Mixer Hub", ConnectedUnitPath("Mixer"), MIXER_HUB_PARAMETERS);
        mMixMixerHub = new cParamHub("SM Mix Mixer Hub", ConnectedUnitPath("Mix Mixer"), MIX_MIXER_HUB_PARAMETERS);
        for (int z = 0; z < mixes; ++z)
            for (int i = 0; i < inputs; ++i)
                mMixerHub->BoolDriverForParam(static_cast<UWORD>(ASSIGN_PARAMETER_BASE + i * 64 + z));

        // 15 - 19: the names hubs get their targets once the strips exist (24).
        mExpRetMixerHub = new cParamHub("SM ExpRet Mixer Hub", ConnectedUnitPath("Expander Return Mixer"),
                                        EXPANDER_RETURN_MIXER_HUB_PARAMETERS);
        mAssignsHub = new cAssignsHub(*this);
        mInputNamesHub = new cParamHub("SM Input Names and Colours", nullptr, CHANNEL_NAMES_HUB_PARAMETERS);
        mZoneNamesHub = new cParamHub("SM Zone Names and Colours", nullptr, CHANNEL_NAMES_HUB_PARAMETERS);
        mGroupNamesHub = new cParamHub("SM Group Names and Colours", nullptr, GROUP_NAMES_HUB_PARAMETERS);

        // 20
        mSocketTypeHub = new cParamHub("SM PortB Socket Type", ConnectedUnitPath("Port B Socket Type"),
                                       SOCKET_TYPE_HUB_PARAMETERS);
        for (UWORD n = 0; n < SOCKET_TYPE_COUNT; ++n)
            mSocketTypeHub->UBYTEDriverForParam(static_cast<UWORD>(PARAMETER_BASE + n));

        // 21: local outputs, then Mirobus and I/O-port outputs.
        mOutputPolarityHub = new cParamHub("SM Output Polarity", ConnectedUnitPath("Output Socket Polarity"),
                                           OUTPUT_POLARITY_HUB_PARAMETERS);
        int const localOutputs = std::max(0, std::min(mUnitNumberOfLocalOutputs, LOCAL_OUTPUT_POLARITIES));
        for (int n = 0; n < localOutputs; ++n)
            mOutputPolarityHub->BoolDriverForParam(static_cast<UWORD>(PARAMETER_BASE + n));
        for (UWORD n = 0; n < PORT_POLARITY_COUNT; ++n)
            mOutputPolarityHub->BoolDriverForParam(static_cast<UWORD>(MIROBUS_POLARITY_FIRST + n));
        for (UWORD n = 0; n < PORT_POLARITY_COUNT; ++n)
            mOutputPolarityHub->BoolDriverForParam(static_cast<UWORD>(IO_PORT_POLARITY_FIRST + n));

        // 22, 23
        mClockSourceSelectorDriver = new cQtIntegerSwitchDriver("SM Clock Source Selector", SWITCH_POLL_DIVISOR, true,
                                                                nullptr);
        mClockSourceSelectorDriver->Link(ConnectedUnitPath("Audio Clock Source"), PARAMETER_BASE, 0, 1, true);
        emit clockSourceSelectorDriverChanged();
        mAudioSyncLockDriver = new cQtBooleanSwitchDriver("SM Audio Sync Lock", SWITCH_POLL_DIVISOR, true, nullptr);
        mAudioSyncLockDriver->Link(ConnectedUnitPath("PLL Locked"), PARAMETER_BASE, 0, 1, true);
        emit audioSyncLockDriverChanged();

        // 24, 25, 26
        mSignalGeneratorBackend = new cSignalGeneratorBackend(*this);
        emit signalGeneratorBackendChanged();
        mSceneCrossfadeBackend = new cSceneCrossfadeBackend(*this);
        emit sceneCrossfadeBackendChanged();
        mChannelMapperManager = new cChannelMapperManager(*this);

        // 27
        mDelaySettingsHub = new cParamHub("SM DELAY SETTINGS HUB", ConnectedUnitPath("Delay Settings"),
                                          DELAY_SETTINGS_HUB_PARAMETERS);
        mDelaySettingsUnitInputDriver = mDelaySettingsHub->UBYTEDriverForParam(PARAMETER_BASE + 0);
        mDelaySettingsUnitZoneDriver = mDelaySettingsHub->UBYTEDriverForParam(PARAMETER_BASE + 1);
        mDelaySettingsUnitXOverDriver = mDelaySettingsHub->UBYTEDriverForParam(PARAMETER_BASE + 2);
        mDelaySettingsTemperatureDriver = mDelaySettingsHub->CCDriverForParam(
            PARAMETER_BASE + 3, DELAY_TEMPERATURE_MIN, DELAY_TEMPERATURE_MAX, false, false);
        emit delaySettingsUnitInputDriverChanged();
        emit delaySettingsUnitZoneDriverChanged();
        emit delaySettingsUnitXOverDriverChanged();
        emit delaySettingsTemperatureDriverChanged();

        // 28, 29
        mPriorityDuckerHub = new cParamHub("SM Priority Ducker Hub", ConnectedUnitPath("Multi Priority Ducker"),
                                           PRIORITY_DUCKER_HUB_PARAMETERS);
        mMonitoringObject = new cMonitoringNetObject(*this);
        connect(mMonitoringObject, &cMonitoringNetObject::monitorPointChangedSignal, this,
                &cSystemManager::monitorPointInfoChanged);
        emit monitorPointInfoChanged();

        // 30 - 32
        mChromaticMeterBackend = new cChromaticMeterBackend(*this);
        emit chromaticMeterBackendChanged();
        mVevMIDIBackend = new cSSLMIDIBackend(*this);
        emit vevMIDIBackendChanged();
        mPortBBackend = new cPortBBackend(*this);
        mPortBBackend->Link();
        emit portBBackendChanged();

        // 33: the expander status of the 64-channel unit's own port.
        if (mUnitType == nZRXUnitType::ZRX_64_BRINDLET)
            mTavlexStatusBackendUnit = new cTavlexStatusBackend(*this, TAVLEX_LOCATION_UNIT, "SM TAVLEX BACKEND UNIT",
                                                                ConnectedUnitPath("YK Net Object"));
        emit tavlexStatusBackendUnitChanged();

        // 34, 35
        mRTABackend = new cRTABackend(*this);
        emit rtaBackendChanged();
        mChannelStatusBackend = new cChannelStatusBackend(*this);

        // 36: the input strips, each right half knowing its left.
        QList<cInputChannelBackend*> inputStrips;
        inputStrips.reserve(inputs);
        for (int i = 0; i < inputs; ++i)
            inputStrips.append(new cInputChannelBackend(*this, i, (i % 2 == 1) ? inputStrips.at(i - 1) : nullptr));
        mInputChannelBackends->append(inputStrips);
        for (cInputChannelBackend* strip : qAsConst(inputStrips)) {
            strip->InitialiseSource();
            connect(strip, &cInputChannelBackend::nameChanged, this,
                    &cSystemManager::anyChannelChangedNameOrStereoStatusSlot);
        }

        // 37 - 40
        mAMMManagerBackend = new cAMMManagerBackend(*this);
        emit ammManagerBackendChanged();
        mDirectOutFormBackend = new cDirectOutFormBackend(prefix.constData(), this);
        emit directOutFormBackendChanged();
        if (mUnitNumberOfAECChannels > 0) {
            mAECBackend = new cAECBackend(*this);
            emit aecBackendChanged();
        }
        mMeteringBallisticsBackend = new cMeteringBallisticsBackend(*this);
        emit meteringBallisticsBackendChanged();

        // 41: the zone strips.
        QList<cZoneChannelBackend*> zoneStrips;
        zoneStrips.reserve(mixes);
        for (int z = 0; z < mixes; ++z)
            zoneStrips.append(new cZoneChannelBackend(*this, z, (z % 2 == 1) ? zoneStrips.at(z - 1) : nullptr));
        mZoneChannelBackends->append(zoneStrips);
        for (cZoneChannelBackend* strip : qAsConst(zoneStrips))
            connect(strip, &cZoneChannelBackend::nameChanged, this,
                    &cSystemManager::anyChannelChangedNameOrStereoStatusSlot);

        // 42: input-to-zone crosspoints, zone-major.
        mZoneInputCrossBackends.reserve(mixes * inputs);
        for (int z = 0; z < mixes; ++z)
            for (int i = 0; i < inputs; ++i) {
                cZoneInputCrossBackend* zonePairLeft =
                    (z % 2 == 1) ? mZoneInputCrossBackends.at((z - 1) * inputs + i) : nullptr;
                cZoneInputCrossBackend* inputPairLeft =
                    (i % 2 == 1) ? mZoneInputCrossBackends.at(z * inputs + i - 1) : nullptr;
                mZoneInputCrossBackends.append(new cZoneInputCrossBackend(
                    *this, z, i, zonePairLeft, inputPairLeft, inputStrips.at(i), zoneStrips.at(z)));
            }

        // 43
        QList<cGroupBackend*> groups;
        for (int g = 0; g < NUMBER_OF_GROUPS; ++g)
            groups.append(new cGroupBackend(*this, g));
        mGroupBackends->append(groups);

        // 44: names and colours from the unit's managers (no old links to remove).
        mInputNamesHub->Retarget(ConnectedUnitPath(UNIT_NAMES_MANAGERS[0]), true);
        mZoneNamesHub->Retarget(ConnectedUnitPath(UNIT_NAMES_MANAGERS[1]), true);
        mGroupNamesHub->Retarget(ConnectedUnitPath(UNIT_NAMES_MANAGERS[2]), true);

        // 45: zone-to-zone and zone-to-expander-return crosspoints.
        mZoneZoneCrossBackends.reserve(mixes * mixes);
        for (int a = 0; a < mixes; ++a)
            for (int b = 0; b < mixes; ++b)
                mZoneZoneCrossBackends.append(new cZoneZoneCrossBackend(*this, a, b));
        mZoneExpanderCrossBackends.reserve(mixes * returns);
        for (int z = 0; z < mixes; ++z)
            for (int r = 0; r < returns; ++r)
                mZoneExpanderCrossBackends.append(new cZoneExpanderCrossBackend(*this, z, r));

        // 46
        for (cInputChannelBackend* strip : qAsConst(inputStrips))
            strip->SetCrosspointBackends();
        for (cZoneChannelBackend* strip : qAsConst(zoneStrips))
            strip->SetCrosspointBackends();

        // 47
        mIOGrid = new cIOGridBackend(*this);
        emit ioGridChanged();
        mAssignGrid = new cAssignGridBackend(*this);
        emit assignGridChanged();

        // 48: the PSU hub's first message shows that the unit answers the links.
        mPSUHub = new cParamHub("SM PSUStatus Hub", ConnectedUnitPath("Unit PSU Status Monitor"), PSU_HUB_PARAMETERS);
        mPSUHub->RequestSignalOnFirstMessage(0);
        mPSU1Driver = mPSUHub->BoolDriverForParam(PARAMETER_BASE + 0);
        mPSU2Driver = mPSUHub->BoolDriverForParam(PARAMETER_BASE + 1);
        if (mPSU1Driver)
            connect(mPSU1Driver, &cParamHubBoolDriver::valueChanged, this, &cSystemManager::psu1GoodChanged);
        if (mPSU2Driver)
            connect(mPSU2Driver, &cParamHubBoolDriver::valueChanged, this, &cSystemManager::psu2GoodChanged);
        connect(mPSUHub, &cParamHub::firstMessageReceivedSignal, this,
                &cSystemManager::unitInitialConnectionCompletedSlot);
    }

    mSelectedInput = 0;
    emit selectedInputChanged();
    mSelectedGroup = 0;
    emit selectedGroupChanged();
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
    // Zone k, then input k; an input strip may complete the connection meanwhile, which
    // changes none of the lists walked here.
    int const count = std::max(mUnitNumberOfInputs, mUnitNumberOfMixes);
    for (int k = 0; k < count; ++k) {
        if (k < mUnitNumberOfMixes)
            if (cZoneChannelBackend* zone = zoneChannelBackend(k))
                zone->becameVisible(false);
        if (k < mUnitNumberOfInputs)
            if (cInputChannelBackend* input = inputChannelBackend(k))
                input->becameVisible(false);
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
        if (cInputChannelBackend* input = inputChannelBackend(IndexNumber))
            input->SetSourceFromNW(SourceType, SourceNumber);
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

namespace
{
// Retires a backend (when there is one) and forgets it.
template <class T> bool Retire(T*& member)
{
    if (!member)
        return false;
    T* backend = member;
    member = nullptr;
    backend->UnregisterAndDeleteLater();
    return true;
}

template <class T> void DeleteAll(QList<T*>& list)
{
    for (T* item : qAsConst(list))
        if (item)
            item->deleteLater();
    list.clear();
}
} // namespace

void cSystemManager::ClearModels()
{
    // 1: let the system builder finish the links already queued (they name our objects).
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

    // 2
    if (Retire(mFrontPanelBackend))
        emit frontPanelBackendChanged();
    Retire(mCustomControllerConfigClient);
    Retire(mChannelStatusBackend);
    if (Retire(mAMMManagerBackend))
        emit ammManagerBackendChanged();
    if (mAECBackend) {
        cAECBackend* aec = mAECBackend;
        mAECBackend = nullptr;
        aec->UnregisterAndDeleteLater();
        aec->deleteLater();
        emit aecBackendChanged();
    }
    if (mDirectOutFormBackend) {
        cDirectOutFormBackend* directOut = mDirectOutFormBackend;
        mDirectOutFormBackend = nullptr;
        directOut->DestroyDrivers();
        directOut->deleteLater();
        emit directOutFormBackendChanged();
    }
    if (Retire(mRTABackend))
        emit rtaBackendChanged();
    if (Retire(mTavlexStatusBackendUnit))
        emit tavlexStatusBackendUnitChanged();
    if (Retire(mPortBBackend))
        emit portBBackendChanged();
    if (Retire(mVevMIDIBackend))
        emit vevMIDIBackendChanged();
    if (Retire(mEmailNotificationBackend))
        emit emailNotificationBackendChanged();
    if (Retire(mMeteringBallisticsBackend))
        emit meteringBallisticsBackendChanged();
    if (Retire(mChromaticMeterBackend))
        emit chromaticMeterBackendChanged();

    // 3
    if (mMonitoringObject) {
        cMonitoringNetObject* monitoring = mMonitoringObject;
        mMonitoringObject = nullptr;
        emit monitorPointInfoChanged();
        monitoring->UnregisterAndDeleteLater();
    }

    // 4
    if (mDelaySettingsUnitInputDriver || mDelaySettingsUnitZoneDriver || mDelaySettingsUnitXOverDriver ||
        mDelaySettingsTemperatureDriver) {
        mDelaySettingsUnitInputDriver = nullptr;
        mDelaySettingsUnitZoneDriver = nullptr;
        mDelaySettingsUnitXOverDriver = nullptr;
        mDelaySettingsTemperatureDriver = nullptr;
        emit delaySettingsUnitInputDriverChanged();
        emit delaySettingsUnitZoneDriverChanged();
        emit delaySettingsUnitXOverDriverChanged();
        emit delaySettingsTemperatureDriverChanged();
    }
    Retire(mDelaySettingsHub);
    Retire(mPriorityDuckerHub);

    // 5
    if (mIPCHub) {
        cIPCStatusHub* hub = mIPCHub;
        mIPCHub = nullptr;
        emit ipcHubChanged();
        hub->UnregisterAndDeleteLater();
    }
    if (mInternalGPIOManager) {
        cIPCUnitManager* gpio = mInternalGPIOManager;
        mInternalGPIOManager = nullptr;
        emit internalGPIOManagerChanged();
        gpio->UnregisterAndDeleteLater();
    }
    if (mIPCPopoutManager) {
        cIPCPopoutManager* popout = mIPCPopoutManager;
        popout->DestroySims();
        mIPCPopoutManager = nullptr;
        emit ipcPopoutManagerChanged();
        popout->deleteLater();
    }

    // 6
    mPSU1Driver = nullptr;
    mPSU2Driver = nullptr;
    Retire(mMixerHub);
    Retire(mMixMixerHub);
    Retire(mPSUHub);
    Retire(mExpRetMixerHub);

    // 7
    if (mAudioPlaybackBackend) {
        cAudioPlaybackBackend* playback = mAudioPlaybackBackend;
        mAudioPlaybackBackend = nullptr;
        emit audioPlaybackBackendChanged();
        playback->UnregisterAndDeleteLater();
    }
    if (mSceneManager) {
        cSceneManagerBackend* scenes = mSceneManager;
        mSceneManager = nullptr;
        emit sceneManagerChanged();
        scenes->UnregisterAndDeleteLater();
    }
    if (mScheduledEventsManager) {
        cScheduledEventsManagerBackend* events = mScheduledEventsManager;
        mScheduledEventsManager = nullptr;
        emit scheduledEventsManagerChanged();
        events->UnregisterAndDeleteLater();
    }
    if (mEventLogs)
        mEventLogs->ReleaseUnitClient();
    if (mDateTimeManager) {
        cDateTimeUIManager* dateTime = mDateTimeManager;
        mDateTimeManager = nullptr;
        emit dateTimeManagerChanged();
        dateTime->UnregisterAndDeleteLater();
    }

    // 8
    delete mMeterRepeater;
    mMeterRepeater = nullptr;

    // 9
    if (mClockSourceSelectorDriver) {
        cQtIntegerSwitchDriver* clock = mClockSourceSelectorDriver;
        mClockSourceSelectorDriver = nullptr;
        emit clockSourceSelectorDriverChanged();
        clock->DestroyDriver();
        clock->deleteLater();
    }
    if (mAudioSyncLockDriver) {
        cQtBooleanSwitchDriver* lockDriver = mAudioSyncLockDriver;
        mAudioSyncLockDriver = nullptr;
        emit audioSyncLockDriverChanged();
        lockDriver->DestroyDriver();
        lockDriver->deleteLater();
    }
    if (mSignalGeneratorBackend) {
        cSignalGeneratorBackend* generator = mSignalGeneratorBackend;
        mSignalGeneratorBackend = nullptr;
        emit signalGeneratorBackendChanged();
        generator->UnregisterAndDeleteLater();
    }
    if (mSceneCrossfadeBackend) {
        cSceneCrossfadeBackend* crossfade = mSceneCrossfadeBackend;
        mSceneCrossfadeBackend = nullptr;
        emit sceneCrossfadeBackendChanged();
        crossfade->UnregisterAndDeleteLater();
    }

    // 10
    Retire(mInputNamesHub);
    Retire(mZoneNamesHub);
    Retire(mGroupNamesHub);
    Retire(mSocketTypeHub);
    Retire(mOutputPolarityHub);

    // 11: strips and crosspoints (the models let their items go deferred as well).
    if (mInputChannelBackends) {
        for (cInputChannelBackend* strip : mInputChannelBackends->toList())
            if (strip)
                strip->deleteLater();
        mInputChannelBackends->clear();
    }
    if (mZoneChannelBackends) {
        for (cZoneChannelBackend* strip : mZoneChannelBackends->toList())
            if (strip)
                strip->deleteLater();
        mZoneChannelBackends->clear();
    }
    DeleteAll(mZoneInputCrossBackends);
    if (mGroupBackends) {
        for (cGroupBackend* group : mGroupBackends->toList())
            if (group)
                group->deleteLater();
        mGroupBackends->clear();
    }
    DeleteAll(mZoneZoneCrossBackends);
    DeleteAll(mZoneExpanderCrossBackends);
    mBuiltInputs = 0;
    mBuiltMixes = 0;
    mBuiltExpanderReturns = 0;

    // 12
    Retire(mChannelMapperManager);
    if (mIOGrid) {
        cIOGridBackend* grid = mIOGrid;
        mIOGrid = nullptr;
        emit ioGridChanged();
        grid->UnregisterAndDeleteLater();
        grid->deleteLater();
    }
    if (mAssignGrid) {
        cAssignGridBackend* grid = mAssignGrid;
        mAssignGrid = nullptr;
        emit assignGridChanged();
        grid->deleteLater();
    }
    Retire(mAssignsHub);

    // 13
    if (Retire(mCopyResetBackend))
        emit copyResetBackendChanged();

    // 14
    emit inputChannelBackendsNoRHSChanged();
    emit zoneChannelBackendsNoRHSChanged();
}
