#pragma once
// The gate (or ducker) of one input channel, as its strip and the gate page see it: a hub on
// the unit's gate intermediate with the typed drivers QML binds to, a hub on the side-chain
// select intermediate that chooses the key source, a hub on the side-chain filter
// intermediate presented as two PEQ bands, and the key-level and gain-reduction histories.
//
// The input strip builds it before any unit link exists and calls RecreateLinks whenever it
// links its intermediates; a right half of a stereo pair links nothing, as the left half's
// intermediates serve both.
#include "SystemManager/ParamHub.h"

#include <QObject>
#include <QString>

class cGridSelectionTabsBackend;
class cHistoryMeterDriver;
class cInputChannelBackend;
class cSideChainPEQDriverInterface;
class cSystemManager;
class cZoneChannelBackend;

class cGateBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(cParamHubUBYTEDriver* typeDriver READ typeDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* bypassDriver READ bypassDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* attackDriver READ attackDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* releaseDriver READ releaseDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* holdDriver READ holdDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* thresholdDriver READ thresholdDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* depthDriver READ depthDriver CONSTANT)
    Q_PROPERTY(QObject* meterGateSCDriver READ meterGateSCDriverObject CONSTANT)
    Q_PROPERTY(QObject* meterGateGRDriver READ meterGateGRDriverObject CONSTANT)
    Q_PROPERTY(QString sideChainSourceString READ sideChainSourceString NOTIFY sideChainSourceStringChanged)
    Q_PROPERTY(QObject* sideChainPEQBackend READ sideChainPEQBackend CONSTANT)
public:
    enum eGateType : int { GATE = 0, DUCKER = 1 };

    // The input strip passes itself and no zone.
    cGateBackend(cSystemManager& systemManager, cInputChannelBackend* input, cZoneChannelBackend* zone);
    ~cGateBackend() override;

    cParamHubUBYTEDriver* typeDriver() const { return mTypeDriver; }
    // Inverted: reads true while the unit's gate is off.
    cParamHubBoolDriver* bypassDriver() const { return mBypassDriver; }
    cParamHubCCDriver* attackDriver() const { return mAttackDriver; }
    cParamHubCCDriver* releaseDriver() const { return mReleaseDriver; }
    cParamHubCCDriver* holdDriver() const { return mHoldDriver; }
    cParamHubCCDriver* thresholdDriver() const { return mThresholdDriver; }
    cParamHubCCDriver* depthDriver() const { return mDepthDriver; }
    cHistoryMeterDriver* meterGateSCDriver() const { return mMeterSCDriver; }
    cHistoryMeterDriver* meterGateGRDriver() const { return mMeterGRDriver; }
    QObject* meterGateSCDriverObject() const;
    QObject* meterGateGRDriverObject() const;
    QObject* sideChainPEQBackend() const;
    cSideChainPEQDriverInterface* SideChainFilter() const { return mSideChainFilter; }
    cParamHubMultiValDriver* SideChainSourceDriver() const { return mSideChainSourceDriver; }
    cParamHub* GateHub() const { return mGateHub; }
    cParamHub* SideChainSelectHub() const { return mSelectHub; }
    cParamHub* SideChainFilterHub() const { return mFilterHub; }

    // "Self Keyed", the key channel's numbered name, or empty (a source the unit does not
    // have is logged).
    QString sideChainSourceString() const;

    // Retargets the three hubs at the input's gate objects (not for a right half).
    void RecreateLinks();
    // Takes the hubs and meters off the network at once (the backend itself goes later, with
    // its strip), so that a new connection's backends can take their names.
    void Retire();

    // The key-source picker (owned by QML once returned).
    Q_INVOKABLE cGridSelectionTabsBackend* createSideChainSelectGrid();
    // A key source chosen in the picker: param1 the channel, param2 its kind. A kind or channel
    // the unit does not have is logged and ignored.
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);

signals:
    void sideChainSourceStringChanged();

private:
    int Channel() const;
    int OwnKind() const;

    cSystemManager& mSystemManager;
    cInputChannelBackend* const mInput;
    cZoneChannelBackend* const mZone;
    cParamHub* mGateHub = nullptr;
    cParamHubUBYTEDriver* mTypeDriver = nullptr;
    cParamHubCCDriver* mThresholdDriver = nullptr;
    cParamHubCCDriver* mAttackDriver = nullptr;
    cParamHubCCDriver* mHoldDriver = nullptr;
    cParamHubCCDriver* mDepthDriver = nullptr;
    cParamHubCCDriver* mReleaseDriver = nullptr;
    cParamHubBoolDriver* mBypassDriver = nullptr;
    cHistoryMeterDriver* mMeterSCDriver = nullptr;
    cHistoryMeterDriver* mMeterGRDriver = nullptr;
    cParamHub* mSelectHub = nullptr;
    cParamHubMultiValDriver* mSideChainSourceDriver = nullptr;
    cParamHub* mFilterHub = nullptr;
    cSideChainPEQDriverInterface* mSideChainFilter = nullptr;
    bool mRetired = false;
};
