#pragma once
// The embedded recall form's scene-header getter: it keeps the headers of the 500 scenes of the
// unit the form targets and tells the form of each header that arrives, so that the form can
// show the name of the scene chosen as the recall's target. Made and deleted by the form, under
// the message-poll lock, together with its other network objects; it never outlives the form.
#include "UnitFirmware/Core/IPControllers/SarnelSceneHeaderGetter.h"

class cEmbeddedRecallFormBackend;

class cEmbeddedPatchRecallSceneHeaderGetter : public cSarnelSceneHeaderGetter
{
public:
    // unitPathPrefix: the target unit's path and a slash, or empty for the unit in this program.
    cEmbeddedPatchRecallSceneHeaderGetter(char const* name, char const* unitPathPrefix,
                                          cEmbeddedRecallFormBackend* form);
    ~cEmbeddedPatchRecallSceneHeaderGetter() override;

protected:
    void SceneHeaderRxed(UWORD scene) override;

private:
    cEmbeddedRecallFormBackend* mForm;
};
