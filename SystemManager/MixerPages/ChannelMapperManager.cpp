/*
 * Checks and stores patch requests, sends the changed table to the unit, and brings the local
 * tables back in line with the unit's status record. A local patch and an incoming table both lead
 * to a status request; its answer arrives in EntrypointMessage and is written by ApplyUnitStatus.
 * Changed entries leave through SourceChanged, whose queued signal leads to the per-entry signal,
 * the zone strip notifications and the delayed combined signal. The label functions read the same
 * tables to tell what feeds a point and where a source goes.
 */
#include "SystemManager/MixerPages/ChannelMapperManager.h"

#include "SystemManager/SourceLabels.h"
#include "SystemManager/MixerPages/MixerPagesBackends.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "UnitFirmware/Core/ProcessingObject.h"

#include <QTimer>

namespace
{
// The tables in the order of the unit's status record.
constexpr int STATUS_TABLE_ORDER[cChannelMapperBase::NUMBER_OF_PATCH_TYPES] = {
    cChannelMapperBase::INPUT_CHANNEL_PATCH,         cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH,
    cChannelMapperBase::INPUT_INSERT_RETURN_B_PATCH, cChannelMapperBase::ZONE_INSERT_RETURN_PATCH,
    cChannelMapperBase::LOCAL_OUTPUT_PATCH,          cChannelMapperBase::IMX6_INPUT_PATCH,
    cChannelMapperBase::IO_PORT_OUTPUT_PATCH,        cChannelMapperBase::MIROBUS_OUTPUT_PATCH,
    cChannelMapperBase::AEC_CHANNEL_PATCH,
};

// The patch types that assignmentsForSource scans, in the order of their labels.
constexpr cChannelMapperBase::ePatchType ASSIGNMENT_SCAN_ORDER[] = {
    cChannelMapperBase::INPUT_CHANNEL_PATCH,         cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH,
    cChannelMapperBase::INPUT_INSERT_RETURN_B_PATCH, cChannelMapperBase::ZONE_INSERT_RETURN_PATCH,
    cChannelMapperBase::LOCAL_OUTPUT_PATCH,          cChannelMapperBase::MIROBUS_OUTPUT_PATCH,
    cChannelMapperBase::IO_PORT_OUTPUT_PATCH,        cChannelMapperBase::IMX6_INPUT_PATCH,
};

// SourceBound has a case for each of these 15 types. A new source type needs both a higher count
// here and a case there, or SetSourceForPatch refuses it.
constexpr int NUMBER_OF_SOURCE_TYPES = 15;
constexpr int PLAYBACK_CHANNELS = 4;
constexpr int SIGNAL_GENERATOR_CHANNELS = 8;
constexpr int MONITOR_CHANNELS = 2;
constexpr int IO_PORT_INPUTS = 128;
constexpr int MIROBUS_INPUTS = 128;
constexpr int STATUS_VERSION_64 = 1;   // the 64-channel unit's record, without counts
constexpr int STATUS_VERSION = 2;
} // namespace

// The table sizes are set here from the unit's input and mix counts, each narrowed to a byte.
// Later code checks indexes against GetNumberOfEntries, not against the system manager's current
// counts.
cChannelMapperManager::cChannelMapperManager(cSystemManager& systemManager)
    : cQObjectCppOwned(nullptr),
      cChannelMapperDiscovery(CHANNEL_MAPPER_MANAGER_NAME, systemManager.ConnectedUnitPath(CHANNEL_MAPPER_OBJECT_NAME),
                              static_cast<UBYTE>(systemManager.unitNumberOfInputs()),
                              static_cast<UBYTE>(systemManager.unitNumberOfMixes())),
      mSystemManager(&systemManager)
{
    setObjectName(QString::fromLatin1(CHANNEL_MAPPER_MANAGER_NAME));
    // SourceChangedSlot emits PatchSourceChanged, so the system manager hears of a change one
    // queued step after this object has handled it.
    connect(this, &cChannelMapperManager::PatchSourceChanged, &systemManager, &cSystemManager::PatchSourceChangedSlot,
            Qt::QueuedConnection);
    connect(this, &cChannelMapperManager::SourceChangedSignal, this, &cChannelMapperManager::SourceChangedSlot,
            Qt::QueuedConnection);
    // anyChangesSlot follows both signals, so one changed entry reaches it twice; mChangesPending
    // folds calls made during the wait into one timer.
    connect(this, &cChannelMapperManager::PatchSourceChanged, this, &cChannelMapperManager::anyChangesSlot,
            Qt::QueuedConnection);
    connect(this, &cChannelMapperManager::SourceChangedSignal, this, &cChannelMapperManager::anyChangesSlot,
            Qt::QueuedConnection);
}

cChannelMapperManager::~cChannelMapperManager()
{
    // Unregistering while the derived part is still whole keeps messages from reaching a
    // half-destroyed object; the lock holds off the message-poll thread meanwhile.
    cSyscallMessagesPollLocker lock;
    Unregister();
}

void cChannelMapperManager::UnregisterAndDeleteLater()
{
    {
        // The inner scope releases the lock before deleteLater. The destructor unregisters once
        // more, so Unregister has to accept a second call.
        cSyscallMessagesPollLocker lock;
        Unregister();
    }
    deleteLater();
}

// ---- bounds

long cChannelMapperManager::SourceBound(int sourceType) const
{
    switch (sourceType) {
    case AUDIO_SOURCE_LOCAL_INPUT: return mSystemManager->unitNumberOfMicPres();
    // The empty source has a single valid number, 0.
    case AUDIO_SOURCE_NONE: return 1;
    case AUDIO_SOURCE_MIXER_OUTPUT:
    case AUDIO_SOURCE_ZONE_OUTPUT:
    case AUDIO_SOURCE_ZONE_INSERT_SEND: return mSystemManager->unitNumberOfMixes();
    case AUDIO_SOURCE_INPUT_DIRECT_OUTPUT:
    case AUDIO_SOURCE_INPUT_INSERT_SEND_A:
    case AUDIO_SOURCE_INPUT_INSERT_SEND_B: return mSystemManager->unitNumberOfInputs();
    case AUDIO_SOURCE_PLAYBACK: return PLAYBACK_CHANNELS;
    case AUDIO_SOURCE_SIGNAL_GENERATOR: return SIGNAL_GENERATOR_CHANNELS;
    case AUDIO_SOURCE_AEC_OUTPUT: return AEC_CHANNEL_ENTRIES;
    case AUDIO_SOURCE_IO_PORT_INPUT: return IO_PORT_INPUTS;
    case AUDIO_SOURCE_MIROBUS_INPUT: return MIROBUS_INPUTS;
    // Zone 3, way 2 is 3 x 256 + 2 = 770. The bound is one above the largest 16-bit number, which
    // is why bounds are handled as long.
    case AUDIO_SOURCE_ZONE_XOVER_OUTPUT: return 0x10000L;   // zone x 256 + way: any channel word
    case AUDIO_SOURCE_MONITOR_OUTPUT: return MONITOR_CHANNELS;
    default: return -1;
    }
}

// ---- patching

bool cChannelMapperManager::SetSourceForPatch(ePatchType patchType, UWORD index, sAudioSource source)
{
    // All checks come before the lock and the first write, so a refused request leaves the tables,
    // the unit and the listeners untouched.
    int const sourceType = static_cast<int>(source.mSourceType);
    long const bound = SourceBound(sourceType);
    if (sourceType < 0 || sourceType >= NUMBER_OF_SOURCE_TYPES || bound < 0) {
        TRACE_ERR("Unknown SourceType");
        return false;
    }
    if (long(source.mSourceNumber) >= bound) {
        TRACE_ERR("SourceNumber out-of-bounds (max %d, value %d, type %d)", int(bound), int(source.mSourceNumber),
                  sourceType);
        return false;
    }
    int const type = static_cast<int>(patchType);
    if (type < 0 || type >= NUMBER_OF_PATCH_TYPES) {
        TRACE_ERR("Unknown Patch Type %d", type);
        return false;
    }
    if (index >= GetNumberOfEntries(type)) {
        TRACE_ERR("Patch point %d out-of-bounds for patch type %d (%d entries)", int(index), type,
                  int(GetNumberOfEntries(type)));
        return false;
    }

    // The right half of a stereo input pair follows its left half, one channel on; the
    // empty source and the signal generators feed both halves alike.
    bool patchPartner = false;
    // The plain copy already suits the empty source and the signal generators; for other types the
    // number moves on by one below.
    sAudioSource partnerSource = source;
    // The partner is the next table entry, so the table must reach at least one past index.
    if (type == INPUT_CHANNEL_PATCH && index + 1 < GetNumberOfEntries(type)) {
        cSystemManagerMixerConfigurationDiscovery const* configuration = mSystemManager->MixerConfigurationHub();
        if (configuration && configuration->IsInputStereoLeft(index)) {
            patchPartner = true;
            if (source.mSourceType != AUDIO_SOURCE_NONE && source.mSourceType != AUDIO_SOURCE_SIGNAL_GENERATOR) {
                // With 12 microphone inputs, source 10 on the left puts 11 on the right. Source 11
                // would need 12, which is out of bounds: the left half is still patched and the
                // right keeps its source.
                long const partnerNumber = long(source.mSourceNumber) + 1;
                if (partnerNumber >= bound) {
                    // The left half takes the type's last channel: there is none for the right.
                    TRACE_ERR("Stereo partner of input %d keeps its source: type %d has no channel %d", int(index) + 2,
                              sourceType, int(partnerNumber));
                    patchPartner = false;
                } else {
                    partnerSource.mSourceNumber = static_cast<UWORD>(partnerNumber);
                }
            }
        }
    }

    // Held until the return, so that storing, sending and asking for the status are one step and
    // no incoming table can slip in between.
    cSyscallMessagesPollLocker lock;
    sAudioSource* table = Table(type);
    if (!table)
        return false;
    // The prior sources are saved before they are overwritten because the report carries old and
    // new: a zone that loses a patch point must be told too.
    sAudioSource const prior = table[index];
    table[index] = source;
    sAudioSource partnerPrior;
    if (patchPartner) {
        partnerPrior = table[index + 1];
        table[index + 1] = partnerSource;
    }
    UWORD const method = MethodForPatchType(type);
    // The message carries the whole table, so both halves of a pair must be stored before this
    // call.
    SendNewPatch(method, table, GetNumberOfEntries(type));
    // The unit does not echo a patch to its sender, and may have refused it.
    RequestUnitStatusFor(method);
    // Reported without comparing old and new, so patching the same source again is reported too.
    // If the unit refused the patch, ApplyUnitStatus later reports the way back as a further
    // change.
    SourceChanged(patchType, index, source, prior);
    if (patchPartner)
        SourceChanged(patchType, static_cast<UWORD>(index + 1), partnerSource, partnerPrior);
    return true;
}

// ---- change flow

void cChannelMapperManager::SourceChanged(ePatchType type, UWORD index, sAudioSource newSource,
                                          sAudioSource priorSource)
{
    // The constructor's connections are queued, so callers can hold the message-poll lock here
    // without running those slots under it.
    emit SourceChangedSignal(type, index, newSource.mSourceType, newSource.mSourceNumber, priorSource.mSourceType,
                             priorSource.mSourceNumber);
}

void cChannelMapperManager::SourceChangedSlot(int PatchType, int Channel, int SourceType, int SourceChannel,
                                              int PriorSourceType, int PriorSourceChannel)
{
    emit PatchSourceChanged(PatchType, Channel, SourceType, SourceChannel, PriorSourceType, PriorSourceChannel);
    // Remembers the strip told by the first call. When a point moves from zone 4's output to one
    // of zone 4's crossover ways, that strip is notified once, not twice.
    QObject* notified = nullptr;
    NotifyZoneOutputChanged(SourceType, SourceChannel, notified);
    NotifyZoneOutputChanged(PriorSourceType, PriorSourceChannel, notified);
}

void cChannelMapperManager::NotifyZoneOutputChanged(int sourceType, int sourceNumber, QObject*& alreadyNotified)
{
    // Stays -1 for a source that does not come from a zone. A crossover number holds the zone in
    // its upper part: 770 / 256 gives zone 3.
    int zoneIndex = -1;
    if (sourceType == AUDIO_SOURCE_ZONE_OUTPUT)
        zoneIndex = sourceNumber;
    else if (sourceType == AUDIO_SOURCE_ZONE_XOVER_OUTPUT)
        zoneIndex = sourceNumber / 256;
    if (zoneIndex < 0)
        return;
    cZoneChannelBackend* zone = mSystemManager->zoneChannelBackend(zoneIndex);
    if (!zone)
        return;
    // A stereo right half is represented by its left half. This must precede the comparison below,
    // so that a move between the halves of one pair also gives a single notification.
    if (zone->isStereoRHS() && zone->LeftOfPair())
        zone = zone->LeftOfPair();
    if (zone == alreadyNotified)
        return;
    alreadyNotified = zone;
    zone->OutputChangedNotification();
}

void cChannelMapperManager::anyChangesSlot()
{
    // A change during the wait does not restart the timer, so a steady stream of changes cannot
    // put the combined signal off for ever.
    if (mChangesPending)
        return;
    mChangesPending = true;
    QTimer::singleShot(COMBINED_CHANGE_DELAY_MS, this, &cChannelMapperManager::anyChangesTimeoutSlot);
}

void cChannelMapperManager::anyChangesTimeoutSlot()
{
    // Cleared before the signal, so that a call to anyChangesSlot while the receivers are running
    // starts a new wait.
    mChangesPending = false;
    emit combinedChanged();
}

// ---- the unit's own state

void cChannelMapperManager::EntrypointMessage(cTWNetMessage& message)
{
    // A reply answers the status request only if one is open and both the connection and the
    // sender match; other replies go to the base class.
    if (message.mMethod == M_REPLY_OK || message.mMethod == M_REPLY_FAIL) {
        if (!mStatusRequested || message.mConnectionId != mStatusConnectionId || message.mSource != mStatusHandle) {
            cChannelMapperDiscovery::EntrypointMessage(message);
            return;
        }
        // Cleared for a failure reply as well, or no later request could be sent. It must also
        // happen before the repeat request below, which would otherwise find one still open and
        // only set the flag again.
        mStatusRequested = false;
        if (mStatusRequestAgain) {
            // Something changed since this answer was made; the next one is current.
            mStatusRequestAgain = false;
            RequestUnitStatus(mStatusConnectionId, mStatusHandle);
            return;
        }
        if (message.mMethod == M_REPLY_OK)
            ApplyUnitStatus(message);
        else
            TRACE_ERR("\"%s\": the unit's channel mapper gave no status", GetName());
        return;
    }
    // A result below NUMBER_OF_PATCH_TYPES marks a patch table. The base class handles the message
    // first; the status asked for afterwards then corrects what the unit holds differently.
    bool const table = PatchTypeForMethod(message.mMethod) < NUMBER_OF_PATCH_TYPES;
    cChannelMapperDiscovery::EntrypointMessage(message);
    // A table the unit relays from another client shows what was asked for, which the unit
    // may have refused. The status is asked of the linked unit object only, whoever sent the
    // table, so that a sender that never answers cannot hold the requests up.
    if (table)
        RequestUnitStatusFor(message.mMethod);
}

void cChannelMapperManager::RequestUnitStatusFor(UWORD method)
{
    // The lists are indexed from PARAMETER_BASE, so the method must be a parameter before the
    // subtraction. Without a link for this method there is no object to ask, and nothing is sent.
    if (!mInformLists || !IsParameterMethod(method))
        return;
    for (sInformEntry const* e = mInformLists[method - PARAMETER_BASE]; e; e = e->next) {
        if (e->destinationMethod == method) {
            RequestUnitStatus(e->connectionId, e->handle);
            return;
        }
    }
}

void cChannelMapperManager::RequestUnitStatus(UWORD connectionId, UWORD handle)
{
    // If ten patches are made before the first answer arrives, the first sends a request and the
    // other nine only set the flag, so one follow-up covers them all.
    if (mStatusRequested) {
        if (connectionId == mStatusConnectionId && handle == mStatusHandle)
            mStatusRequestAgain = true;
        return;
    }
    // The connection and handle are kept because EntrypointMessage recognises the answer by them.
    mStatusRequested = true;
    mStatusConnectionId = connectionId;
    mStatusHandle = handle;
    mStatusRequest.mConnectionId = connectionId;
    mStatusRequest.mDestination = handle;
    mStatusRequest.mSource = GetHandle();
    mStatusRequest.mMethod = M_ALL_GET_CURRENT_STORE;
    mStatusRequest.SetLength(0);
    SyscallSendMessage(mStatusRequest);
}

void cChannelMapperManager::ApplyUnitStatus(cTWNetMessage const& message)
{
    cRecordReader reader(message);
    int const version = reader.Byte();
    // These defaults describe the record without counts. The other version overwrites them with
    // its own input and zone counts and a byte telling whether Mirobus entries are included.
    int inputs = 64;
    int zones = 64;
    bool mirobus = true;
    if (version == STATUS_VERSION) {
        inputs = reader.Byte();
        zones = reader.Byte();
        mirobus = reader.Byte() != 0;
    } else if (!reader.Failed() && version != STATUS_VERSION_64) {
        TRACE_ERR("\"%s\": unknown channel mapper status version %d ignored", GetName(), version);
        return;
    }
    // This total must agree with what the loop below reads. 64 inputs and 64 zones account for 3 x
    // 64 + 64 = 256 entries, before the fixed-size tables.
    int const entries = 3 * inputs + zones + LOCAL_OUTPUT_ENTRIES + IMX6_INPUT_ENTRIES + IO_PORT_OUTPUT_ENTRIES +
                        (mirobus ? MIROBUS_OUTPUT_ENTRIES : 0) + AEC_CHANNEL_ENTRIES;
    // The full size is checked before the first write, so a cut-off record cannot leave the tables
    // half updated. A message too short for its version byte ends here too, since the version test
    // lets a failed read through.
    if (reader.Failed() || !reader.Has(PATCH_ENTRY_BYTES * entries)) {
        TRACE_ERR("\"%s\": channel mapper status of %d bytes is short; ignored", GetName(), int(message.GetLength()));
        return;
    }
    // Entries are told apart by position alone, so both the order and the count of each table must
    // match the record.
    for (int type : STATUS_TABLE_ORDER) {
        if (type == MIROBUS_OUTPUT_PATCH && !mirobus)
            continue;
        // Input and zone tables take their counts from the record. The comparison with
        // INPUT_INSERT_RETURN_B_PATCH relies on the three input patch types having the lowest enum
        // values.
        int count = GetNumberOfEntries(type);
        if (type <= INPUT_INSERT_RETURN_B_PATCH)
            count = inputs;
        else if (type == ZONE_INSERT_RETURN_PATCH)
            count = zones;
        sAudioSource* table = Table(type);
        UWORD const ours = GetNumberOfEntries(type);
        for (int n = 0; n < count; ++n) {
            // Read before the test below, because entries beyond our own table must still be
            // consumed. With 96 inputs in the record and 64 here, entries 64 to 95 are read and
            // dropped.
            UBYTE const heldType = reader.Byte();
            UWORD const heldNumber = reader.Word();
            sAudioSource const held(static_cast<eAudioSourceType>(heldType), heldNumber);
            if (!table || n >= ours || held == table[n])
                continue;
            // Reached only for an entry that differs, so a status that confirms our own patch
            // raises no further signals.
            sAudioSource const previous = table[n];
            table[n] = held;
            SourceChanged(static_cast<ePatchType>(type), static_cast<UWORD>(n), held, previous);
        }
    }
}

// ---- labels

QString cChannelMapperManager::assignmentsForSource(sAudioSource source, int maximum, QString const& separator)
{
    auto pointsOf = [this](ePatchType type) {
        int count = 0;
        switch (type) {
        case INPUT_CHANNEL_PATCH:
        case INPUT_INSERT_RETURN_A_PATCH:
        case INPUT_INSERT_RETURN_B_PATCH: count = mSystemManager->unitNumberOfInputs(); break;
        case ZONE_INSERT_RETURN_PATCH: count = mSystemManager->numberOfZones(); break;
        case LOCAL_OUTPUT_PATCH: count = mSystemManager->unitNumberOfLocalOutputs(); break;
        default: count = GetNumberOfEntries(type); break;
        }
        // The system manager's counts may differ from the tables this manager was made with.
        return qBound(0, count, int(GetNumberOfEntries(type)));
    };
    maximum = qMax(0, maximum);
    QStringList labels;
    int more = 0;
    {
        // Held for the whole scan, so the labels and the remaining count describe one state of the
        // tables.
        cSyscallMessagesPollLocker lock;
        for (ePatchType type : ASSIGNMENT_SCAN_ORDER) {
            sAudioSource const* table = Table(type);
            int const points = table ? pointsOf(type) : 0;
            for (int n = 0; n < points; ++n) {
                if (table[n] != source)
                    continue;
                if (labels.size() < maximum)
                    labels << cSourceLabels::LabelForPatch(type, n);
                else
                    ++more;
            }
        }
    }
    QString text = labels.join(separator);
    // Five points with a maximum of 3 give three labels and "+ 2 more"; a maximum of 0 gives "+ 5
    // more" with no separator in front.
    if (more > 0) {
        if (!text.isEmpty())
            text += separator;
        text += QStringLiteral("+ %1 more").arg(more);
    }
    return text;
}

QString cChannelMapperManager::assignmentForPatch(ePatchType patchType, int index)
{
    int const type = static_cast<int>(patchType);
    // The index is checked as an int, before the cast below could turn -1 into 65535.
    if (type < 0 || type >= NUMBER_OF_PATCH_TYPES || index < 0 || index >= GetNumberOfEntries(type)) {
        TRACE_ERR("Assignment asked for patch point %d of patch type %d; ignored", index, type);
        return QString();
    }
    sAudioSource const source = GetSourceForPatch(patchType, static_cast<UWORD>(index));
    if (source.mSourceType == AUDIO_SOURCE_NONE)
        return QString();
    cSystemManager* systemManager = mSystemManager;
    // The callback lets the labels look up a zone's crossover count and outputs; it returns false
    // when the zone has no strip.
    cSourceLabels const labels(systemManager->unitNumberOfMixes(),
                               [systemManager](int zone, int& numberOfXOvers, QStringList& outputs) {
                                   cZoneChannelBackend const* strip = systemManager->zoneChannelBackend(zone);
                                   if (!strip)
                                       return false;
                                   numberOfXOvers = strip->numberOfXOvers();
                                   outputs = strip->zoneOutputs();
                                   return true;
                               });
    return labels.LabelForAudioSource(source);
}
