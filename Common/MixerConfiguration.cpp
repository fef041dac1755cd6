/*
 * Keeps a mixer's layout (number of zones, stereo pairs of inputs and zones, ways of each zone),
 * checks whether it fits the available mixes and carries it in two messages. The base class does
 * all its work through pointers to cells that a derived class supplies. One derived class simply
 * owns its cells; the other also links itself to a unit's configuration object and, as reports
 * arrive, stores what differs and calls a change handler for it. Message offsets follow from the
 * maximum sizes, so sender and receiver must be built with the same ones.
 */
#include "MixerConfiguration.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <algorithm>
#include <cstring>
#include <string>

cMixerConfigurationBase::cMixerConfigurationBase(UBYTE maxInputs, UBYTE maxMixes)
    : mMaxInputs(maxInputs), mMaxMixes(maxMixes)
{
}

// The cells are not freed here; the derived class that allocated them does that.
cMixerConfigurationBase::~cMixerConfigurationBase() = default;

cMixerConfigurationBase& cMixerConfigurationBase::operator=(cMixerConfigurationBase const& source)
{
    if (&source == this)
        return *this;
    // Values are copied one by one and never the pointers, so both objects keep their own cells.
    // The maximums stay as they are: entries this object has no room for are dropped, and ways
    // beyond the source's maximum read as 0.
    SetNumberOfZones(source.GetNumberOfZones());
    for (int p = 0; p < NumberOfInputPairs(); ++p)
        SetInputStereoPair(p, source.IsInputStereoPair(p));
    for (int p = 0; p < NumberOfZonePairs(); ++p)
        SetZoneStereoPair(p, source.IsZoneStereoPair(p));
    for (int z = 0; z < mMaxMixes; ++z)
        SetXOverWays(z, source.GetXOverWays(z));
    return *this;
}

void cMixerConfigurationBase::SetNumberOfZones(UBYTE zones)
{
    // Without a cell the call does nothing; the other setters also ignore an index out of range.
    if (mNumberOfZones)
        *mNumberOfZones = zones;
}

void cMixerConfigurationBase::SetInputStereoPair(int pair, bool stereo)
{
    if (mInputStereoPairs && pair >= 0 && pair < NumberOfInputPairs())
        mInputStereoPairs[pair] = stereo ? 1 : 0;
}

void cMixerConfigurationBase::SetZoneStereoPair(int pair, bool stereo)
{
    if (mZoneStereoPairs && pair >= 0 && pair < NumberOfZonePairs())
        mZoneStereoPairs[pair] = stereo ? 1 : 0;
}

UBYTE cMixerConfigurationBase::GetXOverWays(int zone) const
{
    return (mXOverWays && zone >= 0 && zone < mMaxMixes) ? mXOverWays[zone] : 0;
}

void cMixerConfigurationBase::SetXOverWays(int zone, UBYTE ways)
{
    if (mXOverWays && zone >= 0 && zone < mMaxMixes)
        mXOverWays[zone] = ways;
}

// Zones 2p and 2p + 1 form pair p. The result is a number because callers use it both as a shift,
// to double the ways, and as the extra step over the second zone.
int cMixerConfigurationBase::ZonePairFlag(int zone) const { return IsZoneStereoPair(zone / 2) ? 1 : 0; }

bool cMixerConfigurationBase::SameConfiguration(cMixerConfigurationBase const& other) const
{
    // Equal maximums come first, so that the loops below cover the full range of both objects.
    // They also compare entries beyond the number of zones in use, so a difference there counts
    // too.
    if (mMaxInputs != other.mMaxInputs || mMaxMixes != other.mMaxMixes ||
        GetNumberOfZones() != other.GetNumberOfZones())
        return false;
    for (int p = 0; p < NumberOfInputPairs(); ++p)
        if (IsInputStereoPair(p) != other.IsInputStereoPair(p))
            return false;
    for (int p = 0; p < NumberOfZonePairs(); ++p)
        if (IsZoneStereoPair(p) != other.IsZoneStereoPair(p))
            return false;
    for (int z = 0; z < mMaxMixes; ++z)
        if (GetXOverWays(z) != other.GetXOverWays(z))
            return false;
    return true;
}

bool cMixerConfigurationBase::IsConfigValid() const
{
    int const zones = GetNumberOfZones();
    // Also keeps the free mixes, the maximum less the zones, from going negative in the final
    // comparison.
    if (zones > mMaxMixes)
        return false;
    if (zones == 0)
        return true;
    // In int: 64 mono zones of 4 ways are 256 extra mixes, which a byte would count as 0.
    int extra = 0;
    for (int z = 0; z < zones;) {
        // A stereo pair is counted at its first zone, with that zone's ways taken twice, and its
        // second zone is stepped over. With 4 zones, pair 0 stereo with 2 ways, zone 2 with 1 way
        // and zone 3 with none, extra is 4 + 1 = 5, so at least 9 mixes are needed.
        int const s = ZonePairFlag(z);
        extra += static_cast<int>(GetXOverWays(z)) << s;
        z += 1 + s;
    }
    return extra <= mMaxMixes - zones;
}

UBYTE cMixerConfigurationBase::GetMixNumberForXOver(UBYTE zone, UBYTE way) const
{
    if (zone >= mMaxMixes)
        return NO_XOVER_MIX;
    // The extra mixes follow directly after the zones' own mixes, in zone order, so the search
    // starts at the number of zones and adds the ways of everything before this zone.
    int base = GetNumberOfZones();
    for (int k = 0; k < zone;) {
        int const s = ZonePairFlag(k);
        base += static_cast<int>(GetXOverWays(k)) << s;
        k += 1 + s;
    }
    int result;
    // For the second zone of a stereo pair the loop has already added both halves, so one half is
    // taken back. With 4 zones and pair 0 stereo with 2 ways, zone 0 has mixes 4 and 5; for zone 1
    // the base is 8, and 8 - 2 gives mixes 6 and 7.
    if ((zone & 1) && ZonePairFlag(zone))
        result = base - GetXOverWays(zone - 1) + way;
    else
        result = base + way;
    // A byte result that wrapped would name a real mix; anything out of reach is "none".
    return (result < 0 || result >= NO_XOVER_MIX) ? NO_XOVER_MIX : static_cast<UBYTE>(result);
}

void cMixerConfigurationBase::WriteZonesMessage(cTWNetMessage& message, bool restore) const
{
    // Layout is the zone count, one way count for each possible mix, one flag for each zone pair,
    // then the restore flag. With 8 mixes and 4 pairs the ways are at 1 to 8, the pair flags at 9
    // to 12 and the restore flag at 13. Unused zones are written too, which keeps the offsets
    // fixed.
    message.mMethod = MIXER_CONFIGURATION_ZONES_METHOD;
    message.SetLength(ZonesMessageLength());
    int offset = 0;
    message.SetDataBufferUBYTE(GetNumberOfZones(), offset++);
    for (int z = 0; z < mMaxMixes; ++z)
        message.SetDataBufferUBYTE(GetXOverWays(z), offset++);
    for (int p = 0; p < NumberOfZonePairs(); ++p)
        message.SetDataBufferUBYTE(BoolToUBYTE(IsZoneStereoPair(p)), offset++);
    message.SetDataBufferUBYTE(BoolToUBYTE(restore), offset);
}

void cMixerConfigurationBase::WriteInputsMessage(cTWNetMessage& message) const
{
    message.mMethod = MIXER_CONFIGURATION_INPUTS_METHOD;
    message.SetLength(InputsMessageLength());
    for (int p = 0; p < NumberOfInputPairs(); ++p)
        message.SetDataBufferUBYTE(BoolToUBYTE(IsInputStereoPair(p)), p);
}

bool cMixerConfigurationBase::ReadZonesMessage(cTWNetMessage const& message)
{
    // Zones, ways and pair flags; the trailing restore flag is not needed.
    int const needed = 1 + mMaxMixes + NumberOfZonePairs();
    // Checked before anything is stored, so a short message leaves the whole configuration
    // unchanged.
    if (!message.HasBytes(0, needed)) {
        TRACE_ERR("Mixer configuration zones message too short: %d bytes, %d expected", message.GetLength(),
                  needed);
        return false;
    }
    int offset = 0;
    SetNumberOfZones(message.GetDataBufferUBYTE(offset++));
    for (int z = 0; z < mMaxMixes; ++z)
        SetXOverWays(z, message.GetDataBufferUBYTE(offset++));
    for (int p = 0; p < NumberOfZonePairs(); ++p)
        SetZoneStereoPair(p, UBYTEToBool(message.GetDataBufferUBYTE(offset++)));
    return true;
}

bool cMixerConfigurationBase::ReadInputsMessage(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, NumberOfInputPairs())) {
        TRACE_ERR("Mixer configuration inputs message too short: %d bytes, %d expected", message.GetLength(),
                  NumberOfInputPairs());
        return false;
    }
    for (int p = 0; p < NumberOfInputPairs(); ++p)
        SetInputStereoPair(p, UBYTEToBool(message.GetDataBufferUBYTE(p)));
    return true;
}

bool cMixerConfigurationBase::ZonesMessageRestoreFlag(cTWNetMessage const& message) const
{
    int const offset = 1 + mMaxMixes + NumberOfZonePairs();
    // A message that ends before the flag, which ReadZonesMessage still accepts, counts as not
    // asking for a restore.
    return message.HasBytes(offset, 1) && message.GetDataBufferUBYTE(offset) != 0;
}

// ---------------------------------------------------------------------------------------

cMixerConfiguration::cMixerConfiguration(UBYTE maxInputs, UBYTE maxMixes) : cMixerConfigurationBase(maxInputs, maxMixes)
{
    Allocate();
}

cMixerConfiguration::cMixerConfiguration(cMixerConfiguration const& source)
    : cMixerConfigurationBase(source.mMaxInputs, source.mMaxMixes)
{
    // The base is built from the maximums alone, so this object needs cells of its own before the
    // values can be copied into them.
    Allocate();
    cMixerConfigurationBase::operator=(source);
}

cMixerConfiguration::~cMixerConfiguration()
{
    delete mNumberOfZones;
    delete[] mInputStereoPairs;
    delete[] mZoneStereoPairs;
    delete[] mXOverWays;
}

void cMixerConfiguration::Allocate()
{
    // The cells start zeroed: no zones, no stereo pairs and no ways. Each array has at least one
    // element even when its maximum is 0.
    mNumberOfZones = new UBYTE(0);
    mInputStereoPairs = new UBYTE[std::max(1, NumberOfInputPairs())]();
    mZoneStereoPairs = new UBYTE[std::max(1, NumberOfZonePairs())]();
    mXOverWays = new UBYTE[std::max<int>(1, mMaxMixes)]();
}

cMixerConfiguration& cMixerConfiguration::operator=(cMixerConfigurationBase const& source)
{
    cMixerConfigurationBase::operator=(source);
    return *this;
}

// An operator taking the base type does not replace the implicit copy assignment. Without this
// one, assigning two objects of this class would copy the pointers, and both destructors would
// delete the same cells.
cMixerConfiguration& cMixerConfiguration::operator=(cMixerConfiguration const& source)
{
    cMixerConfigurationBase::operator=(source);
    return *this;
}

// ---------------------------------------------------------------------------------------

cMixerConfigurationDiscovery::cMixerConfigurationDiscovery(char const* unitPath, char const* name, UBYTE maxInputs,
                                                           UBYTE maxMixes)
    : cMixerConfigurationBase(maxInputs, maxMixes), cNetObject(name, 2)
{
    // The cells must exist before the links are requested, since the reports are compared with
    // them and stored in them.
    mNumberOfZones = new UBYTE(0);
    mInputStereoPairs = new UBYTE[std::max(1, NumberOfInputPairs())]();
    mZoneStereoPairs = new UBYTE[std::max(1, NumberOfZonePairs())]();
    mXOverWays = new UBYTE[std::max<int>(1, mMaxMixes)]();

    std::string path = unitPath ? unitPath : "";
    // An empty or null unit path leaves just the object name, without a leading slash.
    if (!path.empty())
        path += "/";
    path += MIXER_CONFIGURATION_OBJECT_NAME;
    if (!gSystemBuilder) {
        TRACE_ERR("No system builder to link \"%s\"", GetName());
        return;
    }
    // Both ends of a link use the same method number, which is what EntrypointMessage switches on.
    for (UWORD method : {MIXER_CONFIGURATION_ZONES_METHOD, MIXER_CONFIGURATION_INPUTS_METHOD}) {
        sParameterLinkingCommand command(path.c_str(), method, GetName(), method, true);
        gSystemBuilder->AddLinkCommandToList(command, false);
    }
}

cMixerConfigurationDiscovery::~cMixerConfigurationDiscovery()
{
    // Comes before the cells are freed, because the message handlers read and write them.
    Unregister();
    delete mNumberOfZones;
    delete[] mInputStereoPairs;
    delete[] mZoneStereoPairs;
    delete[] mXOverWays;
}

void cMixerConfigurationDiscovery::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case MIXER_CONFIGURATION_ZONES_METHOD:
        ZonesReported(message);
        break;
    case MIXER_CONFIGURATION_INPUTS_METHOD:
        InputsReported(message);
        break;
    default:
        cNetObject::EntrypointMessage(message);
        break;
    }
}

void cMixerConfigurationDiscovery::ZonesReported(cTWNetMessage const& message)
{
    // The trailing restore flag is not required. A short report is dropped before any value or
    // handler is touched.
    int const needed = 1 + mMaxMixes + NumberOfZonePairs();
    if (!message.HasBytes(0, needed)) {
        TRACE_ERR("\"%s\": mixer configuration zones message too short: %d bytes, %d expected", GetName(),
                  message.GetLength(), needed);
        return;
    }
    int offset = 0;
    UBYTE const oldZones = GetNumberOfZones();
    UBYTE const newZones = message.GetDataBufferUBYTE(offset++);
    // Handlers run only for a real difference, so a repeated report is silent, and so is a first
    // one that matches the zeroed cells. When this handler runs, the ways and zone pairs still
    // hold their old values.
    if (newZones != oldZones) {
        SetNumberOfZones(newZones);
        NumberOfZonesChanged(oldZones, newZones);
    }
    bool waysChanged = false;
    for (int z = 0; z < mMaxMixes; ++z) {
        UBYTE const ways = message.GetDataBufferUBYTE(offset++);
        if (ways != GetXOverWays(z)) {
            SetXOverWays(z, ways);
            waysChanged = true;
        }
    }
    // Called once, after all ways are stored, and given the object's own array. The zone pairs are
    // still the old ones at this point.
    if (waysChanged)
        XOversChanged(mXOverWays, mMaxMixes, true);
    for (int p = 0; p < NumberOfZonePairs(); ++p) {
        bool const stereo = UBYTEToBool(message.GetDataBufferUBYTE(offset++));
        if (stereo != IsZoneStereoPair(p)) {
            // Each pair is stored before its own handler runs, while later pairs in the same
            // message have not been looked at yet.
            SetZoneStereoPair(p, stereo);
            ZoneStereoPairChanged(static_cast<UBYTE>(p));
        }
    }
}

void cMixerConfigurationDiscovery::InputsReported(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, NumberOfInputPairs())) {
        TRACE_ERR("\"%s\": mixer configuration inputs message too short: %d bytes, %d expected", GetName(),
                  message.GetLength(), NumberOfInputPairs());
        return;
    }
    // As with the zone pairs, the handler is called for each changed pair, with the new value
    // already in place.
    for (int p = 0; p < NumberOfInputPairs(); ++p) {
        bool const stereo = UBYTEToBool(message.GetDataBufferUBYTE(p));
        if (stereo != IsInputStereoPair(p)) {
            SetInputStereoPair(p, stereo);
            InputStereoPairChanged(static_cast<UBYTE>(p));
        }
    }
}
