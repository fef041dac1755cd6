#pragma once
// "Custom Controller Config Manager Param Interface": takes the number of automatic mic mixers
// from the unit's "Automatic Mic Mixer" (its parameter 0x1041, linked with sync) and hands it
// to the configuration server, which bounds the mic-mixer request paths by it.
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

namespace CustomController {

class cConfigManagerBrindlet;

class cConfigManagerParamInterface : public cNetObject
{
public:
    static constexpr char const* AMM_OBJECT_NAME = "Automatic Mic Mixer";
    static constexpr UWORD AMM_NUMBER_OF_AMMS_METHOD = PARAMETER_BASE + 0x41;
    static constexpr UWORD NUMBER_OF_AMMS_METHOD = PARAMETER_BASE;

    cConfigManagerParamInterface(char const* name, cConfigManagerBrindlet* configManager);
    ~cConfigManagerParamInterface() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    cConfigManagerBrindlet* GetConfigManager() const { return mConfigManager; }

private:
    cConfigManagerBrindlet* mConfigManager;
};

} // namespace CustomController
