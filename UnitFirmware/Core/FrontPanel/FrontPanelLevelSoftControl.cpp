/*
 * Draws the page of a level key and feeds it from linked parameters. The constructor turns the
 * key's function into link commands for the system builder; the linked names, colours and meter
 * values then come in through EntrypointMessage, which passes methods outside its own range to the
 * base class. Names and colours are stored even while the page is hidden, so ScreenControl can
 * draw it from them later; meter values are drawn on arrival and not kept. Drawing needs both
 * mShown and a panel, so a key without a panel still makes its links.
 */
#include "UnitFirmware/Core/FrontPanel/FrontPanelLevelSoftControl.h"

#include "UnitFirmware/Core/FrontPanel/FrontPanel.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelPages.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

namespace {
using S = cSoftControlSetting;
constexpr char const* INPUT_NAMES = "Input Channel Name Colour Manager";
constexpr char const* ZONE_NAMES = "Zone Channel Name Colour Manager";
constexpr char const* GROUP_NAMES = "Group Channel Name Colour Manager";
constexpr char const* METERING_REPEATER = "Metering Repeater";
constexpr UWORD INPUT_METER = 4680;
constexpr UWORD ZONE_METER = 5128;

enum eGroup { INPUT, ZONE, GROUP, INPUT_XPOINT, ZONE_XPOINT, UNKNOWN };

// Folds the up, down and plain level variants of a function into one group, so that linking and
// page layout follow the same classification. A function outside these families yields UNKNOWN,
// which gets no links and the single-name layout.
eGroup GroupOf(int function)
{
    switch (function) {
    case S::INPUT_LEVEL_UP: case S::INPUT_LEVEL_DOWN: case S::INPUT_LEVEL: return INPUT;
    case S::ZONE_LEVEL_UP: case S::ZONE_LEVEL_DOWN: case S::ZONE_LEVEL: return ZONE;
    case S::CONTROL_GROUP_LEVEL_UP: case S::CONTROL_GROUP_LEVEL_DOWN: case S::CONTROL_GROUP_LEVEL: return GROUP;
    case S::INPUT_XPOINT_UP: case S::INPUT_XPOINT_DOWN: case S::INPUT_XPOINT_LEVEL: return INPUT_XPOINT;
    case S::ZONE_XPOINT_UP: case S::ZONE_XPOINT_DOWN: case S::ZONE_XPOINT_LEVEL: return ZONE_XPOINT;
    default: return UNKNOWN;
    }
}
} // namespace

cFrontPanelLevelSoftControl::cFrontPanelLevelSoftControl(char const* name, bool activationState,
                                                         cSoftControlSetting::eSoftControlFunction function,
                                                         UBYTE firstChannel, UBYTE secondChannel, UWORD minimum,
                                                         UWORD maximum, bool minusInfinity, cFrontPanel* frontPanel,
                                                         UBYTE slot, cMixerConfigurationBase& mixerConfiguration)
    : cLevelSoftControl(name, activationState, function, firstChannel, secondChannel, minimum, maximum, minusInfinity,
                        NUMBER_OF_PARAMETERS),
      mFrontPanel(frontPanel), mSlot(slot)
{
    // Runs in the constructor body because it reads mFunction and GetName(), which need the base
    // class to be constructed.
    CreateAssignments(firstChannel, secondChannel, mixerConfiguration);
}

cFrontPanelLevelSoftControl::~cFrontPanelLevelSoftControl() = default;

bool cFrontPanelLevelSoftControl::IsCrosspoint() const
{
    eGroup const g = GroupOf(mFunction);
    return g == INPUT_XPOINT || g == ZONE_XPOINT;
}

// c and z are zero-based channels, added to the first parameter of a block; z matters for
// crosspoints alone. An input key with c = 2 takes its name from PARAMETER_BASE + 2, its colour
// from 4162 and its left meter from 4682.
void cFrontPanelLevelSoftControl::CreateAssignments(UBYTE c, UBYTE z, cMixerConfigurationBase& configuration)
{
    eGroup const group = GroupOf(mFunction);
    if (group == UNKNOWN) {
        TRACE_ERR("Unknown mLevelFunctionType = %d", int(mFunction));
        return;
    }
    if (!gSystemBuilder)
        return;
    // Links run one way, from the source to this key. Names and colours ask for sync, meters do
    // not.
    auto link = [this](char const* source, int sourceMethod, UWORD ownMethod, bool sync) {
        sParameterLinkingCommand command(source, UWORD(sourceMethod), GetName(), ownMethod, sync);
        command.FailureCallback = LinkFailedCallback;
        gSystemBuilder->AddLinkCommandToList(command, false);
    };
    auto names = [&](char const* manager, UBYTE channel, int colourBase, UWORD nameMethod, UWORD colourMethod) {
        link(manager, PARAMETER_BASE + channel, nameMethod, true);
        link(manager, colourBase + channel, colourMethod, true);
    };
    switch (group) {
    case INPUT:
        names(INPUT_NAMES, c, 4160, METHOD_NAME_1, METHOD_COLOUR_1);
        link(METERING_REPEATER, INPUT_METER + c, METHOD_LEFT_METER, false);
        // Channels pair up as 0/1, 2/3 and so on, with c / 2 as the pair's index. For c = 4 in a
        // stereo pair the left bar follows 4684 and the right bar 4685; an odd or mono channel
        // gets the left bar alone.
        if (c % 2 == 0 && configuration.IsInputStereoPair(c / 2))
            link(METERING_REPEATER, INPUT_METER + c + 1, METHOD_RIGHT_METER, false);
        break;
    case ZONE:
        names(ZONE_NAMES, c, 4160, METHOD_NAME_1, METHOD_COLOUR_1);
        link(METERING_REPEATER, ZONE_METER + c, METHOD_LEFT_METER, false);
        if (c % 2 == 0 && configuration.IsZoneStereoPair(c / 2))
            link(METERING_REPEATER, ZONE_METER + c + 1, METHOD_RIGHT_METER, false);
        break;
    case GROUP:
        names(GROUP_NAMES, c, 4128, METHOD_NAME_1, METHOD_COLOUR_1);
        break;
    // The first name and colour belong to the input and the second to the zone it feeds; in the
    // case below both come from zones. Crosspoints have no meter links.
    case INPUT_XPOINT:
        names(INPUT_NAMES, c, 4160, METHOD_NAME_1, METHOD_COLOUR_1);
        names(ZONE_NAMES, z, 4160, METHOD_NAME_2, METHOD_COLOUR_2);
        break;
    case ZONE_XPOINT:
        names(ZONE_NAMES, c, 4160, METHOD_NAME_1, METHOD_COLOUR_1);
        names(ZONE_NAMES, z, 4160, METHOD_NAME_2, METHOD_COLOUR_2);
        break;
    default:
        break;
    }
}

bool cFrontPanelLevelSoftControl::ScreenControl(bool take)
{
    // Must be set before DrawScreen, which returns at once while mShown is false.
    mShown = take;
    if (take)
        DrawScreen();
    else
        mStepping = false;
    return take;
}

void cFrontPanelLevelSoftControl::DrawLevel()
{
    if (mShown && mFrontPanel)
        nFrontPanelPages::DrawLevelBar(*mFrontPanel, mLevel);
}

void cFrontPanelLevelSoftControl::DrawScreen()
{
    if (!mShown || !mFrontPanel)
        return;
    cPanelImage image;
    image.OutlineRect(cPanelImage::Corners(0, 0, 159, 127), cFrontPanel::GetQtColourFromColour(mColour1), 4);
    image.OutlineRect(cPanelImage::Corners(4, 4, 155, 123), cFrontPanel::GetQtColourFromColour(mColour2), 4);
    if (IsCrosspoint()) {
        image.Text(cPanelImage::Corners(0, 20, 99, 69), mName1, 20, cPanelImage::ALIGN_CENTRE);
        image.Text(cPanelImage::Corners(0, 60, 99, 109), mName2, 20, cPanelImage::ALIGN_CENTRE);
        // This box lies midway between the two names' boxes: rows 40 to 89, against 20 to 69 and
        // 60 to 109.
        image.Text(cPanelImage::Corners(0, 40, 99, 89), QStringLiteral("To:"), 10, cPanelImage::ALIGN_CENTRE);
    } else {
        image.Text(cPanelImage::Corners(0, 40, 99, 89), mName1, 20, cPanelImage::ALIGN_CENTRE);
    }
    mFrontPanel->UpdateScreen(image, cPanelImage::Screen());
    // The update above covers the whole screen, so the level bar has to be drawn after it. Meter
    // bars return with the next meter message.
    DrawLevel();
}

void cFrontPanelLevelSoftControl::EntrypointMessage(cTWNetMessage& message)
{
    UWORD const method = message.mMethod;
    // Relies on the method numbers from METHOD_NAME_1 to METHOD_RIGHT_METER being contiguous;
    // PARAMETER_BASE itself still goes to the base class.
    if (method < METHOD_NAME_1 || method > METHOD_RIGHT_METER) {
        cLevelSoftControl::EntrypointMessage(message);
        return;
    }
    // Names are handled ahead of the length check because PeerText limits itself to the message's
    // length, so a short or empty name is valid.
    if (method == METHOD_NAME_1 || method == METHOD_NAME_2) {
        (method == METHOD_NAME_1 ? mName1 : mName2) = nFrontPanelPages::PeerText(message, NAME_LENGTH);
        DrawScreen();
        return;
    }
    int const width = method == METHOD_LEFT_METER || method == METHOD_RIGHT_METER ? 2 : 1;
    if (!message.HasBytes(0, width)) {
        TRACE_ERR("%s: message %d of %d bytes; ignored", GetName(), int(method), int(message.GetLength()));
        return;
    }
    if (method == METHOD_COLOUR_1 || method == METHOD_COLOUR_2) {
        (method == METHOD_COLOUR_1 ? mColour1 : mColour2) = message.GetDataBufferUBYTE(0);
        // Just the two meters are left here. A method added inside the range needs its own branch,
        // or it would be drawn as the right meter.
        DrawScreen();
    } else if (mShown && mFrontPanel) {
        nFrontPanelPages::DrawMeterBar(*mFrontPanel,
                                       method == METHOD_LEFT_METER ? nFrontPanelPages::LEFT_METER_X
                                                                   : nFrontPanelPages::RIGHT_METER_X,
                                       message.GetDataBufferSWORD(0));
    }
}
