/*
 * Keeps a large set of recall flags, grouped by area, and turns it into a flat run of bytes, one
 * to a flag, for messages and files. VisitArea alone fixes the order of those bytes: writing,
 * reading and comparing pass it a small function that handles one flag at a time, and AreaLength
 * has to give the matching count. Messages use the current layout, while older file versions are
 * shorter and ReadFileRecord fills in what they lack. The any and all tests go through
 * VisitCountedFlags instead, which leaves out flags according to the mixer configuration.
 */
#include "SceneSafesOrRecallFilter.h"
#include "MixerConfiguration.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <QByteArray>
#include <QIODevice>

namespace {
// Bytes after the version byte, sentinel included, per file version (index = version).
constexpr int kFileLengths[] = {0, 26915, 33123, 33140};

// Block is deduced as const or non-const, so one function serves writers, which only look at the
// flags, and readers, which assign through the reference. Flags are visited in array order, which
// makes the order of mFlags part of the stored format for these blocks.
template <class Block, class Visitor>
void VisitBlock(Block& s, Visitor& visit)
{
    for (auto& f : s.mFlags)
        visit(f);
}
} // namespace

// STEREO_IMAGE counts only when the caller asks for it. Otherwise it neither makes this true nor,
// in AreAllFiltersSet, makes that false.
bool sInputSceneSafeRecallFilter::AreAnyFiltersSet(bool countStereoImage) const
{
    for (int i = 0; i < kFlagCount; ++i) {
        if (i == STEREO_IMAGE && !countStereoImage)
            continue;
        if (mFlags[i])
            return true;
    }
    return false;
}

bool sInputSceneSafeRecallFilter::AreAllFiltersSet(bool countStereoImage) const
{
    for (int i = 0; i < kFlagCount; ++i) {
        if (i == STEREO_IMAGE && !countStereoImage)
            continue;
        if (!mFlags[i])
            return false;
    }
    return true;
}

cUnitSceneSafesOrRecallFilter::cUnitSceneSafesOrRecallFilter() = default;

void cUnitSceneSafesOrRecallFilter::Reset()
{
    for (auto& s : mInputs)
        s.Reset();
    for (auto& s : mMixes)
        s.Reset();
    for (auto& s : mGroups)
        s.Reset();
    for (auto& s : mUnitMicPres)
        s.Reset();
    for (auto& s : mMirobusPres)
        s.Reset();
    for (auto& s : mPortBPres)
        s.Reset();
    mIPControllers.Reset();
    for (auto& s : mGPIOControllers)
        s.Reset();
    mChannelMapper.Reset();
    mOther.Reset();
    mANC.Reset();
    mExpander.Reset();
}

namespace {
// Visits every flag that the recall tests count, stopping when visit returns false.
// The second channel of a stereo pair is skipped whole; stereo flags beyond what the
// configuration holds count as mono.
template <class Visit>
void VisitCountedFlags(cUnitSceneSafesOrRecallFilter& f, cMixerConfigurationBase& configuration, Visit visit)
{
    // Pairs are numbered by half the channel index: inputs 4 and 5 form pair 2. When that pair is
    // stereo, input 4 is tested with its stereo image flag and input 5 is left out, so flags
    // stored for input 5 do not affect the result.
    for (int i = 0; i < cUnitSceneSafesOrRecallFilter::kInputs; ++i) {
        bool const stereo = configuration.IsInputStereoPair(i / 2);
        if (stereo && (i & 1))
            continue;
        if (!visit(f.mInputs[i].AreAnyFiltersSet(stereo), f.mInputs[i].AreAllFiltersSet(stereo)))
            return;
    }
    // The count is limited both to what the configuration allows and to the size of mMixes, so the
    // loop cannot index past the array whatever the configuration reports. A count of 0 skips the
    // mixes.
    int zones = configuration.GetNumberOfZones();
    if (zones > configuration.GetMaxMixes())
        zones = configuration.GetMaxMixes();
    if (zones > cUnitSceneSafesOrRecallFilter::kMixes)
        zones = cUnitSceneSafesOrRecallFilter::kMixes;
    for (int z = 0; z < zones; ++z) {
        bool const stereo = configuration.IsZoneStereoPair(z / 2);
        if (stereo && (z & 1))
            continue;
        if (!visit(f.mMixes[z].AreAnyFiltersSet(), f.mMixes[z].AreAllFiltersSet()))
            return;
    }
    for (auto& s : f.mGroups)
        if (!visit(s.AreAnyFiltersSet(), s.AreAllFiltersSet()))
            return;
    for (auto& s : f.mUnitMicPres)
        if (!visit(s.AreAnyFiltersSet(), s.AreAllFiltersSet()))
            return;
    for (auto& s : f.mMirobusPres)
        if (!visit(s.AreAnyFiltersSet(), s.AreAllFiltersSet()))
            return;
    for (auto& s : f.mPortBPres)
        if (!visit(s.AreAnyFiltersSet(), s.AreAllFiltersSet()))
            return;
    if (!visit(f.mIPControllers.AreAnyFiltersSet(), f.mIPControllers.AreAllFiltersSet()))
        return;
    for (auto& s : f.mGPIOControllers)
        if (!visit(s.AreAnyFiltersSet(), s.AreAllFiltersSet()))
            return;
    if (!visit(f.mChannelMapper.AreAnyFiltersSet(), f.mChannelMapper.AreAllFiltersSet()))
        return;
    if (!visit(f.mOther.AreAnyFiltersSet(), f.mOther.AreAllFiltersSet()))
        return;
    if (!visit(f.mANC.AreAnyFiltersSet(), f.mANC.AreAllFiltersSet()))
        return;
    visit(f.mExpander.AreAnyFiltersSet(), f.mExpander.AreAllFiltersSet());
}
} // namespace

bool cUnitSceneSafesOrRecallFilter::AreAnyFiltersSet(cMixerConfigurationBase& configuration)
{
    // Plain assignment in the visitor is enough: the walk stops at the first area that gives true,
    // so any ends up holding either that true or the false of the last area.
    bool any = false;
    VisitCountedFlags(*this, configuration, [&any](bool areaAny, bool) {
        any = areaAny;
        return !any;
    });
    return any;
}

bool cUnitSceneSafesOrRecallFilter::AreAllFiltersSet(cMixerConfigurationBase& configuration)
{
    // The same scheme reversed: the first area with a clear counted flag turns this false and ends
    // the walk.
    bool all = true;
    VisitCountedFlags(*this, configuration, [&all](bool, bool areaAll) {
        all = areaAll;
        return all;
    });
    return all;
}

// Calls visit on each flag of one area in stored order, for the layout of the given version. This
// order is the format of messages and files, so changing it would make existing records read
// wrongly. New flags need a version test here and a matching change in AreaLength.
template <class Self, class Visitor>
void cUnitSceneSafesOrRecallFilter::VisitArea(Self& self, eArea area, int version, Visitor&& visit)
{
    switch (area) {
    case AREA_INPUTS:
        for (auto& s : self.mInputs) {
            for (int i = 0; i < sInputSceneSafeRecallFilter::kFixedFlags; ++i)
                visit(s.mFlags[i]);
            // The array keeps each kind of zone flag in a run of its own, but the stored form
            // groups them by zone: the three flags of zone 0, then the three of zone 1. Zone 2
            // therefore takes bytes 6 to 8 after the input's fixed flags.
            for (int z = 0; z < kMixes; ++z) {
                visit(s.mFlags[sInputSceneSafeRecallFilter::XPOINT_TO_ZONE + z]);
                visit(s.mFlags[sInputSceneSafeRecallFilter::ON_IN_ZONE + z]);
                visit(s.mFlags[sInputSceneSafeRecallFilter::MUTE_IN_ZONE + z]);
            }
        }
        break;
    case AREA_MIXES:
        for (auto& s : self.mMixes) {
            for (int i = 0; i < sMixSceneSafeRecallFilter::kFixedFlags; ++i)
                visit(s.mFlags[i]);
            for (int z = 0; z < kMixes; ++z) {
                visit(s.mFlags[sMixSceneSafeRecallFilter::SEND_TO_ZONE + z]);
                visit(s.mFlags[sMixSceneSafeRecallFilter::ON_IN_ZONE + z]);
                visit(s.mFlags[sMixSceneSafeRecallFilter::MUTE_IN_ZONE + z]);
            }
            // Version 1 has no AEC flags. They come last within each mix, so without them the next
            // mix simply starts earlier.
            if (version >= 2) {
                for (int a = 0; a < sMixSceneSafeRecallFilter::kAECChannels; ++a) {
                    visit(s.mFlags[sMixSceneSafeRecallFilter::SEND_TO_AEC + a]);
                    visit(s.mFlags[sMixSceneSafeRecallFilter::ON_IN_AEC + a]);
                    visit(s.mFlags[sMixSceneSafeRecallFilter::MUTE_IN_AEC + a]);
                }
            }
        }
        break;
    case AREA_GROUPS:
        for (auto& s : self.mGroups)
            VisitBlock(s, visit);
        break;
    case AREA_UNIT_MIC_PRES:
        for (auto& s : self.mUnitMicPres)
            VisitBlock(s, visit);
        break;
    case AREA_MIROBUS_PRES:
        for (auto& s : self.mMirobusPres)
            VisitBlock(s, visit);
        break;
    case AREA_PORTB_PRES:
        for (auto& s : self.mPortBPres)
            VisitBlock(s, visit);
        break;
    case AREA_IP_CONTROLLERS:
        VisitBlock(self.mIPControllers, visit);
        break;
    case AREA_GPIO_CONTROLLERS:
        for (auto& s : self.mGPIOControllers)
            VisitBlock(s, visit);
        break;
    case AREA_CHANNEL_MAPPER:
        VisitBlock(self.mChannelMapper, visit);
        break;
    case AREA_OTHER:
        for (int i = 0; i < sOtherSceneSafeRecallFilter::kFixedFlags; ++i) {
            // Skipping the visit keeps the older layouts one byte shorter; visiting this flag for
            // them would shift the flags that follow.
            if (i == sOtherSceneSafeRecallFilter::FRONT_PANEL_BRIGHTNESS && version < 3)
                continue;
            visit(self.mOther.mFlags[i]);
        }
        // Switch and LED flags alternate by button. Together with the brightness flag they are the
        // 17 bytes by which version 3 exceeds version 2 in kFileLengths (33140 - 33123).
        if (version >= 3) {
            for (int b = 0; b < sOtherSceneSafeRecallFilter::kButtons; ++b) {
                visit(self.mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_SWITCH + b]);
                visit(self.mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_LED + b]);
            }
        }
        break;
    case AREA_ANC:
        VisitBlock(self.mANC, visit);
        break;
    case AREA_EXPANDER:
        if (version >= 2)
            VisitBlock(self.mExpander, visit);
        break;
    case AREA_COUNT:
        break;
    }
}

// Runs the areas in the order of their eArea values, which makes those values part of the format
// too. The visitor is passed on as an lvalue and not forwarded, because the same object has to
// serve one area after another.
template <class Self, class Visitor>
void cUnitSceneSafesOrRecallFilter::VisitAll(Self& self, int version, Visitor&& visit)
{
    for (int a = 0; a < AREA_COUNT; ++a)
        VisitArea(self, static_cast<eArea>(a), version, visit);
}

// Must equal the number of visits VisitArea makes for the same area and version, because ReadArea
// checks the message against this number and both directions advance the offset by it. A mismatch
// would let one area run into the next.
int cUnitSceneSafesOrRecallFilter::AreaLength(eArea area, int version)
{
    switch (area) {
    case AREA_INPUTS:
        return kInputs * sInputSceneSafeRecallFilter::kFlagCount;
    case AREA_MIXES:
        return kMixes * (version >= 2 ? sMixSceneSafeRecallFilter::kFlagCount
                                      : sMixSceneSafeRecallFilter::kFlagCount - 3 * sMixSceneSafeRecallFilter::kAECChannels);
    case AREA_GROUPS:
        return kGroups * sGroupSceneSafeRecallFilter::kFlagCount;
    case AREA_UNIT_MIC_PRES:
        return kUnitMicPres;
    case AREA_MIROBUS_PRES:
        return kMirobusPres;
    case AREA_PORTB_PRES:
        return kPortBPres;
    case AREA_IP_CONTROLLERS:
        return sIPControllersSceneSafeRecallFilter::kFlagCount;
    case AREA_GPIO_CONTROLLERS:
        return kGPIOControllers * sGPIOControllerSceneSafeRecallFilter::kFlagCount;
    case AREA_CHANNEL_MAPPER:
        return sChannelMapperSceneSafeRecallFilter::kFlagCount;
    case AREA_OTHER:
        // The one taken off for older versions is the brightness flag, which VisitArea passes
        // over.
        return version >= 3 ? sOtherSceneSafeRecallFilter::kFlagCount
                            : sOtherSceneSafeRecallFilter::kFixedFlags - 1;
    case AREA_ANC:
        return sANCSceneSafeRecallFilter::kFlagCount;
    case AREA_EXPANDER:
        return version >= 2 ? sExpanderControlSceneSafeRecallFilter::kFlagCount : 0;
    case AREA_COUNT:
        break;
    }
    return 0;
}

// Does no bounds check: callers must have tested HasBytes for the area, or the writes could pass
// the end of the message buffer.
void cUnitSceneSafesOrRecallFilter::WriteArea(eArea area, cTWNetMessage& message, int& offset) const
{
    UBYTE* out = message.GetDataBuffer() + offset;
    VisitArea(*this, area, kFileVersion, [&out](bool const& f) { *out++ = BoolToUBYTE(f); });
    offset += AreaLength(area, kFileVersion);
}

bool cUnitSceneSafesOrRecallFilter::ReadArea(eArea area, cTWNetMessage& message, int& offset)
{
    int const length = AreaLength(area, kFileVersion);
    // Tested before a flag is touched, so an area that does not fit leaves both the filter and the
    // offset unchanged.
    if (!message.HasBytes(offset, length)) {
        TRACE_ERR("Recall filter area %d does not fit in the message (offset %d, %d bytes needed, length %d)",
                  static_cast<int>(area), offset, length, message.GetLength());
        return false;
    }
    UBYTE const* in = message.GetDataBuffer() + offset;
    VisitArea(*this, area, kFileVersion, [&in](bool& f) { f = UBYTEToBool(*in++); });
    offset += length;
    return true;
}

void cUnitSceneSafesOrRecallFilter::AddSceneSafesOrRecallFilterToTWNetMessage(cTWNetMessage& message, int& offset) const
{
    // One test for the whole block means that either all areas are written or none. It covers the
    // unchecked WriteArea calls only as long as kMessageLength is not less than the sum of the
    // area lengths for kFileVersion.
    if (!message.HasBytes(offset, kMessageLength)) {
        TRACE_ERR("Recall filter does not fit in the message (offset %d, length %d)", offset, message.GetLength());
        return;
    }
    for (int a = 0; a < AREA_COUNT; ++a)
        WriteArea(static_cast<eArea>(a), message, offset);
}

bool cUnitSceneSafesOrRecallFilter::GetSceneSafesOrRecallFilterFromTWNetMessage(cTWNetMessage& message, int& offset)
{
    if (!message.HasBytes(offset, kMessageLength)) {
        TRACE_ERR("Recall filter message too short (offset %d, %d bytes needed, length %d)", offset, kMessageLength,
                  message.GetLength());
        return false;
    }
    // The results are not looked at, since the test above already covers the full block; offset
    // runs on from area to area.
    for (int a = 0; a < AREA_COUNT; ++a)
        ReadArea(static_cast<eArea>(a), message, offset);
    return true;
}

// Makes the two member functions for one area. The writer tests the length itself because
// WriteArea does not, and returns with offset unmoved when the area does not fit. The reader
// relies on the test in ReadArea. A message that carries several areas has to be read in the order
// in which it was written.
#define ZRX_FILTER_AREA(Writer, Reader, Area)                                                         \
    void cUnitSceneSafesOrRecallFilter::Writer(cTWNetMessage& message, int& offset) const             \
    {                                                                                                  \
        if (!message.HasBytes(offset, AreaLength(Area, kFileVersion))) {                               \
            TRACE_ERR("Recall filter area %d does not fit in the message (offset %d, length %d)",      \
                      static_cast<int>(Area), offset, message.GetLength());                            \
            return;                                                                                    \
        }                                                                                              \
        WriteArea(Area, message, offset);                                                              \
    }                                                                                                  \
    bool cUnitSceneSafesOrRecallFilter::Reader(cTWNetMessage& message, int& offset)                    \
    {                                                                                                  \
        return ReadArea(Area, message, offset);                                                        \
    }

// There is one use for each area, so a new eArea value needs one here besides its cases in
// VisitArea and AreaLength.
ZRX_FILTER_AREA(AddInputSceneSafesOrRecallFilterToTWNetMessage, GetInputSceneSafesOrRecallFilterFromTWNetMessage,
                AREA_INPUTS)
ZRX_FILTER_AREA(AddMixSceneSafesOrRecallFilterToTWNetMessage, GetMixSceneSafesOrRecallFilterFromTWNetMessage,
                AREA_MIXES)
ZRX_FILTER_AREA(AddGroupSceneSafesOrRecallFilterToTWNetMessage, GetGroupSceneSafesOrRecallFilterFromTWNetMessage,
                AREA_GROUPS)
ZRX_FILTER_AREA(AddUnitMicPreSceneSafesOrRecallFilterToTWNetMessage,
                GetUnitMicPreSceneSafesOrRecallFilterFromTWNetMessage, AREA_UNIT_MIC_PRES)
ZRX_FILTER_AREA(AddMirobusIOSceneSafesOrRecallFilterToTWNetMessage,
                GetMirobusIOSceneSafesOrRecallFilterFromTWNetMessage, AREA_MIROBUS_PRES)
ZRX_FILTER_AREA(AddPortBIOSceneSafesOrRecallFilterToTWNetMessage, GetPortBIOSceneSafesOrRecallFilterFromTWNetMessage,
                AREA_PORTB_PRES)
ZRX_FILTER_AREA(AddIPControllerSceneSafesOrRecallFilterToTWNetMessage,
                GetIPControllerSceneSafesOrRecallFilterFromTWNetMessage, AREA_IP_CONTROLLERS)
ZRX_FILTER_AREA(AddGPIOControllerSceneSafesOrRecallFilterToTWNetMessage,
                GetGPIOControllerSceneSafesOrRecallFilterFromTWNetMessage, AREA_GPIO_CONTROLLERS)
ZRX_FILTER_AREA(AddChannelMapperSceneSafesOrRecallFilterToTWNetMessage,
                GetChannelMapperSceneSafesOrRecallFilterFromTWNetMessage, AREA_CHANNEL_MAPPER)
ZRX_FILTER_AREA(AddOtherSceneSafesOrRecallFilterToTWNetMessage, GetOtherSceneSafesOrRecallFilterFromTWNetMessage,
                AREA_OTHER)
ZRX_FILTER_AREA(AddANCSceneSafesOrRecallFilterToTWNetMessage, GetANCSceneSafesOrRecallFilterFromTWNetMessage,
                AREA_ANC)
ZRX_FILTER_AREA(AddExpanderModuleSceneSafesOrRecallFilterToTWNetMessage,
                GetExpanderModuleSceneSafesOrRecallFilterFromTWNetMessage, AREA_EXPANDER)

#undef ZRX_FILTER_AREA

bool cUnitSceneSafesOrRecallFilter::WriteFileRecord(QIODevice& device) const
{
    char const version = static_cast<char>(kFileVersion);
    bool ok = device.write(&version, 1) == 1;
    // The table length includes the sentinel, so the visits must fill exactly one byte less: 33140
    // bytes in version 3 are 33139 flags, after which out stands on the last byte. More visits
    // than that would write past the block, so new flags need a new table entry.
    QByteArray block(kFileLengths[kFileVersion], '\0');
    char* out = block.data();
    VisitAll(*this, kFileVersion, [&out](bool const& f) { *out++ = static_cast<char>(BoolToUBYTE(f)); });
    *out = static_cast<char>(kFileSentinel);
    ok = device.write(block) == block.size() && ok;
    return ok;
}

bool cUnitSceneSafesOrRecallFilter::ReadFileRecord(QIODevice& device)
{
    char versionByte = 0;
    if (device.read(&versionByte, 1) != 1) {
        TRACE_ERR("Truncated SceneSafesOrRecallFilter (Expected %d, got %d)", 1, 0);
        return false;
    }
    // Going through UBYTE keeps a byte above 127 from turning negative where char is signed. The
    // range test then guards the table index and refuses 0, whose entry is only a filler.
    int const version = static_cast<UBYTE>(versionByte);
    if (version < 1 || version > 3) {
        TRACE_ERR("Unknown scene safes version: %d", version);
        return false;
    }
    int const expected = kFileLengths[version];
    QByteArray const bytes = device.read(expected);
    // The record is read in full before a flag changes, so a truncated one leaves the filter as it
    // was.
    if (bytes.size() < expected) {
        TRACE_ERR("Truncated SceneSafesOrRecallFilter (Expected %d, got %d)", expected, bytes.size());
        return false;
    }
    // Parts the older versions lack are set; so is the front-panel brightness, which no
    // older version carries.
    if (version < 3) {
        for (int b = 0; b < sOtherSceneSafeRecallFilter::kButtons; ++b) {
            mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_SWITCH + b] = true;
            mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_LED + b] = true;
        }
        mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_BRIGHTNESS] = true;
    }
    // A version 1 record passes through both blocks, as it lacks the additions of version 2 and of
    // version 3.
    if (version < 2) {
        for (auto& s : mMixes)
            for (int i = sMixSceneSafeRecallFilter::SEND_TO_AEC; i < sMixSceneSafeRecallFilter::kFlagCount; ++i)
                s.mFlags[i] = true;
        mExpander.Reset();
    }
    UBYTE const* in = reinterpret_cast<UBYTE const*>(bytes.constData());
    // Visits just the flags that this version holds, so the values set above survive. A version 2
    // record gives 33122 flags and has its sentinel at index 33122.
    VisitAll(*this, version, [&in](bool& f) { f = UBYTEToBool(*in++); });
    UBYTE const sentinel = static_cast<UBYTE>(bytes[expected - 1]);
    if (sentinel != kFileSentinel) {
        TRACE_ERR("Unexpected safes sentinel = %d", sentinel);
        return false;
    }
    return true;
}

// VisitAll handles one object at a time, so both sides are laid out first and compared afterwards.
// Flags that the any and all tests leave out for the configuration still count here.
bool cUnitSceneSafesOrRecallFilter::operator==(cUnitSceneSafesOrRecallFilter const& other) const
{
    // Both blocks in message form, compared byte by byte.
    QByteArray a(kMessageLength, '\0');
    QByteArray b(kMessageLength, '\0');
    char* pa = a.data();
    char* pb = b.data();
    VisitAll(*this, kFileVersion, [&pa](bool const& f) { *pa++ = f ? 1 : 0; });
    VisitAll(other, kFileVersion, [&pb](bool const& f) { *pb++ = f ? 1 : 0; });
    return a == b;
}

QIODevice& operator<<(QIODevice& device, cUnitSceneSafesOrRecallFilter const& filter)
{
    // WriteFileRecord traces nothing itself, so a failure is reported here. ReadFileRecord traces
    // each of its failures, so the reading operator below has nothing to add.
    if (!filter.WriteFileRecord(device))
        TRACE_ERR("Could not write the recall filter: %s", device.errorString().toLocal8Bit().constData());
    return device;
}

QIODevice& operator>>(QIODevice& device, cUnitSceneSafesOrRecallFilter& filter)
{
    filter.ReadFileRecord(device);
    return device;
}
