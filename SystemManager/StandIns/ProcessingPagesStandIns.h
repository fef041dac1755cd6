#pragma once
// Stand-ins for the processing pages' backends.
#include "SystemManager/StandIns/PageBackendStandIn.h"

#include <QString>

class cCopyResetBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    cCopyResetBackend(char const* name, cSystemManager& systemManager) : cPageBackendStandIn(name, systemManager) {}
};

class cSignalGeneratorBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cSignalGeneratorBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
};

// The listen-bus point ("SM Monitoring"): which channel and tap point the unit's monitor
// objects listen to. The stand-in keeps the point; it sends nothing to the unit.
class cMonitoringNetObject : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(QString monitoringPointInfo READ monitoringPointInfo NOTIFY monitorPointChangedSignal)
public:
    static constexpr int CHANNEL_TYPE_NONE = 2;
    explicit cMonitoringNetObject(cSystemManager& systemManager);
    // Unless the point is clear already: point 0, channel type 2, channel -1, mono.
    void ClearMonitoringPoint();
    // When it differs from the stored point: stores it (stereo when the channels differ).
    void SetMonitoringPoint(int point, int channelType, int firstChannel, int secondChannel);
    // "Off", or the channel, its name and the tap point.
    QString monitoringPointInfo() const;
    int point() const { return mPoint; }
    int channelType() const { return mChannelType; }
    int channel() const { return mFirstChannel; }
    int secondChannel() const { return mSecondChannel; }
    bool isStereo() const { return mStereo; }

signals:
    void monitorPointChangedSignal();

private:
    int mPoint = 0;
    int mChannelType = CHANNEL_TYPE_NONE;
    int mFirstChannel = -1;
    int mSecondChannel = -1;
    bool mStereo = false;
};

class cChromaticMeterBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cChromaticMeterBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
};

class cRTABackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cRTABackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
};

class cAMMManagerBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cAMMManagerBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
};

// Built with the unit prefix and its parent (the system manager); its owner deletes it.
class cDirectOutFormBackend : public QObject
{
    Q_OBJECT
public:
    cDirectOutFormBackend(char const* unitPrefix, QObject* parent);
    QString UnitPrefix() const { return mUnitPrefix; }
    // Destroys its switch drivers (none in the stand-in) and leaves the backend in place.
    void DestroyDrivers() { mDriversDestroyed = true; }
    bool DriversDestroyed() const { return mDriversDestroyed; }

private:
    QString mUnitPrefix;
    bool mDriversDestroyed = false;
};

class cAECBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cAECBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
    void NotifyInsertChanged()
    {
        ++mInsertChanges;
        emit insertChanged();
    }
    int InsertChanges() const { return mInsertChanges; }
    // Retires its hub and meter drivers; the owner deletes the backend.
    void UnregisterAndDeleteLater() override { MarkRetired(); }

signals:
    void insertChanged();

private:
    int mInsertChanges = 0;
};

class cMeteringBallisticsBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cMeteringBallisticsBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
};
