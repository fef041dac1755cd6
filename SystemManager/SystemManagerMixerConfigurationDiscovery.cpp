/*
 * Keeps a local copy of a mixer unit's stereo pairs, zone count and crossover ways, and exchanges
 * them with the unit as lists of bytes. The setters check a request and send it through one hub,
 * but leave the local copy alone. The copy changes only when a report arrives through the other
 * hub; the owner is then told and reads the new state back. Each zone report also rebuilds the
 * tables that link crossover ways to mixes, so those lookups find nothing before the first one.
 * Saving writes the copy to a file, and restoring sends the file's content through the same
 * setters.
 */
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"

#include "Common/MixerConfiguration.h"
#include "Common/MixerConfigurationFile.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <QFile>

namespace {

// The zone setup travels as one list: the zone count, one number of ways per mix, one stereo flag
// per pair, and a closing byte for the restore flag.
constexpr UWORD ZONES_PARAM = MIXER_CONFIGURATION_ZONES_METHOD;    // 4096
constexpr UWORD INPUTS_PARAM = MIXER_CONFIGURATION_INPUTS_METHOD;  // 4097

bool InRange(int index, int count) { return index >= 0 && index < count; }

} // namespace

cMixerConfigurationHubOwner::~cMixerConfigurationHubOwner() = default;

// The owner is kept by reference and called on every report, so it must outlive the connections
// made here. Both counts are limited to 255, which lets WriteConfig cast them to a byte without
// loss.
cSystemManagerMixerConfigurationDiscovery::cSystemManagerMixerConfigurationDiscovery(cMixerConfigurationHubOwner& owner)
    : QObject(nullptr),
      mOwner(owner),
      mInputs(qBound(0, owner.MixerHubNumberOfInputs(), 255)),
      mMixes(qBound(0, owner.MixerHubNumberOfMixes(), 255))
{
    // A named array, because the pointer from constData must stay valid until both hubs are
    // constructed.
    QByteArray const target = mOwner.MixerHubUnitObjectPath(MIXER_CONFIGURATION_OBJECT_NAME).toLatin1();
    cSyscallMessagesPollLocker lock;
    mReceiveHub = new cParamHub(RECEIVE_HUB_NAME, target.constData(), NUMBER_OF_HUB_PARAMETERS);
    mSendHub = new cParamHub(SEND_HUB_NAME, target.constData(), NUMBER_OF_HUB_PARAMETERS);

    mReceiveInputs = mReceiveHub->MultiUBYTEDriverForParam(INPUTS_PARAM, mInputs / 2);
    if (mReceiveInputs)
        connect(mReceiveInputs, &cParamHubMultiValDriver::valueChanged, this,
                &cSystemManagerMixerConfigurationDiscovery::InputStereoPairsChangedSlot);
    mSendInputs = mSendHub->MultiUBYTEDriverForParam(INPUTS_PARAM, mInputs / 2);

    // The lists get their full length here, as the report handlers and setters index and compare
    // them without resizing.
    for (int z = 0; z < mMixes; ++z)
        mXOverWays << 0;
    for (int p = 0; p < mMixes / 2; ++p)
        mZoneStereo << false;
    for (int p = 0; p < mInputs / 2; ++p)
        mInputStereo << false;

    // One count, the ways, the flags and the closing byte: with 8 mixes that is 1 + 8 + 4 + 1 =
    // 14.
    int const zonesLength = mMixes + mMixes / 2 + 2;
    mReceiveZones = mReceiveHub->MultiUBYTEDriverForParam(ZONES_PARAM, zonesLength);
    if (mReceiveZones)
        connect(mReceiveZones, &cParamHubMultiValDriver::valueChanged, this,
                &cSystemManagerMixerConfigurationDiscovery::NumberOfZonesAndZoneStereosAndZoneXOversChangedSlot);
    mSendZones = mSendHub->MultiUBYTEDriverForParam(ZONES_PARAM, zonesLength);
}

cSystemManagerMixerConfigurationDiscovery::~cSystemManagerMixerConfigurationDiscovery()
{
    UnregisterAndDeleteLater();
}

void cSystemManagerMixerConfigurationDiscovery::UnregisterAndDeleteLater()
{
    // Disconnected before the hubs go, so a late value change cannot reach this object.
    if (mReceiveInputs)
        disconnect(mReceiveInputs, nullptr, this, nullptr);
    if (mReceiveZones)
        disconnect(mReceiveZones, nullptr, this, nullptr);
    // With the drivers null, the report slots return at once and the setters send nothing. It also
    // makes a second call harmless, which matters because the destructor calls this again.
    mReceiveInputs = mSendInputs = mReceiveZones = mSendZones = nullptr;
    if (mReceiveHub)
        mReceiveHub->UnregisterAndDeleteLater();
    if (mSendHub)
        mSendHub->UnregisterAndDeleteLater();
    mReceiveHub = mSendHub = nullptr;
}

// ---- queries

bool cSystemManagerMixerConfigurationDiscovery::IsInputStereoPair(int pair) const
{
    if (!InRange(pair, mInputStereo.size())) {
        TRACE_ERR("Input pair %d out of range (%d pairs)", pair, mInputStereo.size());
        return false;
    }
    return mInputStereo[pair];
}

bool cSystemManagerMixerConfigurationDiscovery::IsZoneStereoPair(int pair) const
{
    if (!InRange(pair, mZoneStereo.size())) {
        TRACE_ERR("Zone pair %d out of range (%d pairs)", pair, mZoneStereo.size());
        return false;
    }
    return mZoneStereo[pair];
}

bool cSystemManagerMixerConfigurationDiscovery::IsInputStereoLeft(int input) const
{
    // The parity test comes first, so asking about an odd input neither looks up a pair nor logs
    // anything. Input 6 asks for pair 3.
    return input % 2 == 0 && IsInputStereoPair(input / 2);
}

bool cSystemManagerMixerConfigurationDiscovery::IsZoneStereoLeft(int zone) const
{
    return zone % 2 == 0 && IsZoneStereoPair(zone / 2);
}

bool cSystemManagerMixerConfigurationDiscovery::IsInputStereoRight(int input) const
{
    // In C++ a negative odd number leaves a remainder of -1, so it fails this test and the answer
    // is false.
    return input % 2 == 1 && IsInputStereoPair(input / 2);
}

bool cSystemManagerMixerConfigurationDiscovery::IsZoneStereoRight(int zone) const
{
    return zone % 2 == 1 && IsZoneStereoPair(zone / 2);
}

int cSystemManagerMixerConfigurationDiscovery::GetZoneXOvers(int zone) const
{
    if (!InRange(zone, mXOverWays.size())) {
        TRACE_ERR("Zone %d out of range (%d zones)", zone, mXOverWays.size());
        return 0;
    }
    return mXOverWays[zone];
}

int cSystemManagerMixerConfigurationDiscovery::GetMixNumberForXOver(int zone, int way) const
{
    // The table of first mixes is empty until the first zone report, so an early call ends here
    // with the "no mix" value.
    if (!InRange(zone, mXOverWays.size()) || !InRange(zone, mFirstXOverMix.size()) || way < 0) {
        TRACE_ERR("No crossover mix for zone %d way %d", zone, way);
        return mMixes;
    }
    int const ways = mXOverWays[zone];
    if (ways != 0 && way < ways) {
        // With 8 mixes and 3 zones of 2, 0 and 3 ways, zone 2 starts at mix 5, so its way 1 is mix
        // 6. A result past the last mix is turned into the mix count.
        int const mix = mFirstXOverMix[zone] + way;
        return mix >= mMixes ? mMixes : mix;
    }
    return mMixes;
}

bool cSystemManagerMixerConfigurationDiscovery::isZoneXOverWay(int mix, int* zone, int* way) const
{
    if (!InRange(mix, mZoneOfMix.size()) || !InRange(mix, mWayOfMix.size())) {
        TRACE_ERR("Mix %d out of range (%d mixes known)", mix, mZoneOfMix.size());
        return false;
    }
    // A negative entry marks a mix that serves no crossover way, such as a zone's own mix or a
    // spare one. The output arguments are then left untouched, and either may be null.
    if (mZoneOfMix[mix] < 0)
        return false;
    if (zone)
        *zone = mZoneOfMix[mix];
    if (way)
        *way = mWayOfMix[mix];
    return true;
}

int cSystemManagerMixerConfigurationDiscovery::MixChannelsUsed(int zones, QList<int> ways)
{
    return MixerChannelsUsed(zones, ways);
}

int cSystemManagerMixerConfigurationDiscovery::NumberOfSpareChannels() const
{
    if (mNumberOfZones < 1)
        return mMixes;
    int used = 0;
    // Each zone takes one mix for itself and one per way. On 8 mixes, two zones with 3 and 0 ways
    // use 4 + 1 = 5 and leave 3.
    for (int z = 0; z < mNumberOfZones && z < mXOverWays.size(); ++z)
        used += 1 + mXOverWays[z];
    return mMixes - used;
}

// ---- sending

void cSystemManagerMixerConfigurationDiscovery::SetInputsStereoConfig(QList<bool> flags)
{
    int const pairs = mInputs / 2;
    if (flags.size() > pairs)
        TRACE_ERR("Input stereo list of %d flags for %d pairs; the extra flags are ignored", flags.size(), pairs);
    QList<int> values;
    // The list always has one byte per pair. Pairs without a flag are sent as 0, so a short list
    // turns the remaining pairs to mono.
    for (int p = 0; p < pairs; ++p)
        values << (p < flags.size() ? BoolToUBYTE(flags[p]) : 0);
    if (mSendInputs)
        mSendInputs->setValue(values);
}

// True means that a valid configuration differing from the last report was passed on. False covers
// both a refusal and a request that changes nothing.
bool cSystemManagerMixerConfigurationDiscovery::SetZonesConfig(int zones, QList<bool> stereo, QList<int> ways,
                                                                bool restoring)
{
    int const pairs = mMixes / 2;
    if (stereo.size() < pairs || ways.size() < mMixes) {
        TRACE_ERR("Zone configuration ignored: %d stereo flags and %d ways, need %d and %d", stereo.size(),
                  ways.size(), pairs, mMixes);
        return false;
    }
    if (zones < 0 || zones > mMixes) {
        TRACE_ERR("Zone configuration ignored: %d zones on a unit of %d mixes", zones, mMixes);
        return false;
    }
    stereo = stereo.mid(0, pairs);
    ways = ways.mid(0, mMixes);
    for (int z = 0; z < mMixes; ++z) {
        // Each number of ways is sent as a single byte.
        if (ways[z] < 0 || ways[z] > 255) {
            TRACE_ERR("Zone configuration ignored: zone %d has %d crossover ways", z, ways[z]);
            return false;
        }
    }
    // The right zone of a stereo pair takes over the ways of the left one: for pair 1, entry 3
    // becomes a copy of entry 2.
    for (int p = 0; p < pairs; ++p)
        if (stereo[p])
            ways[2 * p + 1] = ways[2 * p];
    // Checked after the copying above, since the ways copied to a right zone need mixes too.
    if (MixChannelsUsed(zones, ways) > mMixes) {
        TRACE_ERR("Zone configuration ignored: %d zones and their ways need %d of %d mixes", zones,
                  MixChannelsUsed(zones, ways), mMixes);
        return false;
    }

    // Compared with the unit's last report, not with the last request, so repeating a request
    // before the unit has answered sends it again.
    bool const zonesOrWaysDiffer = zones != mNumberOfZones || ways != mXOverWays;
    if (!zonesOrWaysDiffer && stereo == mZoneStereo)
        return false;
    // Set before sending, so that the busy state is in place when the report arrives. A change of
    // stereo flags alone does not ask for it, nor does a restore.
    if (zonesOrWaysDiffer && !restoring)
        mOwner.SetZoneMixConfigChangedBusy();

    QList<int> values;
    // For 4 mixes, 3 zones, one way on the first zone and no stereo, the list is 3, 1, 0, 0, 0, 0,
    // 0, 0.
    values << zones;
    values << ways;
    for (bool flag : stereo)
        values << BoolToUBYTE(flag);
    values << BoolToUBYTE(restoring);
    if (mSendZones)
        mSendZones->setValue(values);
    return true;
}

void cSystemManagerMixerConfigurationDiscovery::SanitizeZonesConfig(int& zones, QList<bool>& stereo,
                                                                     QList<int>& ways) const
{
    SanitizeMixerZonesConfig(mMixes, zones, stereo, ways);
}

// ---- reports from the unit

void cSystemManagerMixerConfigurationDiscovery::InputStereoPairsChangedSlot()
{
    if (!mReceiveInputs)
        return;
    QList<int> const values = mReceiveInputs->value();
    int const pairs = mInputStereo.size();
    // A short report is dropped as a whole, so the flags are never updated halfway.
    if (values.size() < pairs) {
        TRACE_ERR("Input stereo report of %d bytes for %d pairs ignored", values.size(), pairs);
        return;
    }
    // Changes are collected first and announced afterwards, so the owner sees the complete new
    // state even during the first call. Unchanged pairs cause no call.
    QList<int> changed;
    for (int p = 0; p < pairs; ++p) {
        bool const stereo = UBYTEToBool(static_cast<UBYTE>(values[p]));
        if (stereo != mInputStereo[p]) {
            mInputStereo[p] = stereo;
            changed << p;
        }
    }
    for (int p : changed)
        InputStereoPairChangedSlot(p);
}

void cSystemManagerMixerConfigurationDiscovery::InputStereoPairChangedSlot(int pair)
{
    if (!InRange(pair, mInputStereo.size())) {
        TRACE_ERR("Input pair %d out of range (%d pairs)", pair, mInputStereo.size());
        return;
    }
    mOwner.InputStereoChanged(pair, mInputStereo[pair]);
}

void cSystemManagerMixerConfigurationDiscovery::NumberOfZonesAndZoneStereosAndZoneXOversChangedSlot()
{
    if (!mReceiveZones)
        return;
    QList<int> const values = mReceiveZones->value();
    int const M = mMixes;
    int const pairs = M / 2;
    if (values.size() < 1 + M + pairs + 1) {
        TRACE_ERR("Zone report of %d bytes ignored (need %d)", values.size(), 1 + M + pairs + 1);
        return;
    }
    int zones = values[0];
    // Capped because the loop over the zones below indexes lists that hold M entries.
    if (zones > M) {
        TRACE_ERR("Zone report of %d zones on a unit of %d mixes; only %d are used", zones, M, M);
        zones = M;
    }
    QList<int> const ways = values.mid(1, M);
    QList<int> const rest = values.mid(1 + M);

    int const oldZones = mNumberOfZones;
    // Has to be worked out before the copy is overwritten. A new zone count counts as changed ways
    // too, because it moves the first crossover mix.
    bool const waysChanged = zones != oldZones || ways != mXOverWays;
    mNumberOfZones = zones;
    mXOverWays = ways;

    mFirstXOverMix.clear();
    mZoneOfMix.clear();
    mWayOfMix.clear();
    mFirstXOverMix.reserve(M);
    mZoneOfMix.reserve(M);
    mWayOfMix.reserve(M);
    // Crossover mixes follow the zones' own mixes. With 3 zones of 2, 0 and 3 ways, the first
    // mixes are 3, 5 and 5.
    int running = zones;
    QList<int> working = ways;
    for (int u = 0; u < M; ++u) {
        mFirstXOverMix << running;
        // A right zone in stereo is counted with the ways of its left partner. Only the working
        // list is changed; the stored ways stay as reported.
        if (u % 2 == 1 && rest[u / 2] != 0)
            working[u] = working[u - 1];
        running += working[u];
        mZoneOfMix << -1;
        mWayOfMix << -1;
    }
    // Needs the finished table of first mixes, which GetMixNumberForXOver reads. In the example
    // above, mixes 3 and 4 belong to zone 0 and mixes 5 to 7 to zone 2.
    for (int z = 0; z < zones; ++z) {
        for (int w = 0; w < mXOverWays[z]; ++w) {
            int const m = GetMixNumberForXOver(z, w);
            if (m < M) {
                mZoneOfMix[m] = z;
                mWayOfMix[m] = w;
            }
        }
    }
    for (int p = 0; p < pairs; ++p)
        mZoneStereo[p] = UBYTEToBool(static_cast<UBYTE>(rest[p]));

    // Called only when all tables and flags are stored, since the owner reads them back. The
    // monitor point is then cleared after every accepted report, even one that changed nothing.
    mOwner.ZonesMixConfigChanged(oldZones, waysChanged);
    mOwner.ClearMonitoringPoint();
}

// ---- "Mixer.cfg"

bool cSystemManagerMixerConfigurationDiscovery::WriteConfig(QString path) const
{
    cMixerConfiguration config(static_cast<UBYTE>(mInputs), static_cast<UBYTE>(mMixes));
    config.SetNumberOfZones(static_cast<UBYTE>(qBound(0, mNumberOfZones, 255)));
    for (int p = 0; p < mInputStereo.size(); ++p)
        config.SetInputStereoPair(p, mInputStereo[p]);
    for (int p = 0; p < mZoneStereo.size(); ++p)
        config.SetZoneStereoPair(p, mZoneStereo[p]);
    for (int z = 0; z < mXOverWays.size(); ++z)
        config.SetXOverWays(z, static_cast<UBYTE>(qBound(0, mXOverWays[z], 255)));
    return WriteMixerConfigFile(path, config);   // logs its own failure
}

bool cSystemManagerMixerConfigurationDiscovery::RestoreConfig(QString path, bool& waitForUnit)
{
    sMixerConfigFileContents contents;
    if (!ReadMixerConfigFile(path, contents))
        return false;   // logged by the reader: "Unable to open path for config restore ..."
    // The pairs are cut to this unit's size first, so a file with more of them causes no error in
    // the trace.
    SetInputsStereoConfig(contents.inputPairs.mid(0, mInputs / 2));
    int zones = contents.zones;
    // Adjusted to this unit's mixes before sending, because SetZonesConfig refuses lists that are
    // too short or need too many mixes.
    SanitizeZonesConfig(zones, contents.zonePairs, contents.ways);
    // Waiting makes sense only if something was sent. If the unit already has this configuration,
    // the result is false and the restore need not wait for a report.
    waitForUnit = SetZonesConfig(zones, contents.zonePairs, contents.ways, true);
    // Says that the file could be read, not that the unit has taken over the configuration.
    return true;
}
