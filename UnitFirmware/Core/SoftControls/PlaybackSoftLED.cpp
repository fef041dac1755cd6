/*
 * Picks its own track and channel out of the playback manager's slot reports and sends the
 * matching colour to the LED. The link is queued once, from the constructor, and the last colour
 * is kept in mColour for CurrentLEDValue.
 */
#include "UnitFirmware/Core/SoftControls/PlaybackSoftLED.h"

#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

namespace {

// One above the base parameter; the link's destination and the test in EntrypointMessage both use
// this number, so they change together.
constexpr UWORD METHOD_SLOT_STATE = PARAMETER_BASE + 1;

} // namespace

cPlaybackSoftLED::cPlaybackSoftLED(char const* name, char const* ledOwner, UWORD ledParameter, UWORD track,
                                   cPlayback::eChannel channel)
    : cSoftLEDControl(name, NUMBER_OF_PARAMETERS, false, ledOwner, ledParameter), mTrack(track), mChannel(channel)
{
    CreateAssignments();
}

cPlaybackSoftLED::~cPlaybackSoftLED() = default;

void cPlaybackSoftLED::CreateAssignments()
{
    // Without a track there is nothing to follow, so the LED gets no link and keeps its initial
    // off colour.
    if (mTrack == 0 || !gSystemBuilder)
        return;
    sParameterLinkingCommand link("Playback Manager", cPlaybackManager::METHOD_PLAYBACK_STATE, GetName(),
                                  METHOD_SLOT_STATE, true);
    link.FailureCallback = LinkFailedCallback;
    gSystemBuilder->AddLinkCommandToList(link, false);
}

void cPlaybackSoftLED::SetLEDToPlaybackState(UBYTE state)
{
    switch (state) {
    case cPlayback::Idle: mColour = RGB_LED_OFF; break;
    case cPlayback::Paused: mColour = RGB_LED_WHITE; break;
    case cPlayback::Playing: mColour = RGB_LED_BLUE; break;
    default: TRACE_ERR("Unknown Playback State %d", state); break;
    }
    InformLEDValue(mColour);
}

void cPlaybackSoftLED::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != METHOD_SLOT_STATE) {
        cSoftLEDControl::EntrypointMessage(message);
        return;
    }
    if (!message.HasBytes(0, 5)) {
        TRACE_ERR("Playback state message too short, length = %d", message.GetLength());
        return;
    }
    // Unlike the playback key, the LED remembers no slot: each report is judged by the track in
    // bytes 1 and 2 and the channel in byte 3.
    if (message.GetDataBufferUWORD(1) == mTrack && message.GetDataBufferUBYTE(3) == mChannel)
        SetLEDToPlaybackState(message.GetDataBufferUBYTE(4));
}
