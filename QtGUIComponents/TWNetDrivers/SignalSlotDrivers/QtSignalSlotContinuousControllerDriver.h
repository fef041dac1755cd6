#pragma once
// One continuous control (fader, rotary, threshold, scene number) between QML and the
// network. The network value is a UWORD inside [min, max]; QML works with a position
// 0..1. With level type set, the bottom of the range travels as 0 ("off"). Made by QML as
// "QtSignalSlotContinuousControllerDriver" (0..65535, no level type) or by a backend with a
// name and a range.
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtDriverSupport.h"
#include "TWNet/Core/ContinuousController.h"

#include <QObject>
#include <QString>
#include <atomic>

class cQtSignalSlotContinuousControllerDriver : public QObject, public cContinuousControllerWithDeltaDriver
{
    Q_OBJECT
    Q_PROPERTY(QString netObjectName READ netObjectName WRITE setNetObjectName NOTIFY NetObjectNameChanged)
    Q_PROPERTY(float value READ GetValue WRITE SetValue NOTIFY ValuePropertyChanged)
    Q_PROPERTY(int network_value READ GetNetworkValue WRITE SetNetworkValue NOTIFY ValuePropertyChanged)
    Q_PROPERTY(int networkValue READ GetNetworkValue WRITE SetNetworkValue NOTIFY ValuePropertyChanged)
    Q_PROPERTY(int range READ GetRange NOTIFY rangeChanged)
    Q_PROPERTY(int min READ GetMin NOTIFY rangeChanged)
    Q_PROPERTY(int max READ GetMax NOTIFY rangeChanged)
public:
    static constexpr UBYTE QML_POLL_DIVISOR = 50;

    explicit cQtSignalSlotContinuousControllerDriver(char const* name = nullptr, UWORD lower = 0, UWORD upper = 65535,
                                                     bool levelType = false, UBYTE pollDivisor = QML_POLL_DIVISOR,
                                                     QObject* parent = nullptr);
    cQtSignalSlotContinuousControllerDriver(QObject* parent, char const* name, UWORD lower, UWORD upper,
                                            bool levelType, UBYTE pollDivisor);
    ~cQtSignalSlotContinuousControllerDriver() override;

    // Makes the (scanned) network object of that name. An empty name does nothing; a driver
    // that has an object already reports it and releases the old one first.
    void setNetObjectName(QString const& name);
    QString netObjectName() const;
    // The network object's name, or null.
    char const* GetObjectName() const;
    // Deletes the network object under the message-poll lock and forgets it.
    void DestroyDriver();

    // Without a network object these do nothing.
    virtual void LinkRange(char const* path, UWORD method, UBYTE remove) override;
    virtual void Link(char const* path, UWORD method, UBYTE remove, bool bidirect) override;
    virtual void ReverseLinkRange(char const* path, UWORD method, UBYTE remove) override;
    virtual void ReverseLink(char const* path, UWORD method, UBYTE remove, bool bidirect) override;

    // Called by the network object on the message-poll thread.
    virtual UBYTE ReadControllerTouched() override { return 0; }
    virtual UWORD ReadControllerValue() override;
    virtual SWORD ReadControllerDelta() override { return 0; }
    // Ticked on demand: after each change of the value and when the read signal is due.
    u32 RoundsUntilPoll() const override { return mReadClock.RoundsUntilDue(mPollDivisor); }
    // Stores the value as it comes (no clamping, no level-type decoding) and always reports it.
    virtual void WriteControllerValue(UWORD value) override;
    virtual void WriteControllerDelta(SWORD delta) override;
    virtual void WriteControllerRange(UWORD lower, UWORD upper, bool levelType) override;

    float GetValue() const { return GetFloatForUWORD(GetStoredValue()); }
    int GetNetworkValue() const { return GetStoredValue(); }
    int GetRange() const { return mSpan; }
    int GetMin() const { return mLower; }
    int GetMax() const { return mUpper; }
    UWORD GetStoredValue() const { return mNetworkValue.load(std::memory_order_relaxed); }

    Q_INVOKABLE void setRange(UWORD Min, UWORD Max, bool LevelType);
    Q_INVOKABLE void setValue(float value) { SetValue(value); }
    Q_INVOKABLE float valueFromNetworkValue(int NetworkValue) const;

public slots:
    // Clamped into [min, max]; with level type the bottom of the range is stored as 0.
    void SetNetworkValue(int value);
    void setNetworkValue(int value) { SetNetworkValue(value); }
    // Clamped into [0, 1]; min + span x position rounded half away from zero, and with level
    // type 0 gives the network value 0.
    void SetValue(float position);
    void requstDisplayAsConnectedToExternalControl() {}
    void requstDisplayAsDisconnectedFromExternalControl() {}

signals:
    void ControllerValueRead(int Value);
    void ValueChanged(int Value);
    void ValueChanged(float Value);
    void ValuePropertyChanged();
    void NetObjectNameChanged();
    void rangeChanged();

private:
    void StoreAndReport(UWORD value);
    // The stored value as it travels: with level type, the bottom of the range is 0.
    UWORD EncodedValue() const { return EncodeLevelTypeValue(GetStoredValue()); }
    // The number of steps a delta moves and its direction; false when it moves nothing.
    bool DeltaSteps(SWORD delta, int& steps, bool& up);

    std::atomic<UWORD> mNetworkValue;
    UBYTE mPollDivisor;
    nQtDriverSupport::cReadClock mReadClock;
    SWORD mDeltaAccumulator = 0;
};
