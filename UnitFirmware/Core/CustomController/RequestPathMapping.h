#pragma once
// Request paths of the custom controllers: a runner names a control of the unit by a short
// slash-separated text ("mute/ip/7", "sendlevel/zone/3/ip/7", "meter/postpeq/zone/1") and the
// configuration server answers with the unit objects and parameter numbers that carry it.
// The answer depends only on the path, the unit's channel counts, the mixer configuration
// (zone count, stereo pairs) and the number of automatic mic mixers; resolving keeps no state.
// Both channels of a stereo pair resolve to the first channel's parameters, so a runner's
// control follows the pair as the mixer does.
#include "TWNet/Core/TWNetTypes.h"

#include <list>
#include <string>
#include <utility>
#include <vector>

class cMixerConfigurationBase;

namespace CustomController {

class cRequestPathMapping
{
public:
    using tEntry = std::pair<std::string, UWORD>;
    using tEntries = std::list<tEntry>;

    enum eAudioChannelType { CHANNEL_INPUT = 0, CHANNEL_ZONE = 1, CHANNEL_NONE = 2 };

    // The mapping word of an answer.
    static constexpr UWORD MAPPED = 0;
    static constexpr UWORD NOT_MAPPED = 1;
    static constexpr int NUMBER_OF_CONTROL_GROUPS = 32;
    static constexpr int NUMBER_OF_SCENES = 500;

    // numberOfInputs bounds input numbers, numberOfMixes the source selectors.
    cRequestPathMapping(UBYTE numberOfInputs, UBYTE numberOfMixes);

    // Empties entries, then fills them and the mapping word. A path that does not resolve
    // gets NOT_MAPPED and ends with one entry of empty name and parameter 0, after whatever
    // its form had already given (a channel-level path keeps its colour entry).
    void Resolve(std::string const& path, UWORD& mappingWord, tEntries& entries, std::string const& sceneNamesObjectName,
                 cMixerConfigurationBase const& mixerConfiguration, UBYTE numberOfAMMs) const;

    // One to five decimal digits; -1 for anything else.
    static int ToPositiveInt(std::string const& segment);
    static eAudioChannelType ToAudioChannelType(std::string const& segment);
    // Inputs below the unit's count; zones below the configured zone count (and never past
    // the configuration's mixes, whatever count it carries).
    bool IsAudioChannelValid(eAudioChannelType type, int number, cMixerConfigurationBase const& mixerConfiguration) const;
    UBYTE NumberOfInputs() const { return mNumberOfInputs; }
    UBYTE NumberOfMixes() const { return mNumberOfMixes; }

    // The crosspoint between two channels: "Mixer" for an input and a zone (either way round),
    // "Mix Mixer" for two zones; an empty name and 0 where there is none (two inputs, or a
    // side that is no channel).
    static void GetSendLevelParamBaseAndMixerName(std::string& objectName, UWORD& parameter, eAudioChannelType sourceType,
                                                  int source, eAudioChannelType destinationType, int destination);
    static void GetSendMuteParamAndMixerName(std::string& objectName, UWORD& parameter, eAudioChannelType sourceType,
                                             int source, eAudioChannelType destinationType, int destination);

    // The path's segments: split at every "/", an empty text between separators (or before a
    // leading one) being a segment of its own and a trailing separator adding none.
    static std::vector<std::string> Segments(std::string const& path);

private:
    UBYTE mNumberOfInputs;
    UBYTE mNumberOfMixes;
};

} // namespace CustomController
