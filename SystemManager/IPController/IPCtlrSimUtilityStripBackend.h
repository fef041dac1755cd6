#pragma once
// The view key and the six layer keys of a simulated RP6 or RP8, each with its lamp, as local
// drivers linked with the unit's manager of the slot like the strips' keys.
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/IPController/SystemManagerControllers.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QObject>
#include <QString>

class cQtBooleanSwitchDriver;
class cQtIntegerSwitchDriver;

class cIPCtlrSimUtilityStripBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(cQtBooleanSwitchDriver* viewSwitchDriver READ viewSwitchDriver CONSTANT)
    Q_PROPERTY(cQtIntegerSwitchDriver* viewLEDDriver READ viewLEDDriver CONSTANT)
    Q_PROPERTY(QObject* layerSwitchDrivers READ layerSwitchDriversObject CONSTANT)
    Q_PROPERTY(QObject* layerLEDDrivers READ layerLEDDriversObject CONSTANT)
    Q_PROPERTY(int numberOfLayers READ numberOfLayers CONSTANT)
public:
    cIPCtlrSimUtilityStripBackend(QString const& unitPrefix, int slot, int type, QString const* driverPrefix,
                                  QObject* parent);
    ~cIPCtlrSimUtilityStripBackend() override;

    // 0 makes the links with the unit's manager of the slot, 255 undoes them.
    void CreateAssignment(UBYTE remove);
    void SetTypeIndex(int slot) { mSlot = slot; }
    // Deletes the drivers' network objects; the drivers go with this strip.
    void DestroyDrivers();

    cQtBooleanSwitchDriver* viewSwitchDriver() const { return mViewSwitch; }
    cQtIntegerSwitchDriver* viewLEDDriver() const { return mViewLED; }
    QQmlObjectListModel<cQtBooleanSwitchDriver>* layerSwitchDrivers() { return &mLayerSwitches; }
    QQmlObjectListModel<cQtIntegerSwitchDriver>* layerLEDDrivers() { return &mLayerLEDs; }
    QObject* layerSwitchDriversObject() { return &mLayerSwitches; }
    QObject* layerLEDDriversObject() { return &mLayerLEDs; }
    int numberOfLayers() const { return mNumberOfLayers; }
    int Slot() const { return mSlot; }

private:
    QString mUnitPrefix;
    int mSlot;
    int mType;
    QString const* mDriverPrefix;
    int mNumberOfLayers = 0;
    cQtBooleanSwitchDriver* mViewSwitch = nullptr;
    cQtIntegerSwitchDriver* mViewLED = nullptr;
    QQmlObjectListModel<cQtBooleanSwitchDriver> mLayerSwitches;
    QQmlObjectListModel<cQtIntegerSwitchDriver> mLayerLEDs;
};
