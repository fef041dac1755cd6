#include "QtGUIComponents/EventLogItem.h"

#include "Common/EventLogServer.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>

#include <cstring>

cEventLogItem::cEventLogItem(sTraceEvent const& event, bool isUnitEvent)
    : QObject(nullptr), mDate(event.time), mEvent(event), mIsUnitEvent(isUnitEvent)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // The record's text is NUL-terminated within its array; never read past it.
    mEvent.text[sTraceEvent::TEXT_SIZE - 1] = '\0';
    mText = QString::fromLatin1(mEvent.text, static_cast<int>(qstrnlen(mEvent.text, sTraceEvent::TEXT_SIZE)));
    mIsSuppressionMarker = std::strcmp(mEvent.text, cEventLogServer::SUPPRESSION_MARKER_TEXT) == 0;
    // An error entry carries the source location of the trace that raised it (the console
    // line as a whole); users see and export the message alone. The location may be cut
    // short with the record, so everything from its start is dropped.
    int const location = mText.lastIndexOf(QLatin1String(TRACE_LOCATION_MARK));
    if (location >= 0)
        mText.truncate(location);
    mText.replace(QLatin1Char('\n'), QLatin1Char(' '));
}
