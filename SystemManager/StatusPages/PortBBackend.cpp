/*
 * Tracks the option card in port B and builds what that card needs. Link() queues the link that
 * brings the card id; EntrypointMessage turns each incoming record into a queued signal, and the
 * matching slot updates the properties on the GUI thread. The first id that needs links or a
 * backend fixes that set-up for the life of the object, while the channel queries follow the
 * latest id. The MADI classes only expose parameter drivers taken from one shared hub.
 */
#include "SystemManager/StatusPages/PortBBackend.h"

#include "SystemManager/ParamHub.h"
#include "SystemManager/StatusPages/TavlexStatusBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

// ---- MADI link

UWORD cMADILinkBackend::FlagParameter(int flag, int link)
{
    // The card's four settings (0x1018-0x101B) sit between the status flags and the ignore
    // switches.
    int const skip = flag >= FIRST_IGNORE ? 4 : 0;
    // Each flag takes two neighbouring parameters, one per link. Flag 0 of link 0 is 0x1002 and
    // flag 10 of link 1 is 0x1017; the skip of 4 then puts flag 11 of link 0 at 0x101C. The last,
    // flag 14 of link 1, is 0x1023, which just fits the hub's 36 parameters.
    return static_cast<UWORD>(PARAMETER_BASE + 0x02 + 2 * flag + skip + link);
}

cMADILinkBackend::cMADILinkBackend(cParamHub& hub, int linkNumber) : mLinkNumber(linkNumber)
{
    // The channel counts of the two links are the hub's first two parameters, directly below the
    // flags.
    mChannelCount = hub.UBYTEDriverForParam(static_cast<UWORD>(PARAMETER_BASE + linkNumber));
    for (int f = 0; f < FLAGS; ++f)
        mFlags[f] = hub.BoolDriverForParam(FlagParameter(f, linkNumber));
}

// These getters are defined here because the conversion to QObject needs the full driver type,
// which the header only forward-declares.
QObject* cMADILinkBackend::channelCount() const { return mChannelCount; }
QObject* cMADILinkBackend::FlagObject(int flag) const { return Flag(flag); }

// ---- MADI card

cMADIBackend::cMADIBackend(cSystemManager& systemManager)
    : mLinkModel(new QQmlObjectListModel<cMADILinkBackend>(this))
{
    setObjectName(QString::fromLatin1("SM MADI BACKEND"));
    // The hub must come first: the drivers below and those of the link items are all taken from
    // it.
    mHub = new cParamHub(HUB_NAME, systemManager.ConnectedUnitPath(UNIT_OBJECT_NAME), HUB_PARAMETERS);
    mRxMode = mHub->UBYTEDriverForParam(RX_MODE);
    mSyncSource = mHub->UBYTEDriverForParam(SYNC_SOURCE);
    mWordClockOut = mHub->BoolDriverForParam(WORD_CLOCK_OUT);
    mRedundant = mHub->BoolDriverForParam(REDUNDANT);
    for (int n = 0; n < LINKS; ++n) {
        mLinks[n] = new cMADILinkBackend(*mHub, n);
        mLinkModel->append(mLinks[n]);
    }
}

QObject* cMADIBackend::rxMode() const { return mRxMode; }
QObject* cMADIBackend::syncSourceLinkNumber() const { return mSyncSource; }
QObject* cMADIBackend::wordClockOut() const { return mWordClockOut; }
QObject* cMADIBackend::redundant() const { return mRedundant; }

// The pointers to the hub and links are cleared at once, so Hub() and Link() return null during
// the wait for deletion and a second call does not retire them again. The link model is a child of
// this object and goes with it.
void cMADIBackend::UnregisterAndDeleteLater()
{
    if (mHub)
        mHub->UnregisterAndDeleteLater();
    mHub = nullptr;
    for (cMADILinkBackend*& link : mLinks) {
        if (link)
            link->deleteLater();
        link = nullptr;
    }
    deleteLater();
}

// ---- port B

cPortBBackend::eCardKind cPortBBackend::KindOf(int id)
{
    switch (id) {
    case 32:
    case 34: return UNSUPPORTED_DANTE;
    case 33:
    case 35: return WAVES;
    case 36:
    case 37:
    case 38:
    case 39: return DANTE;
    case 40:
    case 41: return MIROBUS;
    case 42: return MADI;
    // Ids 0, 63 and negative ones mean an empty slot; an unlisted id such as 50 is still a card,
    // only one that gets no links or backend.
    default: return id <= 0 || id == 63 ? NO_CARD : OTHER_CARD;
    }
}

QString cPortBBackend::TextOf(int id)
{
    char const* text = "Unknown";
    switch (id) {
    case 32: text = "Dante 64x64 (Not supported)"; break;
    case 33: text = "Waves"; break;
    case 34: text = "Dante Brooklyn II (Not supported)"; break;
    case 35: text = "Waves V2"; break;
    case 36: text = "Dante 64x64 V2"; break;
    case 37: text = "Dante 128x128 V2"; break;
    case 38: text = "Dante 64x64 V3"; break;
    case 39: text = "Dante 32x32 V3"; break;
    case 40:
    case 41: text = "Mirobus"; break;
    case 42: text = "MADI"; break;
    default: break;
    }
    return QString::fromLatin1(text);
}

cPortBBackend::cPortBBackend(cSystemManager& systemManager)
    : cQObjectCppOwned(nullptr), cNetObject(NAME, NUMBER_OF_PARAMETERS), mSystemManager(systemManager),
      mOutgoing(1)
{
    setObjectName(QString::fromLatin1(NAME));
    // These signals are raised on the message-poll thread; the queued connections move the work to
    // the thread this object lives in.
    connect(this, &cPortBBackend::InternalSlotOptionCardIDReceivedSignal, this,
            &cPortBBackend::InternalSlotOptionCardIDReceivedSlot, Qt::QueuedConnection);
    connect(this, &cPortBBackend::InternalSlotDanteBridgedNetworkSignal, this,
            &cPortBBackend::InternalSlotDanteBridgedNetworkSlot, Qt::QueuedConnection);
    connect(this, &cPortBBackend::InternalSlotDanteVersionSignal, this,
            &cPortBBackend::InternalSlotDanteVersionSlot, Qt::QueuedConnection);
}

cPortBBackend::~cPortBBackend()
{
    // The lock keeps the poll thread from delivering a message while the object is taken off the
    // network, also when it is deleted without UnregisterAndDeleteLater.
    cSyscallMessagesPollLocker lock;
    Unregister();
}

void cPortBBackend::QueueLink(char const* source, UWORD sourceParam, char const* destination, UWORD destParam,
                              bool bidirect)
{
    // Without a system builder there is no list to add to, and the link is dropped silently.
    if (!gSystemBuilder)
        return;
    cSyscallMessagesPollLocker lock;
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(source, sourceParam, destination, destParam, true),
                                         bidirect);
}

void cPortBBackend::Link()
{
    QByteArray const discovery(mSystemManager.ConnectedUnitPath(DISCOVERY_OBJECT));
    QueueLink(discovery.constData(), CARD_ID, NAME, CARD_ID, false);
}

void cPortBBackend::UnregisterAndDeleteLater()
{
    {
        // Unregistering comes first, so no further messages arrive while the card backends are
        // retired. The lock is released before they are told to go.
        cSyscallMessagesPollLocker lock;
        Unregister();
    }
    if (mTavlex) {
        mTavlex->UnregisterAndDeleteLater();
        mTavlex = nullptr;
    }
    if (mMADI) {
        mMADI->UnregisterAndDeleteLater();
        mMADI = nullptr;
    }
    deleteLater();
}

void cPortBBackend::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case CARD_ID:
    case BRIDGE:
        // Both parameters are read from byte 0, so a record must hold at least one byte.
        if (message.GetLength() < 1) {
            TRACE_ERR("Port B: empty record for parameter 0x%04X dropped", unsigned(message.mMethod));
            return;
        }
        if (message.mMethod == CARD_ID)
            emit InternalSlotOptionCardIDReceivedSignal(message.GetDataBufferUBYTE(0));
        else
            emit InternalSlotDanteBridgedNetworkSignal(message.GetDataBufferUBYTE(0) != 0);
        return;
    case VERSION: {
        // The text ends at its NUL; one that does not end inside the record is dropped.
        int const length = message.GetLength();
        UBYTE const* data = message.GetDataBuffer();
        int end = 0;
        while (end < length && data[end] != 0)
            ++end;
        // Reaching the length means no NUL was found, which also covers an empty record. The three
        // bytes 'V', '2', NUL stop at 2 and pass "V2"; a lone NUL passes an empty text.
        if (end == length) {
            TRACE_ERR("Port B: card version text of %d bytes without its end dropped", length);
            return;
        }
        emit InternalSlotDanteVersionSignal(
            QString::fromLatin1(reinterpret_cast<char const*>(data), qMin(end, MAX_VERSION_LENGTH)));
        return;
    }
    default: cNetObject::EntrypointMessage(message);
    }
}

void cPortBBackend::InternalSlotOptionCardIDReceivedSlot(int id)
{
    // The id is stored and announced even when the set-up below stays as it is, so the card
    // properties show the latest report.
    mCardId = id;
    emit optionCardIDChanged();
    // The id normally arrives once per connection. When it comes again the links and card
    // backends already made stay: each of them owns a network object of a fixed name.
    if (mLinkedCardId == 0) {
        mLinkedCardId = id;
        switch (KindOf(id)) {
        case DANTE: {
            QByteArray const dante(mSystemManager.ConnectedUnitPath(DANTE_OBJECT));
            // The bridge state is linked both ways because setBridgingActive sends it back to the
            // card; the version is only received.
            QueueLink(dante.constData(), DANTE_BRIDGE, NAME, BRIDGE, true);
            QueueLink(dante.constData(), DANTE_VERSION, NAME, VERSION, false);
            break;
        }
        case WAVES: {
            QByteArray const waves(mSystemManager.ConnectedUnitPath(WAVES_OBJECT));
            QueueLink(waves.constData(), WAVES_FLAG, NAME, BRIDGE, true);
            break;
        }
        case MIROBUS: {
            QByteArray const target(mSystemManager.ConnectedUnitPath(MIROBUS_OBJECT));
            {
                cSyscallMessagesPollLocker lock;
                mTavlex = new cTavlexStatusBackend(mSystemManager, TAVLEX_LOCATION_PORTB, TAVLEX_BACKEND_NAME,
                                                   target.constData());
            }
            // The devices behind the card come and go: so do the port's channels.
            connect(mTavlex, &cTavlexStatusBackend::statusChanged, this, &cPortBBackend::channelStatusChanged);
            // Raised after the lock's scope has ended, so receivers do not run with this lock
            // held. The earlier id signal came before the backend existed, hence a signal of its
            // own.
            emit tavlexStatusBackendChanged();
            break;
        }
        case MADI: {
            {
                cSyscallMessagesPollLocker lock;
                mMADI = new cMADIBackend(mSystemManager);
            }
            emit madiBackendChanged();
            break;
        }
        // Nothing was set up for this id, so the marker returns to 0 and a later id still gets its
        // turn: 0 followed by 40 builds the Mirobus backend, whereas 40 followed by 42 only traces
        // an error.
        default: mLinkedCardId = 0; break;
        }
    } else if (id != mLinkedCardId) {
        TRACE_ERR("Port B: card %d reported while card %d is set up; its links stay", id, mLinkedCardId);
    }
    // Comes last, so that receivers who query the channels at once find the new id and any new
    // expander backend in place.
    emit channelStatusChanged();
}

void cPortBBackend::InternalSlotDanteBridgedNetworkSlot(bool bridged)
{
    // A report of the value already shown, such as one just set from the GUI, raises no change
    // signal.
    if (mBridgingActive == bridged)
        return;
    mBridgingActive = bridged;
    emit bridgingActiveChanged();
}

void cPortBBackend::InternalSlotDanteVersionSlot(QString version)
{
    mVersion = version;
    emit optionCardVersionChanged();
}

void cPortBBackend::setBridgingActive(bool active)
{
    // The property changes at once, without waiting for the card, and even if the object is not
    // registered and nothing can be sent. An unchanged value is still sent.
    if (mBridgingActive != active) {
        mBridgingActive = active;
        emit bridgingActiveChanged();
    }
    // The lock covers the registration test, the filling of the reused message and the sending, so
    // the object cannot be unregistered in between.
    cSyscallMessagesPollLocker lock;
    if (!IsRegistered())
        return;
    mOutgoing.SetLength(1);
    mOutgoing.SetDataBufferUBYTE(active ? 1 : 0, 0);
    mOutgoing.mConnectionId = 0xFFFF;
    mOutgoing.mDestination = 0xFFFF;
    mOutgoing.mSource = 0xFFFF;
    mOutgoing.mMethod = BRIDGE;
    InformOtherObjects(mOutgoing);
}

QObject* cPortBBackend::tavlexStatusBackendObject() const { return mTavlex; }

cPortBBackend::eChannelGroup cPortBBackend::ChannelGroupOf(int id)
{
    switch (KindOf(id)) {
    case NO_CARD:
    case UNSUPPORTED_DANTE: return CHANNELS_NONE;
    case MIROBUS: return CHANNELS_OF_CARD_EXPANDERS;
    // The first four kinds are settled by KindOf, the rest by id: 36 and 42 carry 64 channels,
    // while 37 and unlisted cards are not limited.
    default: return id == 33 || id == 35 || id == 36 || id == 42 ? CHANNELS_FIRST_64 : CHANNELS_ALL;
    }
}

namespace
{
// The latest id decides, not the presence of an expander backend, since that backend can outlast a
// change of id. With a 64-channel card, channel 63 exists and 64 does not; before any id arrives
// the id is 0 and no channel exists.
bool PortChannelPresent(int id, cTavlexStatusBackend const* card, UBYTE channel, bool input)
{
    switch (cPortBBackend::ChannelGroupOf(id)) {
    case cPortBBackend::CHANNELS_NONE: return false;
    case cPortBBackend::CHANNELS_FIRST_64: return channel < cPortBBackend::LIMITED_CHANNELS;
    case cPortBBackend::CHANNELS_OF_CARD_EXPANDERS:
        return card && (input ? card->inputConnected(channel) : card->outputConnected(channel));
    case cPortBBackend::CHANNELS_ALL: return true;
    }
    return false;
}
} // namespace

bool cPortBBackend::IsInputConnected(UBYTE channel) const { return PortChannelPresent(mCardId, mTavlex, channel, true); }

bool cPortBBackend::IsOutputConnected(UBYTE channel) const
{
    return PortChannelPresent(mCardId, mTavlex, channel, false);
}

bool cPortBBackend::OutputSupportsSRC(UBYTE channel) const
{
    // The group test comes first for the same reason: a kept expander backend must not answer for
    // another card. An output that is not connected has no converter, whatever its type.
    return ChannelGroupOf(mCardId) == CHANNELS_OF_CARD_EXPANDERS && mTavlex && mTavlex->outputConnected(channel) &&
           mTavlex->isDigitalOutput(channel);
}
