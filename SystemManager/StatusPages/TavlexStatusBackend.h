#pragma once
// The expander status page of one expander link of the connected unit: the link's ten
// device records mirrored from the unit, turned on the GUI thread into one item per shown
// device, and the channel questions of the routing pages for that link.
//
// The records change on the message-poll thread; each change only queues a rebuild, which
// reads the records under the message-poll lock. The channel questions take the same lock.
#include "SystemManager/QObjectCppOwned.h"
#include "UnitFirmware/Core/Mirobus/TavlexStatusManager.h"

#include <QList>

class cSystemManager;

class cTavlexStatusBackend : public cQObjectCppOwned, public cTavlexStatusManager
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> deviceBackends READ deviceBackends NOTIFY statusChanged)
    Q_PROPERTY(bool hasConnections READ hasConnections NOTIFY statusChanged)
    Q_PROPERTY(bool connectionsStatusGood READ connectionsStatusGood NOTIFY statusChanged)
public:
    // The system manager is the records' parent; unitObject is the unit's object to link.
    cTavlexStatusBackend(cSystemManager& systemManager, int location, char const* name, char const* unitObject);
    ~cTavlexStatusBackend() override;

    QList<QObject*> deviceBackends() const { return mDeviceBackends; }
    bool hasConnections() const { return mHasConnections; }
    bool connectionsStatusGood() const;

    // Behind a DE4816 in slot 8, devices 4-7 are named like devices 0-3.
    static eTavlexDevice TweakDeviceForDE4816(eTavlexDevice device);

    bool inputConnected(UBYTE port) const;
    bool outputConnected(UBYTE port) const;
    bool isDigitalOutput(UBYTE port) const;
    // 0 when no present device serves the source's port, 2 analogue card, 1 digital card.
    int audioSourceInputType(sAudioSource const& source) const;

    void UnregisterAndDeleteLater();
    int Location() const { return GetLocation(); }

signals:
    void statusChanged();
    void InternalStatusChangedSignal();

private slots:
    void InternalStatusChangedSlot();

protected:
    void InformPresentChanged(UBYTE) override { emit InternalStatusChangedSignal(); }
    void InformBoardIdChanged(UBYTE) override { emit InternalStatusChangedSignal(); }
    void InformUpdateStateChanged(UBYTE) override { emit InternalStatusChangedSignal(); }
    void InformLockedChanged(UBYTE) override { emit InternalStatusChangedSignal(); }
    void InformPSU1GoodChanged(UBYTE) override { emit InternalStatusChangedSignal(); }
    void InformPSU2GoodChanged(UBYTE) override { emit InternalStatusChangedSignal(); }
    void InformLinkAChanged(UBYTE) override { emit InternalStatusChangedSignal(); }
    void InformLinkBChanged(UBYTE) override { emit InternalStatusChangedSignal(); }
    void InformIOCardsChanged(UBYTE) override { emit InternalStatusChangedSignal(); }
    void InformThruModeChanged(UBYTE) override { emit InternalStatusChangedSignal(); }
    void InformMeActiveChanged(UBYTE) override { emit InternalStatusChangedSignal(); }
    void InformStatusChanged(UBYTE) override { emit InternalStatusChangedSignal(); }

private:
    cSystemManager& mSystemManager;
    QList<QObject*> mDeviceBackends;
    bool mHasConnections = false;
};
