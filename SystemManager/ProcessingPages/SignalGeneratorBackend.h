#pragma once
// The signal generator page's backend: one of the unit's eight test-signal generators at a
// time (signal type, frequency, level, mute) through a hub that moves to another generator
// with the index, and that generator's level meter on the application's metering repeater.
#include "TWNet/Core/TWNetTypes.h"

#include <QObject>

class cParamHub;
class cParamHubBoolDriver;
class cParamHubCCDriver;
class cParamHubUBYTEDriver;
class cQtSignalSlotMeterDriver;
class cSystemManager;

class cSignalGeneratorBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(QObject* signalTypeDriver READ signalTypeDriverObject CONSTANT)
    Q_PROPERTY(QObject* muteDriver READ muteDriverObject CONSTANT)
    Q_PROPERTY(QObject* frequencyDriver READ frequencyDriverObject CONSTANT)
    Q_PROPERTY(QObject* gainDriver READ gainDriverObject CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterDriver READ meterDriver CONSTANT)
public:
    static constexpr int GENERATORS = 8;
    static constexpr UWORD HUB_PARAMETERS = 4;
    static constexpr UWORD SIGNAL_TYPE = 0x1000;
    static constexpr UWORD FREQUENCY = 0x1001;
    static constexpr UWORD GAIN_PARAMETER = 0x1002;
    static constexpr UWORD MUTE = 0x1003;
    static constexpr UWORD FREQUENCY_MIN = 10699, FREQUENCY_MAX = 56622;   // 20 Hz .. 20 kHz
    static constexpr UWORD GAIN_MIN = 14336, GAIN_MAX = 37376;             // -72 dB .. +18 dB
    static constexpr UWORD METER_BASE = 5448;

    explicit cSignalGeneratorBackend(cSystemManager& systemManager);
    ~cSignalGeneratorBackend() override;

    int index() const { return mIndex; }
    // Moves the hub and the meter to generator index (0..7); another index is traced and
    // ignored.
    void setIndex(int index);

    cParamHubUBYTEDriver* signalTypeDriver() const { return mSignalType; }
    cParamHubBoolDriver* muteDriver() const { return mMute; }
    cParamHubCCDriver* frequencyDriver() const { return mFrequency; }
    cParamHubCCDriver* gainDriver() const { return mGain; }
    QObject* signalTypeDriverObject() const;
    QObject* muteDriverObject() const;
    QObject* frequencyDriverObject() const;
    QObject* gainDriverObject() const;
    cQtSignalSlotMeterDriver* meterDriver() const { return mMeter; }
    cParamHub* Hub() const { return mHub; }

    void UnregisterAndDeleteLater();

signals:
    void indexChanged();

private:
    QByteArray GeneratorPath(int index) const;
    void Retire();

    cSystemManager& mSystemManager;
    int mIndex = 0;
    cParamHub* mHub = nullptr;
    cParamHubUBYTEDriver* mSignalType = nullptr;
    cParamHubBoolDriver* mMute = nullptr;
    cParamHubCCDriver* mFrequency = nullptr;
    cParamHubCCDriver* mGain = nullptr;
    cQtSignalSlotMeterDriver* mMeter = nullptr;
    bool mRetired = false;
};
