#pragma once
// The gate (or ducker) of one input channel, as its strip and the gate page see it: a hub on
// the unit's gate intermediate with the typed drivers QML binds to, a hub on the side-chain
// select intermediate that chooses the key source, a hub on the side-chain filter
// intermediate presented as two PEQ bands, and the key-level and gain-reduction histories.
//
// The input strip builds it before any unit link exists and calls RecreateLinks whenever it
// links its intermediates; a right half of a stereo pair links nothing, as the left half's
// intermediates serve both.
#include "SystemManager/ProcessingPages/KeyedDynamicsBackend.h"

class cGateBackend : public cKeyedDynamicsBackend
{
    Q_OBJECT
    Q_PROPERTY(cParamHubCCDriver* holdDriver READ holdDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* depthDriver READ depthDriver CONSTANT)
    Q_PROPERTY(QObject* meterGateSCDriver READ meterGateSCDriverObject CONSTANT)
    Q_PROPERTY(QObject* meterGateGRDriver READ meterGateGRDriverObject CONSTANT)
public:
    enum eGateType : int { GATE = 0, DUCKER = 1 };

    // The input strip passes itself and no zone. (bypassDriver is inverted: it reads true
    // while the unit's gate is off.)
    cGateBackend(cSystemManager& systemManager, cInputChannelBackend* input, cZoneChannelBackend* zone);

    cParamHubCCDriver* holdDriver() const { return mHoldDriver; }
    cParamHubCCDriver* depthDriver() const { return mDepthDriver; }
    cHistoryMeterDriver* meterGateSCDriver() const { return mMeterSCDriver; }
    cHistoryMeterDriver* meterGateGRDriver() const { return mMeterGRDriver; }
    QObject* meterGateSCDriverObject() const;
    QObject* meterGateGRDriverObject() const;
    cParamHub* GateHub() const { return mGateHub; }
    cParamHub* SideChainFilterHub() const { return mFilterHub; }

    // Retargets the three hubs at the input's gate objects (not for a right half).
    void RecreateLinks();

private:
    cParamHub* mGateHub = nullptr;
    cParamHubCCDriver* mHoldDriver = nullptr;
    cParamHubCCDriver* mDepthDriver = nullptr;
    cParamHub* mFilterHub = nullptr;
};
