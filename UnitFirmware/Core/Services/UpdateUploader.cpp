#include "UnitFirmware/Core/Services/UpdateUploader.h"

#include "UnitFirmware/Core/Services/UserProfileManager.h"

#include <cstring>

cUpdateUploader::cUpdateUploader(char const* version, cUserProfileManager* profiles)
    : cUnitStandInObject("Update Uploader", NUMBER_OF_PARAMETERS), mProfiles(profiles)
{
    std::memset(mVersion, 0, sizeof(mVersion));
    if (version)
        std::strncpy(mVersion, version, VERSION_LENGTH);
}
