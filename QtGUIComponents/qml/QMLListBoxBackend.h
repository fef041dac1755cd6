#pragma once
// A list selection that can be attached to an external hardware control: a list-box driver
// (values per index) and a variant list model of the items' descriptions.
#include "QtGUIComponents/QQmlVariantListModel.h"
#include "QtGUIComponents/qml/QMLUserControl.h"

class cQtSignalSlotListBoxDriver;

class cQMLListBoxBackend : public cQMLUserControl
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ GetCurrentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QQmlVariantListModel* descriptions READ GetDescriptions CONSTANT)
    Q_PROPERTY(QString currentDescription READ GetCurrentDescription NOTIFY currentDescriptionChanged)
    Q_PROPERTY(int value READ GetValue WRITE setValueProperty NOTIFY valueChanged)
public:
    cQMLListBoxBackend(cControlData const& data, char const* name, QObject* parent = nullptr);
    ~cQMLListBoxBackend() override;

    cQtSignalSlotListBoxDriver* GetDriver() const { return mDriver; }
    QQmlVariantListModel* GetDescriptions() const { return mDescriptions; }
    int GetCurrentIndex() const;
    // "List box index out of range" and an empty text when the index has no description.
    QString GetCurrentDescription() const;
    int GetValue() const;
    void setValueProperty(int value) { setValue(static_cast<UBYTE>(value)); }

    // Adds a value to the driver and its description to the model; Clear empties both.
    void AddItem(UBYTE value, QString const& description);
    void Clear();

signals:
    void currentIndexChanged(int CurrentIndex);
    void currentDescriptionChanged(QString CurrentDescription);
    void valueChanged(UBYTE Value);

public slots:
    void requestToggleExternalControl();
    void requestDisconnectExternalControl() { RequestDisconnection(); }
    void setCurrentIndex(int index);
    void setValue(UBYTE value);

private:
    void DriverValueChanged();

    cQtSignalSlotListBoxDriver* mDriver;
    QQmlVariantListModel* mDescriptions;
};
