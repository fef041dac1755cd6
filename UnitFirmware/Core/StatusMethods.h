#pragma once
// The three status methods of a unit object: 11 asks for its status record (answered with
// reply 2), 10 sets the record and 14 sets it for a scene recall (which the object's recall
// filter may refuse).
#include "TWNet/Core/TWNetMessage.h"

// Calls (object->*getStatus)(message) for 11, (object->*setStatus)(message, true) for 10 and
// (object->*setStatus)(message, false) for 14; false, with nothing called, for any other method.
template <class tObject, class tGetStatus, class tSetStatus>
bool RouteStatusMethod(tObject* object, cTWNetMessage& message, tGetStatus getStatus, tSetStatus setStatus)
{
    switch (message.mMethod) {
    case M_ALL_GET_CURRENT_STORE:
        (object->*getStatus)(message);
        return true;
    case M_ALL_SET_CURRENT_STORE:
        (object->*setStatus)(message, true);
        return true;
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED:
        (object->*setStatus)(message, false);
        return true;
    default:
        return false;
    }
}
