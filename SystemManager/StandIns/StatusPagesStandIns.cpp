#include "SystemManager/StandIns/StatusPagesStandIns.h"

#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"
