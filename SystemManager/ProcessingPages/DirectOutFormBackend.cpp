/*
 * Keeps the shared direct-output settings in step with the connected unit through four switch
 * drivers. The source point travels in a loop: an index chosen in QML goes through
 * setSourceIndex() and sourceIndexChanged to the driver as a mapped value, and a value from the
 * driver comes back through SetSourceIndex(). Both ends act only on a changed index, which ends
 * the loop. After DestroyDrivers() the driver pointers are null, and linking and sending do
 * nothing.
 */
#include "SystemManager/ProcessingPages/DirectOutFormBackend.h"

#include "TWNet/Core/Trace.h"

namespace
{
constexpr char const* UNIT_OBJECT = "Global Direct Outputs";
constexpr UBYTE POLL_DIVISOR = 50;
} // namespace

cDirectOutFormBackend::cDirectOutFormBackend(char const* unitPrefix, QObject* parent)
    : QObject(parent), mUnitPrefix(unitPrefix ? unitPrefix : "")
{
    mFollowAll = new cQtBooleanSwitchDriver(this, "SM Global Direct Out Follow DCA", POLL_DIVISOR, true);
    mFollowFader = new cQtBooleanSwitchDriver(this, "SM Global Direct Out Follow Fader", POLL_DIVISOR, true);
    mFollowMute = new cQtBooleanSwitchDriver(this, "SM Global Direct Out Follow Mute", POLL_DIVISOR, true);
    mSource = new cQtIntegerSwitchDriver(this, "SM Global Direct Out Source", POLL_DIVISOR, true);
    connect(this, &cDirectOutFormBackend::sourceIndexChanged, this, &cDirectOutFormBackend::SetSourcePoint);
    connect(mSource, &cQtIntegerSwitchDriver::ValueChanged, this, &cDirectOutFormBackend::SetSourceIndex);
    CreateAssignments(false);
}

cDirectOutFormBackend::~cDirectOutFormBackend() { DestroyDrivers(); }

QList<QPair<QString, int>> const& cDirectOutFormBackend::SourcePointList()
{
    // The driver takes the second number, not the position: value 1 is not offered, so index 1
    // sends 2 and index 4 sends 5.
    static QList<QPair<QString, int>> const points = {
        {QStringLiteral("Post Preamp"), 0},   {QStringLiteral("Post Gate"), 2}, {QStringLiteral("Post Ins A Ret"), 3},
        {QStringLiteral("Post PEQ"), 4},      {QStringLiteral("Post Comp"), 5}, {QStringLiteral("Post Ins B Ret"), 6},
        {QStringLiteral("Post Delay"), 7}};
    return points;
}

QStringList cDirectOutFormBackend::sourcePoints()
{
    QStringList names;
    for (auto const& point : SourcePointList())
        names << point.first;
    return names;
}

void cDirectOutFormBackend::setSourceIndex(int index)
{
    if (index < 0 || index >= SourcePointList().size()) {
        TRACE_ERR("Direct output source point %d is not offered; ignored", index);
        return;
    }
    if (index == mSourceIndex)
        return;
    mSourceIndex = index;
    emit sourceIndexChanged();
}

void cDirectOutFormBackend::SetSourcePoint()
{
    if (mSource)
        mSource->SetValue(SourcePointList().at(mSourceIndex).second);
}

// Finds the index for a value that came from the driver. A value outside the list, such as 1,
// leaves the index as it was and signals nothing.
void cDirectOutFormBackend::SetSourceIndex(int value)
{
    QList<QPair<QString, int>> const& points = SourcePointList();
    for (int i = 0; i < points.size(); ++i) {
        if (points.at(i).second != value)
            continue;
        if (i != mSourceIndex) {
            mSourceIndex = i;
            emit sourceIndexChanged();
        }
        return;
    }
}

void cDirectOutFormBackend::CreateAssignments(bool remove)
{
    QByteArray const path = mUnitPrefix + UNIT_OBJECT;
    UBYTE const r = remove ? 1 : 0;
    if (mSource)
        mSource->Link(path.constData(), SOURCE_POINT, r, 1, true);
    if (mFollowFader)
        mFollowFader->Link(path.constData(), FOLLOW_FADER, r, 1, true);
    if (mFollowMute)
        mFollowMute->Link(path.constData(), FOLLOW_MUTE, r, 1, true);
    if (mFollowAll)
        mFollowAll->Link(path.constData(), FOLLOW_ALL, r, 1, true);
}

void cDirectOutFormBackend::DestroyDrivers()
{
    for (auto* driver : {mFollowAll, mFollowFader, mFollowMute})
        if (driver)
            driver->DestroyDriver();
    if (mSource)
        mSource->DestroyDriver();
    // Null pointers let a second call do nothing, so the destructor may follow an explicit call; a
    // null mSource is also what DriversDestroyed() reports.
    mFollowAll = mFollowFader = mFollowMute = nullptr;
    mSource = nullptr;
}
