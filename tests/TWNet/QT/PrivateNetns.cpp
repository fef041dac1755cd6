/*
 * Decides whether the process sits in a network namespace that holds nothing but loopback, and if
 * so puts a second IPv4 address on it through interface ioctls. The constructor asks
 * InPrivateLoopbackNamespace() before it touches anything, then records whether the address is
 * usable and whether it must be taken away again. The destructor acts on that second record alone.
 */
#include "PrivateNetns.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
const char* const ALIAS_LABEL = "lo:1";
const char* const ALIAS_ADDRESS = "127.0.0.2";

bool SetAliasAddress(int fd, unsigned long request, const char* address)
{
    ifreq req;
    memset(&req, 0, sizeof(req));
    // The struct is zeroed and one byte is held back, so the label stays NUL-terminated.
    strncpy(req.ifr_name, ALIAS_LABEL, IFNAMSIZ - 1);
    sockaddr_in* in = reinterpret_cast<sockaddr_in*>(&req.ifr_addr);
    in->sin_family = AF_INET;
    if (inet_pton(AF_INET, address, &in->sin_addr) != 1)
        return false;
    return ioctl(fd, request, &req) == 0;
}

bool HasAddress(const char* address)
{
    const QHostAddress wanted(QString::fromLatin1(address));
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    return all.contains(wanted);
}
} // namespace

bool InPrivateLoopbackNamespace()
{
    // A link that cannot be read gives an empty target. The comparison is then skipped and the
    // interface check below decides alone.
    const QString mine = QFileInfo(QStringLiteral("/proc/self/ns/net")).symLinkTarget();
    const QString init = QFileInfo(QStringLiteral("/proc/1/ns/net")).symLinkTarget();
    if (!mine.isEmpty() && !init.isEmpty() && mine == init)
        return false;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    if (interfaces.isEmpty())
        return false;
    for (const QNetworkInterface& networkInterface : interfaces) {
        if (!(networkInterface.flags() & QNetworkInterface::IsLoopBack))
            return false;
    }
    return true;
}

cLoopbackBroadcastAddress::cLoopbackBroadcastAddress()
{
    if (!InPrivateLoopbackNamespace()) {
        mReason = QStringLiteral("not in a private loopback-only network namespace (run through scripts/netns-run.sh)");
        return;
    }
    // An address that was already there is used but not owned: mAdded stays false and the
    // destructor leaves it in place.
    if (HasAddress(ALIAS_ADDRESS)) {
        mReady = true;
        return;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        mReason = QStringLiteral("socket: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    // The address comes first because setting it creates the lo:1 alias that the netmask and
    // broadcast requests refer to.
    const bool ok = SetAliasAddress(fd, SIOCSIFADDR, ALIAS_ADDRESS)
        && SetAliasAddress(fd, SIOCSIFNETMASK, "255.0.0.0")
        && SetAliasAddress(fd, SIOCSIFBRDADDR, "127.255.255.255");
    if (!ok)
        mReason = QStringLiteral("adding %1 failed: %2").arg(QLatin1String(ALIAS_ADDRESS), QString::fromLocal8Bit(strerror(errno)));
    close(fd);
    // Set even when a later request failed, so that a half-configured alias is taken down too.
    mAdded = true;
    mReady = ok;
}

cLoopbackBroadcastAddress::~cLoopbackBroadcastAddress()
{
    if (!mAdded)
        return;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return;
    ifreq req;
    memset(&req, 0, sizeof(req));
    strncpy(req.ifr_name, ALIAS_LABEL, IFNAMSIZ - 1);
    // Taking the alias label down removes just that address.
    if (ioctl(fd, SIOCGIFFLAGS, &req) == 0) {
        req.ifr_flags &= ~IFF_UP;
        ioctl(fd, SIOCSIFFLAGS, &req);
    }
    close(fd);
}
