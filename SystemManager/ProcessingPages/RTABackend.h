#pragma once
// The analyser page's backend: the unit's 31 third-octave band levels of the monitoring point,
// left and right, as meter drivers on the application's metering repeater, the combined
// bands with the loudest band's index (drawn over the graphic EQ's curve), the band labels,
// and the unit's monitor output level and mute. Everything is made and linked at
// construction; UnregisterAndDeleteLater is its only teardown.
#include <QList>
#include <QObject>
#include <QStringList>

class cQtBooleanSwitchDriver;
class cQtIntegerSwitchDriver;
class cQtSignalSlotContinuousControllerDriver;
class cQtSignalSlotMeterDriver;
class cRTANetObject;
class cSystemManager;

class cRTABackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> metersL READ metersL NOTIFY metersChanged)
    Q_PROPERTY(QList<QObject*> metersR READ metersR NOTIFY metersChanged)
    Q_PROPERTY(QStringList bandLabels READ bandLabels CONSTANT)
    Q_PROPERTY(QObject* muteDriver READ muteDriverObject CONSTANT)
    Q_PROPERTY(QObject* levelDriver READ levelDriverObject CONSTANT)
    Q_PROPERTY(QObject* peakBandDriver READ peakBandDriverObject CONSTANT)
    Q_PROPERTY(QObject* rtaMetersCombined READ rtaMetersCombined CONSTANT)
public:
    static constexpr int BANDS = 31;
    static constexpr unsigned short LEFT_BASE = 5455;    // + band 1..31
    static constexpr unsigned short RIGHT_BASE = 5486;   // + band 1..31
    static constexpr unsigned short COMBINED = 5580;
    static constexpr unsigned short PEAK_BAND = 5581;
    static constexpr unsigned short MONITOR_LEVEL = 0x1001;
    static constexpr unsigned short MONITOR_MUTE = 0x1002;
    static constexpr unsigned short LEVEL_MIN = 17408;   // -60 dB, off
    static constexpr unsigned short LEVEL_MAX = 35328;   // +10 dB

    explicit cRTABackend(cSystemManager& systemManager);
    ~cRTABackend() override;

    QList<QObject*> metersL() const { return mMetersL; }
    QList<QObject*> metersR() const { return mMetersR; }
    QStringList bandLabels() const { return mBandLabels; }
    cQtBooleanSwitchDriver* muteDriver() const { return mMute; }
    cQtSignalSlotContinuousControllerDriver* levelDriver() const { return mLevel; }
    cQtIntegerSwitchDriver* peakBandDriver() const { return mPeakBand; }
    QObject* muteDriverObject() const;
    QObject* levelDriverObject() const;
    QObject* peakBandDriverObject() const;
    // The combined bands' list model.
    QObject* rtaMetersCombined() const;
    cRTANetObject* CombinedMeters() const { return mCombined; }

    // The meter lists empty first (QML is told), then every driver goes.
    void UnregisterAndDeleteLater();

signals:
    void metersChanged();

private:
    void Retire();

    cSystemManager& mSystemManager;
    QList<QObject*> mMetersL;
    QList<QObject*> mMetersR;
    QStringList mBandLabels;
    cQtBooleanSwitchDriver* mMute = nullptr;
    cQtSignalSlotContinuousControllerDriver* mLevel = nullptr;
    cRTANetObject* mCombined = nullptr;
    cQtIntegerSwitchDriver* mPeakBand = nullptr;
    bool mRetired = false;
};
