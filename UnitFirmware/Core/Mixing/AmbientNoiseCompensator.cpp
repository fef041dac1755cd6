#include "UnitFirmware/Core/Mixing/AmbientNoiseCompensator.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"

cAmbientNoiseCompensator::cAmbientNoiseCompensator(char const* name, cNonVolatileStorageManager& storage, UBYTE zone,
                                                   cMixerConfigurationBase& configuration)
    : cStandInNetObject(name, 13), mZone(zone), mConfiguration(configuration)
{
    BindParameters({{STANDIN_NO_PARAMETER, 0, 0, STANDIN_LONG, 1},
                    {STANDIN_NO_PARAMETER, 2, 0, STANDIN_WORD, UWORD(SWORD(-7168))},
                    {STANDIN_NO_PARAMETER, 3, 0, STANDIN_WORD, UWORD(SWORD(-17408))},
                    {STANDIN_NO_PARAMETER, 4, 0, STANDIN_BYTE, 12},
                    {STANDIN_NO_PARAMETER, 5, 0, STANDIN_WORD, 22528},
                    {STANDIN_NO_PARAMETER, 6, 0, STANDIN_WORD, 34048},
                    {STANDIN_NO_PARAMETER, 7, 0, STANDIN_WORD, 51}});
    AllocateGroup(storage, 41411, {4, 1, 2, 2, 1, 2, 2, 2, 1}, 45989, name);
}

cAmbientNoiseCompensator::~cAmbientNoiseCompensator() = default;
