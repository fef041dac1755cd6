/*
 * Ties the lifetime of the named screen object to the driver it calls back into.
 */
#include "IPController/Common/LCDScreenDriverBase.h"

#include "IPController/Common/LCDScreenNetObject.h"

cLCDScreenDriverBase::cLCDScreenDriverBase(char const* name) : mScreenNetObject(new cLCDScreenNetObject(name, this)) {}

cLCDScreenDriverBase::~cLCDScreenDriverBase() { delete mScreenNetObject; }
