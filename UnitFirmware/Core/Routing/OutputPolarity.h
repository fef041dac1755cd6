#pragma once
// "Output Socket Polarity": one invert switch per local, Mirobus and I/O-port output.
// stand-in: the full object, which sets the router's invert bits, replaces it.
#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cChannelMapper;
class cNonVolatileStorageManager;

class cOutputPolarity : public cStandInNetObject
{
public:
    static constexpr UWORD LOCAL_OUTPUTS = 12;
    static constexpr UWORD MIROBUS_OUTPUTS = 128;
    static constexpr UWORD PORT_B_OUTPUTS = 128;
    static constexpr UWORD NUMBER_OF_PARAMETERS = LOCAL_OUTPUTS + MIROBUS_OUTPUTS + PORT_B_OUTPUTS;   // 268

    cOutputPolarity(char const* name, cNonVolatileStorageManager& storage, cChannelMapper* mapper);
    ~cOutputPolarity() override;

    bool GetLocalOutputPolarity(UWORD output) const;
    bool GetMirobusPolarity(UWORD output) const;
    bool GetPortBPolarity(UWORD output) const;
    cChannelMapper* GetChannelMapper() const { return mChannelMapper; }

private:
    cChannelMapper* mChannelMapper;
};
