#include "SystemManager/StandIns/ProcessingPagesStandIns.h"

#include "SystemManager/SystemManager.h"

cDirectOutFormBackend::cDirectOutFormBackend(char const* unitPrefix, QObject* parent)
    : QObject(parent), mUnitPrefix(QString::fromLatin1(unitPrefix ? unitPrefix : ""))
{
}
