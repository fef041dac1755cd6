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
#include "SystemManager/ParamHub.h"

#include <QObject>
#include <QString>
#include <array>

class cChannelStripBackend;
class cGridSelectionTabsBackend;
class cHistoryMeterDriver;
class cInputChannelBackend;
class cSideChainPEQDriverInterface;
class cSystemManager;
class cZoneChannelBackend;

class cCompressorBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(cParamHubUBYTEDriver* typeDriver READ typeDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* bypassDriver READ bypassDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* softKneeDriver READ softKneeDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* attackDriver READ attackDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* releaseDriver READ releaseDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* ratioDriver READ ratioDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* thresholdDriver READ thresholdDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* gainDriver READ gainDriver CONSTANT)
    Q_PROPERTY(QObject* meterSCDriver READ meterSCDriverObject CONSTANT)
    Q_PROPERTY(QObject* meterGRDriver READ meterGRDriverObject CONSTANT)
    Q_PROPERTY(QString sideChainSourceString READ sideChainSourceString NOTIFY sideChainSourceStringChanged)
    Q_PROPERTY(QObject* sideChainPEQBackend READ sideChainPEQBackend CONSTANT)
public:
    // The unit's ratio indexes 0..40; index 40 stands for an infinite ratio and is taken as 60.
    static constexpr int NUMBER_OF_RATIOS = 41;
    static std::array<double, NUMBER_OF_RATIOS> const RATIOS;
    // Key source channel types of the side-chain select value.
    enum eKeySourceType : int { KEY_SOURCE_INPUT = 0, KEY_SOURCE_ZONE = 1 };

    // Exactly one of input and zone is given: the strip that owns this compressor.
    cCompressorBackend(cSystemManager& systemManager, cInputChannelBackend* input, cZoneChannelBackend* zone);
    ~cCompressorBackend() override;

    cParamHubUBYTEDriver* typeDriver() const { return mTypeDriver; }
    cParamHubBoolDriver* bypassDriver() const { return mBypassDriver; }
    cParamHubBoolDriver* softKneeDriver() const { return mSoftKneeDriver; }
    cParamHubCCDriver* attackDriver() const { return mAttackDriver; }
    cParamHubCCDriver* releaseDriver() const { return mReleaseDriver; }
    cParamHubCCDriver* ratioDriver() const { return mRatioDriver; }
    cParamHubCCDriver* thresholdDriver() const { return mThresholdDriver; }
    cParamHubCCDriver* gainDriver() const { return mGainDriver; }
    cHistoryMeterDriver* meterSCDriver() const { return mMeterSCDriver; }
    cHistoryMeterDriver* meterGRDriver() const { return mMeterGRDriver; }
    QObject* meterSCDriverObject() const;
    QObject* meterGRDriverObject() const;
    QObject* sideChainPEQBackend() const;
    cSideChainPEQDriverInterface* SideChainFilter() const { return mSideChainFilter; }
    cParamHubMultiValDriver* SideChainSourceDriver() const { return mSideChainSourceDriver; }
    cParamHub* CompressorHub() const { return mCompressorHub; }
    cParamHub* SideChainSelectHub() const { return mSelectHub; }

    // The text of the current key source: another channel's numbered name, "Self Keyed", or
    // empty (bad data from the unit is logged).
    QString sideChainSourceString() const;

    // Retargets both hubs at the owning channel's intermediates (not for a right half, nor
    // for a zone outside the configured zones).
    void RecreateLinks();
    // Takes the hubs and meters off the network at once (the backend itself goes later, with
    // its strip), so that a new connection's backends can take their names.
    void Retire();

    // The key-source picker (owned by QML once returned): a tab of inputs and one of the
    // configured zones, the current source highlighted, "Self Keyed" on top.
    Q_INVOKABLE cGridSelectionTabsBackend* createSideChainSelectGrid();
    // A key source chosen in the picker: param1 the channel index, param2 its type. A type or
    // index the unit does not have is logged and ignored.
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);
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
    void sideChainSourceStringChanged();
    void initialLinksCompleted();

private:
    bool IsInput() const { return mInput != nullptr; }
    int Channel() const;
    cChannelStripBackend const* Owner() const;

    cSystemManager& mSystemManager;
    cInputChannelBackend* const mInput;
    cZoneChannelBackend* const mZone;
    cParamHub* mCompressorHub = nullptr;
    cParamHubUBYTEDriver* mTypeDriver = nullptr;
    cParamHubBoolDriver* mBypassDriver = nullptr;
    cParamHubBoolDriver* mSoftKneeDriver = nullptr;
    cParamHubCCDriver* mAttackDriver = nullptr;
    cParamHubCCDriver* mReleaseDriver = nullptr;
    cParamHubCCDriver* mRatioDriver = nullptr;
    cParamHubCCDriver* mThresholdDriver = nullptr;
    cParamHubCCDriver* mGainDriver = nullptr;
    cHistoryMeterDriver* mMeterSCDriver = nullptr;
    cHistoryMeterDriver* mMeterGRDriver = nullptr;
    cParamHub* mSelectHub = nullptr;
    cParamHubMultiValDriver* mSideChainSourceDriver = nullptr;
    cSideChainPEQDriverInterface* mSideChainFilter = nullptr;
    bool mRetired = false;
};
