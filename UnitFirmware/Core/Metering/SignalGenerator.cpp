#include "UnitFirmware/Core/Metering/SignalGenerator.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/StandInNetObject.h"

#include "Common/Qt/NonVolatileStorageManager.h"

namespace {
class cSignalGeneratorManager : public cStandInNetObject
{
public:
    cSignalGeneratorManager(char const* name, cNonVolatileStorageManager& storage)
        : cStandInNetObject(name, 4, true)
    {
        BindParameters({{0, 0, 0, STANDIN_LONG, 0},
                        {1, 1, 0, STANDIN_WORD, 31249},
                        {STANDIN_NO_PARAMETER, 2, 0, STANDIN_WORD, UWORD(SWORD(-7680))},
                        {3, 3, 0, STANDIN_BYTE, 0}});
        AllocateGroup(storage, 61423, {4, 2, 2, 1}, 43690, name);
    }
};
} // namespace

cSignalGeneratorDriver::cSignalGeneratorDriver(cFPGAMonitorProc* monitorProcessor, cNonVolatileStorageManager& storage,
                                               UBYTE generator)
    : mGenerator(generator)
{
    (void)monitorProcessor;
    mAudioObject = new cSignalGeneratorManager(StandInName("Signal Generator %02d", generator + 1).constData(), storage);
}

cSignalGeneratorDriver::~cSignalGeneratorDriver()
{
    DestroyAudioObject();
}
