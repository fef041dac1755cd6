#pragma once
// The option card in I/O port B ("SM PORTB BACKEND", parameters 0x1000 the card id from the
// unit's "Option Card Discovery", 0x1001 a Dante card's internal network bridge or a Waves
// card's flag, 0x1002 a Dante card's version text). It names the card and brings up what the
// card needs: the links of a Dante or Waves card, the expander status of a Mirobus card, the
// MADI backend of a MADI card.
//
// Threads: the unit's messages arrive on the message-poll thread and only raise queued
// signals; the properties change on the GUI thread, which sends and builds the card backends
// under the message-poll lock.
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/QObjectCppOwned.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetMessage.h"

#include <QString>

class cParamHub;
class cParamHubBoolDriver;
class cParamHubUBYTEDriver;
class cSystemManager;
class cTavlexStatusBackend;

class cMADILinkBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(int linkNumber READ linkNumber CONSTANT)
    Q_PROPERTY(QObject* channelCount READ channelCount CONSTANT)
    Q_PROPERTY(QObject* signalStatus READ signalStatus CONSTANT)
    Q_PROPERTY(QObject* clockStatus READ clockStatus CONSTANT)
    Q_PROPERTY(QObject* streamLockStatus READ streamLockStatus CONSTANT)
    Q_PROPERTY(QObject* streamOKStatus READ streamOKStatus CONSTANT)
    Q_PROPERTY(QObject* symbolErrorStatus READ symbolErrorStatus CONSTANT)
    Q_PROPERTY(QObject* parityErrorStatus READ parityErrorStatus CONSTANT)
    Q_PROPERTY(QObject* parityInvertedStatus READ parityInvertedStatus CONSTANT)
    Q_PROPERTY(QObject* parityStuckHighStatus READ parityStuckHighStatus CONSTANT)
    Q_PROPERTY(QObject* parityStuckLowStatus READ parityStuckLowStatus CONSTANT)
    Q_PROPERTY(QObject* validInvertedStatus READ validInvertedStatus CONSTANT)
    Q_PROPERTY(QObject* activeInvertedStatus READ activeInvertedStatus CONSTANT)
    Q_PROPERTY(QObject* ignoreSymbolErrors READ ignoreSymbolErrors CONSTANT)
    Q_PROPERTY(QObject* ignoreParity READ ignoreParity CONSTANT)
    Q_PROPERTY(QObject* ignoreValid READ ignoreValid CONSTANT)
    Q_PROPERTY(QObject* ignoreActive READ ignoreActive CONSTANT)
public:
    // The status flags (from 0x1002) and ignore switches (from 0x101C), two links each.
    enum eFlag {
        SIGNAL, CLOCK, STREAM_LOCK, STREAM_OK, SYMBOL_ERROR, PARITY_ERROR, PARITY_INVERTED, PARITY_STUCK_HIGH,
        PARITY_STUCK_LOW, VALID_INVERTED, ACTIVE_INVERTED, FIRST_IGNORE, IGNORE_SYMBOL_ERRORS = FIRST_IGNORE,
        IGNORE_PARITY, IGNORE_VALID, IGNORE_ACTIVE, FLAGS
    };
    static UWORD FlagParameter(int flag, int link);

    cMADILinkBackend(cParamHub& hub, int linkNumber);

    int linkNumber() const { return mLinkNumber; }
    cParamHubUBYTEDriver* ChannelCount() const { return mChannelCount; }
    cParamHubBoolDriver* Flag(int flag) const { return flag >= 0 && flag < FLAGS ? mFlags[flag] : nullptr; }

    QObject* channelCount() const;
    QObject* signalStatus() const { return FlagObject(SIGNAL); }
    QObject* clockStatus() const { return FlagObject(CLOCK); }
    QObject* streamLockStatus() const { return FlagObject(STREAM_LOCK); }
    QObject* streamOKStatus() const { return FlagObject(STREAM_OK); }
    QObject* symbolErrorStatus() const { return FlagObject(SYMBOL_ERROR); }
    QObject* parityErrorStatus() const { return FlagObject(PARITY_ERROR); }
    QObject* parityInvertedStatus() const { return FlagObject(PARITY_INVERTED); }
    QObject* parityStuckHighStatus() const { return FlagObject(PARITY_STUCK_HIGH); }
    QObject* parityStuckLowStatus() const { return FlagObject(PARITY_STUCK_LOW); }
    QObject* validInvertedStatus() const { return FlagObject(VALID_INVERTED); }
    QObject* activeInvertedStatus() const { return FlagObject(ACTIVE_INVERTED); }
    QObject* ignoreSymbolErrors() const { return FlagObject(IGNORE_SYMBOL_ERRORS); }
    QObject* ignoreParity() const { return FlagObject(IGNORE_PARITY); }
    QObject* ignoreValid() const { return FlagObject(IGNORE_VALID); }
    QObject* ignoreActive() const { return FlagObject(IGNORE_ACTIVE); }

private:
    QObject* FlagObject(int flag) const;

    int const mLinkNumber;
    cParamHubUBYTEDriver* mChannelCount = nullptr;
    cParamHubBoolDriver* mFlags[FLAGS] = {};
};

class cMADIBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(QObject* rxMode READ rxMode CONSTANT)
    Q_PROPERTY(QObject* syncSourceLinkNumber READ syncSourceLinkNumber CONSTANT)
    Q_PROPERTY(QObject* wordClockOut READ wordClockOut CONSTANT)
    Q_PROPERTY(QObject* redundant READ redundant CONSTANT)
    Q_PROPERTY(QObject* madiLinkBackends READ madiLinkBackends CONSTANT)
public:
    static constexpr char const* HUB_NAME = "MADI Backend Hub";
    static constexpr char const* UNIT_OBJECT_NAME = "Port B MADI Mk2";
    static constexpr UWORD HUB_PARAMETERS = 36;
    static constexpr UWORD RX_MODE = PARAMETER_BASE + 0x18;
    static constexpr UWORD SYNC_SOURCE = PARAMETER_BASE + 0x19;
    static constexpr UWORD WORD_CLOCK_OUT = PARAMETER_BASE + 0x1A;
    static constexpr UWORD REDUNDANT = PARAMETER_BASE + 0x1B;
    static constexpr int LINKS = 2;

    // Build it on the GUI thread with the message-poll lock held (the hub registers itself).
    explicit cMADIBackend(cSystemManager& systemManager);

    QObject* rxMode() const;
    QObject* syncSourceLinkNumber() const;
    QObject* wordClockOut() const;
    QObject* redundant() const;
    QObject* madiLinkBackends() const { return mLinkModel; }

    cParamHub* Hub() const { return mHub; }
    cParamHubUBYTEDriver* RxModeDriver() const { return mRxMode; }
    cParamHubUBYTEDriver* SyncSourceDriver() const { return mSyncSource; }
    cParamHubBoolDriver* WordClockOutDriver() const { return mWordClockOut; }
    cParamHubBoolDriver* RedundantDriver() const { return mRedundant; }
    cMADILinkBackend* Link(int n) const { return n >= 0 && n < LINKS ? mLinks[n] : nullptr; }

    // Retires the hub and schedules the deletion of this backend and its link items.
    void UnregisterAndDeleteLater();

private:
    cParamHub* mHub = nullptr;
    cParamHubUBYTEDriver* mRxMode = nullptr;
    cParamHubUBYTEDriver* mSyncSource = nullptr;
    cParamHubBoolDriver* mWordClockOut = nullptr;
    cParamHubBoolDriver* mRedundant = nullptr;
    cMADILinkBackend* mLinks[LINKS] = {};
    QQmlObjectListModel<cMADILinkBackend>* mLinkModel = nullptr;
};

class cPortBBackend : public cQObjectCppOwned, public cNetObject
{
    Q_OBJECT
    Q_PROPERTY(int optionCardID READ optionCardID NOTIFY optionCardIDChanged)
    Q_PROPERTY(bool optionCardPresent READ optionCardPresent NOTIFY optionCardIDChanged)
    Q_PROPERTY(QString optionCardText READ optionCardText NOTIFY optionCardIDChanged)
    Q_PROPERTY(bool madiCardPresent READ madiCardPresent NOTIFY optionCardIDChanged)
    Q_PROPERTY(bool waves3CardPresent READ waves3CardPresent NOTIFY optionCardIDChanged)
    Q_PROPERTY(bool danteCardPresent READ danteCardPresent NOTIFY optionCardIDChanged)
    Q_PROPERTY(bool mirobusCardPresent READ mirobusCardPresent NOTIFY optionCardIDChanged)
    Q_PROPERTY(bool bridgingActive READ bridgingActive WRITE setBridgingActive NOTIFY bridgingActiveChanged)
    Q_PROPERTY(QString optionCardVersion READ optionCardVersion NOTIFY optionCardVersionChanged)
    Q_PROPERTY(QObject* tavlexStatusBackend READ tavlexStatusBackendObject NOTIFY tavlexStatusBackendChanged)
    Q_PROPERTY(QObject* madiBackend READ madiBackendObject NOTIFY madiBackendChanged)
public:
    static constexpr char const* NAME = "SM PORTB BACKEND";
    static constexpr char const* DISCOVERY_OBJECT = "Option Card Discovery";
    static constexpr char const* DANTE_OBJECT = "Port B Dante";
    static constexpr char const* WAVES_OBJECT = "Port B Waves3";
    static constexpr char const* MIROBUS_OBJECT = "Port B Plus Tavlex Option Card";
    static constexpr char const* TAVLEX_BACKEND_NAME = "SM TAVLEX BACKEND PORTB";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 5;
    static constexpr UWORD CARD_ID = PARAMETER_BASE + 0;
    static constexpr UWORD BRIDGE = PARAMETER_BASE + 1;
    static constexpr UWORD VERSION = PARAMETER_BASE + 2;
    static constexpr UWORD DANTE_BRIDGE = 4481;
    static constexpr UWORD DANTE_VERSION = PARAMETER_BASE + 0;
    static constexpr UWORD WAVES_FLAG = PARAMETER_BASE + 0;
    static constexpr int TAVLEX_LOCATION_PORTB = 1;
    // A version text longer than this is cut: it only labels the page.
    static constexpr int MAX_VERSION_LENGTH = 64;

    enum eCardKind { NO_CARD, UNSUPPORTED_DANTE, WAVES, DANTE, MIROBUS, MADI, OTHER_CARD };
    static eCardKind KindOf(int id);
    // Which of the port's channels a card of the id carries: none (no card, or one the unit
    // does not support), the first 64, those of the expanders behind a Mirobus card, or all.
    enum eChannelGroup { CHANNELS_NONE, CHANNELS_FIRST_64, CHANNELS_OF_CARD_EXPANDERS, CHANNELS_ALL };
    static eChannelGroup ChannelGroupOf(int id);
    static constexpr int LIMITED_CHANNELS = 64;
    static QString TextOf(int id);

    explicit cPortBBackend(cSystemManager& systemManager);
    ~cPortBBackend() override;

    // Queues the card-id link with the unit's discovery object.
    void Link();
    void UnregisterAndDeleteLater();
    void EntrypointMessage(cTWNetMessage& message) override;

    int optionCardID() const { return mCardId; }
    bool optionCardPresent() const { return mCardId > 0 && mCardId != 63; }
    QString optionCardText() const { return TextOf(mCardId); }
    bool madiCardPresent() const { return mCardId == 42; }
    bool waves3CardPresent() const { return mCardId == 33 || mCardId == 35; }
    bool danteCardPresent() const { return mCardId >= 36 && mCardId <= 39; }
    bool mirobusCardPresent() const { return mCardId == 40 || mCardId == 41; }
    bool bridgingActive() const { return mBridgingActive; }
    void setBridgingActive(bool active);
    QString optionCardVersion() const { return mVersion; }
    cTavlexStatusBackend* TavlexStatusBackend() const { return mTavlex; }
    cMADIBackend* MADIBackend() const { return mMADI; }
    QObject* tavlexStatusBackendObject() const;
    QObject* madiBackendObject() const { return mMADI; }

    // What the channel status asks of the card: does I/O-port channel n exist, and does an
    // output have a sample-rate converter (only a connected digital output of an expander
    // behind a Mirobus card). No card, an unsupported one, or a Mirobus card without its
    // expander status answer no. The expander status is read under the message-poll lock.
    bool IsInputConnected(UBYTE channel) const;
    bool IsOutputConnected(UBYTE channel) const;
    bool OutputSupportsSRC(UBYTE channel) const;

public slots:
    // The I/O port page tells when it is shown or hidden; nothing depends on it yet.
    void visibleChanged(bool Visible) { Q_UNUSED(Visible) }

signals:
    void optionCardIDChanged();
    void bridgingActiveChanged();
    void optionCardVersionChanged();
    void tavlexStatusBackendChanged();
    void madiBackendChanged();
    void channelStatusChanged();

    void InternalSlotOptionCardIDReceivedSignal(int id);
    void InternalSlotDanteBridgedNetworkSignal(bool bridged);
    void InternalSlotDanteVersionSignal(QString version);

private slots:
    void InternalSlotOptionCardIDReceivedSlot(int id);
    void InternalSlotDanteBridgedNetworkSlot(bool bridged);
    void InternalSlotDanteVersionSlot(QString version);

private:
    void QueueLink(char const* source, UWORD sourceParam, char const* destination, UWORD destParam, bool bidirect);

    cSystemManager& mSystemManager;
    int mCardId = 0;
    int mLinkedCardId = 0;   // the card whose links and backends are made
    QString mVersion;
    bool mBridgingActive = false;
    cTavlexStatusBackend* mTavlex = nullptr;
    cMADIBackend* mMADI = nullptr;
    cTWNetMessage mOutgoing;   // GUI thread, under the message-poll lock
};
