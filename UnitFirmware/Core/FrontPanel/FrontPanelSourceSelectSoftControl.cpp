/*
 * Runs a key that adjusts a zone's level and chooses its source. While mSelecting is false the
 * page shows the current source, and Up and Down move the level; Select opens the list, where they
 * move the highlight, and a second Select sends the choice. Links are made in two stages: the
 * constructor links the number of sources, the meters and the level, and the arrival of that
 * number links the names, colours and current source. EntrypointMessage stores what arrives and
 * redraws through Redraw, which picks the page from mSelecting and the number of sources.
 */
#include "UnitFirmware/Core/FrontPanel/FrontPanelSourceSelectSoftControl.h"

#include "UnitFirmware/Core/FrontPanel/FrontPanel.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelPages.h"

#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr UWORD SELECTOR_NUMBER_OF_SOURCES = PARAMETER_BASE + 63;   // 4159
constexpr UWORD SELECTOR_CURRENT_SOURCE = PARAMETER_BASE + 64;      // 4160
constexpr UWORD SELECTOR_FIRST_NAME = PARAMETER_BASE + 21;          // 4117
// Colours start 20 after the names, so a name index of 20 would already reach the first colour.
constexpr UWORD SELECTOR_FIRST_COLOUR = PARAMETER_BASE + 41;        // 4137
constexpr UWORD ZONE_METER = 5128;
constexpr UWORD ZONE_LEVEL = 0x7100;
constexpr char const* METERING_REPEATER = "Metering Repeater";
constexpr char const* ZONE_NAMES = "Zone Channel Name Colour Manager";

// Object names count from 1 while zones count from 0: zone 0 gives "Source Select Controller 01".
// Links find the selector by this text, so it must match exactly. The result is a QByteArray
// because the buffer ends with the function.
QByteArray SelectorName(UBYTE zone)
{
    char name[MAX_OBJECT_NAME_LENGTH + 1];
    qsnprintf(name, sizeof name, "Source Select Controller %02d", zone + 1);
    return QByteArray(name);
}
} // namespace

cFrontPanelSourceSelectSoftControl::cFrontPanelSourceSelectSoftControl(char const* name, bool activationState,
                                                                       UBYTE zone, UWORD minimumLevel,
                                                                       UWORD maximumLevel, bool minusInfinity,
                                                                       cFrontPanel* frontPanel, bool stereo)
    : cSoftSwitchControl(name, NUMBER_OF_PARAMETERS, activationState, true), mFrontPanel(frontPanel), mZone(zone),
      mMinimumLevel(minimumLevel), mMaximumLevel(maximumLevel), mMinusInfinity(minusInfinity)
{
    CreateAssignments(stereo);
}

cFrontPanelSourceSelectSoftControl::~cFrontPanelSourceSelectSoftControl() = default;

void cFrontPanelSourceSelectSoftControl::CreateAssignments(bool stereo)
{
    if (!gSystemBuilder)
        return;
    auto link = [this](char const* source, UWORD sourceMethod, UWORD ownMethod, bool sync, bool both) {
        sParameterLinkingCommand command(source, sourceMethod, GetName(), ownMethod, sync);
        command.FailureCallback = LinkFailedCallback;
        gSystemBuilder->AddLinkCommandToList(command, both);
    };
    // The number of sources must come first, as it decides how many names and colours to link; its
    // message starts the second stage.
    link(SelectorName(mZone).constData(), SELECTOR_NUMBER_OF_SOURCES, METHOD_NUMBER_OF_SOURCES, true, false);
    link(METERING_REPEATER, UWORD(ZONE_METER + mZone), METHOD_LEFT_METER, false, false);
    if (stereo)
        link(METERING_REPEATER, UWORD(ZONE_METER + mZone + 1), METHOD_RIGHT_METER, false, false);
    // Linked both ways: the mixer's changes reach the page, and ChangeLevel's messages reach the
    // mixer.
    link("Mixer", UWORD(ZONE_LEVEL + mZone), METHOD_ZONE_LEVEL, true, true);
}

// The second stage of linking, run once mNumberOfSources is known. The same list of links serves
// for making and removing them, with sync asked for just when making them. With no sources the
// loop is skipped, but the current source and the zone's name and colour are still linked.
void cFrontPanelSourceSelectSoftControl::LinkSourceSelectorSourceNamesAndColours(bool remove)
{
    if (!gSystemBuilder)
        return;
    // Kept in a local so that the pointers passed to the links below stay valid throughout the
    // function.
    QByteArray const selector = SelectorName(mZone);
    auto link = [&](char const* source, UWORD sourceMethod, UWORD ownMethod, bool both) {
        sParameterLinkingCommand command(source, sourceMethod, GetName(), ownMethod, !remove, remove);
        command.FailureCallback = LinkFailedCallback;
        gSystemBuilder->AddLinkCommandToList(command, both);
    };
    for (int s = 0; s < mNumberOfSources; ++s) {
        link(selector.constData(), UWORD(SELECTOR_FIRST_NAME + s), UWORD(METHOD_FIRST_NAME + s), false);
        link(selector.constData(), UWORD(SELECTOR_FIRST_COLOUR + s), UWORD(METHOD_FIRST_COLOUR + s), false);
    }
    link(selector.constData(), SELECTOR_CURRENT_SOURCE, METHOD_CURRENT_SOURCE, true);
    link(ZONE_NAMES, UWORD(PARAMETER_BASE + mZone), METHOD_ZONE_NAME, false);
    // Zone colours lie 64 above the names: zone 2 has its name at 4098 and its colour at 4162.
    link(ZONE_NAMES, UWORD(PARAMETER_BASE + 64 + mZone), METHOD_ZONE_COLOUR, false);
}

void cFrontPanelSourceSelectSoftControl::Redraw()
{
    if (!mShown)
        return;
    // An empty list matters just while selecting; the normal page is drawn even with no sources.
    if (!mSelecting)
        DrawSelectedScreen(mCurrentSource);
    else if (mNumberOfSources == 0)
        DrawNoSourcesScreen();
    else
        DrawSelectingScreen(mHighlightedSource);
}

void cFrontPanelSourceSelectSoftControl::DrawSelectedScreen(int source)
{
    if (!mFrontPanel)
        return;
    // An index outside the arrays shows a blank name and colour 0 instead of reading past them.
    bool const valid = source >= 0 && source < MAX_SOURCES;
    cPanelImage image;
    image.OutlineRect(cPanelImage::Corners(0, 0, 159, 127), cFrontPanel::GetQtColourFromColour(mZoneColour), 4);
    image.Text(cPanelImage::Corners(4, 60, 155, 84), mZoneName, 20, cPanelImage::ALIGN_LEFT_TOP, cPanelImage::WHITE,
               true);
    image.Text(cPanelImage::Corners(8, 20, 159, 44), QStringLiteral("Source:"), 15, cPanelImage::ALIGN_LEFT_TOP);
    image.Text(cPanelImage::Corners(8, 40, 159, 64), valid ? mSourceNames[source] : QString(), 15,
               cPanelImage::ALIGN_LEFT_TOP);
    image.OutlineRect(cPanelImage::Corners(4, 18, 103, 57),
                      cFrontPanel::GetQtColourFromColour(valid ? mSourceColours[source] : 0), 2);
    mFrontPanel->UpdateScreen(image, cPanelImage::Screen());
    // Has to follow the full-screen update, which would otherwise cover the bar.
    if (mShown)
        nFrontPanelPages::DrawLevelBar(*mFrontPanel, mLevel);
}

void cFrontPanelSourceSelectSoftControl::DrawSelectingScreen(int source)
{
    if (!mFrontPanel || source < 0 || source >= MAX_SOURCES)
        return;
    cPanelImage image;
    image.OutlineRect(cPanelImage::Corners(0, 0, 159, 127), cFrontPanel::GetQtColourFromColour(mSourceColours[source]),
                      4);
    QString const previous = source > 0 ? mSourceNames[source - 1] : QString();
    // The last source has no successor: with 4 sources, index 3 leaves the lower name blank.
    QString const next = source + 1 < mNumberOfSources ? mSourceNames[source + 1] : QString();
    nFrontPanelPages::DrawBrowsingPage(image, QStringLiteral("Source Sel"), previous, mSourceNames[source], next);
    mFrontPanel->UpdateScreen(image, cPanelImage::Screen());
}

void cFrontPanelSourceSelectSoftControl::DrawNoSourcesScreen()
{
    if (!mFrontPanel)
        return;
    cPanelImage image;
    image.Text(cPanelImage::Corners(0, 40, 159, 54), QStringLiteral("No Sources"), 15, cPanelImage::ALIGN_CENTRE);
    mFrontPanel->UpdateScreen(image, cPanelImage::Screen());
}

void cFrontPanelSourceSelectSoftControl::SwitchStateChanged(bool state)
{
    if (!state)
        return;
    // A press of the key leaves the list without sending anything and returns to the current
    // source.
    mSelecting = false;
    mHighlightedSource = mCurrentSource;
    if (mShown)
        DrawSelectedScreen(mCurrentSource);
}

bool cFrontPanelSourceSelectSoftControl::ScreenControl(bool take)
{
    mShown = take;
    if (!take)
        mMoving = false;
    return take;
}

void cFrontPanelSourceSelectSoftControl::UpSwitchStateChanged(bool state)
{
    if (!state) {
        // Up and Down share mMoving, so the release of either one stops the movement, even if the
        // other is still held.
        mMoving = false;
        return;
    }
    if (!mSelecting) {
        mMoving = true;
        mMovingUp = true;
        // The press itself makes the first step; ActionTick then adds TICK_STEP on each call until
        // mMoving is cleared.
        ChangeLevel(FIRST_STEP);
    } else if (mHighlightedSource > 0) {
        --mHighlightedSource;
        Redraw();
    }
}

void cFrontPanelSourceSelectSoftControl::DownSwitchStateChanged(bool state)
{
    if (!state) {
        mMoving = false;
        return;
    }
    if (!mSelecting) {
        mMoving = true;
        mMovingUp = false;
        ChangeLevel(FIRST_STEP);
    } else if (mHighlightedSource + 1 < mNumberOfSources) {
        ++mHighlightedSource;
        Redraw();
    }
}

bool cFrontPanelSourceSelectSoftControl::SelSwitchStateChanged(bool state)
{
    if (!state)
        return true;
    if (mSelecting) {
        mSelecting = false;
        mCurrentSource = mHighlightedSource;
        cTWNetMessage m(1);
        m.SetDataBufferUBYTE(mCurrentSource, 0);
        m.mConnectionId = INVALID_CONNECTION_ID;
        m.mSource = INVALID_HANDLE;
        m.mMethod = METHOD_CURRENT_SOURCE;
        InformOtherObjects(m);
        if (mShown)
            DrawSelectedScreen(mCurrentSource);
    } else {
        mSelecting = true;
        mHighlightedSource = mCurrentSource;
        // Ends a level movement still under way, as Up and Down now belong to the list.
        mMoving = false;
        Redraw();
    }
    return false;
}

// Continues a held Up or Down. The direction comes from mMovingUp, set by the latest press.
void cFrontPanelSourceSelectSoftControl::ActionTick()
{
    if (mMoving)
        ChangeLevel(TICK_STEP);
}

// Moves the level one step within its limits, then sends it to the linked objects and refreshes
// the bar. Level 0 stands for minus infinity and lies outside the range from minimum to maximum.
// At the maximum going up, or at 0 going down, it returns without sending.
void cFrontPanelSourceSelectSoftControl::ChangeLevel(UWORD step)
{
    if (mMovingUp) {
        if (mLevel >= mMaximumLevel)
            return;
        // From minus infinity the first step lands on the minimum, since adding the step to 0
        // could give a level below the range.
        if (mLevel == 0)
            mLevel = mMinimumLevel;
        else
            mLevel = UWORD(std::min(int(mMaximumLevel), int(mLevel) + step));
    } else {
        if (mLevel == 0)
            return;
        // Worked out as an int because an unsigned result could wrap below 0. With a minimum of
        // 20000, a level of 20050 and a step of 100 this is 19950, which becomes 0 if minus
        // infinity is allowed and 20000 if not.
        int const lowered = int(mLevel) - step;
        mLevel = lowered < int(mMinimumLevel) ? (mMinusInfinity ? 0 : mMinimumLevel) : UWORD(lowered);
    }
    cTWNetMessage m(2);
    m.SetDataBufferUWORD(mLevel, 0);
    m.mConnectionId = INVALID_CONNECTION_ID;
    m.mSource = INVALID_HANDLE;
    m.mMethod = METHOD_ZONE_LEVEL;
    InformOtherObjects(m);
    if (mShown && mFrontPanel)
        nFrontPanelPages::DrawLevelBar(*mFrontPanel, mLevel);
}

void cFrontPanelSourceSelectSoftControl::EntrypointMessage(cTWNetMessage& message)
{
    UWORD const method = message.mMethod;
    // Text may have any length, as PeerText stops at the message's end; the other methods need
    // their full width before they are read.
    bool const text = (method >= METHOD_FIRST_NAME && method < METHOD_FIRST_NAME + MAX_SOURCES) ||
                      method == METHOD_ZONE_NAME;
    bool const mine = method >= METHOD_NUMBER_OF_SOURCES && method <= METHOD_ZONE_COLOUR;
    if (!mine) {
        cSoftSwitchControl::EntrypointMessage(message);
        return;
    }
    int const width = method == METHOD_LEFT_METER || method == METHOD_RIGHT_METER || method == METHOD_ZONE_LEVEL ? 2 : 1;
    if (!text && !message.HasBytes(0, width)) {
        TRACE_ERR("%s: message %d of %d bytes; ignored", GetName(), int(method), int(message.GetLength()));
        return;
    }
    if (method == METHOD_NUMBER_OF_SOURCES) {
        UBYTE const number = message.GetDataBufferUBYTE(0);
        if (number > MAX_SOURCES)
            TRACE_ERR("%s: %d sources; the page shows %d", GetName(), int(number), MAX_SOURCES);
        // Limits the number to what the page can hold, so the loops and neighbour lookups that use
        // it stay below MAX_SOURCES.
        mNumberOfSources = UBYTE(std::min<int>(number, MAX_SOURCES));
        // A highlight beyond a shortened list goes back to the top: index 5 becomes 0 when 3
        // sources remain.
        if (mHighlightedSource >= mNumberOfSources)
            mHighlightedSource = 0;
        // Needs the new mNumberOfSources, which sets how many names and colours are linked.
        LinkSourceSelectorSourceNamesAndColours(false);
        Redraw();
    } else if (method == METHOD_CURRENT_SOURCE) {
        UBYTE const source = message.GetDataBufferUBYTE(0);
        // Tested against MAX_SOURCES, not the reported number, because the value indexes the name
        // and colour arrays.
        if (source >= MAX_SOURCES) {
            TRACE_ERR("%s: current source %d is out of range; ignored", GetName(), int(source));
            return;
        }
        // The highlight follows too, so an open list jumps to a source chosen elsewhere.
        mCurrentSource = mHighlightedSource = source;
        Redraw();
    } else if (method >= METHOD_FIRST_NAME && method < METHOD_FIRST_NAME + MAX_SOURCES) {
        mSourceNames[method - METHOD_FIRST_NAME] = nFrontPanelPages::PeerText(message, SOURCE_NAME_LENGTH);
        Redraw();
    } else if (method >= METHOD_FIRST_COLOUR && method < METHOD_FIRST_COLOUR + MAX_SOURCES) {
        mSourceColours[method - METHOD_FIRST_COLOUR] = message.GetDataBufferUBYTE(0);
        Redraw();
    } else if (method == METHOD_LEFT_METER || method == METHOD_RIGHT_METER) {
        // Meters belong to the normal page; on the list page the name boxes extend over their
        // columns.
        if (mShown && !mSelecting && mFrontPanel)
            nFrontPanelPages::DrawMeterBar(*mFrontPanel,
                                           method == METHOD_LEFT_METER ? nFrontPanelPages::LEFT_METER_X
                                                                       : nFrontPanelPages::RIGHT_METER_X,
                                           message.GetDataBufferSWORD(0));
    } else if (method == METHOD_ZONE_LEVEL) {
        mLevel = message.GetDataBufferUWORD(0);
        if (mShown && mFrontPanel)
            nFrontPanelPages::DrawLevelBar(*mFrontPanel, mLevel);
    } else if (method == METHOD_ZONE_NAME) {
        mZoneName = nFrontPanelPages::PeerText(message, ZONE_NAME_LENGTH);
        Redraw();
    } else if (method == METHOD_ZONE_COLOUR) {
        mZoneColour = message.GetDataBufferUBYTE(0);
        Redraw();
    }
}
