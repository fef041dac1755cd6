#pragma once
// The mixer configuration of a unit: how many zones are in use, which input channels and
// which zones are joined as stereo pairs, and into how many crossover ways each zone is
// split. Zones take mixes 0..zones-1; every crossover way takes a mix of its own from the
// ones the zones leave free.
//
// cMixerConfigurationBase keeps the two maxima and four pointers; the storage belongs to
// the subclass (heap for cMixerConfiguration and the discovery object, non-volatile
// storage on the unit).
//
// The configuration travels as two parameters of the unit's "Mixer Configuration" object:
//   4096 (M + M/2 + 2 bytes): zones, M crossover ways, M/2 zone pair flags, restore flag
//   4097 (N/2 bytes):         input pair flags
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

class cTWNetMessage;

constexpr char const* MIXER_CONFIGURATION_OBJECT_NAME = "Mixer Configuration";
constexpr UWORD MIXER_CONFIGURATION_ZONES_METHOD = PARAMETER_BASE + 0;    // 4096
constexpr UWORD MIXER_CONFIGURATION_INPUTS_METHOD = PARAMETER_BASE + 1;   // 4097
// Returned by GetMixNumberForXOver when the way cannot have a mix at all.
constexpr UBYTE NO_XOVER_MIX = 0xFF;

class cMixerConfigurationBase
{
public:
    cMixerConfigurationBase(UBYTE maxInputs, UBYTE maxMixes);
    virtual ~cMixerConfigurationBase();

    // Copies the zone count, input pair flags, zone pair flags and crossover ways; the
    // maxima stay those of this object. Where the source is smaller, the rest becomes mono
    // with no crossover. Assigning an object to itself does nothing.
    cMixerConfigurationBase& operator=(cMixerConfigurationBase const& source);

    // True when the zones and their crossover ways fit in the unit's mixes. Counts are
    // summed in int, so no combination of values can wrap round to look valid.
    bool IsConfigValid() const;
    // Mix that carries way (0-based) of zone: zone mixes first, then crossover mixes zone by
    // zone, a stereo pair taking the left zone's count for each of its two zones. The way is
    // not checked against the zone's ways; a result of M or above means no such mix, and a
    // zone outside the unit (or a sum past 254) gives NO_XOVER_MIX.
    UBYTE GetMixNumberForXOver(UBYTE zone, UBYTE way) const;
    void Trace() const {}

    UBYTE GetMaxInputs() const { return mMaxInputs; }
    UBYTE GetMaxMixes() const { return mMaxMixes; }
    int NumberOfInputPairs() const { return mMaxInputs / 2; }
    int NumberOfZonePairs() const { return mMaxMixes / 2; }

    // Accessors; indexes outside the areas read as 0 / false and are not written.
    UBYTE GetNumberOfZones() const { return mNumberOfZones ? *mNumberOfZones : 0; }
    void SetNumberOfZones(UBYTE zones);
    // Inline: the mixer asks them for every crosspoint it works out.
    bool IsInputStereoPair(int pair) const
    {
        return mInputStereoPairs && pair >= 0 && pair < NumberOfInputPairs() && mInputStereoPairs[pair] != 0;
    }
    void SetInputStereoPair(int pair, bool stereo);
    bool IsZoneStereoPair(int pair) const
    {
        return mZoneStereoPairs && pair >= 0 && pair < NumberOfZonePairs() && mZoneStereoPairs[pair] != 0;
    }
    void SetZoneStereoPair(int pair, bool stereo);
    // The pair flag areas as stored (NumberOfInputPairs and NumberOfZonePairs bytes), or null.
    UBYTE const* InputStereoPairFlags() const { return mInputStereoPairs; }
    UBYTE const* ZoneStereoPairFlags() const { return mZoneStereoPairs; }
    UBYTE GetXOverWays(int zone) const;
    void SetXOverWays(int zone, UBYTE ways);
    // Same zone count, flags and ways (maxima compared too).
    bool SameConfiguration(cMixerConfigurationBase const& other) const;

    // Message forms. The writers set method, length and data (not the addresses).
    UWORD ZonesMessageLength() const { return static_cast<UWORD>(mMaxMixes + mMaxMixes / 2 + 2); }
    UWORD InputsMessageLength() const { return static_cast<UWORD>(mMaxInputs / 2); }
    void WriteZonesMessage(cTWNetMessage& message, bool restore) const;
    void WriteInputsMessage(cTWNetMessage& message) const;
    // Readers of a peer's message: a message too short for this unit's counts is logged and
    // nothing changes (false). Flag bytes go through UBYTEToBool (other values than 0 and 1
    // are logged and read as set). The restore flag is not read.
    bool ReadZonesMessage(cTWNetMessage const& message);
    bool ReadInputsMessage(cTWNetMessage const& message);
    // The restore flag of a zones message, or false when the message is too short to hold it.
    bool ZonesMessageRestoreFlag(cTWNetMessage const& message) const;

protected:
    cMixerConfigurationBase(cMixerConfigurationBase const&) = delete;
    int ZonePairFlag(int zone) const;

    UBYTE mMaxInputs;
    UBYTE mMaxMixes;
    UBYTE* mNumberOfZones = nullptr;
    UBYTE* mInputStereoPairs = nullptr;   // N/2 flags
    UBYTE* mZoneStereoPairs = nullptr;    // M/2 flags
    UBYTE* mXOverWays = nullptr;          // M values
};

// A mixer configuration that owns its storage on the heap (all zero at first).
class cMixerConfiguration : public cMixerConfigurationBase
{
public:
    cMixerConfiguration(UBYTE maxInputs, UBYTE maxMixes);
    cMixerConfiguration(cMixerConfiguration const& source);
    ~cMixerConfiguration() override;
    cMixerConfiguration& operator=(cMixerConfigurationBase const& source);
    cMixerConfiguration& operator=(cMixerConfiguration const& source);

private:
    void Allocate();
};

// A network object that learns a unit's mixer configuration by itself: it links the two
// parameters of the unit's "Mixer Configuration" object to its own and keeps what they
// report, with a notification for each value that changes.
class cMixerConfigurationDiscovery : public cMixerConfigurationBase, public cNetObject
{
public:
    // unitPath empty: the unit runs in this program and its object is found by bare name.
    cMixerConfigurationDiscovery(char const* unitPath, char const* name, UBYTE maxInputs, UBYTE maxMixes);
    ~cMixerConfigurationDiscovery() override;

    void EntrypointMessage(cTWNetMessage& message) override;

    virtual void NumberOfZonesChanged(UBYTE oldZones, UBYTE newZones) {}
    virtual void InputStereoPairChanged(UBYTE pair) {}
    virtual void ZoneStereoPairChanged(UBYTE pair) {}
    virtual void XOversChanged(UBYTE const* ways, UBYTE count, bool changed) {}

private:
    void ZonesReported(cTWNetMessage const& message);
    void InputsReported(cTWNetMessage const& message);
};
