/*
 * Turns a soft-control function and its one or two channel numbers into the mixer object and
 * method it works on, and queues links with the system builder. Each lookup checks the numbers
 * before adding them to a block's base method, and gives an empty sMixerParameter when they do not
 * fit, so callers test IsValid before they link.
 */
#include "UnitFirmware/Core/SoftControls/SoftControlLinks.h"

#include "UnitFirmware/Core/Mixing/Mixer.h"

#include "TWNet/Core/SystemBuilder.h"

namespace nSoftControlLinks {

namespace {

constexpr int CHANNELS = cMixer::MAX_INPUTS;   // inputs and zones the parameter blocks have room for

// A UBYTE can hold up to 255, so without this check a number past the block would land on a method
// beyond it.
bool Channel(UBYTE c) { return c < CHANNELS; }
bool Group(UBYTE g) { return g < cMixer::GROUPS; }

// Only the pointer is kept, so the name must outlive the result; the callers here pass string
// constants.
sMixerParameter Parameter(char const* object, int method) { return {object, UWORD(method)}; }

} // namespace

sMixerParameter MuteParameter(int function, UBYTE first, UBYTE second)
{
    switch (function) {
    case cSoftControlSetting::INPUT_MUTE:
        return Channel(first) ? Parameter(MIXER, cMixer::INPUT_MUTE + first) : sMixerParameter();
    case cSoftControlSetting::ZONE_MUTE:
        return Channel(first) ? Parameter(MIXER, cMixer::ZONE_MUTE + first) : sMixerParameter();
    case cSoftControlSetting::CONTROL_GROUP_MUTE:
        return Group(first) ? Parameter(MIXER, cMixer::GROUP_MUTE + first) : sMixerParameter();
    case cSoftControlSetting::INPUT_XPOINT_MUTE:
        return CrosspointMuteParameter(first, second);
    case cSoftControlSetting::ZONE_XPOINT_MUTE:
        // Same crosspoint numbering as the input crosspoints, but on the other mixer object.
        return Channel(first) && Channel(second) ? Parameter(MIX_MIXER, cMixer::XPointMethod(cMixer::XPOINT_MUTE, first, second))
                                                 : sMixerParameter();
    default:
        return {};
    }
}

sMixerParameter LevelParameter(int function, UBYTE first, UBYTE second)
{
    using S = cSoftControlSetting;
    // Up, down and absolute level of one channel share a parameter: INPUT_LEVEL_UP and INPUT_LEVEL
    // with first 3 both give INPUT_GAIN + 3 on the mixer.
    switch (function) {
    case S::INPUT_LEVEL_UP:
    case S::INPUT_LEVEL_DOWN:
    case S::INPUT_LEVEL:
        return Channel(first) ? Parameter(MIXER, cMixer::INPUT_GAIN + first) : sMixerParameter();
    case S::ZONE_LEVEL_UP:
    case S::ZONE_LEVEL_DOWN:
    case S::ZONE_LEVEL:
        return Channel(first) ? Parameter(MIXER, cMixer::ZONE_GAIN + first) : sMixerParameter();
    case S::CONTROL_GROUP_LEVEL_UP:
    case S::CONTROL_GROUP_LEVEL_DOWN:
    case S::CONTROL_GROUP_LEVEL:
        return Group(first) ? Parameter(MIXER, cMixer::GROUP_GAIN + first) : sMixerParameter();
    case S::INPUT_XPOINT_UP:
    case S::INPUT_XPOINT_DOWN:
    case S::INPUT_XPOINT_LEVEL:
        return Channel(first) && Channel(second) ? Parameter(MIXER, cMixer::XPointMethod(cMixer::XPOINT_GAIN, first, second))
                                                 : sMixerParameter();
    case S::ZONE_XPOINT_UP:
    case S::ZONE_XPOINT_DOWN:
    case S::ZONE_XPOINT_LEVEL:
        // The zone send matrix numbers its sends as the mixer numbers its crosspoints.
        return Channel(first) && Channel(second)
                   ? Parameter(MIX_MIXER, cMixer::XPointMethod(cMixer::XPOINT_GAIN, first, second))
                   : sMixerParameter();
    default:
        return {};
    }
}

sMixerParameter CrosspointMuteParameter(UBYTE input, UBYTE zone)
{
    return Channel(input) && Channel(zone) ? Parameter(MIXER, cMixer::XPointMethod(cMixer::XPOINT_MUTE, input, zone))
                                           : sMixerParameter();
}

void QueueLink(char const* source, UWORD sourceMethod, char const* destination, UWORD destinationMethod, bool sync,
               bool bidirect, bool remove, void (*failed)(sParameterLinkingCommand*))
{
    // The names are tested for null before their first character is read; an empty name counts as
    // no link.
    if (!gSystemBuilder || !source || !*source || !destination || !*destination)
        return;
    sParameterLinkingCommand command(source, sourceMethod, destination, destinationMethod, sync && !remove, remove);
    // With no callback given, the command keeps the one it was constructed with.
    if (failed)
        command.FailureCallback = failed;
    gSystemBuilder->AddLinkCommandToList(command, bidirect);
}

} // namespace nSoftControlLinks
