#pragma once
// One controller simulator: one controller type and slot of the connected unit shown as the
// controller's face. Its strips and utility strip hold local drivers linked with the unit's
// manager of that slot ("RP6 Manager %02d" ... or the unit's "GPIO Manager"), exactly where a
// connected controller's objects are linked, so that every setting can be tried without
// hardware. Everything runs on the GUI thread; the links are queued with the system builder.
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/IPController/IPCSimulatorStripBackend.h"
#include "SystemManager/IPController/IPCtlrSimUtilityStripBackend.h"
#include "SystemManager/IPController/SystemManagerControllers.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QObject>
#include <QString>

class cIPCSimulatorBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* strips READ stripsObject CONSTANT)
    Q_PROPERTY(cIPCtlrSimUtilityStripBackend* utilityStrip READ utilityStrip NOTIFY utilityStripChanged)
    Q_PROPERTY(int unitType READ unitType NOTIFY unitTypeChanged)
    Q_PROPERTY(int slot READ slot NOTIFY unitTypeChanged)
public:
    cIPCSimulatorBackend(QString const& unitPrefix, QString const& driverPrefix, QObject* parent,
                         nSystemManagerControllers::eControllerType type, int slot);
    ~cIPCSimulatorBackend() override;

    void ConfigureInterfaceDrivers();
    // 0 links every control with the unit's manager of the slot, 255 undoes the links.
    void CreateAssignments(UBYTE remove);
    void DestroyDrivers();

    QQmlObjectListModel<cIPCSimulatorStripBackend>* strips() { return &mStrips; }
    QObject* stripsObject() { return &mStrips; }
    cIPCtlrSimUtilityStripBackend* utilityStrip() const { return mUtilityStrip; }
    int unitType() const { return mType; }
    int slot() const { return mSlot; }
    QString const& DriverPrefix() const { return mDriverPrefix; }
    QString const& UnitPrefix() const { return mUnitPrefix; }

public slots:
    // Shows another slot or type.
    void selectedSlotChanged(nSystemManagerControllers::eControllerType type, UWORD slot);

signals:
    void utilityStripChanged();
    void unitTypeChanged();

private:
    QString mUnitPrefix;
    QString mDriverPrefix;
    QQmlObjectListModel<cIPCSimulatorStripBackend> mStrips;
    cIPCtlrSimUtilityStripBackend* mUtilityStrip = nullptr;
    int mType;
    int mSlot;
};
