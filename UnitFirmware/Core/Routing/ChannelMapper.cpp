/*
 * Turns patch tables, which name an audio source for each destination, into channel map entries of
 * source port, address, mute and gain coefficient. Patch messages, recalled status records and
 * stored cells pass the same checks into StoreSource, which keeps table and cell alike;
 * ConfigurePatchBay then resolves the source and SetChannelMap marks only entries that differ.
 * Fixed routes, side chains and monitor inputs bypass the tables and write map entries directly.
 * Storing does not route and routing does not tell linked objects, so code that changes a table
 * must store, then route, then inform.
 */
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/Inputs/InputChannel.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/Processing/MixChannel.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/Routing/OutputPolarity.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <QMutexLocker>
#include <algorithm>
#include <cstdio>

namespace {
// Sizes mPatchMessage and is the limit that InformObjectsOfChannelPatch checks, so both uses have
// to move together.
constexpr UWORD MAX_TABLE_ENTRIES = 256;
// Four bytes of source type, two of source number and two written as zero; StoreSource and
// LoadStoredTables both depend on this layout.
constexpr int STORED_SOURCE_BYTES = 8;
// A patch message carries the type in one byte, so a stored type of 256 would go out as 0;
// LoadStoredTables refuses anything above this limit.
constexpr UBYTE MAX_WIRE_SOURCE_TYPE = 0xFF;

// Source types the router knows beyond those the application names.
constexpr ULONG SOURCE_FPGA_SIGNAL_GENERATOR = 15;
constexpr ULONG SOURCE_INPUT_CHANNEL_OUTPUT = 16;
// Resolves to silence with a log line, yet IsSourceInRange accepts it, so such a patch is kept in
// its table.
constexpr ULONG SOURCE_NOT_YET_IMPLEMENTED = 17;

// The patch tables in the order of their cells (and of the status record).
constexpr int CELL_ORDER[cChannelMapperBase::NUMBER_OF_PATCH_TYPES] = {
    cChannelMapperBase::INPUT_CHANNEL_PATCH,         cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH,
    cChannelMapperBase::INPUT_INSERT_RETURN_B_PATCH, cChannelMapperBase::ZONE_INSERT_RETURN_PATCH,
    cChannelMapperBase::LOCAL_OUTPUT_PATCH,          cChannelMapperBase::IMX6_INPUT_PATCH,
    cChannelMapperBase::IO_PORT_OUTPUT_PATCH,        cChannelMapperBase::MIROBUS_OUTPUT_PATCH,
    cChannelMapperBase::AEC_CHANNEL_PATCH,
};

// The channel lookups and the fixed routing stop at MAX_CHANNELS, so a larger count is cut to it
// before the base class receives it.
UBYTE HeldToChannels(UBYTE count)
{
    return count > cChannelMapper::MAX_CHANNELS ? UBYTE(cChannelMapper::MAX_CHANNELS) : count;
}

sAudioSource NoSource()
{
    return sAudioSource::Empty();
}

// mChanged is left out of the comparison: it is bookkeeping about the entry, not part of where the
// entry routes.
bool SameRouting(RouterStructures::sChannelMap const& a, RouterStructures::sChannelMap const& b)
{
    return a.mCoefficientIndex == b.mCoefficientIndex && a.mMute == b.mMute && a.mInvert == b.mInvert &&
           a.mSourcePort == b.mSourcePort && a.mSourceAddress == b.mSourceAddress;
}
} // namespace

// The order of the rows sets the order of the map: a port begins at the sum of the element counts
// before it, so the input processor begins at 12 + 4 = 16 and the mixer at 1040. The mixer's
// second row steps by 4, giving addresses 512, 516 and so on up to 636. The counts add up to 2768
// entries, which have to fit SEQUENCE_RAM_SIZE. Resizing or moving a row shifts the rows after it,
// and the map indexes used for routing have to agree.
cChannelMapper::sSequenceRow const cChannelMapper::mSequenceRAMDefinition[SEQUENCE_ROWS] = {
    {PORT_LOCAL_OUTPUTS, 0, 12, 1},    {PORT_SERIAL_IO, 0, 4, 1},     {PORT_INPUT_PROCESSOR, 0, 1024, 1},
    {PORT_MIXER, 0, 512, 1},           {PORT_MIXER, 512, 32, 4},      {PORT_YK, 0, 128, 1},
    {PORT_IO_MODULE, 0, 128, 1},       {PORT_MIX_PROCESSOR, 0, 384, 1}, {PORT_DELAY_UNIT, 0, 256, 1},
    {PORT_MONITOR_PROCESSOR, 0, 32, 1}, {PORT_EXPANSION_MODULE, 0, 256, 1},
};

// The order of the steps matters. The cells are taken and closed before the polarity object takes
// its own from the same storage; the tables are then filled, from valid cells or from the default
// map; routing comes last because it reads both the tables and the polarity.
cChannelMapper::cChannelMapper(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                               cAudioCoreDM* audioCore, UBYTE inputs, UBYTE mixes, bool mirobus,
                               eExpansionModuleType moduleType, bool sixteenChannel)
    : cChannelMapperBase(CHANNEL_MAPPER_OBJECT_NAME, NUMBER_OF_PARAMETERS, HeldToChannels(inputs),
                         HeldToChannels(mixes)),
      mConfiguration(configuration),
      mAudioCore(audioCore),
      mMirobus(mirobus),
      mSixteenChannel(sixteenChannel),
      mModuleType(moduleType),
      mCells(&storage, START_SENTINEL, END_SENTINEL, CHANNEL_MAPPER_OBJECT_NAME),
      mPatchMessage(PATCH_ENTRY_BYTES * MAX_TABLE_ENTRIES)
{
    // The sequence RAM: each destination's port and address, bit 15 marking a used entry.
    UWORD index = 0;
    for (sSequenceRow const& row : mSequenceRAMDefinition) {
        for (UWORD k = 0; k < row.mNumberOfElements; ++k) {
            if (index >= SEQUENCE_RAM_SIZE) {
                TRACE_ERR("ChannelMap size exceeded!");
                continue;
            }
            // Multiplying the port by 2048 leaves the low 11 bits for the address. Toggling 0x8000
            // sets the used mark as long as the port is below 16. Port 3 with address 5 would give
            // 6144 + 5 = 6149, and 38917 with the mark.
            ULONG const word = (ULONG(row.mPort) * 2048 + row.mFirstAddress + ULONG(row.mStep) * k) ^ 0x8000u;
            mSequenceRAM[index++] = static_cast<UWORD>(word & 0xFFFF);
        }
    }
    for (; index < SEQUENCE_RAM_SIZE; ++index)
        mSequenceRAM[index] = 0;

    {
        // Entry 0 is +1.0 and entry 1 -1.0; after them come the input gains, each as a pair
        // of the gain and its negation for the inverted routes, all starting at unity: the
        // odd entries are -1.0, so that an inverted route is inverted before its input's
        // gain is first set (and when it is set to unity).
        QMutexLocker lock(&mCoefficientMutex);
        // Each entry is marked changed as well as given its value, so the whole table counts as
        // new and not just the gains that are set later.
        for (UWORD n = 0; n < COEFFICIENT_RAM_SIZE; ++n) {
            mCoefficientRAM[n].mCoefficient = (n % 2) ? MINUS_UNITY_COEFFICIENT : UNITY_COEFFICIENT;
            mCoefficientRAM[n].mChanged = 1;
        }
        mCoefficientsChanged = true;
    }

    for (int type = 0; type < NUMBER_OF_PATCH_TYPES; ++type) {
        UWORD const entries = GetNumberOfEntries(type);
        // A table without entries still gets one element, so that mTables[type] points at a real
        // object.
        mOwnedTables[type].reset(new sAudioSource[entries ? entries : 1]);
        mTables[type] = mOwnedTables[type].get();
    }
    // mStored keeps a pointer to each table's cells. Changing CELL_ORDER or an entry count moves
    // the cells of the tables after it, and patches stored earlier would then be read from the
    // wrong place.
    for (int type : CELL_ORDER)
        mStored[type] = mCells.Take(size_t(STORED_SOURCE_BYTES) * GetNumberOfEntries(type));
    bool const valid = mCells.Close();
    // The polarity's cells follow the mapper's.
    mOutputPolarity.reset(new cOutputPolarity("Output Socket Polarity", storage, this));
    if (valid) {
        LoadStoredTables();
    } else {
        LoadDefaultMap();
        mCells.Seal();
    }

    // Each table is routed in full, including entries without a source, which become muted entries
    // in the map.
    ConfigureInputPatchBay();
    ConfigureInputInsertReturn1PatchBay();
    ConfigureInputInsertReturn2PatchBay();
    ConfigureZoneInsertReturnPatchBay();
    ConfigureUnitOutputPatchBay();
    ConfigureIOModulePatchBay();
    ConfigureYKPatchBay();
    ConfigureExpanderModulePatchBay();
    ConfigureiMX6PatchBay();
    ConfigureFixedRouting(mModuleType);
}

cChannelMapper::~cChannelMapper()
{
    Unregister();
    // The polarity object was given a pointer to this mapper, so it is destroyed while the mapper
    // is still whole. From here on InvertFlag answers false.
    mOutputPolarity.reset();
    // mTables only borrows the arrays; mOwnedTables frees them after this body has run.
    for (sAudioSource*& table : mTables)
        table = nullptr;
}

// ---------------------------------------------------------------------------------------
// Tables and their cells

void cChannelMapper::StoreSource(int type, UWORD entry, sAudioSource const& source)
{
    // An entry outside the table is dropped without a log line. For the others this method changes
    // table and cell together but neither routes nor informs: the caller follows it with
    // ConfigurePatchBay or a whole-table routing and, where linked objects follow the table, with
    // InformTable.
    if (type < 0 || type >= NUMBER_OF_PATCH_TYPES || entry >= GetNumberOfEntries(type))
        return;
    mTables[type][entry] = source;
    UBYTE* cell = mStored[type] + size_t(STORED_SOURCE_BYTES) * entry;
    WriteCellLong(cell, static_cast<ULONG>(source.mSourceType));
    WriteCellWord(cell + 4, source.mSourceNumber);
    WriteCellWord(cell + 6, 0);
}

void cChannelMapper::LoadStoredTables()
{
    // What the cells hold is taken as a patch would be: a source this unit cannot take
    // becomes no source.
    for (int type = 0; type < NUMBER_OF_PATCH_TYPES; ++type) {
        for (UWORD n = 0; n < GetNumberOfEntries(type); ++n) {
            UBYTE const* cell = mStored[type] + size_t(STORED_SOURCE_BYTES) * n;
            ULONG const storedType = ReadCellLong(cell);
            sAudioSource source(static_cast<eAudioSourceType>(storedType), ReadCellWord(cell + 4));
            // The tests run from left to right: types that do not fit a byte and empty entries
            // drop out first, so Resolve is not run for them and writes no log lines about them.
            bool const accepted = storedType <= MAX_WIRE_SOURCE_TYPE && source.mSourceType != AUDIO_SOURCE_NONE &&
                                  IsNewSourceValid(source) && IsSourceInRange(source);
            if (!accepted)
                source = NoSource();
            // Writing the result back clears a refused source from the cells too, so it is not
            // judged again at the next start.
            StoreSource(type, n, source);
        }
    }
}

void cChannelMapper::LoadDefaultMap()
{
    for (int type = 0; type < NUMBER_OF_PATCH_TYPES; ++type)
        for (UWORD n = 0; n < GetNumberOfEntries(type); ++n)
            StoreSource(type, n, NoSource());
    // Inputs beyond the local sockets start again from the first: entry 13 takes local input 1
    // with 12 sockets and local input 5 with 8.
    UWORD const localInputs = mSixteenChannel ? 8 : 12;
    for (UWORD n = 0; n < GetNumberOfInputs(); ++n)
        StoreSource(INPUT_CHANNEL_PATCH, n, sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, UWORD(n % localInputs)));
    // A zone output past the configured zones is silent but stays patched, because Resolve answers
    // SILENCE for it and not OUT_OF_RANGE.
    for (UWORD n = 0; n < LOCAL_OUTPUT_ENTRIES; ++n)
        StoreSource(LOCAL_OUTPUT_PATCH, n, sAudioSource(AUDIO_SOURCE_ZONE_OUTPUT, n));
}

// An unknown type gives CHANNEL_MAP_SIZE, an index that WriteEntry and SetChannelMap refuse, so a
// bad type cannot overwrite another table's routes.
UWORD cChannelMapper::FirstMapIndex(int type) const
{
    switch (type) {
    case INPUT_CHANNEL_PATCH: return INPUT_SOURCE_MAP_INDEX;
    case INPUT_INSERT_RETURN_A_PATCH: return INPUT_INSERT_A_MAP_INDEX;
    case INPUT_INSERT_RETURN_B_PATCH: return INPUT_INSERT_B_MAP_INDEX;
    case ZONE_INSERT_RETURN_PATCH: return ZONE_INSERT_MAP_INDEX;
    case LOCAL_OUTPUT_PATCH: return LOCAL_OUTPUT_MAP_INDEX;
    case IMX6_INPUT_PATCH: return IMX6_INPUT_MAP_INDEX;
    case MIROBUS_OUTPUT_PATCH: return YK_OUTPUT_MAP_INDEX;
    case IO_PORT_OUTPUT_PATCH: return IO_PORT_OUTPUT_MAP_INDEX;
    case AEC_CHANNEL_PATCH: return EXPANSION_MODULE_MAP_INDEX;
    default: return CHANNEL_MAP_SIZE;
    }
}

bool cChannelMapper::InvertFlag(int type, UWORD entry) const
{
    // The polarity object is created after the tables and destroyed before them. While it does not
    // exist, nothing counts as inverted.
    if (!mOutputPolarity)
        return false;
    switch (type) {
    case LOCAL_OUTPUT_PATCH: return mOutputPolarity->GetLocalOutputPolarity(entry);
    case MIROBUS_OUTPUT_PATCH: return mOutputPolarity->GetMirobusPolarity(entry);
    case IO_PORT_OUTPUT_PATCH: return mOutputPolarity->GetPortBPolarity(entry);
    default: return false;
    }
}

// Routes a whole table again from what it holds now. This may also be used when a single entry has
// changed, since SetChannelMap drops the entries that come out the same.
void cChannelMapper::ConfigureTable(int type)
{
    UWORD const first = FirstMapIndex(type);
    for (UWORD n = 0; n < GetNumberOfEntries(type); ++n)
        ConfigurePatchBay(mTables[type][n], UWORD(first + n), 0, InvertFlag(type, n));
}

// These wrappers route one table each. After StoreSource has changed an entry, the matching one
// has to run, or the map goes on playing the old source.
void cChannelMapper::ConfigureInputPatchBay() { ConfigureTable(INPUT_CHANNEL_PATCH); }
void cChannelMapper::ConfigureInputInsertReturn1PatchBay() { ConfigureTable(INPUT_INSERT_RETURN_A_PATCH); }
void cChannelMapper::ConfigureInputInsertReturn2PatchBay() { ConfigureTable(INPUT_INSERT_RETURN_B_PATCH); }
void cChannelMapper::ConfigureZoneInsertReturnPatchBay() { ConfigureTable(ZONE_INSERT_RETURN_PATCH); }
void cChannelMapper::ConfigureUnitOutputPatchBay() { ConfigureTable(LOCAL_OUTPUT_PATCH); }
void cChannelMapper::ConfigureiMX6PatchBay() { ConfigureTable(IMX6_INPUT_PATCH); }
void cChannelMapper::ConfigureIOModulePatchBay() { ConfigureTable(IO_PORT_OUTPUT_PATCH); }
void cChannelMapper::ConfigureYKPatchBay() { ConfigureTable(MIROBUS_OUTPUT_PATCH); }
void cChannelMapper::ConfigureExpanderModulePatchBay() { ConfigureTable(AEC_CHANNEL_PATCH); }

// ---------------------------------------------------------------------------------------
// Sources into map entries

bool cChannelMapper::IsNewSourceValid(sAudioSource const& source) const
{
    // A unit with Mirobus takes whatever type and number is asked for at this stage; the limits
    // below apply to units without it. In both cases IsSourceInRange still compares the number
    // with the size of the port's block, so a source has to pass both checks.
    if (mMirobus)
        return true;
    UWORD const number = source.mSourceNumber;
    switch (source.mSourceType) {
    case AUDIO_SOURCE_LOCAL_INPUT:
        // The sixteen-channel unit takes local inputs 0 to 7, the same eight that LoadDefaultMap
        // deals out.
        return !mSixteenChannel || number < 8;
    case AUDIO_SOURCE_INPUT_DIRECT_OUTPUT:
    case AUDIO_SOURCE_INPUT_INSERT_SEND_A:
    case AUDIO_SOURCE_INPUT_INSERT_SEND_B:
        return number < GetNumberOfInputs();
    case AUDIO_SOURCE_AEC_OUTPUT:
        return !mSixteenChannel;
    case AUDIO_SOURCE_MIROBUS_INPUT:
        return false;
    case AUDIO_SOURCE_ZONE_OUTPUT:
    case AUDIO_SOURCE_ZONE_INSERT_SEND:
        // This compares with the mapper's own zone count, not with that of mConfiguration, so a
        // zone that is not configured yet can already be patched.
        return number < GetNumberOfZones();
    default:
        return true;
    }
}

// Finds the port, address and plain coefficient index of a source. ROUTED means that all three are
// set. SILENCE means that the source is acceptable but nothing should sound, as for a zone that is
// not configured. OUT_OF_RANGE means that its type has no such number. The last two must stay
// apart: a silent source remains in its table and may become audible later, while an out-of-range
// one is replaced by no source when it is patched or loaded.
cChannelMapper::eResolved cChannelMapper::Resolve(sAudioSource const& source, UBYTE offset, UWORD& port,
                                                  UWORD& address, UWORD& coefficientIndex) const
{
    ULONG const type = static_cast<ULONG>(source.mSourceType);
    bool const offsetApplies = type != AUDIO_SOURCE_SIGNAL_GENERATOR && type != SOURCE_FPGA_SIGNAL_GENERATOR;
    // In 32 bits, so that no offset can wrap a channel back into range.
    ULONG const n = ULONG(source.mSourceNumber) + (offsetApplies ? offset : 0);
    // Entry 0 is unity gain. Only the local, IO port and Mirobus inputs, which have gains of their
    // own, replace it below.
    coefficientIndex = 0;
    auto outOfRange = [&](UWORD sourcePort, ULONG element, UWORD elements) {
        TRACE_ERR("Source number out of range, AudioSource.mSourceType = %d, InputSource.mPortNumber = %d, "
                  "AudioSource.mSourceNumber = %d, InputSource.mNumberOfElements = %d",
                  int(type), int(sourcePort), int(element), int(elements));
        return OUT_OF_RANGE;
    };
    auto block = [&](sRouterPortBlock const& b, ULONG element) {
        // The element counts from the start of the block, so a block of 12 takes 0 to 11. The
        // first address is added only after this check.
        if (element >= b.mNumberOfElements)
            return outOfRange(b.mPortNumber, element, b.mNumberOfElements);
        port = b.mPortNumber;
        address = static_cast<UWORD>(b.mFirstAddress + element);
        return ROUTED;
    };
    switch (type) {
    // The unit inputs lie in two rows of six, each with its own block: input 8 is element 2 of the
    // second row. Its coefficient pair starts at 2 + 2 * 8 = 18. Twelve inputs use entries 2 to
    // 25, and the Mirobus pairs begin right after them at 26.
    case AUDIO_SOURCE_LOCAL_INPUT: {
        eResolved resolved;
        if (mSixteenChannel)
            resolved = block(UNIT_INPUTS_DUNMOLE, n);
        else if (n / UNIT_INPUTS[0].mNumberOfElements >= 2)   // past the second row: no row to read
            resolved = outOfRange(UNIT_INPUTS[0].mPortNumber, n, UWORD(2 * UNIT_INPUTS[0].mNumberOfElements));
        else
            resolved = block(UNIT_INPUTS[n / 6], n % 6);
        if (resolved == ROUTED)
            coefficientIndex = static_cast<UWORD>(2 + 2 * n);
        return resolved;
    }
    case AUDIO_SOURCE_NONE:
        if (source.mSourceNumber != 0)
            TRACE_ERR("Forcing Muted audio source to 0 from %d", int(source.mSourceNumber));
        return SILENCE;
    case AUDIO_SOURCE_MIXER_OUTPUT: return block(MIXER_OUTPUTS, n);
    case AUDIO_SOURCE_INPUT_DIRECT_OUTPUT: return block(INPUT_PROCESSOR_DIRECT_OUTS, n);
    case AUDIO_SOURCE_PLAYBACK: return block(SERIAL_IO_OUTPUTS, n);
    case AUDIO_SOURCE_SIGNAL_GENERATOR: return block(MONITOR_PROCESSOR_SIG_GEN_OUTPUTS, n);
    case AUDIO_SOURCE_AEC_OUTPUT: return block(EXPANDER_MODULE_OUTPUTS, n);
    case AUDIO_SOURCE_IO_PORT_INPUT: {
        eResolved const resolved = block(IO_MODULE_INPUTS, n);
        // Between 26 and 282 there is room for 128 Mirobus pairs, since 26 + 2 * 128 = 282.
        // SetPortBTavlexInputGain writes to the same base, so a change here has to be made there
        // as well.
        if (resolved == ROUTED)
            coefficientIndex = static_cast<UWORD>(282 + 2 * n);
        return resolved;
    }
    case AUDIO_SOURCE_MIROBUS_INPUT: {
        eResolved const resolved = block(YK_INPUTS, n);
        if (resolved == ROUTED)
            coefficientIndex = static_cast<UWORD>(26 + 2 * n);
        return resolved;
    }
    case AUDIO_SOURCE_ZONE_OUTPUT: {
        eResolved const r = block(MIX_PROCESSOR_OUTPUTS, n);
        // The block is tried first: a number past the mix processor's outputs is refused, while
        // one merely past the configured zones is silent and can stay patched until the zone count
        // grows.
        if (r == ROUTED && n >= mConfiguration.GetNumberOfZones())
            return SILENCE;
        return r;
    }
    case AUDIO_SOURCE_ZONE_XOVER_OUTPUT: {
        // The number packs the zone in the high byte and the crossover way in the low one: 0x0201
        // is zone 2, way 1. The configuration then says which mix carries that way. An offset can
        // push n past 16 bits, where the cast to a byte would pick a wrong zone, so that case is
        // silence.
        UBYTE const zone = UBYTE(n >> 8);
        UBYTE const way = UBYTE(n & 0xFF);
        if (n > 0xFFFF || zone >= mConfiguration.GetNumberOfZones() || way >= mConfiguration.GetXOverWays(zone))
            return SILENCE;
        return block(MIX_PROCESSOR_OUTPUTS, mConfiguration.GetMixNumberForXOver(zone, way));
    }
    case AUDIO_SOURCE_MONITOR_OUTPUT:
        // Even numbers are left and odd ones right, so source 3 is element 1 of the right block.
        return block(n % 2 == 0 ? MONITOR_PROCESSOR_PAFL_OUTPUTS_L : MONITOR_PROCESSOR_PAFL_OUTPUTS_R, n / 2);
    case AUDIO_SOURCE_INPUT_INSERT_SEND_A: return block(INPUT_PROCESSOR_INSERT_SEND1, n);
    case AUDIO_SOURCE_INPUT_INSERT_SEND_B: return block(INPUT_PROCESSOR_INSERT_SEND2, n);
    case AUDIO_SOURCE_ZONE_INSERT_SEND: return block(MIX_PROCESSOR_INSERT_SEND, n);
    case SOURCE_FPGA_SIGNAL_GENERATOR: return block(FPGA_SIG_GEN_OUTPUT, n);
    case SOURCE_INPUT_CHANNEL_OUTPUT: return block(INPUT_PROCESSOR_POST_IP_CHANNEL_OUTPUT, n);
    case SOURCE_NOT_YET_IMPLEMENTED:
        TRACE_ERR("Audio Source Type NYI - %d", int(type));
        return SILENCE;
    default:
        return SILENCE;
    }
}

bool cChannelMapper::IsSourceInRange(sAudioSource const& source) const
{
    if (source.mSourceType == SOURCE_NOT_YET_IMPLEMENTED)
        return true;   // silence, without the log line of a routing
    UWORD port = 0, address = 0, coefficient = 0;
    return Resolve(source, 0, port, address, coefficient) != OUT_OF_RANGE;
}

// Writes the map entry for one source. The odd entry of a coefficient pair holds the negated gain,
// so inverting means adding one to the index: local input 3 has the pair 8 and 9 and takes 9 when
// inverted. Silence becomes a muted entry on the default source. The result is false only when the
// number was out of range, and the entry is muted in that case too.
bool cChannelMapper::ConfigurePatchBay(sAudioSource const& source, UWORD mapIndex, UBYTE offset, bool invert)
{
    UWORD port = 0, address = 0, coefficientIndex = 0;
    eResolved const resolved = Resolve(source, offset, port, address, coefficientIndex);
    // A channel the type does not have is routed to silence, never left on what it was.
    bool const silence = resolved != ROUTED;
    if (silence) {
        port = DEFAULT_SOURCE.mPortNumber;
        address = DEFAULT_SOURCE.mFirstAddress;
        coefficientIndex = 0;
    }
    UBYTE const invertBit = invert ? 1 : 0;
    WriteEntry(mapIndex, UWORD(coefficientIndex + invertBit), silence ? 1 : 0, invertBit, port, address);
    return resolved != OUT_OF_RANGE;
}

// Routes consecutive map entries from a list. Without an invert array nothing is inverted, and a
// null source list leaves the map as it is.
void cChannelMapper::ConfigurePatchBay(sAudioSource const* sources, UWORD count, UWORD firstMapIndex,
                                       bool const* invert)
{
    if (!sources)
        return;
    for (UWORD n = 0; n < count; ++n)
        ConfigurePatchBay(sources[n], UWORD(firstMapIndex + n), 0, invert ? invert[n] : false);
}

void cChannelMapper::WriteEntry(UWORD index, UWORD coefficientIndex, UBYTE mute, UBYTE invert, UWORD port,
                                UWORD address)
{
    if (index >= CHANNEL_MAP_SIZE)
        return;
    RouterStructures::sChannelMap entry;
    entry.mCoefficientIndex = coefficientIndex;
    entry.mMute = mute;
    entry.mInvert = invert;
    entry.mSourcePort = static_cast<UBYTE>(port);
    entry.mSourceAddress = address;
    SetChannelMap(index, entry);
}

// Routing, side chains and monitor inputs all end here. An equal entry returns before the flags
// are touched, so routing a full table again marks only what moved. mChanged is set by this method
// and not taken from the caller's entry, and mChannelMapChanged tells that at least one entry has
// been marked.
void cChannelMapper::SetChannelMap(UWORD index, RouterStructures::sChannelMap const& entry)
{
    if (index >= CHANNEL_MAP_SIZE)
        return;
    QMutexLocker lock(&mChannelMapMutex);
    RouterStructures::sChannelMap& stored = mChannelMap[index];
    if (SameRouting(stored, entry))
        return;
    stored.mCoefficientIndex = entry.mCoefficientIndex;
    stored.mMute = entry.mMute;
    stored.mInvert = entry.mInvert;
    stored.mSourcePort = entry.mSourcePort;
    stored.mSourceAddress = entry.mSourceAddress;
    stored.mChanged = 1;
    mChannelMapChanged = true;
}

// Adds up the element counts of the rows before the port. The mixer has two rows and gives the
// first: 12 + 4 + 1024 = 1040. An unknown port is logged and gives CHANNEL_MAP_SIZE, an index that
// SetChannelMap refuses.
UWORD cChannelMapper::GetChannelMapIndex(UWORD port) const
{
    UWORD index = 0;
    for (sSequenceRow const& row : mSequenceRAMDefinition) {
        if (row.mPort == port)
            return index;
        index = static_cast<UWORD>(index + row.mNumberOfElements);
    }
    TRACE_ERR("ChannelMapperPort %d, Not found!", int(port));
    return CHANNEL_MAP_SIZE;
}

// ---------------------------------------------------------------------------------------
// Fixed routing

void cChannelMapper::WriteFixedEntry(UWORD& index, UWORD port, UWORD address, int counter)
{
    // The index moves on in both branches, so a muted channel still takes up its place and the
    // entries after it stay aligned.
    if (counter >= MAX_CHANNELS) {
        TRACE_ERR("Source number out of range, InputSource.mPortNumber = %d, i = %d, "
                  "InputSource.mNumberOfElements = %d",
                  int(port), counter, int(MAX_CHANNELS));
        WriteEntry(index++, 0, 1, 0, port, address);
        return;
    }
    WriteEntry(index++, 0, 0, 0, port, address);
}

// These routes follow the mapper's own channel counts and the module type, not the patch tables or
// the configured zones, so NewMixerConfiguration does not repeat them.
void cChannelMapper::ConfigureFixedRouting(eExpansionModuleType type)
{
    ConfigureMixerInputs(type);
    ConfigureMixChannelInputs();
    ConfigureDelaysBrindlet();
}

void cChannelMapper::ConfigureMixerInputs(eExpansionModuleType type)
{
    // One index runs through all three groups: four entries for each input, four for each zone,
    // then 32 for the expander module. Input 5 fills entries 20 to 23. With 64 inputs and 64 zones
    // the expander's group starts 256 + 256 = 512 after MIXER_INPUT_MAP_INDEX.
    UWORD index = MIXER_INPUT_MAP_INDEX;
    // Each channel feeds four consecutive mixer inputs.
    for (int i = 0; i < GetNumberOfInputs(); ++i)
        for (int k = 0; k < 4; ++k)
            WriteFixedEntry(index, INPUT_PROCESSOR_POST_IP_CHANNEL_OUTPUT.mPortNumber,
                            UWORD(INPUT_PROCESSOR_POST_IP_CHANNEL_OUTPUT.mFirstAddress + i), i);
    for (int z = 0; z < GetNumberOfZones(); ++z)
        for (int k = 0; k < 4; ++k)
            WriteFixedEntry(index, MIX_PROCESSOR_OUTPUTS_PRE_LIMITER.mPortNumber,
                            UWORD(MIX_PROCESSOR_OUTPUTS_PRE_LIMITER.mFirstAddress + z), z);
    ConfigureExpanderModuleMixerInputs(type, index);
}

void cChannelMapper::ConfigureExpanderModuleMixerInputs(eExpansionModuleType type, UWORD& nextMapIndex)
{
    for (UWORD k = 0; k < 32; ++k) {
        // For an AEC module the wanted signals lie on every fourth address from 1, so k = 2 reads
        // address 9; for other module types it reads address 2.
        UWORD const address = type == EXPANSION_MODULE_AEC ? UWORD(1 + 4 * k) : k;
        WriteEntry(nextMapIndex++, 0, 0, 0, EXPANDER_MODULE_OUTPUTS.mPortNumber, address);
    }
}

// The chain inputs lie 128 entries into the mix processor's part of the map. The entries at its
// start are the delay returns, which ConfigureDelaysBrindlet writes.
void cChannelMapper::ConfigureMixChannelInputs()
{
    // Every zone chain's input takes its mixer output, whatever the zone count.
    for (UWORD z = 0; z < MAX_CHANNELS; ++z)
        WriteEntry(UWORD(MIX_PROCESSOR_MAP_INDEX + 128 + z), 0, 0, 0, MIXER_OUTPUTS.mPortNumber, z);
}

void cChannelMapper::ConfigureDelaysBrindlet()
{
    // The delay unit has four banks of 64: the first and second half of the input channels
    // go to banks 0 and 1, those of the zones to banks 2 and 3; each channel's return comes
    // from the same bank and place it was sent to.
    int const inputs = GetNumberOfInputs();
    int const zones = GetNumberOfZones();
    // With fewer than two channels there are no halves to split, so no delay route is written for
    // the inputs.
    if (inputs >= 2) {
        int const h = inputs / 2;
        for (int i = 0; i < h; ++i) {
            // With 64 inputs h is 32. Input 40 (i = 8) is then sent from processor address 128 +
            // 32 + 8 = 168 to delay place 64 + 8 = 72, and its return below reads 64 + (40 - 32) =
            // 72. The send and the return have to change together, or a channel would get another
            // one's delayed signal.
            WriteEntry(UWORD(DELAY_UNIT_MAP_INDEX + i), 0, 0, 0, PORT_INPUT_PROCESSOR, UWORD(128 + i));
            WriteEntry(UWORD(DELAY_UNIT_MAP_INDEX + 64 + i), 0, 0, 0, PORT_INPUT_PROCESSOR, UWORD(128 + h + i));
        }
        for (int c = 0; c < inputs; ++c)
            WriteEntry(UWORD(INPUT_PROCESSOR_MAP_INDEX + c), 0, 0, 0, PORT_DELAY_UNIT,
                       UWORD(c < h ? c : 64 + (c - h)));
    }
    if (zones >= 2) {
        int const g = zones / 2;
        for (int j = 0; j < g; ++j) {
            // With 32 zones g is 16: zone 20 (j = 4) is sent to place 192 + 4 = 196 and comes back
            // from 192 + (20 - 16) = 196.
            WriteEntry(UWORD(DELAY_UNIT_MAP_INDEX + 128 + j), 0, 0, 0, PORT_MIX_PROCESSOR, UWORD(j));
            WriteEntry(UWORD(DELAY_UNIT_MAP_INDEX + 192 + j), 0, 0, 0, PORT_MIX_PROCESSOR, UWORD(g + j));
        }
        for (int z = 0; z < zones; ++z)
            WriteEntry(UWORD(MIX_PROCESSOR_MAP_INDEX + z), 0, 0, 0, PORT_DELAY_UNIT,
                       UWORD(z < g ? 128 + z : 192 + (z - g)));
    }
}

// ---------------------------------------------------------------------------------------
// Messages

void cChannelMapper::EntrypointMessage(cTWNetMessage& message)
{
    // A method that names no patch table gives NUMBER_OF_PATCH_TYPES or more and falls through to
    // the status methods and the base class. A patch has to bring the whole table, one type byte
    // and one number word for each entry; a shorter message changes nothing.
    int const type = PatchTypeForMethod(message.mMethod);
    if (type < NUMBER_OF_PATCH_TYPES) {
        UWORD const entries = GetNumberOfEntries(type);
        if (!message.HasBytes(0, PATCH_ENTRY_BYTES * entries)) {
            TRACE_ERR("Channel Mapper: patch message too short, Method = %d, Length = %d, needed %d",
                      int(message.mMethod), int(message.GetLength()), PATCH_ENTRY_BYTES * entries);
            return;
        }
        cRecordReader reader(message);
        // The insert tables have handlers of their own because the channels must be told whether
        // their insert is assigned. The other tables need only storing and routing.
        switch (type) {
        case INPUT_INSERT_RETURN_A_PATCH: IPChannelInsertReturn1Patch(reader, entries); break;
        case INPUT_INSERT_RETURN_B_PATCH: IPChannelInsertReturn2Patch(reader, entries); break;
        case ZONE_INSERT_RETURN_PATCH: ZoneChannelInsertReturnPatch(reader, entries); break;
        default: RouterOutputPatch(reader, type, entries, FirstMapIndex(type)); break;
        }
        // The linked objects see what was asked for, also where a source was refused.
        InformOtherObjects(message);
        return;
    }
    switch (message.mMethod) {
    // The first method overrides the recall filter; the second leaves the tables that the filter
    // protects as they are.
    case M_ALL_SET_CURRENT_STORE: SetStatus(message, true); return;
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED: SetStatus(message, false); return;
    case M_ALL_GET_CURRENT_STORE: GetStatus(message); return;
    default: cNetObject::EntrypointMessage(message); return;
    }
}

// Reads count records into one table and routes each changed entry at once. The count may exceed
// the table, as in a record from a larger unit: with 32 entries and a count of 64, the last 32
// records (96 bytes) are passed over so that the reader stands at the next table. With a smaller
// count the remaining entries stay as they were. The result tells whether some request differed
// from the table.
bool cChannelMapper::RouterOutputPatch(cRecordReader& reader, int type, UWORD count, UWORD firstMapIndex)
{
    UWORD const entries = GetNumberOfEntries(type);
    bool changed = false;
    for (UWORD n = 0; n < count; ++n) {
        if (n >= entries) {
            reader.Skip(PATCH_ENTRY_BYTES);
            continue;
        }
        UBYTE const sourceType = reader.Byte();
        UWORD const number = reader.Word();
        if (reader.Failed())
            break;   // the callers check the length first
        sAudioSource source(static_cast<eAudioSourceType>(sourceType), number);
        // An equal source costs no cell write and no routing, and it does not count as a change.
        if (source == mTables[type][n])
            continue;
        // Set before the checks, so a refused request counts too. SetStatus then sends the table
        // out, and linked objects learn what was really stored.
        changed = true;
        if (source.mSourceType == AUDIO_SOURCE_NONE && number != 0)
            TRACE_ERR("Forcing Muted audio source to 0 from %d", int(number));
        bool const accepted = source.mSourceType != AUDIO_SOURCE_NONE && IsNewSourceValid(source) &&
                              IsSourceInRange(source);
        StoreSource(type, n, accepted ? source : NoSource());
        // The entry is routed from the table and not from the request, so a refused source is
        // heard as silence and not as its old route.
        ConfigurePatchBay(mTables[type][n], UWORD(firstMapIndex + n), 0, InvertFlag(type, n));
    }
    return changed;
}

bool cChannelMapper::IPChannelInsertReturn1Patch(cRecordReader& reader, UWORD count)
{
    bool const changed = RouterOutputPatch(reader, INPUT_INSERT_RETURN_A_PATCH, count, INPUT_INSERT_A_MAP_INDEX);
    // One changed entry is enough to renew the assignment for the whole table; an unchanged patch
    // leaves channels and mic pres alone.
    if (changed)
        AssignInputInserts(INPUT_INSERT_RETURN_A_PATCH);
    return changed;
}

bool cChannelMapper::IPChannelInsertReturn2Patch(cRecordReader& reader, UWORD count)
{
    bool const changed = RouterOutputPatch(reader, INPUT_INSERT_RETURN_B_PATCH, count, INPUT_INSERT_B_MAP_INDEX);
    if (changed)
        AssignInputInserts(INPUT_INSERT_RETURN_B_PATCH);
    return changed;
}

bool cChannelMapper::ZoneChannelInsertReturnPatch(cRecordReader& reader, UWORD count)
{
    bool const changed = RouterOutputPatch(reader, ZONE_INSERT_RETURN_PATCH, count, ZONE_INSERT_MAP_INDEX);
    if (changed)
        AssignZoneInserts();
    return changed;
}

// Tells each input channel whether its insert has a source and, where it has, applies the zero-dB
// object to the mic pre behind it. The pass covers the whole table, so one changed entry renews
// the links of all assigned sources. A channel that cannot be found is passed over, but its mic
// pre is still linked.
void cChannelMapper::AssignInputInserts(int type)
{
    for (UWORD n = 0; n < GetNumberOfEntries(type); ++n) {
        sAudioSource const& source = mTables[type][n];
        bool const assigned = source.mSourceType != AUDIO_SOURCE_NONE;
        if (cInputChannel* channel = InputChannel(n)) {
            if (type == INPUT_INSERT_RETURN_A_PATCH)
                channel->AssignInsert1(assigned);
            else
                channel->AssignInsert2(assigned);
        }
        if (assigned) {
            // The link is asked for and then taken away again, in this order, so the mic pre is
            // given the zero-dB values without staying tied to them.
            LinkMicPreToZerodB(source, false);
            LinkMicPreToZerodB(source, true);
        }
    }
}

void cChannelMapper::AssignZoneInserts()
{
    // Two zone counts are in play: the loop covers the mapper's whole table, but a mix channel is
    // told only when its zone is below the configured count. The mic-pre links do not depend on
    // that count.
    UBYTE const zones = mConfiguration.GetNumberOfZones();
    for (UWORD n = 0; n < GetNumberOfZones(); ++n) {
        sAudioSource const& source = mTables[ZONE_INSERT_RETURN_PATCH][n];
        bool const assigned = source.mSourceType != AUDIO_SOURCE_NONE;
        if (n < zones)
            if (cMixChannel* channel = ZoneChannel(n))
                channel->AssignInsert(assigned);
        if (assigned) {
            LinkMicPreToZerodB(source, false);
            LinkMicPreToZerodB(source, true);
        }
    }
}

// Gives the channels their insert state from the tables alone. Unlike AssignInputInserts and
// AssignZoneInserts it links no mic pre, so input gains stay as they are.
void cChannelMapper::SetInsertAssignments()
{
    for (UWORD n = 0; n < GetNumberOfInputs(); ++n) {
        if (cInputChannel* channel = InputChannel(n)) {
            channel->AssignInsert1(mTables[INPUT_INSERT_RETURN_A_PATCH][n].mSourceType != AUDIO_SOURCE_NONE);
            channel->AssignInsert2(mTables[INPUT_INSERT_RETURN_B_PATCH][n].mSourceType != AUDIO_SOURCE_NONE);
        }
    }
    UBYTE const zones = mConfiguration.GetNumberOfZones();
    for (UWORD z = 0; z < zones && z < GetNumberOfZones(); ++z)
        if (cMixChannel* channel = ZoneChannel(z))
            channel->AssignInsert(mTables[ZONE_INSERT_RETURN_PATCH][z].mSourceType != AUDIO_SOURCE_NONE);
}

// Only the three analogue input types have a mic pre to link; for other types, or numbers past
// their gain inputs, no name is set and nothing happens. The names count from 1, so unit source 0
// becomes "Unit Analogue Input, Number 01". The command identifies the mic pre by this text, so it
// has to match the object's name exactly.
void cChannelMapper::LinkMicPreToZerodB(sAudioSource const& source, bool remove)
{
    char const* format = nullptr;
    switch (source.mSourceType) {
    case AUDIO_SOURCE_LOCAL_INPUT:
        if (source.mSourceNumber < UNIT_GAIN_INPUTS)
            format = "Unit Analogue Input, Number %02d";
        break;
    case AUDIO_SOURCE_IO_PORT_INPUT:
        if (source.mSourceNumber < PORT_B_GAIN_INPUTS)
            format = "Port B Analogue Input, Number %02d";
        break;
    case AUDIO_SOURCE_MIROBUS_INPUT:
        if (source.mSourceNumber < YK_GAIN_INPUTS)
            format = "Unit Mirobus Analogue Input, Number %02d";
        break;
    default:
        break;
    }
    if (!format || !gSystemBuilder)
        return;
    char name[64];
    std::snprintf(name, sizeof(name), format, int(source.mSourceNumber) + 1);
    // Gain, phantom power and pad of the zero-dB object, given once through the sync.
    struct sLink {
        UWORD from;
        UWORD to;
    };
    // The numbers differ between the two sides: parameters 0, 1 and 2 of the zero-dB object go to
    // parameters 1, 3 and 4 of the mic pre.
    for (sLink const link : {sLink{PARAMETER_BASE + 0, PARAMETER_BASE + 1}, sLink{PARAMETER_BASE + 1, PARAMETER_BASE + 3},
                             sLink{PARAMETER_BASE + 2, PARAMETER_BASE + 4}}) {
        sParameterLinkingCommand command("Zero dB Mic-Pre", link.from, name, link.to, true, remove, false);
        // A mic pre that is not there (no expander or option-card input behind the source)
        // drops the command; the builder would otherwise look for it again and again and
        // hold every later link back.
        command.FailureCallback = [](sParameterLinkingCommand*) {};
        gSystemBuilder->AddLinkCommandToList(command, false);
    }
}

// Writes type byte and number word for each entry and hands back the position after the last one.
// The caller has to set the message length beforehand.
void cChannelMapper::FillInMessageData(sAudioSource const* table, UWORD count, int& position)
{
    for (UWORD n = 0; n < count; ++n) {
        mPatchMessage.SetDataBufferUBYTE(static_cast<UBYTE>(table[n].mSourceType), position);
        mPatchMessage.SetDataBufferUWORD(table[n].mSourceNumber, position + 1);
        position += PATCH_ENTRY_BYTES;
    }
}

void cChannelMapper::InformObjectsOfChannelPatch(UWORD method, UWORD count, sAudioSource const* table)
{
    // mPatchMessage is used again for each table and has room for MAX_TABLE_ENTRIES, so a longer
    // list is refused instead of being written past its end.
    if (!table || count > MAX_TABLE_ENTRIES)
        return;
    mPatchMessage.SetLength(static_cast<UWORD>(PATCH_ENTRY_BYTES * count));
    int position = 0;
    FillInMessageData(table, count, position);
    mPatchMessage.mConnectionId = INVALID_CONNECTION_ID;
    mPatchMessage.mDestination = INVALID_HANDLE;
    mPatchMessage.mSource = GetHandle();
    mPatchMessage.mMethod = method;
    InformOtherObjects(mPatchMessage);
}

void cChannelMapper::InformTable(int type)
{
    InformObjectsOfChannelPatch(MethodForPatchType(type), GetNumberOfEntries(type), mTables[type]);
}

// A newly linked object is sent the complete table, addressed to it alone and in the layout of a
// patch message. Methods that name no patch table are left to the base class.
void cChannelMapper::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    int const type = PatchTypeForMethod(sourceMethod);
    if (type >= NUMBER_OF_PATCH_TYPES) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    UWORD const entries = GetNumberOfEntries(type);
    mPatchMessage.SetLength(static_cast<UWORD>(PATCH_ENTRY_BYTES * entries));
    int position = 0;
    FillInMessageData(mTables[type], entries, position);
    mPatchMessage.mConnectionId = connectionId;
    mPatchMessage.mDestination = handle;
    mPatchMessage.mSource = GetHandle();
    mPatchMessage.mMethod = destinationMethod;
    SyscallSendMessage(mPatchMessage);
}

// ---------------------------------------------------------------------------------------
// Status

void cChannelMapper::GetStatus(cTWNetMessage const& request)
{
    // Version 2: the counts and the Mirobus flag, then every table in cell order (the
    // Mirobus outputs only with the flag; without it 384 zero bytes close the record).
    int const length = 1588 + 9 * GetNumberOfInputs() + 3 * GetNumberOfZones();
    // With 64 inputs and 64 zones this is 1588 + 576 + 192 = 2356 bytes. The 1588 holds the four
    // header bytes and 528 three-byte records for the tables whose size does not depend on the
    // channel counts, so it has to follow a change of their entry counts.
    cTWNetMessage reply(static_cast<UWORD>(length));
    reply.SetLength(static_cast<UWORD>(length));
    // Zeroing comes first because the tables end early on a unit without Mirobus, and the rest of
    // the message must still have defined contents.
    for (int i = 0; i < length; ++i)
        reply.SetDataBufferUBYTE(0, i);
    reply.SetDataBufferUBYTE(2, 0);
    reply.SetDataBufferUBYTE(GetNumberOfInputs(), 1);
    reply.SetDataBufferUBYTE(GetNumberOfZones(), 2);
    reply.SetDataBufferUBYTE(mMirobus ? 1 : 0, 3);
    int position = 4;
    for (int type : CELL_ORDER) {
        if (type == MIROBUS_OUTPUT_PATCH && !mMirobus)
            continue;
        for (UWORD n = 0; n < GetNumberOfEntries(type); ++n) {
            reply.SetDataBufferUBYTE(static_cast<UBYTE>(mTables[type][n].mSourceType), position);
            reply.SetDataBufferUWORD(mTables[type][n].mSourceNumber, position + 1);
            position += PATCH_ENTRY_BYTES;
        }
    }
    reply.mConnectionId = request.mConnectionId;
    reply.mDestination = request.mSource;
    reply.mSource = GetHandle();
    reply.mMethod = M_REPLY_OK;
    SyscallSendMessage(reply);
}

// Applies a status record of version 1 or 2. Nothing changes until the version and the length that
// the header implies have been checked, so a short record cannot be half applied. The tables
// follow each other without markers in the order GetStatus writes them, so one that is not applied
// still has to be skipped.
void cChannelMapper::SetStatus(cTWNetMessage const& message, bool force)
{
    cRecordReader header(message);
    UBYTE const version = header.Byte();
    if (header.Failed()) {
        TRACE_ERR("Channel Mapper: status message too short, Length = %d", int(message.GetLength()));
        return;
    }
    if (version != 1 && version != 2) {
        TRACE_ERR("Mismatch version numbers");
        return;
    }
    // Version 1 is the 64-channel unit's record without a header.
    int inputs = 64;
    int zones = 64;
    bool mirobus = true;
    if (version == 2) {
        inputs = header.Byte();
        zones = header.Byte();
        mirobus = header.Byte() != 0;
        if (header.Failed()) {
            TRACE_ERR("Channel Mapper: status message too short, Length = %d", int(message.GetLength()));
            return;
        }
    }
    // The size is worked out from the record's own counts, not from this unit's, since the record
    // may come from a unit of another size. RouterOutputPatch then fits each table to the entries
    // this unit has.
    int const records = 3 * inputs + zones + LOCAL_OUTPUT_ENTRIES + IMX6_INPUT_ENTRIES + IO_PORT_OUTPUT_ENTRIES +
                        (mirobus ? MIROBUS_OUTPUT_ENTRIES : 0) + AEC_CHANNEL_ENTRIES;
    if (!header.Has(PATCH_ENTRY_BYTES * records)) {
        TRACE_ERR("Channel Mapper: status message too short, Length = %d, needed %d", int(message.GetLength()),
                  header.Offset() + PATCH_ENTRY_BYTES * records);
        return;
    }
    cRecordReader reader(message, header.Offset());
    // A set flag keeps its group of tables as it is, unless force is given. INSERT_PATCH covers
    // three places in the record: the input inserts, the zone inserts and the expander module's
    // table at the end.
    auto applied = [&](int filterByte) { return force || !mRecallFilter.mFlags[filterByte]; };
    auto skip = [&](int count) { reader.Skip(PATCH_ENTRY_BYTES * count); };

    if (applied(sChannelMapperSceneSafeRecallFilter::INPUT_PATCH)) {
        if (RouterOutputPatch(reader, INPUT_CHANNEL_PATCH, UWORD(inputs), INPUT_SOURCE_MAP_INDEX))
            InformTable(INPUT_CHANNEL_PATCH);
    } else {
        skip(inputs);
    }
    if (applied(sChannelMapperSceneSafeRecallFilter::INSERT_PATCH)) {
        if (IPChannelInsertReturn1Patch(reader, UWORD(inputs)))
            InformTable(INPUT_INSERT_RETURN_A_PATCH);
        if (IPChannelInsertReturn2Patch(reader, UWORD(inputs)))
            InformTable(INPUT_INSERT_RETURN_B_PATCH);
    } else {
        skip(2 * inputs);
    }
    // Checks the inputs and inserts against the stereo pairs of the current configuration; a pair
    // that does not fit is emptied, routed and sent out again. This runs even when the filter held
    // the tables back.
    ValidateInputChannelSourcesForStereoRules();
    if (applied(sChannelMapperSceneSafeRecallFilter::INSERT_PATCH)) {
        if (ZoneChannelInsertReturnPatch(reader, UWORD(zones)))
            InformTable(ZONE_INSERT_RETURN_PATCH);
    } else {
        skip(zones);
    }
    ValidateZoneChannelSourcesForStereoRules();
    if (applied(sChannelMapperSceneSafeRecallFilter::OUTPUT_PATCH)) {
        if (RouterOutputPatch(reader, LOCAL_OUTPUT_PATCH, LOCAL_OUTPUT_ENTRIES, LOCAL_OUTPUT_MAP_INDEX))
            InformTable(LOCAL_OUTPUT_PATCH);
        if (RouterOutputPatch(reader, IMX6_INPUT_PATCH, IMX6_INPUT_ENTRIES, IMX6_INPUT_MAP_INDEX))
            InformTable(IMX6_INPUT_PATCH);
        if (RouterOutputPatch(reader, IO_PORT_OUTPUT_PATCH, IO_PORT_OUTPUT_ENTRIES, IO_PORT_OUTPUT_MAP_INDEX))
            InformTable(IO_PORT_OUTPUT_PATCH);
        if (mirobus) {
            // The record can carry Mirobus outputs that this unit does not take. They are passed
            // over so that the expander module's table is read from the right byte.
            if (!mMirobus)
                skip(MIROBUS_OUTPUT_ENTRIES);
            else if (RouterOutputPatch(reader, MIROBUS_OUTPUT_PATCH, MIROBUS_OUTPUT_ENTRIES, YK_OUTPUT_MAP_INDEX))
                InformTable(MIROBUS_OUTPUT_PATCH);
        }
    } else {
        skip(LOCAL_OUTPUT_ENTRIES + IMX6_INPUT_ENTRIES + IO_PORT_OUTPUT_ENTRIES + (mirobus ? MIROBUS_OUTPUT_ENTRIES : 0));
    }
    // This is the last table of the record, so nothing has to be skipped when it is not applied.
    if (applied(sChannelMapperSceneSafeRecallFilter::INSERT_PATCH)) {
        if (RouterOutputPatch(reader, AEC_CHANNEL_PATCH, AEC_CHANNEL_ENTRIES, EXPANSION_MODULE_MAP_INDEX))
            InformTable(AEC_CHANNEL_PATCH);
    }
}

void cChannelMapper::SetRecallFilter(sChannelMapperSceneSafeRecallFilter const& filter)
{
    mRecallFilter = filter;
}

// ---------------------------------------------------------------------------------------
// Stereo rules and the mixer configuration

bool cChannelMapper::CheckStereoCompatiblity(sAudioSource const* table, UBYTE pair)
{
    // Both sides must have the same type, with an even number on the left and the next one on the
    // right: 4 and 5 pass, 5 and 6 do not. Two empty sides also pass. A signal generator is the
    // exception and must have the same number on both sides.
    sAudioSource const& left = table[2 * pair];
    sAudioSource const& right = table[2 * pair + 1];
    if (left.mSourceType != right.mSourceType)
        return false;
    if (left.mSourceType == AUDIO_SOURCE_NONE)
        return true;
    if (left.mSourceType == AUDIO_SOURCE_SIGNAL_GENERATOR)
        return left.mSourceNumber == right.mSourceNumber;
    return (left.mSourceNumber % 2) == 0 && ULONG(right.mSourceNumber) == ULONG(left.mSourceNumber) + 1;
}

// Empties both sides of an insert pair that breaks the stereo rule and tells the channels. Routing
// and informing are left to the caller, which can gather several pairs first. expansionChanged is
// set here but not cleared, so one flag can be carried through several calls.
bool cChannelMapper::ResetInsertPairIfInvalid(int type, UBYTE pair, bool& expansionChanged)
{
    if (CheckStereoCompatiblity(mTables[type], pair))
        return false;
    UWORD const left = UWORD(2 * pair);
    UWORD const right = UWORD(left + 1);
    StoreSource(type, left, NoSource());
    StoreSource(type, right, NoSource());
    for (UWORD channel : {left, right}) {
        if (cInputChannel* input = InputChannel(channel)) {
            if (type == INPUT_INSERT_RETURN_A_PATCH)
                input->AssignInsert1(false);
            else
                input->AssignInsert2(false);
        }
    }
    // Nothing may go on taking the sends of an insert that is no longer there.
    eAudioSourceType const send =
        type == INPUT_INSERT_RETURN_A_PATCH ? AUDIO_SOURCE_INPUT_INSERT_SEND_A : AUDIO_SOURCE_INPUT_INSERT_SEND_B;
    for (UWORD n = 0; n < AEC_CHANNEL_ENTRIES; ++n) {
        sAudioSource const& source = mTables[AEC_CHANNEL_PATCH][n];
        if (source.mSourceType == send && (source.mSourceNumber == left || source.mSourceNumber == right)) {
            StoreSource(AEC_CHANNEL_PATCH, n, NoSource());
            expansionChanged = true;
        }
    }
    return true;
}

void cChannelMapper::InputsStereoed(UBYTE pair)
{
    // With 64 inputs, pair 31 (inputs 62 and 63) is the last one accepted. The sum is made in int,
    // so a large pair number cannot wrap back into range.
    if (2 * int(pair) + 1 >= GetNumberOfInputs())
        return;
    if (!CheckStereoCompatiblity(mTables[INPUT_CHANNEL_PATCH], pair)) {
        // Both sides are emptied even if only one breaks the rule, so a stereo pair is not left
        // with a single live side.
        StoreSource(INPUT_CHANNEL_PATCH, UWORD(2 * pair), NoSource());
        StoreSource(INPUT_CHANNEL_PATCH, UWORD(2 * pair + 1), NoSource());
        ConfigureInputPatchBay();
        InformTable(INPUT_CHANNEL_PATCH);
    }
    // Both insert checks share this flag, so the expander module's table is routed and sent once
    // even when each of them cleared entries in it.
    bool expansionChanged = false;
    if (ResetInsertPairIfInvalid(INPUT_INSERT_RETURN_A_PATCH, pair, expansionChanged)) {
        ConfigureInputInsertReturn1PatchBay();
        InformTable(INPUT_INSERT_RETURN_A_PATCH);
    }
    if (ResetInsertPairIfInvalid(INPUT_INSERT_RETURN_B_PATCH, pair, expansionChanged)) {
        ConfigureInputInsertReturn2PatchBay();
        InformTable(INPUT_INSERT_RETURN_B_PATCH);
    }
    if (expansionChanged) {
        ConfigureExpanderModulePatchBay();
        InformTable(AEC_CHANNEL_PATCH);
    }
}

bool cChannelMapper::ResetZonePairIfInvalid(UBYTE pair)
{
    if (CheckStereoCompatiblity(mTables[ZONE_INSERT_RETURN_PATCH], pair))
        return false;
    UWORD const left = UWORD(2 * pair);
    UWORD const right = UWORD(left + 1);
    StoreSource(ZONE_INSERT_RETURN_PATCH, left, NoSource());
    StoreSource(ZONE_INSERT_RETURN_PATCH, right, NoSource());
    // The table is emptied for both sides in any case, but a mix channel is told only if its zone
    // is configured.
    UBYTE const zones = mConfiguration.GetNumberOfZones();
    for (UWORD zone : {left, right})
        if (zone < zones)
            if (cMixChannel* channel = ZoneChannel(zone))
                channel->AssignInsert(false);
    return true;
}

void cChannelMapper::ZonesStereoed(UBYTE pair)
{
    if (2 * int(pair) + 1 >= GetNumberOfZones())
        return;
    if (ResetZonePairIfInvalid(pair)) {
        ConfigureZoneInsertReturnPatchBay();
        InformTable(ZONE_INSERT_RETURN_PATCH);
    }
}

void cChannelMapper::ValidateInputChannelSourcesForStereoRules()
{
    if (GetNumberOfInputs() < 2)
        return;
    bool sourcesChanged = false;
    bool insertAChanged = false;
    bool insertBChanged = false;
    bool expansionChanged = false;
    for (int pair = 0; pair < GetNumberOfInputs() / 2; ++pair) {
        if (!mConfiguration.IsInputStereoPair(pair))
            continue;
        UBYTE const p = UBYTE(pair);
        if (!CheckStereoCompatiblity(mTables[INPUT_CHANNEL_PATCH], p)) {
            StoreSource(INPUT_CHANNEL_PATCH, UWORD(2 * pair), NoSource());
            StoreSource(INPUT_CHANNEL_PATCH, UWORD(2 * pair + 1), NoSource());
            sourcesChanged = true;
        }
        // The call stands to the left of the ||, so it still runs for the later pairs once an
        // earlier pair has set the flag. Turned round, those pairs would go unchecked.
        insertAChanged = ResetInsertPairIfInvalid(INPUT_INSERT_RETURN_A_PATCH, p, expansionChanged) || insertAChanged;
        insertBChanged = ResetInsertPairIfInvalid(INPUT_INSERT_RETURN_B_PATCH, p, expansionChanged) || insertBChanged;
    }
    // The loop only stores. Each table that changed is routed and sent once here, however many of
    // its pairs were emptied.
    if (sourcesChanged) {
        ConfigureInputPatchBay();
        InformTable(INPUT_CHANNEL_PATCH);
    }
    if (insertAChanged) {
        ConfigureInputInsertReturn1PatchBay();
        InformTable(INPUT_INSERT_RETURN_A_PATCH);
    }
    if (insertBChanged) {
        ConfigureInputInsertReturn2PatchBay();
        InformTable(INPUT_INSERT_RETURN_B_PATCH);
    }
    if (expansionChanged) {
        ConfigureExpanderModulePatchBay();
        InformTable(AEC_CHANNEL_PATCH);
    }
}

// Works like the input check: the pairs are gone through first, then the table is routed and sent
// at most once. Zones that are not stereo pairs keep their sources.
void cChannelMapper::ValidateZoneChannelSourcesForStereoRules()
{
    if (GetNumberOfZones() < 2)
        return;
    bool changed = false;
    for (int pair = 0; pair < GetNumberOfZones() / 2; ++pair)
        if (mConfiguration.IsZoneStereoPair(pair))
            changed = ResetZonePairIfInvalid(UBYTE(pair)) || changed;
    if (changed) {
        ConfigureZoneInsertReturnPatchBay();
        InformTable(ZONE_INSERT_RETURN_PATCH);
    }
}

void cChannelMapper::NewMixerConfiguration()
{
    // Zone and crossover sources follow the zone count and the crossover ways, wherever
    // they are patched: every table is routed again (only entries that differ are marked).
    ConfigureUnitOutputPatchBay();
    ConfigureiMX6PatchBay();
    ConfigureIOModulePatchBay();
    ConfigureYKPatchBay();
    ConfigureExpanderModulePatchBay();
    ConfigureInputPatchBay();
    ConfigureInputInsertReturn1PatchBay();
    ConfigureInputInsertReturn2PatchBay();
    ConfigureZoneInsertReturnPatchBay();
    // The new configuration may also bring new stereo pairs. One that breaks the rule is emptied,
    // and the zone insert table is routed once more and sent.
    ValidateZoneChannelSourcesForStereoRules();
}

// ---------------------------------------------------------------------------------------
// Monitor inputs and side chains

void cChannelMapper::WriteMonitorInputs(UWORD leftPort, UWORD leftAddress, UWORD rightPort, UWORD rightAddress,
                                        UBYTE mute)
{
    // The lock spans all six entries, so code that reads the map under the mutex does not find the
    // left side moved and the right side not. SetChannelMap locks the same mutex again, which
    // requires a recursive one.
    QMutexLocker lock(&mChannelMapMutex);
    for (UWORD input : {0, 1, 16})
        WriteEntry(UWORD(MONITOR_PROCESSOR_MAP_INDEX + input), 0, mute, 0, leftPort, leftAddress);
    for (UWORD input : {2, 3, 24})
        WriteEntry(UWORD(MONITOR_PROCESSOR_MAP_INDEX + input), 0, mute, 0, rightPort, rightAddress);
}

void cChannelMapper::MonitorInputsFromSilence()
{
    // The mute flag makes the silence; the mixer address only gives the entries a valid source.
    WriteMonitorInputs(PORT_MIXER, 0, PORT_MIXER, 0, 1);
}

void cChannelMapper::MonitorInputsFromInputProcListens()
{
    WriteMonitorInputs(PORT_INPUT_PROCESSOR, 96, PORT_INPUT_PROCESSOR, 224, 0);
}

void cChannelMapper::MonitorInputsFromMixProcListens(bool unused)
{
    (void)unused;
    WriteMonitorInputs(PORT_MIX_PROCESSOR, 64, PORT_MIX_PROCESSOR, 192, 0);
}

// Routes a source channel to the left and right side chain entries of a destination. All checks
// come before the first write, so a false result leaves the previous side chain in place. A mono
// source feeds both sides. For a stereo pair either channel selects the whole pair: source 5 gives
// channel 4 on the left and 5 on the right.
bool cChannelMapper::SetSideChainSelect(bool compressor, eAudioChannelType destinationType, UBYTE destinationChannel,
                                        eAudioChannelType sourceType, UBYTE sourceChannel)
{
    bool stereo = false;
    switch (sourceType) {
    case AUDIO_CHANNEL_ZONE_MIX:
        if (sourceChannel >= mConfiguration.GetNumberOfZones())
            return false;
        stereo = mConfiguration.IsZoneStereoPair(sourceChannel / 2);
        break;
    case AUDIO_CHANNEL_INPUT:
        stereo = mConfiguration.IsInputStereoPair(sourceChannel / 2);
        break;
    default:
        TRACE_ERR("SetSideChainSelect called using source eAudioChannelType of %d, which is unsupported as a sidechain",
                  int(sourceType));
        return false;
    }
    UBYTE const s = stereo ? UBYTE(sourceChannel & ~1) : sourceChannel;
    sRouterPortBlock const source =
        sourceType == AUDIO_CHANNEL_INPUT ? INPUT_PROCESSOR_POST_IP_CHANNEL_OUTPUT : MIX_PROCESSOR_OUTPUTS_PRE_LIMITER;

    UWORD left = 0, right = 0;
    switch (destinationType) {
    case AUDIO_CHANNEL_ZONE_MIX:
        // Zone channels have side chain entries for the compressor only, so a request for a gate
        // is logged and refused.
        if (!compressor) {
            TRACE_ERR("Attempting to set gate sidechain in Mix Channel. Compressor: %d", int(compressor));
            return false;
        }
        left = UWORD(MIX_PROCESSOR_MAP_INDEX + 256 + destinationChannel);
        right = UWORD(MIX_PROCESSOR_MAP_INDEX + 320 + destinationChannel);
        break;
    case AUDIO_CHANNEL_INPUT:
        // Gate and compressor have separate left and right entries. For input 3 the compressor
        // uses offsets 643 and 771 from INPUT_PROCESSOR_MAP_INDEX and the gate 259 and 387.
        left = UWORD(INPUT_PROCESSOR_MAP_INDEX + (compressor ? 640 : 256) + destinationChannel);
        right = UWORD(INPUT_PROCESSOR_MAP_INDEX + (compressor ? 768 : 384) + destinationChannel);
        break;
    default:
        TRACE_ERR("SetSideChainSelect called using eAudioChannelType of %d, which has no sidechain-related functionality",
                  int(destinationType));
        return false;
    }
    // A destination past the channel block would land on another channel's side chain.
    if (destinationChannel >= MAX_CHANNELS) {
        TRACE_ERR("SetSideChainSelect: destination channel %d out of range", int(destinationChannel));
        return false;
    }
    if (s >= source.mNumberOfElements) {
        TRACE_ERR("Source number out of range, InputSource.mPortNumber = %d, SourceChannelNumber = %d, "
                  "InputSource.mNumberOfElements = %d",
                  int(source.mPortNumber), int(s), int(source.mNumberOfElements));
        return false;
    }
    UWORD const address = UWORD(source.mFirstAddress + s);
    // Held over both writes, so that left and right change together for code that reads the map
    // under this mutex.
    QMutexLocker lock(&mChannelMapMutex);
    WriteEntry(left, 0, 0, 0, source.mPortNumber, address);
    WriteEntry(right, 0, 0, 0, source.mPortNumber, stereo ? UWORD(address + 1) : address);
    return true;
}

// ---------------------------------------------------------------------------------------
// Input gains and output polarity

void cChannelMapper::WriteCoefficientPair(UWORD index, SLONG coefficient)
{
    // The index is the plain entry of a pair and the negated one follows it, so both have to lie
    // inside the table.
    if (index + 1 >= COEFFICIENT_RAM_SIZE)
        return;
    // Negated in 64 bits: the table's largest coefficient is well inside the range.
    SLONG const negated = static_cast<SLONG>(-static_cast<long long>(coefficient));
    // Both entries change under one lock, so a plain and an inverted route of the same input keep
    // the same level. If both already hold the value, nothing is marked.
    QMutexLocker lock(&mCoefficientMutex);
    if (mCoefficientRAM[index].mCoefficient == coefficient && mCoefficientRAM[index + 1].mCoefficient == negated)
        return;
    mCoefficientRAM[index].mCoefficient = coefficient;
    mCoefficientRAM[index].mChanged = 1;
    mCoefficientRAM[index + 1].mCoefficient = negated;
    mCoefficientRAM[index + 1].mChanged = 1;
    mCoefficientsChanged = true;
}

namespace {
SLONG GainCoefficient(GAIN gain)
{
    // GAIN_OFF is not looked up as a level but becomes an exact zero. Its negation is zero as
    // well, so inverted routes fall silent too.
    return gain == GAIN_OFF ? 0 : COEFF_LOOKUP.GetCoeffS4d27(gain);
}
} // namespace

void cChannelMapper::SetUnitInputGain(UBYTE input, GAIN gain)
{
    if (input >= UNIT_GAIN_INPUTS)
        return;
    // This is the pair that Resolve picks for the same local input: input 5 has entries 12 and 13.
    // The gain therefore reaches each route that takes this input, and the channel map does not
    // have to be written again.
    WriteCoefficientPair(UWORD(2 + 2 * input), GainCoefficient(gain));
}

void cChannelMapper::SetYKInputGain(UBYTE input, GAIN gain)
{
    if (input >= YK_GAIN_INPUTS)
        return;
    // The base of 26 follows the twelve local pairs (2 + 2 * 12) and must equal the one Resolve
    // uses for Mirobus inputs.
    WriteCoefficientPair(UWORD(26 + 2 * input), GainCoefficient(gain));
}

void cChannelMapper::SetPortBTavlexInputGain(UBYTE input, GAIN gain)
{
    if (input >= PORT_B_GAIN_INPUTS)
        return;
    WriteCoefficientPair(UWORD(282 + 2 * input), GainCoefficient(gain));
}

SLONG cChannelMapper::GetUnitInputGainCoefficient(UBYTE input) const
{
    // Reads the plain entry, not the negated one. A result of 0 can mean either an input out of
    // range or a gain that is off.
    return input < UNIT_GAIN_INPUTS ? mCoefficientRAM[2 + 2 * input].mCoefficient : 0;
}

// The patch itself does not change. Routing the same source again moves the entry to the odd
// coefficient of its pair, or back to the even one, and only this output is marked.
void cChannelMapper::NewLocalOutputPolarity(UBYTE output)
{
    if (output < LOCAL_OUTPUT_ENTRIES)
        ConfigurePatchBay(mTables[LOCAL_OUTPUT_PATCH][output], UWORD(LOCAL_OUTPUT_MAP_INDEX + output), 0,
                          InvertFlag(LOCAL_OUTPUT_PATCH, output));
}

void cChannelMapper::NewMirobusPolarity(UBYTE output)
{
    if (output < MIROBUS_OUTPUT_ENTRIES)
        ConfigurePatchBay(mTables[MIROBUS_OUTPUT_PATCH][output], UWORD(YK_OUTPUT_MAP_INDEX + output), 0,
                          InvertFlag(MIROBUS_OUTPUT_PATCH, output));
}

void cChannelMapper::NewPortBPolarity(UBYTE output)
{
    if (output < IO_PORT_OUTPUT_ENTRIES)
        ConfigurePatchBay(mTables[IO_PORT_OUTPUT_PATCH][output], UWORD(IO_PORT_OUTPUT_MAP_INDEX + output), 0,
                          InvertFlag(IO_PORT_OUTPUT_PATCH, output));
}

// Clears each entry that takes the source, not just the first. It only stores: when it returns
// true, the caller still has to route the expander module's table and inform the linked objects.
bool cChannelMapper::RemoveChannelFromExpanderModuleSources(sAudioSource const& source)
{
    bool removed = false;
    for (UWORD n = 0; n < AEC_CHANNEL_ENTRIES; ++n) {
        if (mTables[AEC_CHANNEL_PATCH][n] == source) {
            StoreSource(AEC_CHANNEL_PATCH, n, NoSource());
            removed = true;
        }
    }
    return removed;
}

// Replaces the packed zone and way in the caller's source with the mix number, so it must not be
// applied twice to the same source. An unknown zone or way leaves the source as it was and gives
// the default block.
sRouterPortBlock cChannelMapper::GetSourceForXOver(sAudioSource& source) const
{
    UBYTE const zone = UBYTE(source.mSourceNumber >> 8);
    UBYTE const way = UBYTE(source.mSourceNumber & 0xFF);
    if (zone < mConfiguration.GetNumberOfZones() && way < mConfiguration.GetXOverWays(zone)) {
        source.mSourceNumber = mConfiguration.GetMixNumberForXOver(zone, way);
        return MIX_PROCESSOR_OUTPUTS;
    }
    return DEFAULT_SOURCE;
}

// ---------------------------------------------------------------------------------------
// The channels the insert assignments reach

cInputChannel* cChannelMapper::InputChannel(UWORD channel) const
{
    if (channel >= MAX_CHANNELS)
        return nullptr;
    // A registered channel goes before the one the audio core knows. With neither, or with a
    // channel out of range, the result is null, so callers have to test it.
    if (mInputChannels[channel])
        return mInputChannels[channel];
    return mAudioCore ? mAudioCore->GetInputChannel(channel) : nullptr;
}

cMixChannel* cChannelMapper::ZoneChannel(UWORD zone) const
{
    if (zone >= MAX_CHANNELS)
        return nullptr;
    if (mZoneChannels[zone])
        return mZoneChannels[zone];
    return mAudioCore ? mAudioCore->GetMixChannel(zone) : nullptr;
}

// The mapper borrows the pointer and hands it out without a further check, so a channel has to
// unregister before it is destroyed.
void cChannelMapper::RegisterInputChannel(UBYTE channel, cInputChannel* inputChannel)
{
    if (channel < MAX_CHANNELS)
        mInputChannels[channel] = inputChannel;
}

void cChannelMapper::RegisterZoneChannel(UBYTE zone, cMixChannel* mixChannel)
{
    if (zone < MAX_CHANNELS)
        mZoneChannels[zone] = mixChannel;
}

void cChannelMapper::UnregisterInputChannel(UBYTE channel, cInputChannel* inputChannel)
{
    // The slot is cleared only if it still holds the caller. A channel that leaves late therefore
    // cannot remove the one that has taken its place.
    if (channel < MAX_CHANNELS && mInputChannels[channel] == inputChannel)
        mInputChannels[channel] = nullptr;
}

void cChannelMapper::UnregisterZoneChannel(UBYTE zone, cMixChannel* mixChannel)
{
    // The same rule holds for zones: only the mix channel now registered can clear its slot, after
    // which ZoneChannel falls back to the audio core.
    if (zone < MAX_CHANNELS && mZoneChannels[zone] == mixChannel)
        mZoneChannels[zone] = nullptr;
}
