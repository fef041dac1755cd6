#include "SystemManager/ScenePages/EmbeddedPatchRecallSceneHeaderGetter.h"

#include "SystemManager/ScenePages/EmbeddedRecallFormBackend.h"

#include <QByteArray>

namespace
{
// The base getter takes the unit path without its slash.
QByteArray UnitPath(char const* prefix)
{
    QByteArray path(prefix ? prefix : "");
    while (path.endsWith('/'))
        path.chop(1);
    return path;
}
} // namespace

// Only names are shown: the limited header reading is enough.
cEmbeddedPatchRecallSceneHeaderGetter::cEmbeddedPatchRecallSceneHeaderGetter(char const* name,
                                                                             char const* unitPathPrefix,
                                                                             cEmbeddedRecallFormBackend* form)
    : cSarnelSceneHeaderGetter(name, UnitPath(unitPathPrefix).constData(), true), mForm(form)
{
}

cEmbeddedPatchRecallSceneHeaderGetter::~cEmbeddedPatchRecallSceneHeaderGetter() = default;

void cEmbeddedPatchRecallSceneHeaderGetter::SceneHeaderRxed(UWORD scene)
{
    if (mForm)
        mForm->NewSceneHeader(scene);
}
