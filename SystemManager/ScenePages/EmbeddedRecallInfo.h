#pragma once
// One embedded recall of the host scene as the embedded recall form lists it.
#include <QObject>
#include <QString>

class cEmbeddedRecallInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString unitName MEMBER mUnitName)
    Q_PROPERTY(QString sceneName MEMBER mSceneName)
    Q_PROPERTY(int delayTime MEMBER mDelayTime)
public:
    cEmbeddedRecallInfo(QString unitName, QString sceneName, int delayTime);

    QString mUnitName;
    QString mSceneName;
    int mDelayTime = 0;   // 1/256 second
};
