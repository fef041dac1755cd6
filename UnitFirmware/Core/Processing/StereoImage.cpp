#include "UnitFirmware/Core/Processing/StereoImage.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetMessage.h"

#include <QByteArray>

cStandInNetObject* CreateStereoImageChannelObject(char const* name, cNonVolatileStorageManager& storage,
                                                  bool forceDefaults)
{
    auto* object = new cStandInNetObject(name, STEREO_IMAGE_CHANNEL_PARAMETERS);
    object->BindParameters({{0, 0, 0, STANDIN_WORD, 100}, {1, 1, 0, STANDIN_BYTE, 0}});
    object->AllocateGroup(storage, 11093, {2, 1}, 38769, name, forceDefaults);
    return object;
}

cStereoImageIntermediate::cStereoImageIntermediate(char const* name, UBYTE input) : cStandInIntermediate(name, 7)
{
    SetParameterKind(2, STANDIN_BYTE);
    SetParameterKind(4, STANDIN_BYTE);
    SetParameterKind(6, STANDIN_BYTE);
    SetParameterWord(1, 100, false);
    SetParameterWord(3, 100, false);
    SetParameterWord(5, 100, false);
    // 4099/4100 with the left channel's stereo image, 4101/4102 with the right one's.
    QByteArray const left = StandInName("Stereo Image Input Channel %02d", input + 1);
    QByteArray const right = StandInName("Stereo Image Input Channel %02d", input + 2);
    for (UWORD p = 0; p < 2; ++p) {
        cAudioDriver::QueueLink(left.constData(), static_cast<UWORD>(PARAMETER_BASE + p), GetName(),
                                static_cast<UWORD>(PARAMETER_BASE + 3 + p), true, false, true);
        cAudioDriver::QueueLink(right.constData(), static_cast<UWORD>(PARAMETER_BASE + p), GetName(),
                                static_cast<UWORD>(PARAMETER_BASE + 5 + p), true, false, true);
    }
}

cStereoImageIntermediate::~cStereoImageIntermediate() = default;
