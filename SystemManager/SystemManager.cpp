#include "SystemManager/SystemManager.h"

#include "SystemManager/ChannelColours.h"
#include "SystemManager/FileDialogFolders.h"
#include "SystemManager/RecentUnitsFile.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/UnitFinder.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <cstdio>

cMultiUnitFinder* gMultiUnitFinder = nullptr;

char const* const cSystemManager::RECENT_UNITS_FIND_STRING = "Brindlet Find";
QString cSystemManager::mANGLERegistryPath;

cSystemManager::cSystemManager() : QObject(nullptr)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);

    connect(this, &cSystemManager::errorOccurredBeforeStartedSignal, this,
            &cSystemManager::errorOccurredBeforeStartedSlot, Qt::QueuedConnection);

    mChannelChangeTimer.setSingleShot(true);
    mChannelChangeTimer.setInterval(CHANNEL_CHANGE_DEBOUNCE_MS);
    connect(&mChannelChangeTimer, &QTimer::timeout, this,
            &cSystemManager::anyChannelChangedNameOrStereoStatusCheckFinishedSlot);

    // The event lists with the local event-log client, linked to the application's server.
    CreateEventLogs();

    ReadLastConnectedUnits();

    if (gMultiUnitFinder != nullptr) {
        connect(gMultiUnitFinder, &cMultiUnitFinder::UnitFound, this, &cSystemManager::UnitFoundSlot);
        connect(gMultiUnitFinder, &cMultiUnitFinder::UnitLost, this, &cSystemManager::UnitLostSlot);
    } else {
        TRACE_ERR("No unit finder: no unit will be listed as available");
    }

    // Lost and closed connections reach HostLostComms and HostDisconnected, queued.
    ConnectConnectionTableSignals();

    mAvailableUnitsForConnection = new QQmlObjectListModel<cAvailableUnit>(this);
    mAvailableRecentUnits = new QQmlObjectListModel<cAvailableUnit>(this);
    mAvailableUnitsExcludingRecent = new QQmlObjectListModel<cAvailableUnit>(this);
    // The strip models and the updater backend; the crossover graph and library manager
    // follow the first look at the available units.
    CreatePermanentBackends();

    AvailableUnitsForConnectionChangedSlot();
    mXOverGraphBackend = new cXOverGraphBackend(*this);
    mLibraryManager = new cLibraryManager(*this);
}

cSystemManager::~cSystemManager()
{
    if (gMultiUnitFinder != nullptr)
        disconnect(gMultiUnitFinder, nullptr, this, nullptr);
    EndOfflineBuild();
    // The unit's backends, then whatever is left of a connection, the offline unit and its
    // listener with it; then the application-lifetime backends and the strip models.
    ClearModels();
    CleanupAfterConnectionFailed();
    ReleasePermanentBackends();
    DeleteSettingsMembers();
    // What those handed to deleteLater (a ZRX-64's backends, hubs and drivers: some 46,000
    // objects) goes now, in one pass over the event queue. Left for the deletion of this
    // object's children, each child's pending deletion would be looked for in the whole queue
    // again, which made quitting after a connection take seconds.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The available-unit models and their items are children of this object.
    mAvailableRecentUnits->clear();
    mAvailableUnitsExcludingRecent->clear();
}

QString cSystemManager::version() const
{
    return QString::fromLatin1(nApplicationConstants::APPLICATION_VERSION_TEXT);
}

void cSystemManager::setBusy(bool busy)
{
    if (mIsBusy == busy)
        return;
    mIsBusy = busy;
    emit isBusyChanged();
}

void cSystemManager::SetZoneMixConfigChangedBusy()
{
    mZoneMixConfigChanged = true;
    setBusy(true);
}

// ---- unit paths

void cSystemManager::SetConnectedUnitPath(char* dst, char const* name, std::size_t dstSize) const
{
    if (dst == nullptr || dstSize == 0)
        return;
    if (name == nullptr)
        name = "";
    int written;
    if (OfflineUnitExists())
        written = std::snprintf(dst, dstSize, "%s", name);
    else
        written = std::snprintf(dst, dstSize, "%s/%s", mUnitPath, name);
    if (written < 0 || static_cast<std::size_t>(written) >= dstSize)
        TRACE_ERR("Unit object path too long: %s", dst);
}

char const* cSystemManager::ConnectedUnitPath(char const* name)
{
    SetConnectedUnitPath(mConnectedUnitPathBuffer, name, sizeof mConnectedUnitPathBuffer);
    return mConnectedUnitPathBuffer;
}

// ---- available and recent units

// A venue may have hundreds of units: a unit heard or lost changes its own row of each list,
// and the rows (and the tiles QML made for them) of the others stay.

void cSystemManager::AvailableUnitsForConnectionChangedSlot()
{
    QList<sUnit> const units = gMultiUnitFinder != nullptr
                                   ? gMultiUnitFinder->GetFoundUnitsOfFindString(QString::fromLatin1(RECENT_UNITS_FIND_STRING))
                                   : QList<sUnit>();
    QSet<sUnitKey> heard;
    for (sUnit const& unit : units) {
        heard.insert(sUnitKey(unit));
        ListHeardUnit(unit);
    }
    QList<sUnitKey> gone;
    for (auto it = mHeardUnits.constBegin(); it != mHeardUnits.constEnd(); ++it)
        if (!heard.contains(it.key()))
            gone.append(it.key());
    for (sUnitKey const& key : qAsConst(gone))
        UnlistHeardUnit(key);
    DistributeAvailableUnits();
}

void cSystemManager::UnitFoundSlot(sUnit unit)
{
    if (unit.FindString == QLatin1String(RECENT_UNITS_FIND_STRING) && ListHeardUnit(unit))
        DistributeAvailableUnits();
}

void cSystemManager::UnitLostSlot(sUnit unit)
{
    if (unit.FindString == QLatin1String(RECENT_UNITS_FIND_STRING) && UnlistHeardUnit(sUnitKey(unit)))
        DistributeAvailableUnits();
}

bool cSystemManager::ListHeardUnit(sUnit const& unit)
{
    sUnitKey const key(unit);
    if (mHeardUnits.contains(key))
        return false;
    // The first model owns the items: they are its children, deleted when they go.
    auto* item = new cAvailableUnit(unit.Name, cAvailableUnit::ParseInfo(unit.Info), mAvailableUnitsForConnection);
    mHeardUnits.insert(key, item);
    mAvailableUnitsForConnection->append(item);
    return true;
}

bool cSystemManager::UnlistHeardUnit(sUnitKey const& key)
{
    cAvailableUnit* const item = mHeardUnits.take(key);
    if (item == nullptr)
        return false;
    // The recent and excluding-recent models hold items of the first model only: they let go
    // of the item first, so that its owner deletes it last.
    mAvailableRecentUnits->remove(item);
    mAvailableUnitsExcludingRecent->remove(item);
    mAvailableUnitsForConnection->remove(item);
    return true;
}

void cSystemManager::DistributeAvailableUnits()
{
    // The first unit heard under a recent name is that recent unit; the names not heard are
    // offered as not online.
    QStringList unavailable = mLastConnectedUnits;
    QList<cAvailableUnit*> recent;
    QList<cAvailableUnit*> others;
    for (cAvailableUnit* item : mAvailableUnitsForConnection->toList()) {
        if (unavailable.removeAll(item->unitName()) > 0)
            recent.append(item);
        else
            others.append(item);
    }
    mAvailableRecentUnits->syncTo(recent);
    mAvailableUnitsExcludingRecent->syncTo(others);
    if (unavailable != mUnavailableRecentUnits) {
        mUnavailableRecentUnits = unavailable;
        emit unavailableRecentUnitsChanged();
    }
    emit availableUnitsChanged();
}

void cSystemManager::ReadLastConnectedUnits()
{
    if (cRecentUnitsFile::Read(cFileLocations::RecentUnitsFilePath(), mLastConnectedUnits))
        emit lastConnectedUnitsChanged();
}

void cSystemManager::WriteLastConnectedUnits()
{
    cRecentUnitsFile::Write(cFileLocations::RecentUnitsFilePath(), mLastConnectedUnits);
}

void cSystemManager::UpdateLastConnected(QString name)
{
    // One name a line: a name that would break the file's lines is never stored.
    if (!cRecentUnitsFile::CanHold(name)) {
        TRACE_ERR("Unit name with a line break not added to the recent units");
        return;
    }
    if (mLastConnectedUnits.isEmpty() || mLastConnectedUnits.first() != name) {
        mLastConnectedUnits.removeAll(name);
        mLastConnectedUnits.prepend(name);
        while (mLastConnectedUnits.size() > MAX_RECENT_UNITS)
            mLastConnectedUnits.removeLast();
        emit lastConnectedUnitsChanged();
    }
    WriteLastConnectedUnits();
    DistributeAvailableUnits();
}

void cSystemManager::removeRecentUnit(QString Name)
{
    if (mLastConnectedUnits.removeAll(Name) > 0)
        emit lastConnectedUnitsChanged();
    DistributeAvailableUnits();
    WriteLastConnectedUnits();
}

void cSystemManager::clearRecentUnits()
{
    if (!mLastConnectedUnits.isEmpty()) {
        mLastConnectedUnits.clear();
        emit lastConnectedUnitsChanged();
    }
    DistributeAvailableUnits();
    WriteLastConnectedUnits();
}

// ---- dialog, errors, selection

void cSystemManager::showMainDialog(QString dialogMessage, bool jumpToUnitTab)
{
    emit showMainDialogSignal(dialogMessage, jumpToUnitTab);
}

void cSystemManager::errorOccurredBeforeStartedSlot(int whichComboEntry, QString errorText)
{
    emit errorOccurred(whichComboEntry, errorText);
}

void cSystemManager::groupSelected(int group)
{
    if (group == mSelectedGroup)
        return;
    mSelectedGroup = group;
    emit selectedGroupChanged();
}

void cSystemManager::jumpToZonesConfig()
{
    emit jumpToZonesConfigSignal();
}

// ---- debounced channel changes

void cSystemManager::anyChannelChangedNameOrStereoStatusSlot()
{
    if (mChannelChangePending)
        return;
    mChannelChangePending = true;
    mChannelChangeTimer.start();
}

void cSystemManager::anyChannelChangedNameOrStereoStatusCheckFinishedSlot()
{
    mChannelChangePending = false;
    emit anyChannelChangedNameOrStereoStatus();
}

// ---- event filter

bool cSystemManager::eventFilter(QObject* object, QEvent* event)
{
    Qt::KeyboardModifiers const modifiers = QGuiApplication::keyboardModifiers();
    bool const shift = modifiers.testFlag(Qt::ShiftModifier);
    bool const control = modifiers.testFlag(Qt::ControlModifier);
    if (shift != mShiftKeyDown) {
        mShiftKeyDown = shift;
        emit shiftKeyDownChanged();
    }
    if (control != mControlKeyDown) {
        mControlKeyDown = control;
        emit controlKeyDownChanged();
    }
    cFileDialogLook::Watch(object, event);
    return QObject::eventFilter(object, event);
}

// ---- colours

QColor cSystemManager::colourForIndex(int index) const { return cChannelColours::Colour(index); }

QColor cSystemManager::contrastColourForIndex(int index) const { return cChannelColours::ContrastColour(index); }
