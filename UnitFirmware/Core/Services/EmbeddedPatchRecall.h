#pragma once
// "Embedded Scene Recall": no parameters; the recall workers are not part of this build.
// stand-in: the full object, with its recall workers, replaces it.

#include "UnitFirmware/Core/UnitStandInObject.h"

class cVBIdentification;

class cEmbeddedPatchRecall : public cUnitStandInObject
{
public:
    static constexpr char const* OBJECT_NAME = "Embedded Scene Recall";
    explicit cEmbeddedPatchRecall(cVBIdentification* identification);
    cVBIdentification* GetIdentification() const { return mIdentification; }

private:
    cVBIdentification* mIdentification;
};
