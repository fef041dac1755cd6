// The crossover way levels: stored values, their status, and the links that hand them to the
// zone mixer.
#include "UnitFirmware/Core/Processing/XOverLevelControl.h"

#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

// The cells are laid out by the order of the Take() calls: 8 bytes of level words, then 4 polarity
// bytes. mCells is declared before both pointers, so it exists when they are taken from it;
// changing either order would move or break the stored values.
cXOverLevelControl::cXOverLevelControl(char const* name, cNonVolatileStorageManager& storage,
                                       cMixerConfigurationBase& configuration, UBYTE zone)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mConfiguration(configuration.GetMaxInputs(), configuration.GetMaxMixes()),
      mZone(zone),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mLevels(mCells.Take(2 * WAYS)),
      mPolarities(mCells.Take(WAYS))
{
    mConfiguration = configuration;
    // When Close() returns false, every way gets the default level and normal polarity before the
    // cells are sealed.
    if (!mCells.Close()) {
        for (int w = 0; w < WAYS; ++w) {
            StoreLevel(w, DEFAULT_LEVEL);
            mPolarities[w] = 0;
        }
        mCells.Seal();
    }
    // Scenes are kept off until the audio core hands over the filter.
    SetRecallFilter(true);
    // This reads mConfiguration, so the copy above has to come first.
    CreateAssignments(false);
}

cXOverLevelControl::~cXOverLevelControl() { Unregister(); }

UWORD cXOverLevelControl::GetLevel(int way) const
{
    // A level takes two bytes, so way 3 starts at byte 6. A way out of range reads as 0.
    return way >= 0 && way < WAYS ? ReadCellWord(mLevels + 2 * way) : 0;
}

bool cXOverLevelControl::GetPolarity(int way) const { return way >= 0 && way < WAYS && mPolarities[way] != 0; }

void cXOverLevelControl::StoreLevel(int way, UWORD level) { WriteCellWord(mLevels + 2 * way, level); }

void cXOverLevelControl::MixerConfigChanged(cMixerConfigurationBase const& configuration)
{
    // The old links must already be gone, through MixerConfigAboutToChange(): once the copy is
    // replaced, the mixes they led to can no longer be worked out from it.
    mConfiguration = configuration;
    CreateAssignments(false);
}

void cXOverLevelControl::ZoneStereoChanged(cMixerConfigurationBase const& configuration)
{
    // Unlinking has to use the old configuration, because both the stereo state and the mix
    // numbers decide which links exist.
    CreateAssignments(true);
    mConfiguration = configuration;
    CreateAssignments(false);
}

void cXOverLevelControl::CreateAssignments(bool remove)
{
    if (mZone >= mConfiguration.GetNumberOfZones())
        return;
    // Zones 2k and 2k + 1 form a pair. For a stereo pair of zones 4 and 5, only the object of zone
    // 4 makes links, and it drives the outputs of both.
    bool const stereo = mConfiguration.IsZoneStereoPair(mZone / 2);
    if (stereo && (mZone % 2) == 1)
        return;
    UBYTE const ways = mConfiguration.GetXOverWays(mZone);
    for (UBYTE w = 0; w < ways && w < WAYS; ++w) {
        UBYTE const m = mConfiguration.GetMixNumberForXOver(mZone, w);
        if (m >= mConfiguration.GetMaxMixes())
            continue;
        auto link = [&](UWORD own, UWORD mixer) {
            cAudioDriver::QueueLink(GetName(), UWORD(PARAMETER_BASE + own), "Mixer", mixer, true, remove, false);
        };
        link(w, UWORD(MIXER_OUTPUT_GAIN + m));
        link(UWORD(WAYS + w), UWORD(MIXER_OUTPUT_POLARITY + m));
        if (stereo) {
            // The second zone's mixes are taken to follow the first zone's ways. With 3 ways and m
            // = 4, way 0 drives gains 28932 and 28935.
            link(w, UWORD(MIXER_OUTPUT_GAIN + m + ways));
            link(UWORD(WAYS + w), UWORD(MIXER_OUTPUT_POLARITY + m + ways));
        }
    }
}

bool cXOverLevelControl::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    bool const level = parameter < WAYS;
    // A short message is still reported as taken, so that it does not go on to cNetObject;
    // DoNotEcho() keeps it from the other subscribers.
    if (level ? !HasWord(message) : !HasByte(message)) {
        TRACE_ERR("%s - parameter %d of %d bytes; ignored", GetName(), parameter, message.GetLength());
        DoNotEcho();
        return true;
    }
    if (level)
        StoreLevel(parameter, message.GetDataBufferUWORD(0));
    else
        mPolarities[parameter - WAYS] = BoolToUBYTE(UBYTEToBool(message.GetDataBufferUBYTE(0)));
    return true;
}

bool cXOverLevelControl::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    // This also answers the sync requested by the links, which is how the mixer gets the stored
    // levels.
    if (parameter < WAYS) {
        value.Word(GetLevel(parameter));
        return true;
    }
    if (parameter < NUMBER_OF_PARAMETERS) {
        value.Byte(GetPolarity(parameter - WAYS) ? 1 : 0);
        return true;
    }
    return false;
}

bool cXOverLevelControl::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(CURRENT_VERSION);
    for (int w = 0; w < WAYS; ++w) {
        record.Word(GetLevel(w));
        record.Byte(GetPolarity(w) ? 1 : 0);
    }
    return true;
}

bool cXOverLevelControl::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    UBYTE const version = reader.Byte();
    if (reader.Failed() || (version != VERSION1 && version != CURRENT_VERSION)) {
        TRACE_ERR("Mismatched version numbers");
        return true;
    }
    int const length = version == VERSION1 ? 2 * WAYS : 3 * WAYS;
    // The whole length is checked before any cell is written, so a short record changes nothing.
    // The version byte is already read, hence the + 1 in the trace.
    if (!reader.Has(length)) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), length + 1);
        return true;
    }
    for (int w = 0; w < WAYS; ++w) {
        UWORD const level = reader.Word();
        bool const polarity = version == VERSION1 ? false : reader.Byte() != 0;
        // Only differing values are stored and announced; the announcement carries them over the
        // links to the mixer.
        if (level != GetLevel(w)) {
            StoreLevel(w, level);
            InformWord(UWORD(w), level);
        }
        if (polarity != GetPolarity(w)) {
            mPolarities[w] = polarity ? 1 : 0;
            InformByte(UWORD(WAYS + w), mPolarities[w]);
        }
    }
    return true;
}
