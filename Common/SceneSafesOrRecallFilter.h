#pragma once
// The recall scope of a unit scene: one flag per recallable item of the unit. A set flag
// keeps its item out of the scene's recall, a clear flag lets the recall change it. The
// whole record is a fixed block of 33,139 flag bytes that travels in messages and is stored
// inside scene files between the header and the data.
#include "TWNet/Core/TWNetMessage.h"

class QIODevice;
class cMixerConfigurationBase;

// A fixed run of N flags; the areas of the filter are built from these.
template <int N>
struct sSceneSafeRecallFlags {
    static constexpr int kFlagCount = N;

    sSceneSafeRecallFlags() { Reset(); }
    void Reset()
    {
        for (bool& f : mFlags)
            f = true;
    }
    bool AreAnyFiltersSet() const
    {
        for (bool f : mFlags)
            if (f)
                return true;
        return false;
    }
    bool AreAllFiltersSet() const
    {
        for (bool f : mFlags)
            if (!f)
                return false;
        return true;
    }

    bool mFlags[N];
};

// One input channel (204 flags).
struct sInputSceneSafeRecallFilter : sSceneSafeRecallFlags<204> {
    enum eFlag {
        TRIM = 0,
        STEREO_IMAGE = 1,   // meaningful only on the first input of a stereo pair
        GATE = 2,
        PEQ = 3,
        COMPRESSOR = 4,
        DELAY = 5,
        LEVEL = 6,
        MUTE = 7,
        NAME_AND_COLOUR = 8,
        INSERTS = 9,
        DIRECT_OUTPUT = 10,
        GROUP_ASSIGNMENTS = 11,
        XPOINT_TO_ZONE = 12,   // + zone, 0..63
        ON_IN_ZONE = 76,       // + zone
        MUTE_IN_ZONE = 140,    // + zone
    };
    static constexpr int kFixedFlags = 12;

    bool& XPoint(int zone) { return mFlags[XPOINT_TO_ZONE + zone]; }
    bool& OnInZone(int zone) { return mFlags[ON_IN_ZONE + zone]; }
    bool& MuteInZone(int zone) { return mFlags[MUTE_IN_ZONE + zone]; }

    // The stereo-image flag counts only when countStereoImage is true.
    bool AreAnyFiltersSet(bool countStereoImage) const;
    bool AreAllFiltersSet(bool countStereoImage) const;
};

// One zone (302 flags).
struct sMixSceneSafeRecallFilter : sSceneSafeRecallFlags<302> {
    enum eFlag {
        PRIORITY_INPUTS = 0,
        INSERTS = 1,
        PEQ = 2,
        GEQ = 3,
        COMPRESSOR = 4,
        DELAY = 5,
        LIMITER = 6,
        LEVEL = 7,
        MUTE = 8,
        BALANCE = 9,
        NAME_AND_COLOUR = 10,
        SOURCE_SELECTOR = 11,
        GROUP_ASSIGNMENTS = 12,
        SPEAKER_PROCESSING = 13,
        SEND_TO_ZONE = 14,     // + zone, 0..63
        ON_IN_ZONE = 78,       // + zone
        MUTE_IN_ZONE = 142,    // + zone
        SEND_TO_AEC = 206,     // + echo-canceller channel, 0..31
        ON_IN_AEC = 238,
        MUTE_IN_AEC = 270,
    };
    static constexpr int kFixedFlags = 14;
    static constexpr int kAECChannels = 32;
};

// One control group: level, mute, name and colour.
struct sGroupSceneSafeRecallFilter : sSceneSafeRecallFlags<3> {
    enum eFlag { LEVEL = 0, MUTE = 1, NAME_AND_COLOUR = 2 };
};

// One preamp (unit mic preamp, Mirobus preamp or I/O port preamp).
struct sIOSceneSafeRecallFilter : sSceneSafeRecallFlags<1> {
};

// The remote controllers: RP6 1-16, RP8 1-16, RP1 1-64.
struct sIPControllersSceneSafeRecallFilter : sSceneSafeRecallFlags<96> {
    enum eFlag { RP6 = 0, RP8 = 16, RP1 = 32 };
};

// One networked GPIO controller: GPI 1-8, GPO 1-8.
struct sGPIOControllerSceneSafeRecallFilter : sSceneSafeRecallFlags<16> {
    enum eFlag { GPI = 0, GPO = 8 };
};

// The three patch bays.
struct sChannelMapperSceneSafeRecallFilter : sSceneSafeRecallFlags<3> {
    enum eFlag { INPUT_PATCH = 0, INSERT_PATCH = 1, OUTPUT_PATCH = 2 };
};

// Unit-wide items (36 flags).
struct sOtherSceneSafeRecallFilter : sSceneSafeRecallFlags<36> {
    enum eFlag {
        IO_PORT_SETUP = 0,
        OUTPUT_POLARITY = 1,
        AUTO_MIC_MIXERS = 2,
        PRIORITY_INPUT_SETTINGS = 3,
        SPARE = 4,
        FRONT_PANEL_BRIGHTNESS = 5,
        UNIT_GPI = 6,              // + 0..1
        UNIT_GPO = 8,              // + 0..1
        LEVEL_SENSING = 10,        // + 0..9
        FRONT_PANEL_SWITCH = 20,   // + button 0..7
        FRONT_PANEL_LED = 28,      // + button 0..7
    };
    static constexpr int kFixedFlags = 20;
    static constexpr int kButtons = 8;
};

// Ambient noise compensation: flag z is the compensator of zone z + 1.
struct sANCSceneSafeRecallFilter : sSceneSafeRecallFlags<64> {
};

// Expansion module: flags 0-11 are its echo-canceller channels, the rest is carried only.
struct sExpanderControlSceneSafeRecallFilter : sSceneSafeRecallFlags<64> {
};

class cUnitSceneSafesOrRecallFilter
{
public:
    static constexpr int kInputs = 64;
    static constexpr int kMixes = 64;
    static constexpr int kGroups = 32;
    static constexpr int kUnitMicPres = 12;
    static constexpr int kMirobusPres = 128;
    static constexpr int kPortBPres = 128;
    static constexpr int kGPIOControllers = 8;
    static constexpr int kMessageLength = 33139;
    static constexpr int kFileVersion = 3;
    static constexpr UBYTE kFileSentinel = 0xBA;

    cUnitSceneSafesOrRecallFilter();
    // Every flag set.
    void Reset();

    // Whether any (all) of the flags that matter on a unit of this configuration are set:
    // the second input and zone of a stereo pair are skipped, the stereo image counts only
    // on the first of a pair, and zones above the configuration's zone count are skipped.
    bool AreAnyFiltersSet(cMixerConfigurationBase& configuration);
    bool AreAllFiltersSet(cMixerConfigurationBase& configuration);

    int GetMessageLength() const { return kMessageLength; }

    // The whole block at the running offset, which advances by 33,139. The caller has set
    // the message length.
    void AddSceneSafesOrRecallFilterToTWNetMessage(cTWNetMessage& message, int& offset) const;
    // Reads the whole block from the running offset. A message too short to hold it is
    // refused (reported, record and offset unchanged) and the result is false.
    bool GetSceneSafesOrRecallFilterFromTWNetMessage(cTWNetMessage& message, int& offset);

    // Area by area, in block order. Each reader refuses (false, nothing read) when its
    // area does not fit in the message.
    void AddInputSceneSafesOrRecallFilterToTWNetMessage(cTWNetMessage& message, int& offset) const;
    void AddMixSceneSafesOrRecallFilterToTWNetMessage(cTWNetMessage& message, int& offset) const;
    void AddGroupSceneSafesOrRecallFilterToTWNetMessage(cTWNetMessage& message, int& offset) const;
    void AddUnitMicPreSceneSafesOrRecallFilterToTWNetMessage(cTWNetMessage& message, int& offset) const;
    void AddMirobusIOSceneSafesOrRecallFilterToTWNetMessage(cTWNetMessage& message, int& offset) const;
    void AddPortBIOSceneSafesOrRecallFilterToTWNetMessage(cTWNetMessage& message, int& offset) const;
    void AddIPControllerSceneSafesOrRecallFilterToTWNetMessage(cTWNetMessage& message, int& offset) const;
    void AddGPIOControllerSceneSafesOrRecallFilterToTWNetMessage(cTWNetMessage& message, int& offset) const;
    void AddChannelMapperSceneSafesOrRecallFilterToTWNetMessage(cTWNetMessage& message, int& offset) const;
    void AddOtherSceneSafesOrRecallFilterToTWNetMessage(cTWNetMessage& message, int& offset) const;
    void AddANCSceneSafesOrRecallFilterToTWNetMessage(cTWNetMessage& message, int& offset) const;
    void AddExpanderModuleSceneSafesOrRecallFilterToTWNetMessage(cTWNetMessage& message, int& offset) const;

    bool GetInputSceneSafesOrRecallFilterFromTWNetMessage(cTWNetMessage& message, int& offset);
    bool GetMixSceneSafesOrRecallFilterFromTWNetMessage(cTWNetMessage& message, int& offset);
    bool GetGroupSceneSafesOrRecallFilterFromTWNetMessage(cTWNetMessage& message, int& offset);
    bool GetUnitMicPreSceneSafesOrRecallFilterFromTWNetMessage(cTWNetMessage& message, int& offset);
    bool GetMirobusIOSceneSafesOrRecallFilterFromTWNetMessage(cTWNetMessage& message, int& offset);
    bool GetPortBIOSceneSafesOrRecallFilterFromTWNetMessage(cTWNetMessage& message, int& offset);
    bool GetIPControllerSceneSafesOrRecallFilterFromTWNetMessage(cTWNetMessage& message, int& offset);
    bool GetGPIOControllerSceneSafesOrRecallFilterFromTWNetMessage(cTWNetMessage& message, int& offset);
    bool GetChannelMapperSceneSafesOrRecallFilterFromTWNetMessage(cTWNetMessage& message, int& offset);
    bool GetOtherSceneSafesOrRecallFilterFromTWNetMessage(cTWNetMessage& message, int& offset);
    bool GetANCSceneSafesOrRecallFilterFromTWNetMessage(cTWNetMessage& message, int& offset);
    bool GetExpanderModuleSceneSafesOrRecallFilterFromTWNetMessage(cTWNetMessage& message, int& offset);

    // File form: version 3, the block, sentinel 0xBA. The reader also takes versions 1 and
    // 2 and returns true only when a known version was read whole with its sentinel.
    bool WriteFileRecord(QIODevice& device) const;
    bool ReadFileRecord(QIODevice& device);

    bool operator==(cUnitSceneSafesOrRecallFilter const& other) const;
    bool operator!=(cUnitSceneSafesOrRecallFilter const& other) const { return !(*this == other); }

    sInputSceneSafeRecallFilter mInputs[kInputs];
    sMixSceneSafeRecallFilter mMixes[kMixes];
    sGroupSceneSafeRecallFilter mGroups[kGroups];
    sIOSceneSafeRecallFilter mUnitMicPres[kUnitMicPres];
    sIOSceneSafeRecallFilter mMirobusPres[kMirobusPres];
    sIOSceneSafeRecallFilter mPortBPres[kPortBPres];
    sIPControllersSceneSafeRecallFilter mIPControllers;
    sGPIOControllerSceneSafeRecallFilter mGPIOControllers[kGPIOControllers];
    sChannelMapperSceneSafeRecallFilter mChannelMapper;
    sOtherSceneSafeRecallFilter mOther;
    sANCSceneSafeRecallFilter mANC;
    sExpanderControlSceneSafeRecallFilter mExpander;

private:
    enum eArea { AREA_INPUTS, AREA_MIXES, AREA_GROUPS, AREA_UNIT_MIC_PRES, AREA_MIROBUS_PRES, AREA_PORTB_PRES,
                 AREA_IP_CONTROLLERS, AREA_GPIO_CONTROLLERS, AREA_CHANNEL_MAPPER, AREA_OTHER, AREA_ANC,
                 AREA_EXPANDER, AREA_COUNT };
    // Calls visit(flag) for every flag of one area (of every area) in block order, as the
    // given file version carries them (3 is the message form). Self is this class, const or not.
    template <class Self, class Visitor>
    static void VisitArea(Self& self, eArea area, int version, Visitor&& visit);
    template <class Self, class Visitor>
    static void VisitAll(Self& self, int version, Visitor&& visit);
    // Bytes of one area in the given version.
    static int AreaLength(eArea area, int version);
    void WriteArea(eArea area, cTWNetMessage& message, int& offset) const;
    bool ReadArea(eArea area, cTWNetMessage& message, int& offset);
};

QIODevice& operator<<(QIODevice& device, cUnitSceneSafesOrRecallFilter const& filter);
QIODevice& operator>>(QIODevice& device, cUnitSceneSafesOrRecallFilter& filter);
