#pragma once
// What the soft switches and LEDs link to, shared by the key and the light of one function,
// so that a mute key and its LED always follow the same mixer parameter.
#include "Common/SoftControlSetting.h"
#include "TWNet/Core/TWNetTypes.h"

struct sParameterLinkingCommand;

namespace nSoftControlLinks {

constexpr char const* MIXER = "Mixer";
constexpr char const* MIX_MIXER = "Mix Mixer";
constexpr char const* SCENE_MANAGER = "Unit Scene Manager";
constexpr char const* MIDI_MANAGER = "MIDI Manager";
constexpr char const* METERING_REPEATER = "Metering Repeater";
// The parameter of a controller manager that carries its current layer.
constexpr UWORD LAYER_METHOD = PARAMETER_BASE + 5;

// A mixer parameter: which object and which method.
struct sMixerParameter {
    char const* object = nullptr;
    UWORD method = 0;
    bool IsValid() const { return object != nullptr; }
};

// The mute parameter of a mute function (1, 2, 7, 9, 10); invalid for any other function
// and for a channel the mixer has no parameter for (a group of 32 or more, an input or
// zone of 64 or more), whose method would be another mixer parameter's.
sMixerParameter MuteParameter(int function, UBYTE first, UBYTE second);
// The level parameter of a level function (11-20, 24-28); invalid as above.
sMixerParameter LevelParameter(int function, UBYTE first, UBYTE second);
// The input-to-zone crosspoint mute; invalid outside 64 x 64.
sMixerParameter CrosspointMuteParameter(UBYTE input, UBYTE zone);

// Queues one link with the system builder (nothing without one or without both names).
// A removal is never synced.
void QueueLink(char const* source, UWORD sourceMethod, char const* destination, UWORD destinationMethod, bool sync,
               bool bidirect, bool remove, void (*failed)(sParameterLinkingCommand*));

} // namespace nSoftControlLinks
