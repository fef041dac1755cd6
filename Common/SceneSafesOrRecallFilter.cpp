#include "SceneSafesOrRecallFilter.h"
#include "MixerConfiguration.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <QByteArray>
#include <QIODevice>

namespace {
// Bytes after the version byte, sentinel included, per file version (index = version).
constexpr int kFileLengths[] = {0, 26915, 33123, 33140};

template <int N>
void Collect(sSceneSafeRecallFlags<N>& s, std::vector<bool*>& out)
{
    for (int i = 0; i < N; ++i)
        out.push_back(&s.mFlags[i]);
}
} // namespace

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
    for (int i = 0; i < cUnitSceneSafesOrRecallFilter::kInputs; ++i) {
        bool const stereo = configuration.IsInputStereoPair(i / 2);
        if (stereo && (i & 1))
            continue;
        if (!visit(f.mInputs[i].AreAnyFiltersSet(stereo), f.mInputs[i].AreAllFiltersSet(stereo)))
            return;
    }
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
    bool any = false;
    VisitCountedFlags(*this, configuration, [&any](bool areaAny, bool) {
        any = areaAny;
        return !any;
    });
    return any;
}

bool cUnitSceneSafesOrRecallFilter::AreAllFiltersSet(cMixerConfigurationBase& configuration)
{
    bool all = true;
    VisitCountedFlags(*this, configuration, [&all](bool, bool areaAll) {
        all = areaAll;
        return all;
    });
    return all;
}

void cUnitSceneSafesOrRecallFilter::CollectArea(eArea area, int version, std::vector<bool*>& out)
{
    switch (area) {
    case AREA_INPUTS:
        for (auto& s : mInputs) {
            for (int i = 0; i < sInputSceneSafeRecallFilter::kFixedFlags; ++i)
                out.push_back(&s.mFlags[i]);
            for (int z = 0; z < kMixes; ++z) {
                out.push_back(&s.XPoint(z));
                out.push_back(&s.OnInZone(z));
                out.push_back(&s.MuteInZone(z));
            }
        }
        break;
    case AREA_MIXES:
        for (auto& s : mMixes) {
            for (int i = 0; i < sMixSceneSafeRecallFilter::kFixedFlags; ++i)
                out.push_back(&s.mFlags[i]);
            for (int z = 0; z < kMixes; ++z) {
                out.push_back(&s.mFlags[sMixSceneSafeRecallFilter::SEND_TO_ZONE + z]);
                out.push_back(&s.mFlags[sMixSceneSafeRecallFilter::ON_IN_ZONE + z]);
                out.push_back(&s.mFlags[sMixSceneSafeRecallFilter::MUTE_IN_ZONE + z]);
            }
            if (version >= 2) {
                for (int a = 0; a < sMixSceneSafeRecallFilter::kAECChannels; ++a) {
                    out.push_back(&s.mFlags[sMixSceneSafeRecallFilter::SEND_TO_AEC + a]);
                    out.push_back(&s.mFlags[sMixSceneSafeRecallFilter::ON_IN_AEC + a]);
                    out.push_back(&s.mFlags[sMixSceneSafeRecallFilter::MUTE_IN_AEC + a]);
                }
            }
        }
        break;
    case AREA_GROUPS:
        for (auto& s : mGroups)
            Collect(s, out);
        break;
    case AREA_UNIT_MIC_PRES:
        for (auto& s : mUnitMicPres)
            Collect(s, out);
        break;
    case AREA_MIROBUS_PRES:
        for (auto& s : mMirobusPres)
            Collect(s, out);
        break;
    case AREA_PORTB_PRES:
        for (auto& s : mPortBPres)
            Collect(s, out);
        break;
    case AREA_IP_CONTROLLERS:
        Collect(mIPControllers, out);
        break;
    case AREA_GPIO_CONTROLLERS:
        for (auto& s : mGPIOControllers)
            Collect(s, out);
        break;
    case AREA_CHANNEL_MAPPER:
        Collect(mChannelMapper, out);
        break;
    case AREA_OTHER:
        for (int i = 0; i < sOtherSceneSafeRecallFilter::kFixedFlags; ++i) {
            if (i == sOtherSceneSafeRecallFilter::FRONT_PANEL_BRIGHTNESS && version < 3)
                continue;
            out.push_back(&mOther.mFlags[i]);
        }
        if (version >= 3) {
            for (int b = 0; b < sOtherSceneSafeRecallFilter::kButtons; ++b) {
                out.push_back(&mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_SWITCH + b]);
                out.push_back(&mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_LED + b]);
            }
        }
        break;
    case AREA_ANC:
        Collect(mANC, out);
        break;
    case AREA_EXPANDER:
        if (version >= 2)
            Collect(mExpander, out);
        break;
    case AREA_COUNT:
        break;
    }
}

void cUnitSceneSafesOrRecallFilter::CollectAll(int version, std::vector<bool*>& out)
{
    out.reserve(kMessageLength);
    for (int a = 0; a < AREA_COUNT; ++a)
        CollectArea(static_cast<eArea>(a), version, out);
}

void cUnitSceneSafesOrRecallFilter::WriteArea(eArea area, cTWNetMessage& message, int& offset) const
{
    std::vector<bool*> flags;
    const_cast<cUnitSceneSafesOrRecallFilter*>(this)->CollectArea(area, kFileVersion, flags);
    for (bool* f : flags)
        message.SetDataBufferUBYTE(BoolToUBYTE(*f), offset++);
}

bool cUnitSceneSafesOrRecallFilter::ReadArea(eArea area, cTWNetMessage& message, int& offset)
{
    std::vector<bool*> flags;
    CollectArea(area, kFileVersion, flags);
    if (!message.HasBytes(offset, static_cast<int>(flags.size()))) {
        TRACE_ERR("Recall filter area %d does not fit in the message (offset %d, %d bytes needed, length %d)",
                  static_cast<int>(area), offset, static_cast<int>(flags.size()), message.GetLength());
        return false;
    }
    for (bool* f : flags)
        *f = UBYTEToBool(message.GetDataBufferUBYTE(offset++));
    return true;
}

void cUnitSceneSafesOrRecallFilter::AddSceneSafesOrRecallFilterToTWNetMessage(cTWNetMessage& message, int& offset) const
{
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
    for (int a = 0; a < AREA_COUNT; ++a)
        ReadArea(static_cast<eArea>(a), message, offset);
    return true;
}

#define ZRX_FILTER_AREA(Writer, Reader, Area)                                                         \
    void cUnitSceneSafesOrRecallFilter::Writer(cTWNetMessage& message, int& offset) const             \
    {                                                                                                  \
        std::vector<bool*> flags;                                                                      \
        const_cast<cUnitSceneSafesOrRecallFilter*>(this)->CollectArea(Area, kFileVersion, flags);      \
        if (!message.HasBytes(offset, static_cast<int>(flags.size()))) {                               \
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
    std::vector<bool*> flags;
    const_cast<cUnitSceneSafesOrRecallFilter*>(this)->CollectAll(kFileVersion, flags);
    char const version = static_cast<char>(kFileVersion);
    bool ok = device.write(&version, 1) == 1;
    QByteArray block(static_cast<int>(flags.size()) + 1, '\0');
    for (size_t i = 0; i < flags.size(); ++i)
        block[static_cast<int>(i)] = static_cast<char>(BoolToUBYTE(*flags[i]));
    block[block.size() - 1] = static_cast<char>(kFileSentinel);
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
    int const version = static_cast<UBYTE>(versionByte);
    if (version < 1 || version > 3) {
        TRACE_ERR("Unknown scene safes version: %d", version);
        return false;
    }
    int const expected = kFileLengths[version];
    QByteArray const bytes = device.read(expected);
    if (bytes.size() < expected) {
        TRACE_ERR("Truncated SceneSafesOrRecallFilter (Expected %d, got %d)", expected, bytes.size());
        return false;
    }
    std::vector<bool*> flags;
    CollectAll(version, flags);
    // Parts the older versions lack are set; so is the front-panel brightness, which no
    // older version carries.
    if (version < 3) {
        for (int b = 0; b < sOtherSceneSafeRecallFilter::kButtons; ++b) {
            mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_SWITCH + b] = true;
            mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_LED + b] = true;
        }
        mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_BRIGHTNESS] = true;
    }
    if (version < 2) {
        for (auto& s : mMixes)
            for (int i = sMixSceneSafeRecallFilter::SEND_TO_AEC; i < sMixSceneSafeRecallFilter::kFlagCount; ++i)
                s.mFlags[i] = true;
        mExpander.Reset();
    }
    for (size_t i = 0; i < flags.size(); ++i)
        *flags[i] = UBYTEToBool(static_cast<UBYTE>(bytes[static_cast<int>(i)]));
    UBYTE const sentinel = static_cast<UBYTE>(bytes[static_cast<int>(flags.size())]);
    if (sentinel != kFileSentinel) {
        TRACE_ERR("Unexpected safes sentinel = %d", sentinel);
        return false;
    }
    return true;
}

bool cUnitSceneSafesOrRecallFilter::operator==(cUnitSceneSafesOrRecallFilter const& other) const
{
    std::vector<bool*> a;
    std::vector<bool*> b;
    const_cast<cUnitSceneSafesOrRecallFilter*>(this)->CollectAll(kFileVersion, a);
    const_cast<cUnitSceneSafesOrRecallFilter&>(other).CollectAll(kFileVersion, b);
    for (size_t i = 0; i < a.size(); ++i)
        if (*a[i] != *b[i])
            return false;
    return true;
}

QIODevice& operator<<(QIODevice& device, cUnitSceneSafesOrRecallFilter const& filter)
{
    if (!filter.WriteFileRecord(device))
        TRACE_ERR("Could not write the recall filter: %s", device.errorString().toLocal8Bit().constData());
    return device;
}

QIODevice& operator>>(QIODevice& device, cUnitSceneSafesOrRecallFilter& filter)
{
    filter.ReadFileRecord(device);
    return device;
}
