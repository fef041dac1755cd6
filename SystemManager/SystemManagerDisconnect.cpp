// Disconnecting, closed and lost connections, and the clean-up every connection ends with.
#include "SystemManager/SystemManager.h"

#include "Common/DiscoveryObject.h"
#include "SystemManager/DottedIPAddressConnectionCheck.h"
#include "SystemManager/HeapReserve.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/NetworkConnection.h"
#include "UnitFirmware/Core/VBBox.h"

#include <QThread>

namespace
{
constexpr int SYSTEM_BUILDER_WAIT_CHECKS = 1000;   // 1 ms apart

// Whether connectionId is the connection of the unit the manager is linked to.
bool IsUnitConnection(cSystemManager const& manager, UWORD connectionId)
{
    cDiscoveryObject* discovery = manager.DiscoveryObject();
    if (discovery == nullptr)
        return false;
    cSyscallMessagesPollLocker lock;
    return discovery->GetBoxConnectionId() == connectionId;
}

// What the unit's connection leaves behind once it has ended: the event-log client, the
// models and the links.
void TearDownEndedConnection(cSystemManager& manager)
{
    if (manager.EventLogs() != nullptr && manager.EventLogs()->HasUnitClient())
        manager.EventLogs()->ReleaseUnitClient();
    manager.ClearModels();
    manager.CleanupAfterConnectionFailed();
}
} // namespace

void cSystemManager::CleanupAfterConnectionFailed()
{
    ++mConnectGeneration;
    StopConnectTimers();
    mOfflineUnitStarting = false;   // a build still running is taken down when it ends
    mConnectionState = NOT_CONNECTED;
    nHeapReserve::Release();
    mConnectedUnitName.clear();
    mConnectedUnitNameOrAddress.clear();
    mPasswordCode = 0;   // kept no longer than the connection
    // Hub messages are no longer counted for this object (nor reach it once it is gone).
    cParamHubUpdateCallback* counting = this;
    cParamHub::mUpdateCallback.compare_exchange_strong(counting, nullptr);
    emit connectionStatusChanged();

    if (mConnectionCheck != nullptr) {
        mConnectionCheck->disconnect(this);
        mConnectionCheck->deleteLater();
        mConnectionCheck = nullptr;
    }

    if (mOfflineUnit != nullptr) {
        cSyscallMessagesPollLocker lock;
        mOfflineUnit->DestroyEmailNotificationManagerThread();
    }
    // The lock is held while a unit of its type still exists, also one still being built.
    if (mOfflineLock.isAttached() && mOfflineBuildThread == nullptr)
        mOfflineLock.detach();

    {
        cSyscallMessagesPollLocker lock;
        if (mUserProfileManager != nullptr) {
            mUserProfileManager->disconnect(this);
            mUserProfileManager->UnregisterAndDeleteLater();
            mUserProfileManager = nullptr;
        }
        emit userProfileManagerChanged();
        if (mMixerConfigurationHub != nullptr) {
            mMixerConfigurationHub->UnregisterAndDeleteLater();
            delete mMixerConfigurationHub;
            mMixerConfigurationHub = nullptr;
        }
        if (mDiscoveryObject != nullptr) {
            mDiscoveryObject->disconnect(this);
            mDiscoveryObject->UnregisterAndDeleteLater();
            mDiscoveryObject = nullptr;
        }

        setBusy(false);

        delete mOfflineListener;
        mOfflineListener = nullptr;
        if (mOfflineUnit != nullptr) {
            // The unit's own threads end before the unit goes.
            mOfflineUnit->DestroyTCPMIDIServerThread();
            delete mOfflineUnit;
            mOfflineUnit = nullptr;
        }
    }
    emit isRunningOfflineChanged();
}

QString cSystemManager::disconnectFromUnitConfirm()
{
    if (mAudioPlaybackBackend != nullptr && mAudioPlaybackBackend->uploadingFiles())
        return QStringLiteral(
            "There are audio files being uploaded!\nDisconnecting will cancel unfinished uploads.\nDisconnect anyway?");
    return QString();
}

void cSystemManager::disconnectFromUnit()
{
    if (mConnectionState == CONNECTING && !mDisconnecting) {
        // Leaving while still connecting (also at shutdown) ends the attempt.
        cancelConnection();
        return;
    }
    if (mConnectionState != CONNECTED || mDisconnecting)
        return;

    if (MonitoringObject() != nullptr)
        monitorClear();
    emit isBusyChanged();
    mDisconnecting = true;

    // Links still queued are made (or given up) before anything is taken down.
    for (int i = 0; i < SYSTEM_BUILDER_WAIT_CHECKS && gSystemBuilder != nullptr && gSystemBuilder->IsBusy(); ++i)
        QThread::msleep(1);

    if (mConnectionState == CONNECTED && OfflineUnitExists()) {
        UWORD connectionId = INVALID_CONNECTION_ID;
        if (mDiscoveryObject != nullptr) {
            cSyscallMessagesPollLocker lock;
            connectionId = mDiscoveryObject->GetBoxConnectionId();
        }
        HostDisconnected(connectionId, std::string());

        // A fresh connection table: no connection accepted by the offline listener survives.
        if (cNetworkConnection* old = cNetworkConnection::ExistingInstance())
            old->UninitialiseLostComms();
        cNetworkConnection::DeleteInstance();
        if (cNetworkConnection* table = cNetworkConnection::Instance())
            table->InitialiseLostComms();
        ConnectConnectionTableSignals();
        TRACE_DIAG("Disconnecting from Offline unit");
        return;
    }

    QByteArray const host = mConnectedUnitNameOrAddress.toLatin1();
    TRACE_DIAG("Disconnecting from %s", host.constData());
    if (mDiscoveryObject != nullptr) {
        cSyscallMessagesPollLocker lock;
        mDiscoveryObject->RequestSyncFS();
    }
    if (cNetworkConnection* table = cNetworkConnection::ExistingInstance())
        table->DisconnectFromHost(host.toStdString());
}

void cSystemManager::HostDisconnected(UWORD connectionId, std::string)
{
    if (mConnectionState == NOT_CONNECTED || !IsUnitConnection(*this, connectionId))
        return;

    mDisconnecting = false;
    mConnectionState = NOT_CONNECTED;
    mUnitType = nZRXUnitType::NUMBER_OF_ZRX_UNIT_TYPES;
    if (!mConnectedUnitName.isEmpty()) {
        emit forceCloseAllPopups();
        showMainDialog(QStringLiteral("Disconnected from %1").arg(mConnectedUnitName), true);
    } else {
        showMainDialog(QStringLiteral("Unit being updated is rebooting"), true);
    }
    TearDownEndedConnection(*this);
}

void cSystemManager::HostLostComms(UWORD connectionId, std::string)
{
    if (!IsUnitConnection(*this, connectionId))
        return;

    mConnectionState = NOT_CONNECTED;
    emit forceCloseAllPopups();
    if (!mConnectedUnitName.isEmpty())
        showMainDialog(QStringLiteral("Lost connection to %1").arg(mConnectedUnitName), true);
    else
        showMainDialog(QStringLiteral("Warning: Lost comms to unit selected for update"), true);
    TearDownEndedConnection(*this);
}
