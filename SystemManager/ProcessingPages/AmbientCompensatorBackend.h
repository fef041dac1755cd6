#pragma once
// A zone's ambient noise compensation as its page sees it: a hub on the unit's "Ambient Noise
// Compensator %02d" with the drivers of its metering point, gain differential, gap detection
// and controlled gain, and the ambient and gap level meters, linked straight to the unit's
// compensator. Nothing is made until the zone is first shown (becameVisible); the hub is made
// with its target at once.
//
// Metering points are the unit's meter types: 1, 2, 4 an input post trim, post PEQ, post delay;
// 11, 14, 18 a zone post PEQ, post fader, post limiter.
#include "SystemManager/ParamHub.h"
#include "SystemManager/QObjectCppOwned.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"

#include <QStringList>

class cGridSelectionTabsBackend;
class cSystemManager;

class cAmbientCompensatorBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(cParamHubBoolDriver* bypassDriver READ bypassDriver NOTIFY driversCreated)
    Q_PROPERTY(cParamHubBoolDriver* samplingActiveDriver READ samplingActiveDriver NOTIFY driversCreated)
    Q_PROPERTY(cParamHubUBYTEDriver* ambientPointTypeDriver READ ambientPointTypeDriver NOTIFY driversCreated)
    Q_PROPERTY(cParamHubUBYTEDriver* ambientPointIndexDriver READ ambientPointIndexDriver NOTIFY driversCreated)
    Q_PROPERTY(cParamHubCCDriver* ambientGainDriver READ ambientGainDriver NOTIFY driversCreated)
    Q_PROPERTY(cQtSignalSlotMeterDriver* ambientMeterDriver READ ambientMeterDriver NOTIFY driversCreated)
    Q_PROPERTY(cParamHubCCDriver* gapThresholdDriver READ gapThresholdDriver NOTIFY driversCreated)
    Q_PROPERTY(cParamHubCCDriver* gapTimeDriver READ gapTimeDriver NOTIFY driversCreated)
    Q_PROPERTY(cQtSignalSlotMeterDriver* gapMeterDriver READ gapMeterDriver NOTIFY driversCreated)
    Q_PROPERTY(cParamHubCCDriver* controlledElementMinDriver READ controlledElementMinDriver NOTIFY driversCreated)
    Q_PROPERTY(cParamHubCCDriver* controlledElementMaxDriver READ controlledElementMaxDriver NOTIFY driversCreated)
    Q_PROPERTY(cParamHubCCDriver* controlledElementRateDriver READ controlledElementRateDriver NOTIFY driversCreated)
    Q_PROPERTY(QString ambientPointChannelName READ ambientPointChannelName NOTIFY ambientPointChanged)
public:
    static constexpr UWORD HUB_PARAMETERS = 13;
    static constexpr UWORD POINT_TYPE = 0x1000, POINT_INDEX = 0x1001, GAIN_DIFFERENTIAL = 0x1002,
                           GAP_THRESHOLD = 0x1003, GAP_TIME = 0x1004, MINIMUM = 0x1005, MAXIMUM = 0x1006,
                           RATE = 0x1007, ENABLE = 0x1008, GAP_LEVEL = 0x100A, AMBIENT_LEVEL = 0x100B,
                           SAMPLING = 0x100C;
    static constexpr int GRID_CHANNEL = 0;
    static constexpr int KIND_INPUT = 0, KIND_ZONE = 1;
    static constexpr int FIRST_INPUT_POINT = 1, FIRST_ZONE_POINT = 11;

    // Qt parent: the system manager.
    cAmbientCompensatorBackend(cSystemManager& systemManager, int zone);
    ~cAmbientCompensatorBackend() override;

    int Zone() const { return mZone; }
    cParamHub* Hub() const { return mHub; }

    // The first call makes the hub on the unit's compensator, the drivers and the meters.
    Q_INVOKABLE void becameVisible();
    // Takes the hub and the meters' network objects off the network at once; the owner
    // deletes the backend. A second call does nothing.
    void Retire();
    // Retire, and the backend goes later.
    void UnregisterAndDeleteLater();

    cParamHubBoolDriver* bypassDriver() const { return mBypass; }
    cParamHubBoolDriver* samplingActiveDriver() const { return mSampling; }
    cParamHubUBYTEDriver* ambientPointTypeDriver() const { return mPointType; }
    cParamHubUBYTEDriver* ambientPointIndexDriver() const { return mPointIndex; }
    cParamHubCCDriver* ambientGainDriver() const { return mGainDifferential; }
    cQtSignalSlotMeterDriver* ambientMeterDriver() const { return mAmbientMeter; }
    cParamHubCCDriver* gapThresholdDriver() const { return mGapThreshold; }
    cParamHubCCDriver* gapTimeDriver() const { return mGapTime; }
    cQtSignalSlotMeterDriver* gapMeterDriver() const { return mGapMeter; }
    cParamHubCCDriver* controlledElementMinDriver() const { return mMinimum; }
    cParamHubCCDriver* controlledElementMaxDriver() const { return mMaximum; }
    cParamHubCCDriver* controlledElementRateDriver() const { return mRate; }

    // The metering point's channel: its numbered name with " Left" or " Right" for a half of a
    // stereo pair; empty before the first show or for a channel the unit does not have.
    QString ambientPointChannelName() const;

    Q_INVOKABLE bool isInputPoint(int point) const { return point < 5; }
    Q_INVOKABLE QStringList inputPointModel() const;
    Q_INVOKABLE QStringList zonePointModel() const;
    Q_INVOKABLE int inputPointModelToMeter(int index) const;
    Q_INVOKABLE int zonePointModelToMeter(int index) const;
    Q_INVOKABLE int meterToInputPointModel(int point) const;
    Q_INVOKABLE int meterToZonePointModel(int point) const;

    Q_INVOKABLE cGridSelectionTabsBackend* createAmbientPointGridSelection();
    // Grid type 0 only; the kind (0 input, 1 zone) and channel must be the unit's.
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);

signals:
    void driversCreated();
    void ambientPointChanged();

private:
    // A channel's label in the picker and on the page.
    QString ChannelText(int kind, int index) const;

    cSystemManager& mSystemManager;
    int mZone;
    cParamHub* mHub = nullptr;
    cParamHubBoolDriver* mBypass = nullptr;
    cParamHubBoolDriver* mSampling = nullptr;
    cParamHubUBYTEDriver* mPointType = nullptr;
    cParamHubUBYTEDriver* mPointIndex = nullptr;
    cParamHubCCDriver* mGainDifferential = nullptr;
    cParamHubCCDriver* mGapThreshold = nullptr;
    cParamHubCCDriver* mGapTime = nullptr;
    cParamHubCCDriver* mMinimum = nullptr;
    cParamHubCCDriver* mMaximum = nullptr;
    cParamHubCCDriver* mRate = nullptr;
    cQtSignalSlotMeterDriver* mAmbientMeter = nullptr;
    cQtSignalSlotMeterDriver* mGapMeter = nullptr;
    bool mRetired = false;
};
