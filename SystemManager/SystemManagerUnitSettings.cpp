// The connected unit's identity and settings, the address and name checks (cUnitSettingTexts),
// the unit's clock, the power supplies, and help.
#include "SystemManager/SystemManager.h"

#include "Common/DiscoveryObject.h"
#include "SystemManager/UtilityPages/HelpViewer.h"
#include "SystemManager/UnitSettingTexts.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QDateTime>
#include <cstdlib>
#include <cstring>

namespace
{
// Both limits count characters without the terminating zero, so the buffers below are declared one
// larger.
constexpr int MAX_UNIT_NAME_LENGTH = cUnitSettingTexts::MAX_NAME_LENGTH;
constexpr int MAX_ADDRESS_LENGTH = cUnitSettingTexts::MAX_ADDRESS_LENGTH;
constexpr UWORD PSU1_PARAMETER = 4096;
constexpr UWORD PSU2_PARAMETER = 4097;

QString Latin1(char const* text) { return QString::fromLatin1(text); }
} // namespace

// ---- identity of the connected unit: only while a connection is complete

namespace
{
// Null until the connection is complete, even if a discovery object already exists; callers must
// test the result.
cDiscoveryObject const* ConnectedDiscovery(cSystemManager const& systemManager)
{
    return systemManager.connectedToUnit() ? systemManager.DiscoveryObject() : nullptr;
}

// Taking the getter as a member pointer keeps the null test in one place for the text properties
// below. Without a complete connection the result is a null QString; otherwise the text is copied,
// so it stays valid after the discovery object changes or goes.
QString Identity(cSystemManager const& systemManager, char const* (cDiscoveryObjectBase::*getter)() const)
{
    cDiscoveryObject const* const discovery = ConnectedDiscovery(systemManager);
    return discovery != nullptr ? Latin1((discovery->*getter)()) : QString();
}
} // namespace

// False also means "no complete connection", so it does not by itself show that the unit uses a
// fixed address.
bool cSystemManager::connectedUnitDHCPEnabled() const
{
    cDiscoveryObject const* const discovery = ConnectedDiscovery(*this);
    return discovery != nullptr && discovery->GetDHCP();
}
QString cSystemManager::connectedUnitIPAddress() const { return Identity(*this, &cDiscoveryObjectBase::GetIPAddress); }
QString cSystemManager::connectedUnitSubnet() const { return Identity(*this, &cDiscoveryObjectBase::GetSubnetMask); }
QString cSystemManager::connectedUnitGateway() const { return Identity(*this, &cDiscoveryObjectBase::GetGateway); }
QString cSystemManager::connectedUnitDNS1() const { return Identity(*this, &cDiscoveryObjectBase::GetDNS1); }
QString cSystemManager::connectedUnitDNS2() const { return Identity(*this, &cDiscoveryObjectBase::GetDNS2); }
QString cSystemManager::connectedUnitFirmwareVersion() const
{
    return Identity(*this, &cDiscoveryObjectBase::GetUnitTypeText);
}
QString cSystemManager::connectedUnitM4Version() const { return Identity(*this, &cDiscoveryObjectBase::GetLPCVersion); }
QString cSystemManager::connectedUnitIPAddressActual() const
{
    return Identity(*this, &cDiscoveryObjectBase::GetActualIPAddress);
}
QString cSystemManager::connectedUnitMACAddress() const
{
    return Identity(*this, &cDiscoveryObjectBase::GetMACAddress);
}

// ---- power supplies: the PSU hub's two flags while it exists

namespace
{
// False covers three cases besides a flag that is off: no hub, no driver for the parameter, and a
// driver of another type, since qobject_cast gives null for the last two. A supply therefore reads
// as good only when the hub says so.
bool HubFlag(cParamHub const* hub, UWORD parameter)
{
    if (hub == nullptr)
        return false;
    auto const* driver = qobject_cast<cParamHubBoolDriver const*>(hub->DriverOfParam(parameter));
    return driver != nullptr && driver->value();
}
} // namespace

bool cSystemManager::psu1Good() const { return HubFlag(PSUHub(), PSU1_PARAMETER); }
bool cSystemManager::psu2Good() const { return HubFlag(PSUHub(), PSU2_PARAMETER); }

// ---- the unit's name and network settings

void cSystemManager::changeUnitName(QString name)
{
    cDiscoveryObject* const discovery = connectedToUnit() ? DiscoveryObject() : nullptr;
    if (discovery == nullptr)
        return;
    if (name == connectedUnitName())
        return;
    char latin1[MAX_UNIT_NAME_LENGTH + 1];
    // The check that follows runs on the converted text rather than on the typed name, because
    // conversion and the length limit can change it: what is checked is exactly what is sent.
    cUnitSettingTexts::ToLatin1(name, MAX_UNIT_NAME_LENGTH, latin1);
    // A name the unit paths cannot carry (empty, or with a slash) is never sent.
    if (!cUnitSettingTexts::IsName(QString::fromLatin1(latin1))) {
        TRACE_ERR("Unit name not changed: \"%s\" is not a valid unit name", name.toUtf8().constData());
        return;
    }
    // Held so that no network message is dispatched to the discovery object during the change.
    cSyscallMessagesPollLocker lock;
    discovery->SetUnitName(latin1);
}

void cSystemManager::changeNetworkConfig(bool DHCPEnabled, QString NewIPAddress, QString NewSubnetMask,
                                         QString NewGateway, QString NewDNS1, QString NewDNS2)
{
    // The order address, subnet mask, gateway, DNS1, DNS2 is shared by texts, latin1 and current,
    // which are matched by index; a change to one must be made in all three and in the
    // SetNetworkSettings call.
    QString const texts[5] = {NewIPAddress.left(MAX_ADDRESS_LENGTH), NewSubnetMask.left(MAX_ADDRESS_LENGTH),
                              NewGateway.left(MAX_ADDRESS_LENGTH), NewDNS1.left(MAX_ADDRESS_LENGTH),
                              NewDNS2.left(MAX_ADDRESS_LENGTH)};
    cDiscoveryObject* const discovery = connectedToUnit() ? DiscoveryObject() : nullptr;
    if (discovery == nullptr)
        return;
    char latin1[5][MAX_ADDRESS_LENGTH + 1];
    for (int f = 0; f < 5; ++f)
        cUnitSettingTexts::ToLatin1(texts[f], MAX_ADDRESS_LENGTH, latin1[f]);

    // Taken before the current settings are read, because the pointers lead to the discovery
    // object's own text: comparing and sending under one lock keeps a message from changing it in
    // between.
    cSyscallMessagesPollLocker lock;
    char const* const current[5] = {discovery->GetIPAddress(), discovery->GetSubnetMask(), discovery->GetGateway(),
                                    discovery->GetDNS1(), discovery->GetDNS2()};
    bool differs = discovery->GetDHCP() != DHCPEnabled;
    // Stops at the first difference. If only the gateway was edited, f = 0 and 1 compare equal, f
    // = 2 sets differs and the loop ends; all five texts are then sent, not just the gateway.
    for (int f = 0; f < 5 && !differs; ++f)
        differs = std::strcmp(current[f], latin1[f]) != 0;
    if (!differs)
        return;
    // The unit applies them at its next restart.
    discovery->SetNetworkSettings(DHCPEnabled, latin1[0], latin1[1], latin1[2], latin1[3], latin1[4]);
}

void cSystemManager::requestUnitRestart()
{
    // Unlike the setters above, this does not ask for a complete connection: a discovery object is
    // enough.
    cDiscoveryObject* const discovery = DiscoveryObject();
    if (discovery == nullptr)
        return;
    cSyscallMessagesPollLocker lock;
    discovery->RequestReboot();
}

// ---- the unit's clock

void cSystemManager::syncUnitToLocalTime()
{
    TRACE_DIAG("Synced Unit Time");
    cDateTimeUIManager* const dateTime = dateTimeManager();
    if (dateTime == nullptr)
        return;
    // The clock is read once so that all six fields belong to the same instant; separate reads
    // around midnight could pair the old date with the new time.
    QDateTime const now = QDateTime::currentDateTime();
    dateTime->setUnitDateTime(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                              now.time().minute(), now.time().second());
}

bool cSystemManager::UnitTimeSyncNeeded(QDateTime const& unitTime, QDateTime const& localTime,
                                        qint64* differenceSeconds)
{
    // Positive when the unit is ahead: local 12:00:00 and unit 12:00:10 give 10, the reverse gives
    // -10. The caller receives the signed value even when no sync is needed.
    qint64 const difference = localTime.secsTo(unitTime);
    if (differenceSeconds != nullptr)
        *differenceSeconds = difference;
    // The sign is dropped, so a slow clock counts like a fast one; a difference exactly at the
    // limit is still accepted.
    return std::llabs(difference) > AUTO_TIME_SYNC_MAX_DISCREPANCY_SECONDS;
}

void cSystemManager::CheckUnitTimeAutoSync()
{
    QDateTime local = QDateTime::currentDateTime();
    // Drops the milliseconds, as the unit's time has whole seconds only. With local time
    // 12:00:05.900 and unit time 12:00:08 the difference is 3 seconds, not 2.1.
    local.setTime(QTime(local.time().hour(), local.time().minute(), local.time().second()));
    // Starting from the local time makes the difference 0 when there is no date-time manager, so
    // no signal is sent.
    QDateTime unit = local;
    if (cDateTimeUIManager const* const dateTime = dateTimeManager()) {
        unit = QDateTime(QDate(dateTime->year(), dateTime->month(), dateTime->day()),
                         QTime(dateTime->hour(), dateTime->minute(), dateTime->second()));
    }
    qint64 difference = 0;
    // Fields that form no real date or time, such as month 0, make unit invalid and end the check
    // before any comparison.
    if (!unit.isValid() || !UnitTimeSyncNeeded(unit, local, &difference))
        return;
    TRACE("Unit time differs from local time by %d seconds", static_cast<int>(difference));
    // Only reports the difference; the unit's clock is set by syncUnitToLocalTime.
    emit unitTimeSyncNeededSignal();
}

// ---- input checks of the QML forms

bool cSystemManager::isIPAddressValid(QString IPAddress) const { return cUnitSettingTexts::IsIPAddress(IPAddress); }

// Same rule as in changeUnitName, but applied to the text as typed, before it is cut and
// converted.
bool cSystemManager::isUnitNameValid(QString name) const { return cUnitSettingTexts::IsName(name); }

bool cSystemManager::isIPControllerNameValid(QString name) const { return cUnitSettingTexts::IsName(name); }

// ---- help

void cSystemManager::showHelp() { showHelpContext(QString()); }

void cSystemManager::showHelpContext(QString page)
{
    // Created at the first request and reused until closingMainWindow deletes it.
    if (mHelpViewer == nullptr)
        mHelpViewer = new cHelpViewer();
    if (!mHelpViewer->showHelpContext(page))
        showMainDialog(QString::fromLatin1(HELP_NOT_AVAILABLE_TEXT), false);
}

void cSystemManager::closingMainWindow()
{
    delete mHelpViewer;
    // Cleared so that a second call deletes nothing and a later help request creates a new viewer.
    mHelpViewer = nullptr;
}
