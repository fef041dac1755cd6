#pragma once
// The parameter hub: an application network object that mirrors the parameters of one unit
// object, parameter for parameter (hub parameter i, id 0x1000 + i, is linked to the same
// parameter of the target "unit path/object name"). QML never sees the hub; it binds to the
// typed drivers the backends ask for (BoolDriverForParam and its siblings).
//
// Threads: EntrypointMessage and ActionTick run on the message-poll thread; they only read
// the driver and kind tables and emit queued signals. Every driver, factory and slot runs on
// the GUI thread (the thread the hub lives on). Changes of the tables and every outbound
// message are made with the message-poll lock held.
//
// From the unit: a parameter message is decoded by kind and handed to the GUI thread, where
// the driver takes it without marking anything dirty (no echo). The hand-over carries every
// message of a round in one posted event (cGuiHandOver), in the order they came: a connection
// answers tens of thousands of links at once, and an event and a wake-up of the GUI thread
// for each were most of what the answers cost.
// To the unit: a driver setter marks its parameter dirty; on the next action tick the hub
// sends each dirty parameter once, with its newest value, in the order they became dirty.
// A parameter whose link has been asked for but is not made yet holds its value back until
// the hub's side of the link is there, and the unit's first answer to the link (its old
// value) does not overwrite a value set meanwhile: an edit made just after a driver appears
// is neither sent to nobody nor undone. After a few seconds without a link it is sent anyway.
// Likewise a value from the unit that arrives while a value set here waits for its tick is
// older than that edit and is not taken: the edit goes out and the unit answers it.
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/GuiHandOver.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class cParamHub;

// The one receiver of every parameter message that reaches any hub (the connection progress).
class cParamHubUpdateCallback
{
public:
    virtual ~cParamHubUpdateCallback();
    virtual void ParamHubUpdateCallback() = 0;
};

class cParamHubBoolDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY valueChanged)
public:
    cParamHubBoolDriver(cParamHub& hub, int index, bool invert);
    bool value() const { return mValue; }
    bool invert() const { return mInvert; }
    int index() const { return mIndex; }
    // Value sent to the unit: QML's view exclusive-or invert.
    bool networkValue() const { return mValue != mInvert; }
public slots:
    void setValue(bool value);
    // A value received from the unit (before invert); marks nothing dirty.
    void setValueFromHub(bool received);
signals:
    void valueChanged();

private:
    cParamHub& mHub;
    int mIndex;
    bool mValue = false;
    bool const mInvert;
};

class cParamHubUBYTEDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(UBYTE value READ value WRITE setValue NOTIFY valueChanged)
public:
    cParamHubUBYTEDriver(cParamHub& hub, int index);
    UBYTE value() const { return mValue; }
    int index() const { return mIndex; }
public slots:
    void setValue(UBYTE value);
    void setValueFromHub(UBYTE value);
signals:
    void valueChanged();

private:
    cParamHub& mHub;
    int mIndex;
    UBYTE mValue = 0;
};

// Unsigned 16-bit continuous value; QML sees a position 0..1 within [min, max].
// zeroAtMin: the bottom of the control sends 0 instead of min. zeroInfAtMax: a network value
// of 0 shows at the top of the control (0 standing for infinity).
class cParamHubCCDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int valueUWORD READ networkValueInt WRITE setValueUWORDInt NOTIFY valueChanged)
    Q_PROPERTY(int networkValue READ networkValueInt WRITE setValueUWORDInt NOTIFY valueChanged)
    Q_PROPERTY(int min READ min NOTIFY rangeChanged)
    Q_PROPERTY(int max READ max NOTIFY rangeChanged)
    Q_PROPERTY(int range READ range NOTIFY rangeChanged)
    Q_PROPERTY(bool zeroAtMin READ zeroAtMin NOTIFY rangeChanged)
    Q_PROPERTY(bool zeroInfAtMax READ zeroInfAtMax CONSTANT)
public:
    cParamHubCCDriver(cParamHub& hub, int index, UWORD min, UWORD max, bool zeroAtMin, bool zeroInfAtMax);
    float value() const { return mPosition; }
    UWORD networkValue() const { return mNetworkValue; }
    int networkValueInt() const { return mNetworkValue; }
    int min() const { return mMin; }
    int max() const { return mMax; }
    int range() const { return int(mMax) - int(mMin); }
    bool zeroAtMin() const { return mZeroAtMin; }
    bool zeroInfAtMax() const { return mZeroInfAtMax; }
    int index() const { return mIndex; }

    void setValue(float position);
    void setValueUWORD(UWORD value);
    // Values outside 0..65535 (from QML) are logged and ignored.
    void setValueUWORDInt(int value);
    void setValueFromHub(UWORD value);
public slots:
    void setRange(int min, int max, bool zeroAtMin);
signals:
    void valueChanged();
    void rangeChanged();

private:
    // Places the held network value in the held range (after a range change).
    void PlaceNetworkValue();

    cParamHub& mHub;
    int mIndex;
    float mPosition = 0.0f;
    UWORD mNetworkValue = 0;
    UWORD mMin;
    UWORD mMax;
    float mSpan;
    bool mZeroAtMin;
    bool const mZeroInfAtMax;
};

// Signed 16-bit continuous value; QML sees a position 0..1 within [min, max].
class cParamHubSWORDDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int valueSWORD READ valueSWORDInt WRITE setValueSWORDInt NOTIFY valueChanged)
    Q_PROPERTY(int min READ min NOTIFY rangeChanged)
    Q_PROPERTY(int max READ max NOTIFY rangeChanged)
    Q_PROPERTY(int range READ range NOTIFY rangeChanged)
public:
    cParamHubSWORDDriver(cParamHub& hub, int index, SWORD min, SWORD max);
    float value() const { return mPosition; }
    SWORD valueSWORD() const { return mValue; }
    int valueSWORDInt() const { return mValue; }
    int min() const { return mMin; }
    int max() const { return mMax; }
    int range() const { return int(mMax) - int(mMin); }
    int index() const { return mIndex; }

    void setValue(float position);
    void setValueSWORD(SWORD value);
    // Values outside -32768..32767 (from QML) are logged and ignored.
    void setValueSWORDInt(int value);
    void setValueFromHub(SWORD value);
public slots:
    void setRange(int min, int max);
signals:
    void valueChanged();
    void rangeChanged();

private:
    cParamHub& mHub;
    int mIndex;
    float mPosition = 0.0f;
    SWORD mValue = 0;
    SWORD mMin;
    SWORD mMax;
    float mSpan;
};

// A list of bytes or words (signed words, unsigned bytes or unsigned words).
class cParamHubMultiValDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<int> value READ value WRITE setValue NOTIFY valueChanged)
public:
    cParamHubMultiValDriver(cParamHub& hub, int index, bool isSigned, int itemSize, int count);
    QList<int> value() const { return mValue; }
    bool isSigned() const { return mSigned; }
    int itemSize() const { return mItemSize; }
    int index() const { return mIndex; }
public slots:
    void setValue(QList<int> const& value);
    void setValueFromHub(QList<int> const& value);
signals:
    void valueChanged();

private:
    cParamHub& mHub;
    int mIndex;
    QList<int> mValue;
    bool const mSigned;
    int const mItemSize;
};

class cParamHubStringDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
public:
    cParamHubStringDriver(cParamHub& hub, int index);
    QString value() const { return mValue; }
    int index() const { return mIndex; }
public slots:
    void setValue(QString const& value);
    void setValueFromHub(QString const& value);
signals:
    void valueChanged();

private:
    cParamHub& mHub;
    int mIndex;
    QString mValue;
};

// A range announced by the unit (read-only; never sent).
class cParamHubRangeDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(UWORD min READ min NOTIFY rangeChanged)
    Q_PROPERTY(UWORD max READ max NOTIFY rangeChanged)
    Q_PROPERTY(bool zeroAtMin READ zeroAtMin NOTIFY rangeChanged)
public:
    cParamHubRangeDriver(cParamHub& hub, int index);
    UWORD min() const { return mMin; }
    UWORD max() const { return mMax; }
    bool zeroAtMin() const { return mZeroAtMin; }
    int index() const { return mIndex; }
    // Emits rangeChanged on every call, also when nothing changed.
    void setRangeFromHub(UWORD min, UWORD max, bool zeroAtMin);
signals:
    void rangeChanged(int Min, int Max, bool ZeroAtMin);

private:
    cParamHub& mHub;
    int mIndex;
    UWORD mMin = 0;
    UWORD mMax = 255;
    bool mZeroAtMin = false;
};

class cParamHub : public QObject, public cNetObject, public cGuiHandOverClient
{
    Q_OBJECT
public:
    enum eParamHubDriverType : int32_t {
        DRIVER_TYPE_NONE = 0,
        DRIVER_TYPE_BOOL = 1,
        DRIVER_TYPE_CC = 2,
        DRIVER_TYPE_UBYTE = 3,
        DRIVER_TYPE_SWORD = 4,
        DRIVER_TYPE_MULTIVAL = 5,
        DRIVER_TYPE_STRING = 6,
        DRIVER_TYPE_RANGE = 7,
    };
    // "None", "Bool", "CC", "UBYTE", "SWORD", "MultiVal", "String", "Range"; else "Unknown".
    static char const* NameForType(int type);

    // Set by the system manager for the span of one connection attempt; called on the
    // message-poll thread for every parameter message that reaches any hub.
    static std::atomic<cParamHubUpdateCallback*> mUpdateCallback;

    // A null or empty targetPath leaves the hub without target (no links until Retarget).
    // Build it with the message-poll lock held (it registers itself as a net object); its
    // slots and drivers live on the application's thread.
    cParamHub(char const* hubName, char const* targetPath, UWORD numberOfParameters);
    ~cParamHub() override;

    // Points the hub at another unit object, or at none (null or empty path). Unless
    // keepOldLinks is set, the old links of every driven parameter are removed first.
    void Retarget(char const* targetPath, bool keepOldLinks);
    // Removes and makes again the link of a driven parameter (with Sync, refetches the value).
    void RefreshLink(UWORD id);
    // Removes the parameter's link and deletes its driver; the parameter can be asked for
    // again afterwards, with any kind.
    void ClearParam(UWORD id);
    // The Sync flag of this parameter's future link requests.
    void SetSyncForParam(UWORD id, bool sync);
    // Arms one firstMessageReceivedSignal for the first message for id (0: any parameter).
    void RequestSignalOnFirstMessage(UWORD id);
    // Unregisters (linked objects are told) and schedules the deletion of the drivers and
    // then of the hub. The way backends retire their hubs.
    void UnregisterAndDeleteLater();

    // Driver factories (GUI thread). Null, with an error logged, for an id outside
    // 0x1000 .. 0x0FFF + N or when a driver of another kind holds the parameter.
    cParamHubBoolDriver* BoolDriverForParam(UWORD id, bool invert = false);
    cParamHubCCDriver* CCDriverForParam(UWORD id, UWORD min, UWORD max, bool zeroAtMin, bool zeroInfAtMax);
    cParamHubCCDriver* GainDriverForParam(UWORD id, UWORD min, UWORD max, bool zeroAtMin);
    cParamHubCCDriver* BalanceDriverForParam(UWORD id);
    cParamHubUBYTEDriver* UBYTEDriverForParam(UWORD id);
    cParamHubSWORDDriver* SWORDDriverForParam(UWORD id, SWORD min, SWORD max);
    cParamHubMultiValDriver* MultiValDriverForParam(UWORD id, bool isSigned, int itemSize, int count);
    cParamHubMultiValDriver* MultiUBYTEDriverForParam(UWORD id, int count);
    cParamHubMultiValDriver* MultiUWORDDriverForParam(UWORD id, int count);
    cParamHubMultiValDriver* MultiSWORDDriverForParam(UWORD id, int count);
    cParamHubStringDriver* StringDriverForParam(UWORD id);
    cParamHubRangeDriver* RangeDriverForParam(UWORD id);

    // Marks hub parameter index for the next flush (called by the drivers' setters).
    void setDirty(int index);

    // Send one value at once to every object linked to hub parameter index (each under its
    // own hold of the message-poll lock). The flush uses them.
    void setValueForBoolFromDriver(int index, bool value);
    void setValueForCCFromDriver(int index, UWORD value);
    void setValueForUBYTEFromDriver(int index, UBYTE value);
    void setValueForSWORDFromDriver(int index, SWORD value);
    void setValueForMultiUBYTEFromDriver(int index, QList<int> value);
    void setValueForMultiUWORDFromDriver(int index, QList<int> value);
    void setValueForMultiSWORDFromDriver(int index, QList<int> value);
    void setValueForStringFromDriver(int index, QString value);

    // cNetObject (message-poll thread).
    void ActionTick() override;
    // Whether the hub is on the router's tick list (it is while it has edits to send).
    bool Ticking() const { return mOnTickList.load(); }
    void EntrypointMessage(cTWNetMessage& message) override;

    // Inspection (GUI thread).
    int KindOfParam(UWORD id) const;
    QObject* DriverOfParam(UWORD id) const;
    bool HasTarget() const { return mHasTarget; }
    QString TargetPath() const { return QString::fromLatin1(mLinkCommand.mSourcePath); }
    int NumberOfDrivers() const;

signals:
    void setValueForBoolFromNWSignal(int HubIndex, bool Value);
    void setValueForCCFromNWSignal(int CCHubIndex, UWORD Value);
    void setValueForUBYTEFromNWSignal(int HubIndex, UBYTE Value);
    void setValueForSWORDFromNWSignal(int HubIndex, SWORD Value);
    void setValueForMultiValFromNWSignal(int HubIndex, QList<int> Value);
    void setValueForStringFromNWSignal(int HubIndex, QString Value);
    void setValueForRangeFromNWSignal(int HubIndex, UWORD Min, UWORD Max, bool IsLevelType);
    void actionTickSignal();
    void firstMessageReceivedSignal();
    void firstMessageReceivedInternalSignal();
    // On the GUI thread, for every multi-value message from the unit (also one equal to the
    // driver's value, or one the driver does not take), after the driver has had it.
    void multiValueFromUnit(int HubIndex, QList<int> Value);

public slots:
    void setValueForBoolFromNWSlot(int HubIndex, bool Value);
    void setValueForCCFromNWSlot(int CCHubIndex, UWORD Value);
    void setValueForUBYTEFromNWSlot(int HubIndex, UBYTE Value);
    void setValueForSWORDFromNWSlot(int HubIndex, SWORD Value);
    void setValueForMultiValFromNWSlot(int HubIndex, QList<int> Value);
    void setValueForStringFromNWSlot(int HubIndex, QString Value);
    void setValueForRangeFromNWSlot(int HubIndex, UWORD Min, UWORD Max, bool ZeroAtMin);
    // Onto the tick list while dirty, off it once clean.
    void WantTicks();
    void LeaveTicksWhenClean();
    void actionTickSlot();
    void firstMessageReceivedInternalSlot();

protected:
    void TakeHandOver() override;

private:
    // A message from the unit on its way to the GUI thread.
    struct sFromUnit {
        int index = 0;
        int kind = DRIVER_TYPE_NONE;   // DRIVER_TYPE_NONE: the armed first message
        int value = 0;                 // bool, CC, UBYTE or SWORD value; a range's minimum
        UWORD maximum = 0;             // a range's maximum
        bool flag = false;             // a range's zero-at-minimum
        QList<int> values;
        QString text;
    };
    // Message-poll thread: hands the entry over, or, where no hand-over takes it (the caller
    // is on the GUI thread), emits it as a queued signal.
    void HandOver(sFromUnit&& entry);
    // Waiting for the GUI thread, under the hand-over's lock.
    std::vector<sFromUnit> mFromUnit;
    // The list last taken, emptied, given back in the next take (GUI thread): a connection's
    // answers come in rounds of thousands, and a list grown anew each round took fresh pages
    // on the message-poll thread.
    std::vector<sFromUnit> mFromUnitSpare;

    bool IsValidId(UWORD id) const { return id >= PARAMETER_BASE && id - PARAMETER_BASE < mNumberOfParams; }
    // The id check and the existing-driver check of every factory: true when the factory
    // may go on (existing is then the driver in place, or null when it must create one).
    bool CheckRequest(UWORD id, eParamHubDriverType kind, QObject*& existing) const;
    // Stores a new driver and queues its link (call with the message-poll lock held).
    void Install(int index, QObject* driver, eParamHubDriverType kind);
    void QueueLink(int index, bool remove);
    template <typename T> T* DriverAt(int index, eParamHubDriverType kind) const;
    // Fills the outbound message and informs every linked object, under the lock.
    void SendOutgoing(int index, UWORD length, std::function<void(cTWNetMessage&)> const& fill);

    std::vector<QObject*> mDrivers;
    std::vector<int32_t> mKinds;
    UWORD mNumberOfParams;
    bool mHasTarget = false;
    sParameterLinkingCommand mLinkCommand;
    std::atomic<bool> mAnyDirty{false};
    // On the router's tick list: only while something is dirty, so that the many clean hubs
    // of a large unit cost the ticks nothing. Changed under the message-poll lock.
    std::atomic<bool> mOnTickList{false};
    std::vector<bool> mDirtyBits;
    std::vector<int> mDirtyList;
    std::vector<UBYTE> mSyncFlags;
    // Per parameter: the steady-clock time (ms) until which a link asked for may hold back
    // outgoing values; 0 when no link is pending. Written under the message-poll lock, read
    // on the application's thread.
    std::unique_ptr<std::atomic<qint64>[]> mLinkPendingUntil;
    // A value went out while the link's first answer was still to come.
    std::unique_ptr<std::atomic<bool>[]> mSentWhileLinkPending;
    // Whether the parameter's dirty value must still wait for its link.
    bool LinkStillPending(int index);
    // Whether a value from the unit is to be taken by the driver (ends a pending link).
    bool TakeAnswer(int index);
    bool mFirstMessageArmed = false;
    UWORD mFirstMessageParam = 0;
    bool mFirstMessageConnected = false;
    cTWNetMessage mOutgoingMessage;
};
