/*
 * Shows one controller type and slot as a set of strips plus, for two types, a utility strip, and
 * keeps their links to the unit in step with the selection. ConfigureInterfaceDrivers has to run
 * before CreateAssignments(0), since only controls that exist can be linked. A slot change keeps
 * the drivers and moves their links; a type change destroys the drivers and builds new ones.
 */
#include "SystemManager/IPController/IPCSimulatorBackend.h"

#include <QQmlEngine>

using namespace nSystemManagerControllers;

namespace
{
// Strips of each controller type, in index order; none for a type without controls.
int StripsOf(int type)
{
    switch (type) {
    case RP_6_TYPE: return 6;
    case RP_8_TYPE: return 8;
    case RP_1_TYPE: return 1;
    case RP_GPIO_TYPE: return 8;
    case INTERNAL_GPIO_TYPE: return 2;
    default: return 0;
    }
}
} // namespace

cIPCSimulatorBackend::cIPCSimulatorBackend(QString const& unitPrefix, QString const& driverPrefix, QObject* parent,
                                           eControllerType type, int slot)
    : QObject(parent), mUnitPrefix(unitPrefix.left(MAX_OBJECT_NAME_LENGTH)),
      mDriverPrefix(driverPrefix.left(MAX_OBJECT_NAME_LENGTH)), mStrips(this), mType(type), mSlot(slot)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(&mStrips, QQmlEngine::CppOwnership);
    ConfigureInterfaceDrivers();
    CreateAssignments(0);
}

cIPCSimulatorBackend::~cIPCSimulatorBackend() { DestroyDrivers(); }

void cIPCSimulatorBackend::ConfigureInterfaceDrivers()
{
    int const strips = StripsOf(mType);
    // Strips get no parent because the list takes them over. They also keep a pointer to
    // mDriverPrefix, which is declared before mStrips and so outlives the list.
    for (int n = 0; n < strips; ++n)
        mStrips.append(new cIPCSimulatorStripBackend(mUnitPrefix, mType, mSlot, n, &mDriverPrefix, nullptr));
    if (mType == RP_6_TYPE || mType == RP_8_TYPE) {
        mUtilityStrip = new cIPCtlrSimUtilityStripBackend(mUnitPrefix, mSlot, mType, &mDriverPrefix, this);
        emit utilityStripChanged();
    }
}

void cIPCSimulatorBackend::CreateAssignments(UBYTE remove)
{
    for (int n = 0; n < mStrips.count(); ++n)
        mStrips.at(n)->CreateAssignments(remove);
    if (mUtilityStrip)
        mUtilityStrip->CreateAssignment(remove);
}

void cIPCSimulatorBackend::DestroyDrivers()
{
    for (int n = 0; n < mStrips.count(); ++n)
        mStrips.at(n)->DestroyDrivers();
    // The list deletes the strips it took in (later, QML may still hold them this turn).
    mStrips.clear();
    if (mUtilityStrip) {
        cIPCtlrSimUtilityStripBackend* strip = mUtilityStrip;
        // The member is cleared before the signal goes out, so a reader of the property that
        // reacts to it gets null and not the strip that is about to be deleted.
        mUtilityStrip = nullptr;
        strip->DestroyDrivers();
        strip->deleteLater();
        emit utilityStripChanged();
    }
}

void cIPCSimulatorBackend::selectedSlotChanged(eControllerType type, UWORD slot)
{
    if (int(type) != mType) {
        DestroyDrivers();
        mType = type;
        emit unitTypeChanged();
        mSlot = slot;
        ConfigureInterfaceDrivers();
    } else if (int(slot) != mSlot) {
        mSlot = slot;
        for (int n = 0; n < mStrips.count(); ++n) {
            // Links are named by the path built from the slot, so the old ones must be undone
            // before SetTypeIndex changes it; CreateAssignments(0) at the end links with the new
            // slot.
            mStrips.at(n)->CreateAssignments(255);
            mStrips.at(n)->SetTypeIndex(slot);
        }
        if (mUtilityStrip) {
            mUtilityStrip->CreateAssignment(255);
            mUtilityStrip->SetTypeIndex(slot);
        }
        emit unitTypeChanged();
    } else {
        return;
    }
    CreateAssignments(0);
}
