/*
 * Joins a driver that holds the selectable values with a model that holds their descriptions,
 * linked only by position. Selections are written to the driver, and its change signal comes back
 * through DriverValueChanged, which announces index, description and value to QML.
 */
#include "QtGUIComponents/qml/QMLListBoxBackend.h"

#include "QtGUIComponents/QQmlVariantListModel.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotListBoxDriver.h"
#include "QtGUIComponents/Widgets/ExternalControllerManagerBase.h"
#include "TWNet/Core/Trace.h"

cQMLListBoxBackend::cQMLListBoxBackend(cControlData const& data, char const* name, QObject* parent)
    : cQMLUserControl(data, parent),
      mDriver(new cQtSignalSlotListBoxDriver(name, cQtSignalSlotListBoxDriver::QML_POLL_DIVISOR, true)),
      mDescriptions(new QQmlVariantListModel(this))
{
    connect(mDriver, &cQtSignalSlotListBoxDriver::ValueChanged, this, &cQMLListBoxBackend::DriverValueChanged);
}

// The description model is a QObject child and is deleted by the base class; the driver is made
// without a parent here, so it needs this delete.
cQMLListBoxBackend::~cQMLListBoxBackend() { delete mDriver; }

int cQMLListBoxBackend::GetCurrentIndex() const { return mDriver->GetCurrentIndex(); }

QString cQMLListBoxBackend::GetCurrentDescription() const
{
    int const index = GetCurrentIndex();
    // With two descriptions, indices 0 and 1 are looked up, while -1 or 2 is traced and gives an
    // empty text.
    if (index < 0 || index >= mDescriptions->count()) {
        TRACE_ERR("List box index out of range");
        return QString();
    }
    return mDescriptions->get(index).toString();
}

int cQMLListBoxBackend::GetValue() const { return mDriver->GetValue(); }

void cQMLListBoxBackend::AddItem(UBYTE value, QString const& description)
{
    // Both lists must grow together, since the driver's index is used directly as the model's row.
    mDriver->AddItem(value);
    mDescriptions->append(description);
}

void cQMLListBoxBackend::Clear()
{
    mDriver->Clear();
    mDescriptions->clear();
}

void cQMLListBoxBackend::requestToggleExternalControl()
{
    RequestToggleExternalControl(mDriver->netObjectName(), cSwitchBaseDriver::VALUE_PARAMETER,
                                 cSwitchBaseDriver::DELTA_PARAMETER, cExternalControllerManagerBase::LIST_BOX_CONTROL);
}

void cQMLListBoxBackend::setCurrentIndex(int index) { mDriver->SetCurrentIndex(index); }

void cQMLListBoxBackend::setValue(UBYTE value) { mDriver->SetValue(value); }

void cQMLListBoxBackend::DriverValueChanged()
{
    // One driver signal refreshes all three properties, each read anew from the driver, even if
    // only one of them differs.
    emit currentIndexChanged(GetCurrentIndex());
    emit currentDescriptionChanged(GetCurrentDescription());
    emit valueChanged(static_cast<UBYTE>(GetValue()));
}
