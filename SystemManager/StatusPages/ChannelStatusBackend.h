#pragma once
// Which audio sources and output patch points of the connected unit really exist, what kind of
// input each source is and whether an output has a sample-rate converter. The answers combine
// the expander status of the unit's own Mirobus port, the option card in I/O port B (with the
// expander status behind a Mirobus card) and the unit's port-B socket types, all reached
// through the system manager at every call, so a backend that is retired is never kept.
//
// Any change is told at once through the three change signals, and once per burst through
// combinedStatusChanged, 500 ms after the burst's first change: the pickers rebuild their
// whole grids on it and a device that comes up changes dozens of channels in a row.
//
// All calls come from the GUI thread; the expander status managers are read under the
// message-poll lock (their own accessors take it).
#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/QObjectCppOwned.h"
#include "UnitFirmware/Core/Mirobus/TavlexStatusManager.h"

#include <QPointer>
#include <QTimer>

class cSystemManager;
class cTavlexStatusBackend;

class cChannelStatusBackend : public cQObjectCppOwned, public cTavlexStatusManagerParent
{
    Q_OBJECT
public:
    static constexpr int COALESCE_MS = 500;

    // Connects to the backends and hubs the system manager has now: build it after them.
    explicit cChannelStatusBackend(cSystemManager& systemManager);
    ~cChannelStatusBackend() override;

    bool AudioSourcePresent(sAudioSource source) const;
    // 0 none, 1 digital, 2 analogue; an I/O-port input has the unit's socket type.
    int AudioSourceInputType(sAudioSource source) const;
    bool OutputChannelPresent(cChannelMapperDiscovery::ePatchType patchType, int index) const;
    bool OutputChannelSupportsSRC(cChannelMapperDiscovery::ePatchType patchType, int index) const;
    bool OutputChannelSRCSharedPair(cChannelMapperDiscovery::ePatchType patchType, int index) const;
    // No card in use shares one converter across the whole port.
    bool OutputChannelSRCSharedPort(cChannelMapperDiscovery::ePatchType patchType, int index) const;

    void UnregisterAndDeleteLater();
    bool CoalescingPending() const { return mPending; }

signals:
    void audioSourcePresencesChanged();
    void audioSourceInputTypesChanged();
    void outputChannelPresencesChanged();
    void combinedStatusChanged();

public slots:
    void anyChangesSlot();
    void anyChangesTimeoutSlot();

private:
    // Every change source goes to the three immediate signals and to the coalescing.
    template <class tSender, class tSignal> void ConnectChanges(tSender* sender, tSignal signal);
    cTavlexStatusBackend* UnitExpanders() const;

    cSystemManager& mSystemManager;
    bool mPending = false;
    QTimer mCoalesceTimer;
};
