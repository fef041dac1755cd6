#include "SystemManager/StandIns/UtilityPagesStandIns.h"

#include "TWNet/Core/Trace.h"

#include <QFileInfo>
#include <QMetaObject>

namespace
{
QString const TIME_FORMAT = QStringLiteral("yyyy-MM-dd hh:mm:ss");
}

// ---- date and time

QDateTime cDateTimeUIManager::UnitDateTime() const
{
    return QDateTime::currentDateTime().addSecs(mOffsetSeconds);
}

QString cDateTimeUIManager::localTimeString() const { return QDateTime::currentDateTime().toString(TIME_FORMAT); }
QString cDateTimeUIManager::unitTimeString() const { return UnitDateTime().toString(TIME_FORMAT); }

void cDateTimeUIManager::setLiveUpdatesActive(bool active)
{
    if (active == mLiveUpdates)
        return;
    mLiveUpdates = active;
    emit liveUpdatesActiveChanged();
}

bool cDateTimeUIManager::setUnitDateTime(int year, int month, int day, int hour, int minute, int second)
{
    QDateTime const wanted(QDate(year, month, day), QTime(hour, minute, second));
    if (!wanted.isValid()) {
        TRACE_ERR("Invalid unit date and time %d-%d-%d %d:%d:%d", year, month, day, hour, minute, second);
        return false;
    }
    mOffsetSeconds = QDateTime::currentDateTime().secsTo(wanted);
    emit unitTimeChanged();
    return true;
}

// ---- scenes

QString cSceneNameBackend::sceneLabelForIndex(int index) const
{
    QString label = QStringLiteral("%1: ").arg(index + 1);
    if (index >= 0 && index < mScenes.size())
        label += mScenes.at(index).name;
    return label;
}

QString cSceneNameBackend::sceneNameForIndex(int index) const
{
    return index >= 0 && index < mScenes.size() && mScenes.at(index).hasData ? mScenes.at(index).name : QString();
}

bool cSceneManagerBackend::sceneHasData(int index) const
{
    QList<cSceneNameBackend::sScene> const& scenes = mSceneNameBackend.Scenes();
    return index >= 0 && index < scenes.size() && scenes.at(index).hasData;
}

// ---- firmware updates

bool cUpdaterBackend::checkDottedAddress(QString const& text) const
{
    QStringList const parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (QString const& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (QChar const c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

bool cUpdaterBackend::uploadFirmware(QString const& unit, QString const&, QString const&)
{
    TRACE_ERR("No firmware update for %s: this build cannot update units", unit.toLocal8Bit().constData());
    return false;
}

bool cUpdaterBackend::uploadPackagedFirmware(QString const& unit, QString const&)
{
    TRACE_ERR("No packaged firmware for %s in this build", unit.toLocal8Bit().constData());
    return false;
}
