// The offline unit run inside this process, and further copies of the application.
#include "SystemManager/SystemManager.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/NetworkConnection.h"
#include "UnitFirmware/Core/Brindlet/VBBoxBrindlet.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/VBBoxTovemark.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <cstdio>

namespace
{

char const* OfflineLockKey(nZRXUnitType::eZRXUnitType type)
{
    switch (type) {
    case nZRXUnitType::ZRX_64_BRINDLET: return "ZRX64OfflineRunning";
    case nZRXUnitType::ZRX_32_TOVEMARK: return "ZRX32OfflineRunning";
    case nZRXUnitType::ZRX_16_DUNMOLE: return "ZRX16OfflineRunning";
    default: return nullptr;
    }
}
} // namespace

char const* cSystemManager::OfflineUnitTypeName(int type)
{
    static char const* const names[] = {"Error", "ZRX-64", "ZRX-32", "ZRX-16"};
    return type >= 1 && type <= 3 ? names[type] : names[0];
}

quint32 cSystemManager::OfflineLoginPasswordCode()
{
    bool valid = false;
    quint32 const code = QSettings().value(QString::fromLatin1(OFFLINE_PASSWORD_SETTING)).toUInt(&valid);
    return valid ? code : EncryptPassword(QString());
}

void cSystemManager::SetOfflineLoginPassword(QString const& password)
{
    QSettings().setValue(QString::fromLatin1(OFFLINE_PASSWORD_SETTING), EncryptPassword(password));
}

bool cSystemManager::GrabUniqueInstanceLockForOfflineUnit(nZRXUnitType::eZRXUnitType type)
{
    char const* const key = OfflineLockKey(type);
    if (key == nullptr)
        return true;
    if (mOfflineLock.isAttached())
        mOfflineLock.detach();
    mOfflineLock.setKey(QString::fromLatin1(key));
    // The lock's semaphore is made from a key file that another copy, letting go of its own
    // handle at the same moment, may just have removed: a key error is no sign of a running
    // copy, so the attempt is made again a few times.
    constexpr int KEY_ATTEMPTS = 5;
    for (int attempt = 1;; ++attempt) {
        // A segment left by a process that ended without detaching goes with the last detach:
        // attach and detach once, so that only a segment of a running process remains.
        if (mOfflineLock.attach())
            mOfflineLock.detach();
        if (mOfflineLock.attach()) {
            mOfflineLock.detach();
            return false;
        }
        // Fails with AlreadyExists when another copy took the lock at the same moment.
        if (mOfflineLock.create(1, QSharedMemory::ReadWrite))
            return true;
        if (mOfflineLock.error() != QSharedMemory::KeyError || attempt == KEY_ATTEMPTS)
            break;
        QThread::msleep(20);
    }
    TRACE_ERR("Offline unit lock %s not taken: %s", key, qPrintable(mOfflineLock.errorString()));
    return false;
}

void cSystemManager::RunOffline(nZRXUnitType::eZRXUnitType type)
{
    if (OfflineUnitExists() || mDiscoveryObject != nullptr || mConnectionState != NOT_CONNECTED) {
        TRACE_ERR("Offline unit not run: a connection is being made or stands");
        return;
    }
    // A cancelled build that is still ending goes first: one offline unit at a time.
    EndOfflineBuild();
    if (!GrabUniqueInstanceLockForOfflineUnit(type)) {
        showMainDialog(QStringLiteral("Unable to run offline unit of type ") +
                           QString::fromLatin1(OfflineUnitTypeName(type)) +
                           QStringLiteral("\nAnother instance of that offline unit type is already running."),
                       false);
        return;
    }
    cFileLocations::ConfigureForUnitType(type);
    TRACE_DIAG("Running Offline... %d", int(type));

    // The attempt starts here: connecting, busy, and cancellable while the unit is built.
    mOfflineUnitStarting = true;
    BeginConnectionAttempt(QString());

    QThread* build = QThread::create([this, type] {
        char instanceName[16];
        std::snprintf(instanceName, sizeof instanceName, "Offline %s", OfflineUnitTypeName(type));
        cSyscallMessagesPollLocker lock;
        cVBBox* unit;
        if (type == nZRXUnitType::ZRX_32_TOVEMARK || type == nZRXUnitType::ZRX_16_DUNMOLE)
            unit = new cVBBoxTovemark(nullptr, false, type);
        else
            unit = new cVBBoxBrindlet(nullptr, false, nZRXUnitType::ZRX_64_BRINDLET);
        unit->Initialise(instanceName);
        mOfflineUnitBuilt = unit;
    });
    mOfflineBuildThread = build;
    int const generation = mConnectGeneration;
    connect(build, &QThread::finished, this, [this, build, generation] { OfflineUnitBuilt(build, generation); },
            Qt::QueuedConnection);
    build->start();
}

void cSystemManager::OfflineUnitBuilt(QThread* build, int generation)
{
    if (build != mOfflineBuildThread)
        return;   // already ended and taken care of
    cVBBox* unit = JoinOfflineBuild();
    if (generation != mConnectGeneration || !mOfflineUnitStarting || mConnectionState != CONNECTING) {
        TRACE_DIAG("The offline unit built for an ended attempt is taken down");
        DestroyAbandonedOfflineUnit(unit);
        return;
    }
    mOfflineUnitStarting = false;
    {
        cSyscallMessagesPollLocker lock;
        mOfflineUnit = unit;
        mOfflineListener = new cTWNetTCPServer(this);
    }
    if (!mOfflineListener->IsListening())
        TRACE_ERR("The offline unit is not reachable from other programs: %s",
                  qPrintable(mOfflineListener->errorString()));
    TRACE_DIAG("Connecting to Offline %s...", OfflineUnitTypeName(mOfflineUnit->GetUnitType()));
    connectToUnit(QString(), QStringLiteral("Admin"), QString());
    // The login is checked once the profiles have arrived, with the stored code.
    if (mConnectionState == CONNECTING)
        mPasswordCode = OfflineLoginPasswordCode();
}

cVBBox* cSystemManager::JoinOfflineBuild()
{
    mOfflineBuildThread->wait();
    delete mOfflineBuildThread;
    mOfflineBuildThread = nullptr;
    cVBBox* unit = mOfflineUnitBuilt;
    mOfflineUnitBuilt = nullptr;
    return unit;
}

void cSystemManager::EndOfflineBuild()
{
    if (mOfflineBuildThread != nullptr)
        DestroyAbandonedOfflineUnit(JoinOfflineBuild());
}

void cSystemManager::DestroyAbandonedOfflineUnit(cVBBox* unit)
{
    if (unit != nullptr) {
        cSyscallMessagesPollLocker lock;
        // The links its build queued would be sought for objects that are gone, one after
        // the other, ahead of those of the next connection.
        if (gSystemBuilder != nullptr)
            gSystemBuilder->AbortAllLinksAndExitbusy();
        // The unit's own threads end before the unit goes.
        unit->DestroyEmailNotificationManagerThread();
        unit->DestroyTCPMIDIServerThread();
        delete unit;
    }
    // The lock goes with the last unit of its type, unless an attempt still wants it.
    if (mOfflineUnit == nullptr && !mOfflineUnitStarting && mOfflineLock.isAttached())
        mOfflineLock.detach();
}

void cSystemManager::runOfflineBrindlet()
{
    if (isRunningOffline())
        return;
    RunOffline(nZRXUnitType::ZRX_64_BRINDLET);
}

void cSystemManager::runOfflineTovemark()
{
    if (isRunningOffline())
        return;
    RunOffline(nZRXUnitType::ZRX_32_TOVEMARK);
}

void cSystemManager::runOfflineDunmole()
{
    if (isRunningOffline())
        return;
    RunOffline(nZRXUnitType::ZRX_16_DUNMOLE);
}

void cSystemManager::launchAdditionalInstance()
{
    QString const program = QCoreApplication::applicationFilePath();
    if (!QProcess::startDetached(program, QStringList()))
        TRACE_ERR("Could not start another copy of %s", program.toLocal8Bit().constData());
}
