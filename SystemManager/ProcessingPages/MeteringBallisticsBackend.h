#pragma once
// The metering ballistics page's backend: the application's metering repeater gives every
// meter its rise and fall per 20 ms frame and its peak hold; this edits the three through a
// hub on the (local) repeater, whose links carry them on to the unit's repeater, clears the
// held peaks and loads the defaults through commands to the repeater, and keeps the channel
// whose meter the page shows as an example.
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "TWNet/Core/SeekObject.h"

#include <QObject>
#include <QPointer>

class cGridSelectionTabsBackend;
class cParamHub;
class cParamHubCCDriver;
class cSystemManager;

class cMeteringBallisticsBackend : public QObject, public cSeekObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* attackDriver READ attackDriverObject CONSTANT)
    Q_PROPERTY(QObject* decayDriver READ decayDriverObject CONSTANT)
    Q_PROPERTY(QObject* peakHoldDriver READ peakHoldDriverObject CONSTANT)
    Q_PROPERTY(QObject* exampleChannelBackend READ exampleChannelBackend NOTIFY exampleChannelBackendChanged)
public:
    static constexpr UWORD HUB_PARAMETERS = 1607;
    static constexpr UWORD ATTACK = 0x15D3;
    static constexpr UWORD DECAY = 0x15D4;
    static constexpr UWORD PEAK_HOLD = 0x15D5;
    static constexpr UWORD PEAK_RESET = 0x15D6;
    static constexpr UWORD ATTACK_MIN = 32939, ATTACK_MAX = 43008;
    static constexpr UWORD DECAY_MIN = 31744, DECAY_MAX = 32743;
    static constexpr UWORD PEAK_HOLD_MIN = 1, PEAK_HOLD_MAX = 500;
    enum eChannelType : int { CHANNEL_INPUT = 0, CHANNEL_ZONE = 1 };

    explicit cMeteringBallisticsBackend(cSystemManager& systemManager);
    ~cMeteringBallisticsBackend() override;

    cParamHubCCDriver* attackDriver() const { return mAttack; }
    cParamHubCCDriver* decayDriver() const { return mDecay; }
    cParamHubCCDriver* peakHoldDriver() const { return mPeakHold; }
    QObject* attackDriverObject() const;
    QObject* decayDriverObject() const;
    QObject* peakHoldDriverObject() const;
    // The example input if set, else the example zone (null for neither).
    QObject* exampleChannelBackend() const;
    bool RepeaterFound() const;

    // Sent to the repeater once found; nothing before.
    Q_INVOKABLE void peakHoldReset();
    Q_INVOKABLE void reset();
    // The example channel picker: a tab of inputs and one of the configured zones.
    Q_INVOKABLE cGridSelectionTabsBackend* createMeterSourceSelection();
    // ChannelType 0 an input, anything else a zone, at ChannelIndex; a channel the unit does
    // not have is traced and leaves the example as it is.
    Q_INVOKABLE void gridItemChosen(int gridType, int ChannelIndex, int ChannelType);

    void UnregisterAndDeleteLater();

    // cSeekObject (message-poll thread).
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;

public slots:
    // An example zone beyond the configured zones falls back to input 1.
    void numberOfZonesChanged();

signals:
    void exampleChannelBackendChanged();

private:
    void SendToRepeater(UWORD method);

    cSystemManager& mSystemManager;
    cParamHub* mHub = nullptr;
    cParamHubCCDriver* mAttack = nullptr;
    cParamHubCCDriver* mDecay = nullptr;
    cParamHubCCDriver* mPeakHold = nullptr;
    // Strips go with the connection; the backend never keeps a deleted one.
    QPointer<cInputChannelBackend> mExampleInput;
    QPointer<cZoneChannelBackend> mExampleZone;
    UWORD mRepeaterConnection = 0xFFFF;
    UWORD mRepeaterHandle = 0xFFFF;
    bool mRetired = false;
};
