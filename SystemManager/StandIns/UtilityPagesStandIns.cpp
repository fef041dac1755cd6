#include "SystemManager/StandIns/UtilityPagesStandIns.h"

#include "TWNet/Core/Trace.h"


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
