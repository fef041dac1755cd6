#include "SystemManager/StatusPages/ChannelStatusBackend.h"

#include "SystemManager/ParamHub.h"
#include "SystemManager/StatusPages/PortBBackend.h"
#include "SystemManager/StatusPages/TavlexStatusBackend.h"
#include "SystemManager/SystemManager.h"

namespace
{
constexpr UWORD SOCKET_TYPES = 128;
constexpr int LIMITED_CHANNELS = 64;

UBYTE LowByte(int value) { return UBYTE(value & 0xFF); }
} // namespace

cChannelStatusBackend::eCardGroup cChannelStatusBackend::GroupOf(int cardId)
{
    if (cardId <= 0 || cardId == 63)
        return NO_CARD;
    switch (cardId) {
    case 32:
    case 34: return UNSUPPORTED;
    case 33:
    case 35:
    case 36:
    case 42: return LIMITED_TO_64;
    case 40:
    case 41: return MIROBUS_CARD;
    default: return ALL_CHANNELS;
    }
}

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
    if (cPortBBackend* portB = mSystemManager.portBBackend()) {
        ConnectChanges(portB, &cPortBBackend::channelStatusChanged);
        // A Mirobus card brings its own expander link, whose devices come and go as well.
        connect(portB, &cPortBBackend::tavlexStatusBackendChanged, this,
                &cChannelStatusBackend::cardExpanderStatusChangedSlot);
        cardExpanderStatusChangedSlot();
    }
    if (cParamHub* socketTypes = mSystemManager.SocketTypeHub())
        for (UWORD n = 0; n < SOCKET_TYPES; ++n)
            if (cParamHubUBYTEDriver* driver = socketTypes->UBYTEDriverForParam(UWORD(PARAMETER_BASE + n)))
                ConnectChanges(driver, &cParamHubUBYTEDriver::valueChanged);
}

cChannelStatusBackend::~cChannelStatusBackend() = default;

void cChannelStatusBackend::UnregisterAndDeleteLater()
{
    mCoalesceTimer.stop();
    mPending = false;
    deleteLater();
}

void cChannelStatusBackend::cardExpanderStatusChangedSlot()
{
    cTavlexStatusBackend* card = CardExpanders();
    if (card == mConnectedCardExpanders)
        return;
    if (mConnectedCardExpanders)
        mConnectedCardExpanders->disconnect(this);
    mConnectedCardExpanders = card;
    if (card)
        ConnectChanges(card, &cTavlexStatusBackend::statusChanged);
}

void cChannelStatusBackend::anyChangesSlot()
{
    if (mPending)
        return;
    mPending = true;
    mCoalesceTimer.start();
}

void cChannelStatusBackend::anyChangesTimeoutSlot()
{
    mPending = false;
    emit combinedStatusChanged();
}

cTavlexStatusBackend* cChannelStatusBackend::UnitExpanders() const { return mSystemManager.tavlexStatusBackendUnit(); }

cTavlexStatusBackend* cChannelStatusBackend::CardExpanders() const
{
    cPortBBackend const* portB = mSystemManager.portBBackend();
    return portB ? portB->TavlexStatusBackend() : nullptr;
}

int cChannelStatusBackend::CardId() const
{
    cPortBBackend const* portB = mSystemManager.portBBackend();
    return portB ? portB->optionCardID() : 0;
}

bool cChannelStatusBackend::PortChannelPresent(UBYTE channel, bool input) const
{
    switch (GroupOf(CardId())) {
    case NO_CARD:
    case UNSUPPORTED: return false;
    case LIMITED_TO_64: return channel < LIMITED_CHANNELS;
    case MIROBUS_CARD: {
        cTavlexStatusBackend const* card = CardExpanders();
        return card && (input ? card->inputConnected(channel) : card->outputConnected(channel));
    }
    case ALL_CHANNELS: return true;
    }
    return false;
}

bool cChannelStatusBackend::AudioSourcePresent(sAudioSource source) const
{
    UBYTE const channel = LowByte(source.mSourceNumber);
    switch (source.mSourceType) {
    case AUDIO_SOURCE_MIROBUS_INPUT: {
        cTavlexStatusBackend const* unit = UnitExpanders();
        return unit && unit->inputConnected(channel);
    }
    case AUDIO_SOURCE_IO_PORT_INPUT: return PortChannelPresent(channel, true);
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
    case cChannelMapperDiscovery::IO_PORT_OUTPUT_PATCH: return PortChannelPresent(port, false);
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
        if (!socketTypes || channel >= SOCKET_TYPES)
            return 0;
        cParamHubUBYTEDriver const* driver = socketTypes->UBYTEDriverForParam(UWORD(PARAMETER_BASE + channel));
        return driver ? driver->value() : 0;
    }
    default: return 0;
    }
}

bool cChannelStatusBackend::CardOutputHasSRC(int index) const
{
    if (GroupOf(CardId()) != MIROBUS_CARD)
        return false;
    cTavlexStatusBackend const* card = CardExpanders();
    UBYTE const port = LowByte(index);
    return card && card->outputConnected(port) && card->isDigitalOutput(port);
}

bool cChannelStatusBackend::OutputChannelSupportsSRC(cChannelMapperDiscovery::ePatchType patchType, int index) const
{
    switch (patchType) {
    case cChannelMapperDiscovery::MIROBUS_OUTPUT_PATCH: {
        cTavlexStatusBackend const* unit = UnitExpanders();
        return unit && unit->isDigitalOutput(LowByte(index));
    }
    case cChannelMapperDiscovery::IO_PORT_OUTPUT_PATCH: return CardOutputHasSRC(index);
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
