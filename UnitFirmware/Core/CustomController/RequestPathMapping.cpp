// The forms of the request paths and the unit objects they name. Every number is checked
// against the unit's counts before it is used, and the stereo-pair flags are read through the
// mixer configuration's bounded accessors, so no path can reach past a table.
#include "UnitFirmware/Core/CustomController/RequestPathMapping.h"

#include "UnitFirmware/Core/CustomController/ConfigManagerBrindlet.h"
#include "UnitFirmware/Core/CustomController/SceneNames.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/Trace.h"

#include <cstdio>

namespace CustomController {

namespace {

constexpr char const* MIXER = "Mixer";
constexpr char const* MIX_MIXER = "Mix Mixer";
constexpr char const* INPUT_NAMES = "Input Channel Name Colour Manager";
constexpr char const* ZONE_NAMES = "Zone Channel Name Colour Manager";
constexpr char const* GROUP_NAMES = "Group Channel Name Colour Manager";
constexpr char const* METERING = "Metering Repeater";
constexpr char const* AMM = "Automatic Mic Mixer";
constexpr char const* PLAYBACK = "Playback Manager";
constexpr char const* CONTROL_GROUP = "controlgrp";

// Bases to which a zero-based channel or group number is added: mute of input 7 is 0x7080 + 7 =
// 0x7087. The send bases take 64 * row + column instead, so rows up to 127 keep the levels below
// SEND_MUTE (0x2000 + 64 * 127 + 63 = 0x3FFF).
constexpr UWORD INPUT_FADER = 0x7000, INPUT_MUTE = 0x7080;
constexpr UWORD ZONE_FADER = 0x7100, ZONE_MUTE = 0x71C0, ZONE_BALANCE = 0x7240;
constexpr UWORD GROUP_FADER = 0x7280, GROUP_MUTE = 0x72C0;
constexpr UWORD SEND_LEVEL = 0x2000, SEND_MUTE = 0x4000;
constexpr UWORD NAME = 0x1000, CHANNEL_COLOUR = 0x1040, GROUP_COLOUR = 0x1020;

// One row per metering keyword. Zero can mark a missing point because no real base in the table is
// 0.
struct sMeterPoint
{
    char const* mName;
    UWORD mInputBase;   // 0: no such point on an input
    UWORD mZoneBase;    // 0: no such point on a zone
};

constexpr sMeterPoint METER_POINTS[] = {
    {"postpre", 0x1008, 0x1288},  {"postpeq", 0x1048, 0x1308}, {"postcomp", 0x1088, 0x1388},
    {"postdelay", 0x10C8, 0},     {"postgeq", 0, 0x1348},      {"postfad", 0, 0x13C8},
    {"postlim", 0, 0x1408},       {"postins", 0, 0x1448},
};

// The format must take exactly one int. Results longer than 63 characters would be cut, so a new,
// longer object name needs a larger buffer.
std::string Numbered(char const* format, int number)
{
    char text[64];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// Formats in two steps, the zone text first and then the object name around it: "Limiter, %s" with
// 4 gives "Limiter, Zone 04". The number is one-based, so callers add 1 to the path's number.
std::string ZoneObject(char const* format, int zone)
{
    char text[64];
    std::snprintf(text, sizeof text, format, Numbered("Zone %02d", zone).c_str());
    return text;
}

// These keywords all lead to the same fader parameter; the mapping makes no difference between
// them.
bool IsLevelKeyword(std::string const& s)
{
    return s == "levelup" || s == "leveldown" || s == "mainlevel" || s == "faderonoff" || s == "faderstart";
}

bool IsSendKeyword(std::string const& s) { return s == "sendlevelup" || s == "sendleveldown" || s == "sendlevel"; }

// Computes a send's place in a table with 64 columns per row. Between an input and a zone the
// input is the row whichever side it is on, so zone 3 with input 7 gives 0x2000 + 64 * 7 + 3 =
// 0x21C3 for a level in both directions. The numbers are used as given, without a range check or
// pair folding.
void Crosspoint(UWORD base, std::string& objectName, UWORD& parameter, cRequestPathMapping::eAudioChannelType sourceType,
                int source, cRequestPathMapping::eAudioChannelType destinationType, int destination)
{
    using T = cRequestPathMapping;
    // Cleared before the early returns, so an empty name tells the caller that there is no
    // crosspoint.
    objectName.clear();
    parameter = 0;
    if (sourceType == T::CHANNEL_NONE || destinationType == T::CHANNEL_NONE)
        return;
    if (sourceType == T::CHANNEL_INPUT && destinationType == T::CHANNEL_INPUT)
        return;   // inputs have no input-to-input sends
    if (sourceType != destinationType) {
        int const input = sourceType == T::CHANNEL_INPUT ? source : destination;
        int const zone = sourceType == T::CHANNEL_INPUT ? destination : source;
        objectName = MIXER;
        parameter = UWORD(base + 64 * input + zone);
        return;
    }
    // Between two zones the direction matters: the source is the row. Source 2 to destination 5 is
    // 0x2085 for a level, the reverse is 0x2142.
    objectName = MIX_MIXER;
    parameter = UWORD(base + 64 * source + destination);
}

// One resolution: the path's segments against the counts, appending entries as the form
// gives them. Each form answers whether it resolved.
class cResolution
{
public:
    // Takes over the segments but keeps references to the mapping, mixer configuration, scene
    // names text and entry list, so the object must not outlive the call that builds it.
    cResolution(cRequestPathMapping const& mapping, std::vector<std::string> segments,
                cMixerConfigurationBase const& mixer, UBYTE numberOfAMMs, std::string const& sceneNames,
                cRequestPathMapping::tEntries& entries)
        : mMapping(mapping), mS(std::move(segments)), mMixer(mixer), mNumberOfAMMs(numberOfAMMs),
          mSceneNames(sceneNames), mEntries(entries)
    {
    }

    // The first segment picks the form. In each form that reads further segments, Has stands
    // before the reads, and the short-circuit keeps a short path from indexing past the vector.
    // Segments beyond those a form reads are ignored, so "mute/ip/7/x" resolves like "mute/ip/7".
    bool Resolve()
    {
        // An empty path has no segments, and mS[0] below would then be out of range.
        if (mS.empty())
            return false;
        std::string const& s0 = mS[0];
        if (s0 == "mute")
            return Has(3) && Fader(mS[1], mS[2], INPUT_MUTE, ZONE_MUTE, GROUP_MUTE);
        if (IsLevelKeyword(s0))
            return Has(3) && Fader(mS[1], mS[2], INPUT_FADER, ZONE_FADER, GROUP_FADER);
        if (s0 == "playback") {
            Add(PLAYBACK, 0x1006);
            Add(PLAYBACK, 0x1007);
            Add(PLAYBACK, 0x1002);
            return true;
        }
        if (IsSendKeyword(s0))
            return Has(5) && Send(1, SEND_LEVEL);
        if (s0 == "xpmute")
            return Has(5) && Send(1, SEND_MUTE);
        if (s0 == "outputBal")
            return Has(4) && OutputBalance();
        if (s0 == "sourcesel")
            return Has(2) && SourceSelect();
        if (s0 == "meter")
            return Has(4) && Meter();
        if (s0 == "grmeter")
            return Has(4) && GainReductionMeter();
        // The scene number is range-checked but does not enter the answer: each valid scene gives
        // parameter 0x1000.
        if (s0 == "scenerecall")
            return Has(2) && Scene() && Add("Unit Scene Manager", 0x1000);
        // Here the number does select the parameter: scene 0 gives 0x1001 and scene 499 gives
        // 0x11F4, on the object whose name the caller passed in.
        if (s0 == "scenename")
            return Has(2) && Scene() && Add(mSceneNames, UWORD(0x1001 + Number(1)));
        // The input is not folded onto the first of its pair, so input 5 gives 0x1006 even when
        // inputs 4 and 5 are paired.
        if (s0 == "ammchactive")
            return Has(2) && Valid(cRequestPathMapping::CHANNEL_INPUT, Number(1)) &&
                   Add(AMM, UWORD(0x1001 + Number(1)));
        // With 8 mixers the numbers 0 to 7 resolve, to 0x1153 up to 0x115A. The test against 0
        // rejects the -1 of a segment that is no number.
        if (s0 == "amminout")
            return Has(2) && Number(1) >= 0 && Number(1) < mNumberOfAMMs && Add(AMM, UWORD(0x1153 + Number(1)));
        if (s0 == "custmidi")
            return Add("MIDI Manager", 0x1000);
        if (s0 == "custip")
            return Add("Custom IP Send", 0x000A);   // the set-status method, not a parameter
        if (s0 == "channelname")
            return Has(3) && ColourAndName(mS[1], mS[2], true);
        if (s0 == "channellevel")
            return ChannelLevel();
        if (s0 == "paging")
            return Has(3) && Paging();
        return false;
    }

private:
    using T = cRequestPathMapping;

    // The count includes the form's keyword, so "mute/ip/7" satisfies Has(3).
    bool Has(size_t count) const { return mS.size() >= count; }
    // Does not check the index itself; the caller must have made sure that the segment exists.
    int Number(size_t index) const { return T::ToPositiveInt(mS[index]); }
    bool Valid(T::eAudioChannelType type, int n) const { return mMapping.IsAudioChannelValid(type, n, mMixer); }
    static bool IsGroup(int n) { return n >= 0 && n < T::NUMBER_OF_CONTROL_GROUPS; }
    // Returns true so that it can close a chain of conditions as the form's result.
    bool Add(std::string name, UWORD parameter)
    {
        mEntries.emplace_back(std::move(name), parameter);
        return true;
    }

    // The first channel of a stereo pair stands for both; only called with a valid number.
    int PairFirst(T::eAudioChannelType type, int n) const
    {
        // Pairs are indexed by half the channel number: channels 6 and 7 are pair 3. When that
        // pair is stereo 7 becomes 6, while 6 stays as it is. Any type other than an input is
        // looked up as a zone.
        bool const paired = type == T::CHANNEL_INPUT ? mMixer.IsInputStereoPair(n / 2) : mMixer.IsZoneStereoPair(n / 2);
        return (n % 2 == 1 && paired) ? n - 1 : n;
    }

    bool Fader(std::string const& type, std::string const& number, UWORD input, UWORD zone, UWORD group)
    {
        int const n = T::ToPositiveInt(number);
        // Control groups are no audio channel type, so they are taken out before the conversion.
        // They have no stereo pairs and keep their own number.
        if (type == CONTROL_GROUP)
            return IsGroup(n) && Add(MIXER, UWORD(group + n));
        T::eAudioChannelType const t = T::ToAudioChannelType(type);
        // An unknown type word has become CHANNEL_NONE, which Valid refuses; past this point
        // anything but an input is a zone. With inputs 6 and 7 paired, "mute/ip/7" ends as 0x7086.
        if (!Valid(t, n))
            return false;
        return Add(MIXER, UWORD((t == T::CHANNEL_INPUT ? input : zone) + PairFirst(t, n)));
    }

    // S[first]/S[first+1] the source, S[first+2]/S[first+3] the destination.
    bool Send(size_t first, UWORD base)
    {
        T::eAudioChannelType const st = T::ToAudioChannelType(mS[first]);
        T::eAudioChannelType const dt = T::ToAudioChannelType(mS[first + 2]);
        if (st == T::CHANNEL_NONE || dt == T::CHANNEL_NONE || (st == T::CHANNEL_INPUT && dt == T::CHANNEL_INPUT))
            return false;
        int source = Number(first + 1);
        int destination = Number(first + 3);
        // A destination past the unit's channels fails like any other out-of-range number;
        // it is never folded back onto a channel that exists.
        if (!Valid(st, source) || !Valid(dt, destination))
            return false;
        // Folding comes after both range checks because PairFirst needs valid numbers. Both sides
        // are folded, so the four crosspoints between two stereo pairs share one parameter.
        source = PairFirst(st, source);
        destination = PairFirst(dt, destination);
        std::string name;
        UWORD parameter = 0;
        Crosspoint(base, name, parameter, st, source, dt, destination);
        return !name.empty() && Add(std::move(name), parameter);
    }

    bool OutputBalance()
    {
        int const n = Number(3);
        // The validity check must precede the pair lookup. A zone outside a stereo pair has no
        // balance and does not resolve; with zones 2 and 3 paired, zone 3 gives 0x7242. The
        // segment in mS[1] is not looked at.
        if (T::ToAudioChannelType(mS[2]) != T::CHANNEL_ZONE || !Valid(T::CHANNEL_ZONE, n) || !mMixer.IsZoneStereoPair(n / 2))
            return false;
        return Add(MIXER, UWORD(ZONE_BALANCE + PairFirst(T::CHANNEL_ZONE, n)));
    }

    bool SourceSelect()
    {
        int const n = Number(1);
        // Bounded by the number of mixes given at construction, not by the configured zone count
        // that limits zone paths.
        if (n < 0 || n >= mMapping.NumberOfMixes())
            return false;
        // The path counts from 0 and the object names from 1: "sourcesel/0" names "Source Select
        // Controller 01".
        std::string const name = Numbered("Source Select Controller %02d", n + 1);
        for (UWORD parameter : {UWORD(0x103F), UWORD(0x1040), UWORD(0x1015), UWORD(0x1029)})
            Add(name, parameter);
        return true;
    }

    // Meters are per channel: the number is not folded, so both channels of a pair keep separate
    // meters. "meter/postpeq/zone/1" gives 0x1308 + 1 = 0x1309.
    bool Meter()
    {
        T::eAudioChannelType const t = T::ToAudioChannelType(mS[2]);
        int const n = Number(3);
        if (t == T::CHANNEL_NONE || !Valid(t, n))
            return false;
        std::string const& point = mS[1];
        for (sMeterPoint const& p : METER_POINTS) {
            UWORD const base = t == T::CHANNEL_INPUT ? p.mInputBase : p.mZoneBase;
            // A point that exists for the other channel type alone has base 0 here. It falls
            // through to the trace and fails, as "postdelay" does on a zone.
            if (point == p.mName && base != 0)
                return Add(METERING, UWORD(base + n));
        }
        if (t == T::CHANNEL_INPUT)
            TRACE_ERR("Invalid Metering Source Point for input channel type %s", point.c_str());
        else
            TRACE_ERR("Invalid Metering Source Point for mix channel type %s", point.c_str());
        return false;
    }

    bool GainReductionMeter()
    {
        std::string const& kind = mS[1];
        T::eAudioChannelType const t = T::ToAudioChannelType(mS[2]);
        int const n = Number(3);
        if (t == T::CHANNEL_NONE || !Valid(t, n))
            return false;
        // Compressor and gate use the first channel of a pair for both the meter and the object
        // name. With inputs 4 and 5 paired, "grmeter/comp/ip/5" gives meter 0x120C and "Compressor
        // Input Channel 05", whose number is one-based.
        int const first = PairFirst(t, n);
        if (t == T::CHANNEL_INPUT && kind == "comp")
            return Add(METERING, UWORD(0x1208 + first)) &&
                   Add(Numbered("Compressor Input Channel %02d", first + 1), 0x1007);
        if (t == T::CHANNEL_INPUT && kind == "gate")
            return Add(METERING, UWORD(0x11C8 + first)) && Add(Numbered("Gate Input Channel %02d", first + 1), 0x1006);
        if (t == T::CHANNEL_ZONE && kind == "comp")
            return Add(METERING, UWORD(0x14C8 + first)) && Add(ZoneObject("Compressor, %s", first + 1), 0x1007);
        // Each zone of a pair has a limiter meter of its own.
        if (t == T::CHANNEL_ZONE && kind == "limiter")
            return Add(METERING, UWORD(0x1508 + n)) && Add(ZoneObject("Limiter, %s", n + 1), 0x1003);
        // Reached by unknown kinds and by kinds the channel type lacks, such as a gate on a zone.
        return false;
    }

    bool Scene() const
    {
        int const n = Number(1);
        return n >= 0 && n < T::NUMBER_OF_SCENES;
    }

    // Colour (and with withName the name) of an input, zone or control group.
    bool ColourAndName(std::string const& type, std::string const& number, bool withName)
    {
        int n = T::ToPositiveInt(number);
        char const* object = nullptr;
        UWORD colour = CHANNEL_COLOUR;
        if (type == CONTROL_GROUP) {
            // Checked before anything is added, so a refused number leaves no entry behind.
            if (!IsGroup(n))
                return false;
            object = GROUP_NAMES;
            colour = GROUP_COLOUR;
        } else {
            T::eAudioChannelType const t = T::ToAudioChannelType(type);
            if (!Valid(t, n))
                return false;
            object = t == T::CHANNEL_INPUT ? INPUT_NAMES : ZONE_NAMES;
            n = PairFirst(t, n);
        }
        // Colour goes in before the name: "channelname/controlgrp/3" gives 0x1023 and then 0x1003
        // on the group object.
        Add(object, UWORD(colour + n));
        if (withName)
            Add(object, UWORD(NAME + n));
        return true;
    }

    bool ChannelLevel()
    {
        // The colour entry is added before the fader is resolved: "channellevel/mainlevel/ip/4"
        // gives 0x1044 on the input names object, then 0x7004 on "Mixer".
        if (Has(4) && mS[1] == "mainlevel")
            return ColourAndName(mS[2], mS[3], false) && Fader(mS[2], mS[3], INPUT_FADER, ZONE_FADER, GROUP_FADER);
        // The colour is that of the source channel. A control group passes the colour step but is
        // no send source, so the path then fails with its colour entry already in the list.
        if (Has(6) && mS[1] == "sendlevel")
            return ColourAndName(mS[2], mS[3], false) && Send(2, SEND_LEVEL);
        return false;
    }

    // Gives one send mute per listed zone. Invalid zones are skipped rather than failing the path,
    // and the path resolves if at least one zone was valid. Repeats are kept: with zones 0 and 1
    // paired, "paging/2/0/1/4" gives 0x4080 twice and then 0x4084.
    bool Paging()
    {
        int const n = Number(1);
        if (!Valid(T::CHANNEL_INPUT, n))
            return false;
        int const input = PairFirst(T::CHANNEL_INPUT, n);
        bool any = false;
        for (size_t i = 2; i < mS.size(); ++i) {
            int const zone = Number(i);
            if (!Valid(T::CHANNEL_ZONE, zone))
                continue;
            Add(MIXER, UWORD(SEND_MUTE + 64 * input + PairFirst(T::CHANNEL_ZONE, zone)));
            any = true;
        }
        return any;
    }

    cRequestPathMapping const& mMapping;
    std::vector<std::string> mS;
    cMixerConfigurationBase const& mMixer;
    UBYTE mNumberOfAMMs;
    std::string const& mSceneNames;
    cRequestPathMapping::tEntries& mEntries;
};

} // namespace

cRequestPathMapping::cRequestPathMapping(UBYTE numberOfInputs, UBYTE numberOfMixes)
    : mNumberOfInputs(numberOfInputs), mNumberOfMixes(numberOfMixes)
{
}

void cRequestPathMapping::Resolve(std::string const& path, UWORD& mappingWord, tEntries& entries,
                                  std::string const& sceneNamesObjectName,
                                  cMixerConfigurationBase const& mixerConfiguration, UBYTE numberOfAMMs) const
{
    // The forms only append, so entries left from an earlier call must go first.
    entries.clear();
    cResolution resolution(*this, Segments(path), mixerConfiguration, numberOfAMMs, sceneNamesObjectName, entries);
    if (resolution.Resolve()) {
        mappingWord = MAPPED;
        return;
    }
    // Entries a form added before it failed are not removed; the empty one goes behind them.
    mappingWord = NOT_MAPPED;
    entries.emplace_back(std::string(), 0);
}

std::vector<std::string> cRequestPathMapping::Segments(std::string const& path)
{
    std::vector<std::string> segments;
    size_t start = 0;
    // After a trailing separator start equals the size and the loop ends, so "mute/" has one
    // segment, whereas "/mute" and "a//b" gain an empty one.
    while (start < path.size()) {
        size_t const end = path.find('/', start);
        if (end == std::string::npos) {
            segments.push_back(path.substr(start));
            break;
        }
        segments.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

int cRequestPathMapping::ToPositiveInt(std::string const& segment)
{
    // Five digits limit the value to 99999, which keeps the sum below from overflowing a 32-bit
    // int. Leading zeros count as digits: "007" is 7, but "000007" is refused for its length.
    if (segment.empty() || segment.size() > 5)
        return -1;
    int value = 0;
    for (char c : segment) {
        // Signs and blanks are refused too, so -1 cannot be confused with a number from the path.
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The match is exact and case-sensitive. "controlgrp" gives CHANNEL_NONE, so callers that accept
// groups test for it themselves.
cRequestPathMapping::eAudioChannelType cRequestPathMapping::ToAudioChannelType(std::string const& segment)
{
    if (segment == "ip")
        return CHANNEL_INPUT;
    if (segment == "zone")
        return CHANNEL_ZONE;
    return CHANNEL_NONE;
}

bool cRequestPathMapping::IsAudioChannelValid(eAudioChannelType type, int number,
                                              cMixerConfigurationBase const& mixerConfiguration) const
{
    // The lower bound turns away the -1 from ToPositiveInt, so callers can pass a parsed segment
    // without testing it first.
    switch (type) {
    case CHANNEL_INPUT: return number >= 0 && number < mNumberOfInputs;
    case CHANNEL_ZONE:
        return number >= 0 && number < mixerConfiguration.GetNumberOfZones() && number < mixerConfiguration.GetMaxMixes();
    // CHANNEL_NONE ends here; Fader and ColourAndName rely on this to refuse unknown type words.
    default: return false;
    }
}

// Despite the name, the parameter returned is the complete crosspoint number, not just a base.
// Numbers must already be in range and folded onto the first channel of a pair, as Send does
// before it calls Crosspoint.
void cRequestPathMapping::GetSendLevelParamBaseAndMixerName(std::string& objectName, UWORD& parameter,
                                                            eAudioChannelType sourceType, int source,
                                                            eAudioChannelType destinationType, int destination)
{
    Crosspoint(SEND_LEVEL, objectName, parameter, sourceType, source, destinationType, destination);
}

// Same rule as for the level, from the mute base: input 7 and zone 3 give 0x41C3.
void cRequestPathMapping::GetSendMuteParamAndMixerName(std::string& objectName, UWORD& parameter,
                                                       eAudioChannelType sourceType, int source,
                                                       eAudioChannelType destinationType, int destination)
{
    Crosspoint(SEND_MUTE, objectName, parameter, sourceType, source, destinationType, destination);
}

// The server's mapping: its own counts, and the inputs the caller chose.
bool cConfigManagerBrindlet::GetNetObjectNameAndParameter(std::string const& path, UWORD& mappingWord,
                                                          ObjectList& entries, cSceneNames const& sceneNames,
                                                          cMixerConfiguration& mixerConfiguration, UBYTE numberOfAMMs)
{
    mMapping.Resolve(path, mappingWord, entries, sceneNames.GetName(), mixerConfiguration, numberOfAMMs);
    return mappingWord == cRequestPathMapping::MAPPED;
}

} // namespace CustomController
