/*
 * Shows the current scene's name or a list to browse, and recalls the chosen scene. mSelecting
 * picks the page: a press of the key opens the list, Up and Down move mHighlightedScene within the
 * range, and Select makes it current and sends it over the METHOD_SCENE link. Scene messages
 * coming back over that link update mCurrentScene. Each change redraws through
 * DisplaySceneSelection, which does nothing while the page is hidden or there is no panel.
 */
#include "UnitFirmware/Core/FrontPanel/FrontPanelSceneSelectSwitch.h"

#include "UnitFirmware/Core/FrontPanel/FrontPanel.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelPages.h"
#include "UnitFirmware/Core/IPControllers/SarnelSceneHeaderGetter.h"

#include "Common/Scene.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

// A reversed range collapses to its first scene: 10 to 5 becomes 10 to 10. The range therefore
// holds at least one scene, and firstScene is a valid start for both the current and the
// highlighted one.
cFrontPanelSceneSelectSwitch::cFrontPanelSceneSelectSwitch(char const* name, bool activationState, UWORD firstScene,
                                                           UWORD lastScene, cFrontPanel* frontPanel,
                                                           cSarnelSceneHeaderGetter* sceneHeaderGetter)
    : cSoftSwitchControl(name, NUMBER_OF_PARAMETERS, activationState, false), mFirstScene(firstScene),
      mLastScene(lastScene < firstScene ? firstScene : lastScene), mFrontPanel(frontPanel),
      mSceneHeaderGetter(sceneHeaderGetter), mCurrentScene(firstScene), mHighlightedScene(firstScene)
{
    if (gSystemBuilder) {
        sParameterLinkingCommand command(SCENE_MANAGER, METHOD_SCENE, GetName(), METHOD_SCENE, true);
        command.FailureCallback = LinkFailedCallback;
        gSystemBuilder->AddLinkCommandToList(command, true);
    }
}

cFrontPanelSceneSelectSwitch::~cFrontPanelSceneSelectSwitch() = default;

// Yields an empty name without a getter or for a number outside the user scenes, so the page shows
// a blank instead of asking for a header that does not exist.
QString cFrontPanelSceneSelectSwitch::SceneName(int scene) const
{
    if (!mSceneHeaderGetter || scene < 0 || scene >= NUMBER_OF_USER_SCENES)
        return QString();
    return mSceneHeaderGetter->GetSceneHeader(UWORD(scene)).GetName();
}

void cFrontPanelSceneSelectSwitch::DisplaySceneSelection()
{
    if (!mShown || !mFrontPanel)
        return;
    cPanelImage image;
    if (!mSelecting) {
        nFrontPanelPages::DrawCurrentName(image, SceneName(mCurrentScene));
    } else {
        // The list does not wrap: at either end of the range the neighbour's place stays blank.
        QString const previous = mHighlightedScene > mFirstScene ? SceneName(mHighlightedScene - 1) : QString();
        QString const next = mHighlightedScene < mLastScene ? SceneName(mHighlightedScene + 1) : QString();
        nFrontPanelPages::DrawBrowsingPage(image, QStringLiteral("Preset Sel"), previous, SceneName(mHighlightedScene),
                                           next);
    }
    mFrontPanel->UpdateScreen(image, cPanelImage::Screen());
}

void cFrontPanelSceneSelectSwitch::SwitchStateChanged(bool state)
{
    if (!state)
        return;
    mSelecting = true;
    // Browsing starts from the current scene, so pressing the key again drops an unconfirmed
    // choice.
    mHighlightedScene = mCurrentScene;
    DisplaySceneSelection();
}

void cFrontPanelSceneSelectSwitch::UpSwitchStateChanged(bool state)
{
    // Stopping at the first scene also keeps the unsigned number from wrapping below 0.
    if (!state || !mSelecting || mHighlightedScene <= mFirstScene)
        return;
    --mHighlightedScene;
    DisplaySceneSelection();
}

void cFrontPanelSceneSelectSwitch::DownSwitchStateChanged(bool state)
{
    if (!state || !mSelecting || mHighlightedScene >= mLastScene)
        return;
    ++mHighlightedScene;
    DisplaySceneSelection();
}

bool cFrontPanelSceneSelectSwitch::SelSwitchStateChanged(bool state)
{
    if (!state)
        return true;
    if (mSelecting) {
        mSelecting = false;
        // Stored before sending, so the message and the redraw below both use the new scene.
        mCurrentScene = mHighlightedScene;
        cTWNetMessage m(2);
        m.SetDataBufferUWORD(mCurrentScene, 0);
        m.mConnectionId = INVALID_CONNECTION_ID;
        m.mSource = INVALID_HANDLE;
        m.mMethod = METHOD_SCENE;
        InformOtherObjects(m);
    } else {
        mSelecting = true;
    }
    DisplaySceneSelection();
    return false;
}

bool cFrontPanelSceneSelectSwitch::ScreenControl(bool take)
{
    // Nothing is drawn here; the page appears with the next switch event, scene message or scene
    // header that redraws it.
    mShown = take;
    return take;
}

// The header may carry a name that is on the page, so the names are read again. Scenes outside the
// range are never listed and need no redraw.
void cFrontPanelSceneSelectSwitch::NewSceneHeader(UWORD scene)
{
    if (mShown && InRange(scene))
        DisplaySceneSelection();
}

void cFrontPanelSceneSelectSwitch::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != METHOD_SCENE) {
        cSoftSwitchControl::EntrypointMessage(message);
        return;
    }
    if (!message.HasBytes(0, 2)) {
        TRACE_ERR("%s: scene message of %d bytes; ignored", GetName(), int(message.GetLength()));
        return;
    }
    UWORD const scene = message.GetDataBufferUWORD(0);
    // A scene outside this key's range leaves the last one in range on the page.
    if (!InRange(scene))
        return;
    // mHighlightedScene is left alone, so a list being browsed does not jump when the scene
    // changes elsewhere.
    mCurrentScene = scene;
    DisplaySceneSelection();
}
