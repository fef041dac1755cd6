#include "SystemManager/StandIns/ProcessingPagesStandIns.h"

#include "SystemManager/SystemManager.h"

