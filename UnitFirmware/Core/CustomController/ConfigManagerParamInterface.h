#pragma once
// "Custom Controller Config Manager Param Interface": the configuration server's parameter
// interface object.
// stand-in: the full parameter interface, which serves the configuration file's requests, replaces it.
#include "UnitFirmware/Core/UnitStandInObject.h"

#include "TWNet/Core/TWNetTypes.h"

namespace CustomController {

class cConfigManagerBrindlet;

// No parameters; learns the number of automatic mic mixers from "Automatic Mic Mixer".
class cConfigManagerParamInterface : public cUnitStandInObject
{
public:
    cConfigManagerParamInterface(char const* name, cConfigManagerBrindlet* configManager);
    void EntrypointMessage(cTWNetMessage& message) override;
    cConfigManagerBrindlet* GetConfigManager() const { return mConfigManager; }
    UBYTE GetNumberOfAMMs() const { return mNumberOfAMMs; }

private:
    cConfigManagerBrindlet* mConfigManager;
    UBYTE mNumberOfAMMs = 0;
};

} // namespace CustomController
