/*
 * Answers whether a channel exists, what input type it has and whether it has a converter by
 * asking the matching backend afresh at each query; the only state kept here is that of the
 * coalescing timer. The source or patch type selects who is asked: the unit's expander status, the
 * port B backend or the socket-type hub. Changes travel the other way: the constructor wires the
 * backends' signals to this object, which relays them and starts the timer for the combined
 * signal.
 */
#include "SystemManager/StatusPages/ChannelStatusBackend.h"

#include "SystemManager/ParamHub.h"
#include "SystemManager/StatusPages/PortBBackend.h"
#include "SystemManager/StatusPages/TavlexStatusBackend.h"
#include "SystemManager/SystemManager.h"

namespace
{
constexpr UWORD SOCKET_TYPES = 128;

// Keeps the low eight bits, so numbers wrap rather than clamp: 300 becomes 44 and -1 becomes 255.
UBYTE LowByte(int value) { return UBYTE(value & 0xFF); }
} // namespace

// A sender does not say what changed, so one change raises all three signals. Signal-to-signal
// connections drop the sender's arguments, which lets signals of different signatures share this
// template.
template <class tSender, class tSignal> void cChannelStatusBackend::ConnectChanges(tSender* sender, tSignal signal)
{
    connect(sender, signal, this, &cChannelStatusBackend::audioSourcePresencesChanged);
    connect(sender, signal, this, &cChannelStatusBackend::audioSourceInputTypesChanged);
    connect(sender, signal, this, &cChannelStatusBackend::outputChannelPresencesChanged);
    connect(sender, signal, this, &cChannelStatusBackend::anyChangesSlot);
}

cChannelStatusBackend::cChannelStatusBackend(cSystemManager& systemManager) : mSystemManager(systemManager)
{
    mCoalesceTimer.setSingleShot(true);
    // A coarse timer may fire 5 % early, inside the burst it is meant to wait out.
    mCoalesceTimer.setTimerType(Qt::PreciseTimer);
    mCoalesceTimer.setInterval(COALESCE_MS);
    connect(&mCoalesceTimer, &QTimer::timeout, this, &cChannelStatusBackend::anyChangesTimeoutSlot);

    if (cTavlexStatusBackend* unit = UnitExpanders())
        ConnectChanges(unit, &cTavlexStatusBackend::statusChanged);
    // The port-B backend passes on the changes of a Mirobus card's expander link too.
    if (cPortBBackend* portB = mSystemManager.portBBackend())
        ConnectChanges(portB, &cPortBBackend::channelStatusChanged);
    // Each socket type has its own driver, so a change of one input is heard without polling;
    // parameters without a driver are skipped.
    if (cParamHub* socketTypes = mSystemManager.SocketTypeHub())
        for (UWORD n = 0; n < SOCKET_TYPES; ++n)
            if (cParamHubUBYTEDriver* driver = socketTypes->UBYTEDriverForParam(UWORD(PARAMETER_BASE + n)))
                ConnectChanges(driver, &cParamHubUBYTEDriver::valueChanged);
}

cChannelStatusBackend::~cChannelStatusBackend() = default;

void cChannelStatusBackend::UnregisterAndDeleteLater()
{
    // The object lives on until the event loop deletes it, so the running timer is stopped to drop
    // the combined signal still due.
    mCoalesceTimer.stop();
    mPending = false;
    deleteLater();
}

void cChannelStatusBackend::anyChangesSlot()
{
    // The running timer is not restarted, so a steady stream of changes cannot postpone the signal
    // for ever. Changes at 0, 100 and 450 ms give one signal at 500 ms; one at 600 ms opens a new
    // window ending at 1100 ms.
    if (mPending)
        return;
    mPending = true;
    mCoalesceTimer.start();
}

void cChannelStatusBackend::anyChangesTimeoutSlot()
{
    // Cleared before the emit, so a change that a receiver causes opens a new window instead of
    // being swallowed.
    mPending = false;
    emit combinedStatusChanged();
}

cTavlexStatusBackend* cChannelStatusBackend::UnitExpanders() const { return mSystemManager.tavlexStatusBackendUnit(); }

// A missing backend means absent, while source types without a status to ask count as present.
bool cChannelStatusBackend::AudioSourcePresent(sAudioSource source) const
{
    UBYTE const channel = LowByte(source.mSourceNumber);
    switch (source.mSourceType) {
    case AUDIO_SOURCE_MIROBUS_INPUT: {
        cTavlexStatusBackend const* unit = UnitExpanders();
        return unit && unit->inputConnected(channel);
    }
    case AUDIO_SOURCE_IO_PORT_INPUT: {
        cPortBBackend const* portB = mSystemManager.portBBackend();
        return portB && portB->IsInputConnected(channel);
    }
    default: return true;
    }
}

bool cChannelStatusBackend::OutputChannelPresent(cChannelMapperDiscovery::ePatchType patchType, int index) const
{
    UBYTE const port = LowByte(index);
    switch (patchType) {
    case cChannelMapperDiscovery::MIROBUS_OUTPUT_PATCH: {
        cTavlexStatusBackend const* unit = UnitExpanders();
        return unit && unit->outputConnected(port);
    }
    case cChannelMapperDiscovery::IO_PORT_OUTPUT_PATCH: {
        cPortBBackend const* portB = mSystemManager.portBBackend();
        return portB && portB->IsOutputConnected(port);
    }
    default: return true;
    }
}

int cChannelStatusBackend::AudioSourceInputType(sAudioSource source) const
{
    switch (source.mSourceType) {
    case AUDIO_SOURCE_LOCAL_INPUT: return 2;
    case AUDIO_SOURCE_MIROBUS_INPUT: {
        cTavlexStatusBackend const* unit = UnitExpanders();
        return unit ? unit->audioSourceInputType(source) : 0;
    }
    case AUDIO_SOURCE_IO_PORT_INPUT: {
        UBYTE const channel = LowByte(source.mSourceNumber);
        cParamHub* socketTypes = mSystemManager.SocketTypeHub();
        // The range check matches the parameters connected in the constructor. Channel 5 reads
        // PARAMETER_BASE + 5; channel 130 has no socket type and gives 0.
        if (!socketTypes || channel >= SOCKET_TYPES)
            return 0;
        cParamHubUBYTEDriver const* driver = socketTypes->UBYTEDriverForParam(UWORD(PARAMETER_BASE + channel));
        return driver ? driver->value() : 0;
    }
    default: return 0;
    }
}

// Unlike the presence queries, patch types not handled here answer no: a converter must be
// reported by a backend.
bool cChannelStatusBackend::OutputChannelSupportsSRC(cChannelMapperDiscovery::ePatchType patchType, int index) const
{
    switch (patchType) {
    case cChannelMapperDiscovery::MIROBUS_OUTPUT_PATCH: {
        cTavlexStatusBackend const* unit = UnitExpanders();
        return unit && unit->isDigitalOutput(LowByte(index));
    }
    case cChannelMapperDiscovery::IO_PORT_OUTPUT_PATCH: {
        cPortBBackend const* portB = mSystemManager.portBBackend();
        return portB && portB->OutputSupportsSRC(LowByte(index));
    }
    default: return false;
    }
}

bool cChannelStatusBackend::OutputChannelSRCSharedPair(cChannelMapperDiscovery::ePatchType patchType, int index) const
{
    // A converter always serves both outputs of its pair.
    return OutputChannelSupportsSRC(patchType, index);
}

bool cChannelStatusBackend::OutputChannelSRCSharedPort(cChannelMapperDiscovery::ePatchType, int) const
{
    return false;
}
