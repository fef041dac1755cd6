#pragma once
// What a programmable key, key light or continuous control does. cSoftControlSetting is the
// record of keys and lights: a function code 0-30 and the data that function needs, held
// in 80 bytes (the unit keeps records in its battery-backed store as they are).
// cIPCtlrContinuousControllerSetting is the record of continuous controls (12 bytes on the
// wire). Both travel in messages at a running offset; multi-byte fields are big-endian and
// every function but 0 carries the data version 1 after its function byte.
#include "TWNet/Core/TWNetMessage.h"

#include <cstring>

// A custom IP message of an IP Control key.
struct sCustomIPMessage {
    static constexpr int kAddressLength = 16;
    static constexpr int kMaxMessageLength = 50;
    SLONG mSendType;                    // 0 TCP, 1 UDP
    char mAddress[kAddressLength];      // dotted IPv4 text, NUL-terminated
    UWORD mPort;
    UBYTE mLength;                      // at most 50
    UBYTE mMessage[kMaxMessageLength];
};

class cSoftControlSetting
{
public:
    enum eSoftControlFunction : SLONG {
        UNUSED = 0,
        INPUT_MUTE = 1,
        ZONE_MUTE = 2,
        PRESET_RECALL = 3,
        EXTERNAL_CONTROL = 4,
        LAYER_CHANGE = 5,
        AUDIO_PLAYBACK = 6,
        CONTROL_GROUP_MUTE = 7,
        LEVEL_SENSING = 8,
        INPUT_XPOINT_MUTE = 9,
        ZONE_XPOINT_MUTE = 10,
        INPUT_LEVEL_UP = 11,
        INPUT_LEVEL_DOWN = 12,
        ZONE_LEVEL_UP = 13,
        ZONE_LEVEL_DOWN = 14,
        CONTROL_GROUP_LEVEL_UP = 15,
        CONTROL_GROUP_LEVEL_DOWN = 16,
        INPUT_XPOINT_UP = 17,
        INPUT_XPOINT_DOWN = 18,
        ZONE_XPOINT_UP = 19,
        ZONE_XPOINT_DOWN = 20,
        PAGING = 21,
        STATIC_LED = 22,
        IP_CONTROL = 23,
        INPUT_LEVEL = 24,
        ZONE_LEVEL = 25,
        CONTROL_GROUP_LEVEL = 26,
        INPUT_XPOINT_LEVEL = 27,
        ZONE_XPOINT_LEVEL = 28,
        ZONE_SOURCE_SELECT = 29,
        PRESET_SELECT = 30,
        NUMBER_OF_FUNCTIONS = 31,
    };
    enum eMuteType : SLONG { MUTE_TOGGLE = 0, MUTE_SET_ON = 1, MUTE_SET_OFF = 2 };

    static constexpr UBYTE kDataVersion = 1;
    static constexpr int kMaxMIDIStringLength = 50;
    static constexpr int kZones = 64;

    struct sMuteData {
        UBYTE mChannel;
        UBYTE mSecondChannel;   // the zone of a crosspoint, the zone to of a zone crosspoint
        eMuteType mMuteType;
        bool mInvert;
    };
    struct sMIDIStringData {
        UBYTE mLength;          // at most 50
        UBYTE mBytes[kMaxMIDIStringLength];
    };
    struct sAudioPlaybackData {
        UWORD mTrack;
        SLONG mChannel;         // playback channel: 0 Mono1, 1 Mono2
    };
    struct sLevelSensingData {
        SLONG mMeterType;       // metering point 1-19; up to 8 input meters, above zone meters
        UBYTE mChannel;
        SWORD mOnThreshold;     // 1/256 dB
        SWORD mOffThreshold;
        UWORD mHold;            // meter updates
    };
    struct sLevelData {
        UBYTE mChannel;
        UBYTE mSecondChannel;
        UWORD mRangeMaximum;    // gain words
        UWORD mRangeMinimum;
        bool mMinusInfinityMinimum;
    };
    // Laid out like the level data; the second-channel byte is not used.
    struct sZoneControlSourceData {
        UBYTE mZone;
        UBYTE mUnused;
        UWORD mRangeMaximum;
        UWORD mRangeMinimum;
        bool mMinusInfinityMinimum;
    };
    struct sPagingData {
        UBYTE mInputChannel;
        bool mZones[kZones];
    };
    struct sSceneSelectData {
        UWORD mLowestScene;
        UWORD mHighestScene;
    };

    cSoftControlSetting();

    eSoftControlFunction GetFunction() const { return mFunction; }
    // The label the application offers (switches and lights differ only for function 22);
    // empty for an unknown code.
    static char const* FunctionLabel(int function, bool onLight = false);

    // Setters: each sets the function and its data; a function of another data set is
    // refused (reported, nothing changed, false). Variable parts are cut to 50 bytes.
    void SetUnused();
    bool SetMute(eSoftControlFunction function, sMuteData const& data);
    void SetSceneRecall(UWORD scene);
    void SetMIDIString(UBYTE const* bytes, int length);
    void SetLayer(UBYTE layer);
    void SetAudioPlayback(UWORD track, SLONG channel);
    void SetLevelSensing(sLevelSensingData const& data);
    bool SetLevel(eSoftControlFunction function, sLevelData const& data);
    void SetPaging(sPagingData const& data);
    void SetStaticLED(SLONG colour);
    void SetCustomIPMessage(sCustomIPMessage const& message);
    void SetZoneControlSource(sZoneControlSourceData const& data);
    void SetSceneSelect(UWORD lowest, UWORD highest);

    // Message form.
    void SetLengthAndPackMessage(cTWNetMessage& message) const;
    int GetMessageLength() const;
    // Writes the record at the running offset and advances it; a record that does not fit
    // in the message's length is not written (reported).
    void PackMessage(cTWNetMessage& message, int& offset) const;
    // Reads a record from the running offset. A message too short for the function's data
    // is refused: reported, record and offset unchanged, false. A length byte above 50 is
    // reported and the part cut to 50 bytes.
    bool FromMessage(cTWNetMessage& message, int& offset);

    bool operator==(cSoftControlSetting const& other) const;
    bool operator!=(cSoftControlSetting const& other) const { return !(*this == other); }
    bool ValidForLED() const;
    bool MatchesLED(cSoftControlSetting const& other) const;

    // Typed getters; on a record of another function each reports and returns zeros.
    sMuteData GetMuteData() const;
    UWORD GetSceneRecallData() const;
    sMIDIStringData GetSoftSwitchMIDIStringData() const;
    UBYTE GetLayerData() const;
    sAudioPlaybackData GetAudioPlaybackData() const;
    sLevelSensingData GetLevelSensingData() const;
    sLevelData GetLevelData() const;
    sPagingData GetPagingData() const;
    SLONG GetStaticLEDData() const;
    sCustomIPMessage GetCustomIPMessage() const;
    sZoneControlSourceData GetZoneControlSourceData() const;
    // The lowest scene in bits 0-15, the highest in bits 16-31.
    ULONG GetSceneSelectData() const;

    static bool IsMuteFunction(int function);
    static bool IsLevelFunction(int function);
    // Packed length by function code; 0 for an unknown code.
    static int PackedLength(int function);

private:
    void ClearData() { memset(&mData, 0, sizeof(mData)); }

    void PackMuteMessage(cTWNetMessage& message, int& offset) const;
    void PackSceneRecallMessage(cTWNetMessage& message, int& offset) const;
    void PackCustomMIDIStringMessage(cTWNetMessage& message, int& offset) const;
    void PackLayerMessage(cTWNetMessage& message, int& offset) const;
    void PackAudioPlaybackMessage(cTWNetMessage& message, int& offset) const;
    void PackLevelSensingMessage(cTWNetMessage& message, int& offset) const;
    void PackLevelMessage(cTWNetMessage& message, int& offset) const;
    void PackPagingMessage(cTWNetMessage& message, int& offset) const;
    void PackStaticLEDMessage(cTWNetMessage& message, int& offset) const;
    void PackCustomIPMessage(cTWNetMessage& message, int& offset) const;
    void PackZoneControlSourceMessage(cTWNetMessage& message, int& offset) const;
    void PackSceneSelectMessage(cTWNetMessage& message, int& offset) const;

    // Each reads the data part after the version byte; false when it does not fit.
    bool MuteFromMessage(cTWNetMessage& message, int& offset);
    bool SceneRecallFromMessage(cTWNetMessage& message, int& offset);
    bool CustomMIDIStringFromMessage(cTWNetMessage& message, int& offset);
    bool LayerFromMessage(cTWNetMessage& message, int& offset);
    bool AudioPlayBackFromMessage(cTWNetMessage& message, int& offset);
    bool LevelSensingFromMessage(cTWNetMessage& message, int& offset);
    bool LevelFromMessage(cTWNetMessage& message, int& offset);
    bool PagingFromMessage(cTWNetMessage& message, int& offset);
    bool StaticLEDFromMessage(cTWNetMessage& message, int& offset);
    bool CustomIPMessageFromMessage(cTWNetMessage& message, int& offset);
    bool ZoneControlSourceFromMessage(cTWNetMessage& message, int& offset);
    bool SceneSelectFromMessage(cTWNetMessage& message, int& offset);

    bool MuteEquals(cSoftControlSetting const& other) const;
    bool SceneRecallEquals(cSoftControlSetting const& other) const;
    bool CustomMIDIStringEquals(cSoftControlSetting const& other) const;
    bool LayerEquals(cSoftControlSetting const& other) const;
    bool AudioPlaybackEquals(cSoftControlSetting const& other) const;
    bool LevelSensingEquals(cSoftControlSetting const& other) const;
    bool LevelEquals(cSoftControlSetting const& other) const;
    bool PagingEquals(cSoftControlSetting const& other) const;
    bool StaticLEDEquals(cSoftControlSetting const& other) const;
    bool CustomIPMessageEquals(cSoftControlSetting const& other) const;
    bool ZoneControlSourceMessageEquals(cSoftControlSetting const& other) const;
    bool SceneSelectMessageEquals(cSoftControlSetting const& other) const;

    eSoftControlFunction mFunction;
    union uData {
        sMuteData mMute;
        UWORD mSceneRecall;
        sMIDIStringData mMIDIString;
        UBYTE mLayer;
        sAudioPlaybackData mAudioPlayback;
        sLevelSensingData mLevelSensing;
        sLevelData mLevel;
        sPagingData mPaging;
        SLONG mStaticLED;               // LED colour or switch state code
        sCustomIPMessage mCustomIP;
        sZoneControlSourceData mZoneControlSource;
        sSceneSelectData mSceneSelect;
    } mData;
};

static_assert(sizeof(cSoftControlSetting) == 80, "soft-control records are stored as 80 bytes");

class cIPCtlrContinuousControllerSetting
{
public:
    enum eIPCtlrContinuousControllerFunction : SLONG {
        CC_UNUSED = 0,
        CC_INPUT_LEVEL = 1,
        CC_ZONE_LEVEL = 2,
        CC_ZONE_SOURCE_SELECT = 3,
        CC_PRESET_SELECT = 4,
        CC_CONTROL_GROUP_LEVEL = 5,
        CC_INPUT_XPOINT_LEVEL = 6,
        CC_ZONE_XPOINT_LEVEL = 7,
    };
    static constexpr int kSizeofData = 12;
    static constexpr UBYTE kVersion = 1;

    cIPCtlrContinuousControllerSetting(eIPCtlrContinuousControllerFunction function = CC_UNUSED, UBYTE channel = 0,
                                       UBYTE secondChannel = 0, UWORD rangeMinimum = 0, UWORD rangeMaximum = 0xFFFF,
                                       bool minusInfinityMinimum = false, UBYTE extraChannel = 0,
                                       bool audioTaper = false, bool showValues = false);
    // Every field 0 except the range maximum, 0xFFFF.
    void Reset();
    int GetSizeofData() const { return kSizeofData; }
    static char const* FunctionLabel(int function);

    void SetLengthAndPackMessage(cTWNetMessage& message) const;
    // The 12 bytes at the running offset; not written when they do not fit (reported).
    void PackMessage(cTWNetMessage& message, int& offset) const;
    // A message too short for the 12 bytes is refused (reported, nothing changed, false).
    // Another version is reported and the record read all the same.
    bool FromMessage(cTWNetMessage& message, int& offset);

    bool operator==(cIPCtlrContinuousControllerSetting const& other) const;
    bool operator!=(cIPCtlrContinuousControllerSetting const& other) const { return !(*this == other); }

    eIPCtlrContinuousControllerFunction mFunction;
    UBYTE mChannel;
    UBYTE mSecondChannel;
    UWORD mRangeMinimum;
    UWORD mRangeMaximum;
    bool mMinusInfinityMinimum;
    UBYTE mExtraChannel;
    bool mAudioTaper;
    bool mShowValues;
};
