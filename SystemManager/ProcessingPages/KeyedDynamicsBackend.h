#pragma once
// What the compressor and the gate of a channel strip have in common: a hub on the block's
// intermediate holding the drivers both pages bind alike, a hub on its side-chain select
// intermediate (the key source, shown as a text and chosen in a picker), the key filter
// presented as two PEQ bands, and the key-level and gain-reduction histories. Each block
// names its unit objects and parameters and builds its own drivers; the wiring, the key
// source and taking it all off the network are done here once.
#include "SystemManager/ParamHub.h"

#include <QList>
#include <QObject>
#include <QString>

class cChannelStripBackend;
class cGridSelectionTabsBackend;
class cHistoryMeterDriver;
class cInputChannelBackend;
class cSideChainPEQDriverInterface;
class cSystemManager;
class cZoneChannelBackend;

class cKeyedDynamicsBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(cParamHubUBYTEDriver* typeDriver READ typeDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* bypassDriver READ bypassDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* attackDriver READ attackDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* releaseDriver READ releaseDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* thresholdDriver READ thresholdDriver CONSTANT)
    Q_PROPERTY(QString sideChainSourceString READ sideChainSourceString NOTIFY sideChainSourceStringChanged)
    Q_PROPERTY(QObject* sideChainPEQBackend READ sideChainPEQBackend CONSTANT)
public:
    // Where the key filter's seven values sit on the hub that carries them.
    struct sKeyFilterParameters {
        UWORD bypass;
        UWORD bandPassEnable;
        UWORD bandPassFreq;
        UWORD hpfFreq;
        UWORD lpfFreq;
        UWORD hpfType;
        UWORD lpfType;
    };

    ~cKeyedDynamicsBackend() override;

    cParamHubUBYTEDriver* typeDriver() const { return mTypeDriver; }
    cParamHubBoolDriver* bypassDriver() const { return mBypassDriver; }
    cParamHubCCDriver* attackDriver() const { return mAttackDriver; }
    cParamHubCCDriver* releaseDriver() const { return mReleaseDriver; }
    cParamHubCCDriver* thresholdDriver() const { return mThresholdDriver; }
    QObject* sideChainPEQBackend() const;
    cSideChainPEQDriverInterface* SideChainFilter() const { return mSideChainFilter; }
    cParamHubMultiValDriver* SideChainSourceDriver() const { return mSideChainSourceDriver; }
    cParamHub* SideChainSelectHub() const { return mSelectHub; }

    // The text of the current key source: another channel's numbered name, "Self Keyed", or
    // empty (bad data from the unit is logged).
    QString sideChainSourceString() const;

    // Takes the hubs and meters off the network at once (the backend itself goes later, with
    // its strip), so that a new connection's backends can take their names.
    void Retire();

    // The key-source picker (owned by QML once returned): a tab of inputs and one of the
    // configured zones, the current source highlighted, "Self Keyed" on top.
    Q_INVOKABLE cGridSelectionTabsBackend* createSideChainSelectGrid();
    // A key source chosen in the picker: param1 the channel index, param2 its kind. A kind or
    // channel the unit does not have is logged and ignored.
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);

signals:
    void sideChainSourceStringChanged();

protected:
    // Exactly one of input and zone is given: the strip that owns the block. block names it in
    // texts ("Compressor", "Gate").
    cKeyedDynamicsBackend(cSystemManager& systemManager, cInputChannelBackend* input, cZoneChannelBackend* zone,
                          char const* block);

    bool IsInput() const { return mInput != nullptr; }
    int Channel() const;
    cChannelStripBackend const* Owner() const;
    cSystemManager& SystemManager() const { return mSystemManager; }

    // A hub named by format from the strip's kind ("I"/"Z", or "Input"/"Zone" with kindWord)
    // and 1-based number; retired with the backend, in the order made.
    cParamHub* MakeHub(char const* format, bool kindWord, UWORD parameters);
    // The two histories, named by the strip's meter format; linked to the repeater's meters
    // scMeter and grMeter (offset by the channel) only with link.
    void MakeMeters(char const* scName, char const* grName, bool link, UWORD scMeter, UWORD grMeter);
    // The select hub named by format (as MakeHub with kindWord) and its key-source driver.
    void MakeSelectHub(char const* format);
    // The key filter view over drivers of hub.
    void MakeKeyFilter(cParamHub& hub, sKeyFilterParameters const& parameters);
    // A hub may be linked: not retired, owned, and no right half (the left half's serve both).
    bool MayLink() const;
    // Retargets hub at the unit object named by format from the 1-based channel number.
    void Retarget(cParamHub* hub, char const* format);

    cHistoryMeterDriver* mMeterSCDriver = nullptr;
    cHistoryMeterDriver* mMeterGRDriver = nullptr;
    cParamHubUBYTEDriver* mTypeDriver = nullptr;
    cParamHubBoolDriver* mBypassDriver = nullptr;
    cParamHubCCDriver* mAttackDriver = nullptr;
    cParamHubCCDriver* mReleaseDriver = nullptr;
    cParamHubCCDriver* mThresholdDriver = nullptr;
    cParamHub* mSelectHub = nullptr;

private:
    int OwnKind() const;

    cSystemManager& mSystemManager;
    cInputChannelBackend* const mInput;
    cZoneChannelBackend* const mZone;
    char const* const mBlock;
    QList<cParamHub*> mHubs;
    cParamHubMultiValDriver* mSideChainSourceDriver = nullptr;
    cSideChainPEQDriverInterface* mSideChainFilter = nullptr;
    bool mRetired = false;
};
