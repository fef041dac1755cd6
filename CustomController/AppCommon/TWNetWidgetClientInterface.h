#pragma once
// What a listener of the name-and-parameter service implements: the network-object names and
// parameter numbers behind a request path, as first answered and whenever they change.
#include "TWNet/Core/TWNetTypes.h"

#include <list>
#include <string>
#include <utility>

namespace CustomController {

// (object path, parameter) pairs in the order the server resolved them.
using tNameAndParameterEntries = std::list<std::pair<std::string, UWORD>>;

class cTWNetWidgetClientInterface
{
public:
    // value is the server's mapping word (0 resolved, 1 not), passed on untouched.
    virtual void NameAndParameterReceived(UWORD value, tNameAndParameterEntries const& entries) = 0;
    virtual ~cTWNetWidgetClientInterface() = default;
};

} // namespace CustomController
