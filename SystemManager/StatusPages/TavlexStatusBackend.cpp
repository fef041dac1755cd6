/*
 * Turns the device records of one expander link into the list of items the status page shows, and
 * answers channel questions from the same records. A change hook emits a signal, the queued slot
 * rebuilds the whole list under the message-poll lock, and statusChanged then tells the page to
 * read all three properties again. The item list belongs to the object's own thread; the records
 * are shared with the poll thread, so reading them needs the lock.
 */
#include "SystemManager/StatusPages/TavlexStatusBackend.h"

#include "SystemManager/StatusPages/TavlexDeviceStatusBackend.h"
#include "SystemManager/StatusPages/TavlexUtils.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"

cTavlexStatusBackend::cTavlexStatusBackend(cSystemManager& systemManager, int location, char const* name,
                                           char const* unitObject)
    : cQObjectCppOwned(nullptr), cTavlexStatusManager(&systemManager, location, name, SLOTS),
      mSystemManager(systemManager)
{
    setObjectName(QString::fromLatin1(name));
    connect(this, &cTavlexStatusBackend::InternalStatusChangedSignal, this,
            &cTavlexStatusBackend::InternalStatusChangedSlot, Qt::QueuedConnection);
    // Made after the connection above, so that a change arriving over the new links already has
    // its slot.
    CreateAssignments(unitObject);
}

cTavlexStatusBackend::~cTavlexStatusBackend() { Unregister(); }

void cTavlexStatusBackend::UnregisterAndDeleteLater()
{
    {
        cSyscallMessagesPollLocker lock;
        Unregister();
    }
    // deleteLater and not delete, since the page may still be using an item in the current event.
    for (QObject* item : qAsConst(mDeviceBackends))
        item->deleteLater();
    mDeviceBackends.clear();
    deleteLater();
}

cTavlexStatusManager::eTavlexDevice cTavlexStatusBackend::TweakDeviceForDE4816(eTavlexDevice device)
{
    // Slots 4 to 7 become 0 to 3, so 6 gives 2; other values come back unchanged.
    return device >= 4 && device <= 7 ? eTavlexDevice(device - 4) : device;
}

bool cTavlexStatusBackend::connectionsStatusGood() const
{
    // An empty link counts as good. Otherwise one device that shows a lock state and is not locked
    // is enough to make it bad.
    if (!mHasConnections)
        return true;
    for (QObject* object : mDeviceBackends) {
        // The cast holds because InternalStatusChangedSlot alone fills the list, with this type.
        auto const* item = static_cast<cTavlexDeviceStatusBackend const*>(object);
        if (item->showAudioSyncLocked() && !item->audioSyncLocked())
            return false;
    }
    return true;
}

void cTavlexStatusBackend::InternalStatusChangedSlot()
{
    for (QObject* item : qAsConst(mDeviceBackends))
        item->deleteLater();
    mDeviceBackends.clear();
    {
        // Held over the whole loop so that the list comes from one consistent set of records. It
        // is released before statusChanged, so listeners do not run under it.
        cSyscallMessagesPollLocker lock;
        mHasConnections = false;
        bool const de4816Hub =
            GetDeviceStatus(8).mPresent && GetDeviceStatus(8).mProductType == KELVASTOR_DE4816;
        // Hubs first, then the devices behind them.
        static UBYTE const order[] = {8, 9, 0, 1, 2, 3, 4, 5, 6, 7};
        for (UBYTE slot : order) {
            sTavlexDeviceStatus const& d = GetDeviceStatus(slot);
            if (!d.mPresent)
                continue;
            int const type = int(d.mProductType);
            // A dual master makes the link count as connected but gets no item of its own.
            if (cKelvastorDeviceTable::IsDualMasterDevice(uint32_t(type))) {
                mHasConnections = true;
                continue;
            }
            cTavlexDeviceStatusBackend::sTexts t;
            t.productType = TavlexUtils::GetQVUnitTypeString(type);
            // Other product types, such as 4, keep an empty deviceType.
            if (type == 0 || type == 1 || type == 2 || type == 3 || type == 8 || type == 10) {
                // Behind a DE4816 hub slot 5 becomes 1, "QV 1 Secondary"; without it, it stays "QV
                // 3 Secondary". Slots 8 and 9 are never shifted.
                int const position = de4816Hub && slot < 8 ? int(TweakDeviceForDE4816(eTavlexDevice(slot))) : slot;
                t.deviceType = TavlexUtils::GetTavlexDeviceString(position);
            }
            t.updateState = TavlexUtils::GetUpdateStateString(d.mUpdateState);
            switch (type) {
            case KELVASTOR_QV32:
                for (UBYTE card : d.mCardKind)
                    t.ioCardDescriptions << TavlexUtils::GetTavlexCardDescription(card);
                t.showAudioSyncLocked = true;
                t.showPSUStatus = true;
                t.psu2Present = true;
                break;
            case KELVASTOR_QV1608:
            case KELVASTOR_QV1604:
            case KELVASTOR_QV012:
                t.thruMode = TavlexUtils::GetThruModeString(d.mThru);
                t.showAudioSyncLocked = true;
                break;
            case KELVASTOR_QV_HUB:
            case KELVASTOR_DE4816:
                t.showAudioSyncLocked = true;
                break;
            default:
                break;
            }
            // Copied for every kind of device; the show flags set above decide whether they are
            // displayed.
            t.audioSyncLocked = d.mLocked;
            t.psu1Good = d.mPSU1Good;
            t.psu2Good = d.mPSU2Good;
            mDeviceBackends << new cTavlexDeviceStatusBackend(std::move(t), this);
            mHasConnections = true;
        }
    }
    emit statusChanged();
}

bool cTavlexStatusBackend::inputConnected(UBYTE port) const
{
    cSyscallMessagesPollLocker lock;
    return IsInputConnected(port);
}

bool cTavlexStatusBackend::outputConnected(UBYTE port) const
{
    cSyscallMessagesPollLocker lock;
    return IsOutputConnected(port);
}

bool cTavlexStatusBackend::isDigitalOutput(UBYTE port) const
{
    cSyscallMessagesPollLocker lock;
    return IsDigitalOutput(port);
}

int cTavlexStatusBackend::audioSourceInputType(sAudioSource const& source) const
{
    cSyscallMessagesPollLocker lock;
    // The port is the low byte of the source number: 0x0103 gives port 3.
    UBYTE const port = UBYTE(source.mSourceNumber & 0xFF);
    // Tested before the card questions. A present device whose card is neither analogue nor
    // digital input also ends in 0.
    if (!GetDeviceStatusForInputPortNumber(port))
        return 0;
    if (IsAnalogueInputCardForChannel(port))
        return 2;
    return IsDigitalInputCardForChannel(port) ? 1 : 0;
}
