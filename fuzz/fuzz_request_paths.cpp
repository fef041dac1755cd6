// fuzz-links: UnitFirmware_Core
// The unit's request path mapping over any path and any mixer configuration: the answer is
// always a mapping word of 0 or 1, a failure always ends with the one empty entry and a success
// names objects only, and the same inputs always give the same answer. The path is held in a
// string of exactly its bytes, so a read past it shows.
//
// Input: UBYTE unit type (modulo 3: 64, 32 or 16 channels), UBYTE zone count (any value, also
// past the unit's mixes), UBYTE number of automatic mic mixers, 8 bytes of pair flags (the
// first 4 for input pairs 0-31, the rest for zone pairs 0-31, one bit a pair), then the path.
#include "UnitFirmware/Core/CustomController/RequestPathMapping.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/Trace.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        abort();
}

constexpr size_t HEADER = 11;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static cNullEventLogger logger;
    static bool const installed = (cEventLogger::SetInstance(&logger), true);
    (void)installed;
    if (size < HEADER)
        return 0;
    static UBYTE const channels[3] = {64, 32, 16};
    UBYTE const n = channels[data[0] % 3];
    cMixerConfiguration configuration(n, n);
    configuration.SetNumberOfZones(data[1]);
    for (int p = 0; p < 32; ++p) {
        configuration.SetInputStereoPair(p, (data[3 + p / 8] >> (p % 8)) & 1);
        configuration.SetZoneStereoPair(p, (data[7 + p / 8] >> (p % 8)) & 1);
    }
    std::string const path(reinterpret_cast<char const*>(data + HEADER), size - HEADER);

    CustomController::cRequestPathMapping const mapping(n, n);
    CustomController::cRequestPathMapping::tEntries entries{{"left over", 1}};
    UWORD word = 0xFFFF;
    mapping.Resolve(path, word, entries, "Custom Controller Scene Names", configuration, data[2]);
    Check(word == 0 || word == 1);
    Check(!entries.empty());
    if (word == 1) {
        Check(entries.back().first.empty() && entries.back().second == 0);
    } else {
        for (auto const& entry : entries)
            Check(!entry.first.empty() && entry.first != "left over");
    }

    CustomController::cRequestPathMapping::tEntries again;
    UWORD wordAgain = 0xFFFF;
    mapping.Resolve(path, wordAgain, again, "Custom Controller Scene Names", configuration, data[2]);
    Check(wordAgain == word && again == entries);
    return 0;
}
