#pragma once
// A continuous control that can be attached to an external hardware control: it owns a
// continuous-controller driver and presents its value, range and 0 dB point.
#include "QtGUIComponents/qml/QMLUserControl.h"

class cQtSignalSlotContinuousControllerDriver;

class cQMLContinuousControllerBackend : public cQMLUserControl
{
    Q_OBJECT
    Q_PROPERTY(double value READ GetValue WRITE setValue NOTIFY ValueChanged)
    Q_PROPERTY(int network_value READ GetNetworkValue WRITE SetNetworkValue NOTIFY ValueChanged)
    Q_PROPERTY(double zeroValue READ GetZeroValue NOTIFY rangeChanged)
    Q_PROPERTY(UWORD range READ GetRange NOTIFY rangeChanged)
public:
    static constexpr UWORD ZERO_DB = 0x8000;

    // The driver is made from (name, lower, upper, level type, poll divisor 50).
    cQMLContinuousControllerBackend(cControlData const& data, char const* name, UWORD lower, UWORD upper,
                                    bool levelType, QObject* parent = nullptr);
    ~cQMLContinuousControllerBackend() override;

    // Deletes the driver (and its network object) and forgets it.
    void DestroyDriver();
    cQtSignalSlotContinuousControllerDriver* GetDriver() const { return mDriver; }

    double GetValue() const;
    int GetNetworkValue() const;
    // The position of the 0 dB point: of the upper bound when that is below 0 dB, else of
    // the larger of the lower bound and 0 dB; 0 for an empty range.
    double GetZeroValue() const;
    UWORD GetRange() const;

signals:
    void ValueChanged(float Value);
    void rangeChanged();

public slots:
    void requestToggleExternalControl();
    void setValue(double value) { SetValue(value); }
    void SetValue(double value);
    void SetNetworkValue(int value);
    void setRange(UWORD Min, UWORD Max, bool LevelType);
    void requstDisplayAsConnectedToExternalControl() { SetDisplayAsConnected(true); }
    void requstDisplayAsDisconnectedFromExternalControl() { SetDisplayAsConnected(false); }

private:
    cQtSignalSlotContinuousControllerDriver* mDriver;
};
