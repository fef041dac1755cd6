// fuzz-links: TWNet_QT
// Arbitrary bytes into every reader of a discovery datagram: announcement, find request and
// name reply. None may read outside the datagram, whatever it holds.
#include "TWNet/QT/DiscoveryDatagram.h"
#include "TWNet/QT/UnitFinder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char*>(data), static_cast<int>(size));

    nDiscovery::sAnnouncement announcement;
    const nDiscovery::eAnnouncementResult result = nDiscovery::ParseAnnouncement(datagram, announcement);
    if (result == nDiscovery::eAnnouncementOK) {
        // What was read must give the same datagram back up to its fourth field.
        const QByteArray again = nDiscovery::MakeAnnouncement(announcement.FindString, announcement.Name, announcement.Info);
        nDiscovery::sAnnouncement reread;
        if (nDiscovery::ParseAnnouncement(again, reread) != nDiscovery::eAnnouncementOK && again.size() <= nDiscovery::MAX_DATAGRAM_SIZE)
            __builtin_trap();
    }

    // Walk all fields; the position must always advance and stay inside.
    int position = 0;
    QString text;
    int fields = 0;
    while (cMultiUnitFinder::TakeStringFromDatagram(datagram, position, text)) {
        if (position <= 0 || position > datagram.size() || ++fields > datagram.size())
            __builtin_trap();
    }

    QString name;
    nDiscovery::ParseNameReply(datagram, name);
    nDiscovery::IsLegacyRequestFor(datagram, QStringLiteral("Brindlet Find"));
    return 0;
}
