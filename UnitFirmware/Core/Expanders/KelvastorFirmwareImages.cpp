// The expander firmware images, filled from a fixed sequence per image so that every build
// and every run carries the same bytes.
#include "UnitFirmware/Core/Expanders/KelvastorFirmwareImages.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace
{
ULONG const kSizes[cKelvastorFirmwareImages::IMAGES] = {465028, 445558, 465028, 465028,
                                                        1138296, 139368, 465304, 275791};

std::vector<UBYTE> Make(int image)
{
    std::vector<UBYTE> bytes(kSizes[image]);
    uint32_t state = 0x9E3779B9u * uint32_t(image + 1);
    for (UBYTE& b : bytes)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = UBYTE(state >> 24);
    }
    return bytes;
}

std::once_flag gMade[cKelvastorFirmwareImages::IMAGES];
std::vector<UBYTE> gImages[cKelvastorFirmwareImages::IMAGES];
}

ULONG cKelvastorFirmwareImages::Size(int image)
{
    return (image >= 0 && image < IMAGES) ? kSizes[image] : 0;
}

UBYTE const* cKelvastorFirmwareImages::Image(int image)
{
    if (image < 0 || image >= IMAGES)
        return nullptr;
    // Asking for one image does not make the others.
    std::call_once(gMade[image], [image] { gImages[image] = Make(image); });
    return gImages[image].data();
}
