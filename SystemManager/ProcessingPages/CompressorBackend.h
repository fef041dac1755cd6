#pragma once
// The compressor of one input channel or one zone, as its strip and the compressor pages see
// it: a hub on the unit's compressor intermediate with the typed drivers QML binds to, a
// second hub on the side-chain select intermediate that chooses the key source, the key
// filter as two PEQ bands, and the key-level and gain-reduction histories.
//
// The strip that owns it builds it before any unit link exists and calls RecreateLinks
// whenever it links its intermediates; a right half of a stereo pair links nothing, as the
// left half's intermediates serve both. initialLinksCompleted fires once, when the select
// intermediate's first value arrives.
#include "SystemManager/ProcessingPages/KeyedDynamicsBackend.h"

#include <array>

class cCompressorBackend : public cKeyedDynamicsBackend
{
    Q_OBJECT
    Q_PROPERTY(cParamHubBoolDriver* softKneeDriver READ softKneeDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* ratioDriver READ ratioDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* gainDriver READ gainDriver CONSTANT)
    Q_PROPERTY(QObject* meterSCDriver READ meterSCDriverObject CONSTANT)
    Q_PROPERTY(QObject* meterGRDriver READ meterGRDriverObject CONSTANT)
public:
    // The unit's ratio indexes 0..40; index 40 stands for an infinite ratio and is taken as 60.
    static constexpr int NUMBER_OF_RATIOS = 41;
    static std::array<double, NUMBER_OF_RATIOS> const RATIOS;
    // Key source channel types of the side-chain select value.
    enum eKeySourceType : int { KEY_SOURCE_INPUT = 0, KEY_SOURCE_ZONE = 1 };

    // Exactly one of input and zone is given: the strip that owns this compressor.
    cCompressorBackend(cSystemManager& systemManager, cInputChannelBackend* input, cZoneChannelBackend* zone);

    cParamHubBoolDriver* softKneeDriver() const { return mSoftKneeDriver; }
    cParamHubCCDriver* ratioDriver() const { return mRatioDriver; }
    cParamHubCCDriver* gainDriver() const { return mGainDriver; }
    cHistoryMeterDriver* meterSCDriver() const { return mMeterSCDriver; }
    cHistoryMeterDriver* meterGRDriver() const { return mMeterGRDriver; }
    QObject* meterSCDriverObject() const;
    QObject* meterGRDriverObject() const;
    cParamHub* CompressorHub() const { return mCompressorHub; }

    // Retargets both hubs at the owning channel's intermediates (not for a right half, nor
    // for a zone outside the configured zones).
    void RecreateLinks();

    // The ratio whose slope best fits a drag of DeltaY over DeltaX pixels (equal errors keep
    // the lower index); values that are no finite numbers are logged and ignored.
    Q_INVOKABLE void setRatio(float DeltaY, float DeltaX);
    // The ratio of the current index (1 for an index above 40).
    Q_INVOKABLE float actualRatio() const;

    // Ratio and ratio coefficient (1/ratio - 1) of an index; outside 0..40 logged, and
    // answered as ratio 1 (coefficient 0).
    static double GetRatio(int index);
    static double GetRatioCoeff(int index);

signals:
    void initialLinksCompleted();

private:
    cParamHub* mCompressorHub = nullptr;
    cParamHubBoolDriver* mSoftKneeDriver = nullptr;
    cParamHubCCDriver* mRatioDriver = nullptr;
    cParamHubCCDriver* mGainDriver = nullptr;
};
