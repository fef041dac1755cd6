#pragma once
// "Update Uploader" (7 parameters): the firmware upload is not part of this build.
// stand-in: the full uploader, which takes and installs a firmware image, replaces it.

#include "UnitFirmware/Core/UnitStandInObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cUserProfileManager;

class cUpdateUploader : public cUnitStandInObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 7;
    static constexpr int VERSION_LENGTH = 12;

    cUpdateUploader(char const* version, cUserProfileManager* profiles);
    char const* GetVersion() const { return mVersion; }
    cUserProfileManager* GetUserProfileManager() const { return mProfiles; }

private:
    cUserProfileManager* mProfiles;
    char mVersion[VERSION_LENGTH + 1];
};
