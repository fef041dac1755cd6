// The crossover intermediate: slopes and frequencies from the page become band records for
// the ways' PEQs. Only the crossover points a zone has for its number of ways are designed;
// a slope or frequency of a point beyond them is kept and shown, and sent nowhere.
#include "UnitFirmware/Core/Processing/Crossover.h"

#include "UnitFirmware/Core/Processing/ParametricEq.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstdio>

namespace {
constexpr int BANDS = 8;
// Eight records plus one byte make 225 bytes. NewEQParametricSet tests for this length before it
// reads at fixed offsets.
constexpr int ALL_BANDS_LENGTH = 28 * BANDS + 1;
constexpr int BAND_RECORD = 28;
}

cXOverIntermediate::cXOverIntermediate(char const* name, UBYTE zone, UBYTE ways, bool stereo)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS), mZone(zone), mWays(ways), mStereo(stereo)
{
    // The cached values are filled before CreateAssignments queues links, so the object has usable
    // settings from the start.
    for (UWORD& frequency : mFrequencies)
        frequency = INITIAL_FREQUENCY;
    for (UBYTE& slope : mSlopes)
        slope = INITIAL_SLOPE;
    CreateAssignments(stereo);
}

cXOverIntermediate::~cXOverIntermediate() { Unregister(); }

// Zone and way count from 0 but are printed from 1: zone 0, way 1 of 3 gives "Parametric EQ, XOver
// Zone 01 Way 02 - 03". The text must match the PEQ's registered name exactly, because WayExists
// looks it up by this string.
void cXOverIntermediate::WayPEQName(char* out, size_t size, int zone, int way, int ways)
{
    std::snprintf(out, size, "Parametric EQ, XOver Zone %02d Way %02d - %02d", zone + 1, way + 1, ways);
}

// Queues the links between this object and each way's PEQ; with remove set, the same walk passes
// the flag on for the same pairs. Parameter numbers are built from the way index, so way w uses
// FIRST_BAND_SET + w and FIRST_ALL_BANDS + w on this side.
void cXOverIntermediate::CreateAssignments(bool stereo, bool remove)
{
    if (!HasName())
        return;
    char const* self = GetName();
    for (int w = 0; w < mWays && w < MAX_WAYS; ++w) {
        char peq[MAX_OBJECT_NAME_LENGTH + 1];
        WayPEQName(peq, sizeof peq, mZone, w, mWays);
        if (!WayExists(peq, remove))
            continue;
        cAudioDriver::QueueLink(peq, PARAMETER_BASE + 0, self, UWORD(PARAMETER_BASE + FIRST_BAND_SET + w), false,
                                remove, true);
        cAudioDriver::QueueLink(peq, PARAMETER_BASE + 1, self, UWORD(PARAMETER_BASE + FIRST_ALL_BANDS + w), true,
                                remove, true);
        // The crossover has a single bypass parameter on the PEQ side, so only way 0 is linked to
        // it.
        if (w == 0)
            cAudioDriver::QueueLink(peq, PARAMETER_BASE + 2, self, PARAMETER_BASE + PEQ_BYPASS, true, remove, true);
        if (!stereo)
            continue;
        // In a stereo pair the right channel is the next zone. Its PEQs are linked for band
        // records and bypass but not for the all-bands package, so the cached slopes and
        // frequencies are refilled from the left zone alone.
        char right[MAX_OBJECT_NAME_LENGTH + 1];
        WayPEQName(right, sizeof right, mZone + 1, w, mWays);
        if (!WayExists(right, remove))
            continue;
        cAudioDriver::QueueLink(self, UWORD(PARAMETER_BASE + FIRST_BAND_SET + w), right, PARAMETER_BASE + 0, false,
                                remove, false);
        if (w == 0)
            cAudioDriver::QueueLink(self, PARAMETER_BASE + PEQ_BYPASS, right, PARAMETER_BASE + 2, false, remove,
                                    false);
    }
}

// Without a registry router each way counts as missing. A missing way is reported only while
// linking; during removal it is skipped silently.
bool cXOverIntermediate::WayExists(char const* peq, bool remove) const
{
    // The ways' mix channels (and their PEQs) are made before the crossover: a way without
    // one (cut where the ways did not fit in the mixes, or a right zone of a pair with a
    // different way count) is not linked, rather than left for the system builder to wait for.
    if (gRegistryRouter && gRegistryRouter->FindHandle(peq) != INVALID_HANDLE)
        return true;
    if (!remove)
        TRACE_ERR("%s - no \"%s\" for the crossover; that way is not linked", GetName(), peq);
    return false;
}

// Designs one band's coefficient words from the given slope and frequency. Bypass substitutes flat
// coefficients and leaves the cached settings alone, so switching it off lets the same settings be
// designed again.
bool cXOverIntermediate::BandWords(int band, UBYTE slope, UWORD frequency, sBiquadWords& words) const
{
    cBiquadFunctions const designs;
    sBiquadCoeffs c;
    bool ok = true;
    if (mBypass) {
        designs.CalculateXOverFlatCoeffs(c);
    } else if (!designs.CalculateXOverCoeffs(band, slope, UWORDToFreq(frequency), c)) {
        TRACE_ERR("%s - Invalid filter type!! BandNumber = %d, SelectSwitch = %d", GetName(), band, slope);
        ok = false;
    }
    words = cBiquadFunctions::ToWords(c);
    return ok;
}

void cXOverIntermediate::RefreshBand(int way, int slope, int point, int band)
{
    sBiquadWords words;
    BandWords(band, mSlopes[slope], mFrequencies[point], words);
    cParametricEQ::sBand value;
    // The PEQ record has its own word order, so the designed words are rearranged here instead of
    // being copied straight across.
    cParametricEQ::ToCacheOrder(words, value.words);
    // Frequency and slope go out with the words even under bypass, when the words themselves are
    // flat. NewEQParametricSet recovers the settings from these same two fields of a package.
    value.frequency = mFrequencies[point];
    value.q = Q_WORD;
    value.type = mSlopes[slope];
    Inform(UWORD(FIRST_BAND_SET + way), cParametricEQ::BandSetRecord(static_cast<UBYTE>(band), value));
}

// Point p joins way p and way p + 1. Slope 2p shapes bands 6 and 7 of the lower way, and slope 2p
// + 1 shapes bands 0 and 1 of the upper way, both at the point's one frequency. Point 1 therefore
// sends bands 6 and 7 of way 1 with slope 2, then bands 0 and 1 of way 2 with slope 3.
void cXOverIntermediate::RefreshPoint(int point)
{
    if (!PointExists(point))
        return;
    RefreshBand(point, 2 * point, point, 6);
    RefreshBand(point, 2 * point, point, 7);
    RefreshBand(point + 1, 2 * point + 1, point, 0);
    RefreshBand(point + 1, 2 * point + 1, point, 1);
}

// A slope belongs to one side of a point, so only two bands are sent again. Slope 3 is odd: its
// point is 3 / 2 = 1, its way is 2 and its bands are 0 and 1.
void cXOverIntermediate::NewSlope(int slope, UBYTE type)
{
    if (slope < 0 || slope >= SLOPES) {
        TRACE_ERR("SlopeNumber out of range - %d", slope);
        return;
    }
    mSlopes[slope] = type;
    int const point = slope / 2;
    if (!PointExists(point))
        return;
    bool const low = (slope % 2) == 0;
    int const way = low ? point : point + 1;
    int const first = low ? 6 : 0;
    RefreshBand(way, slope, point, first);
    RefreshBand(way, slope, point, first + 1);
}

void cXOverIntermediate::NewFreq(int point, UWORD frequency)
{
    if (point < 0 || point >= POINTS) {
        TRACE_ERR("FreqNumber out of range - %d", point);
        return;
    }
    // Both sides of the point share this frequency, so all four bands are redesigned, not just two
    // as for a slope.
    mFrequencies[point] = frequency;
    RefreshPoint(point);
}

void cXOverIntermediate::NewBypass(UBYTE bypass)
{
    // The flag must change before the loop, because BandWords reads it to choose between flat and
    // designed coefficients. RefreshPoint drops the points this zone does not have.
    mBypass = bypass != 0;
    InformByte(PEQ_BYPASS, mBypass ? 1 : 0);
    for (int point = 0; point < POINTS; ++point)
        RefreshPoint(point);
}

// Rebuilds the cached settings from a way's complete band package, the reverse of RefreshBand. It
// only reports the result through UpdateFrontEnd and designs nothing, so a package from a PEQ is
// not answered with new band records.
void cXOverIntermediate::NewEQParametricSet(int way, cTWNetMessage const& message)
{
    cRecordReader reader(message);
    if (!reader.Has(ALL_BANDS_LENGTH)) {
        TRACE_ERR("%s - all bands of way %d of %d bytes; ignored", GetName(), way, message.GetLength());
        return;
    }
    // The parameter range may reach beyond this zone's ways, so the way is checked before it is
    // used to index the caches.
    if (way >= mWays) {
        TRACE_ERR("%s - all bands of way %d, the crossover has %d ways; ignored", GetName(), way, mWays);
        return;
    }
    // Band n's frequency word lies 22 bytes into its record, its type 26.
    auto bandWord = [&](int band, int at) { return message.GetDataBufferUWORD(BAND_RECORD * band + at); };
    auto bandByte = [&](int band, int at) { return message.GetDataBufferUBYTE(BAND_RECORD * band + at); };
    // The last way has no point above it. For the others, band 6 supplies the point's frequency
    // from byte 28 x 6 + 22 = 190 and its lower-side slope from byte 194.
    if (way < mWays - 1 && way < POINTS) {
        mFrequencies[way] = bandWord(6, 22);
        mSlopes[2 * way] = bandByte(6, 26);
    }
    // The upper way supplies only its own slope; the frequency is taken from the lower way, so
    // each point's frequency has one source. With three ways, way 1 fills slope 1 here and slope 2
    // and frequency 1 above.
    if (way >= 1)
        mSlopes[2 * way - 1] = bandByte(0, 26);
    UpdateFrontEnd();
}

void cXOverIntermediate::UpdateFrontEnd()
{
    for (int s = 0; s < SLOPES; ++s)
        InformByte(UWORD(FIRST_SLOPE + s), mSlopes[s]);
    for (int k = 0; k < POINTS; ++k)
        InformWord(UWORD(FIRST_FREQUENCY + k), mFrequencies[k]);
}

// Dispatches by parameter range; the upper bound of each range is the start of the next, so the
// order of these constants matters. A recognised parameter returns true even when its data is too
// short, and such a message changes nothing. False means the parameter is not handled here.
bool cXOverIntermediate::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter == PEQ_BYPASS) {
        // Way 0's PEQ keeps the bypass; the pages see it on their own parameter.
        DoNotEcho();
        if (!HasByte(message))
            return true;
        // A bypass arriving from the PEQ side is only cached and shown on the page parameter.
        // Redesigning the bands is left to NewBypass, which the page parameter reaches.
        mBypass = UBYTEToBool(message.GetDataBufferUBYTE(0));
        InformByte(PAGE_BYPASS, mBypass ? 1 : 0);
        return true;
    }
    if (parameter >= FIRST_BAND_SET && parameter < FIRST_ALL_BANDS) {
        TRACE_ERR("NYI!");
        return true;
    }
    if (parameter >= FIRST_ALL_BANDS && parameter < FIRST_SLOPE) {
        NewEQParametricSet(parameter - FIRST_ALL_BANDS, message);
        return true;
    }
    if (parameter >= FIRST_SLOPE && parameter < FIRST_FREQUENCY) {
        if (!HasByte(message)) {
            DoNotEcho();
            return true;
        }
        NewSlope(parameter - FIRST_SLOPE, message.GetDataBufferUBYTE(0));
        return true;
    }
    if (parameter >= FIRST_FREQUENCY && parameter < PAGE_BYPASS) {
        if (!HasWord(message)) {
            DoNotEcho();
            return true;
        }
        NewFreq(parameter - FIRST_FREQUENCY, message.GetDataBufferUWORD(0));
        return true;
    }
    if (parameter == PAGE_BYPASS) {
        if (!HasByte(message)) {
            DoNotEcho();
            return true;
        }
        NewBypass(message.GetDataBufferUBYTE(0));
        return true;
    }
    return false;
}

// Only the page-side values can be read back: slopes, frequencies and the page bypass. The
// parameters linked to the PEQs return false.
bool cXOverIntermediate::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter >= FIRST_SLOPE && parameter < FIRST_FREQUENCY) {
        value.Byte(mSlopes[parameter - FIRST_SLOPE]);
        return true;
    }
    if (parameter >= FIRST_FREQUENCY && parameter < PAGE_BYPASS) {
        value.Word(mFrequencies[parameter - FIRST_FREQUENCY]);
        return true;
    }
    if (parameter == PAGE_BYPASS) {
        value.Byte(mBypass ? 1 : 0);
        return true;
    }
    return false;
}
