#pragma once
// The kinds of control surface a controller manager of the unit serves, as the application's
// controller pages and the simulator name them (QML "SystemManagerControllers").
#include <QObject>

namespace nSystemManagerControllers
{
Q_NAMESPACE
enum eControllerType : int {
    RP_6_TYPE = 0,
    RP_8_TYPE = 1,
    RP_1_TYPE = 2,
    RP_GPIO_TYPE = 3,          // networked GPIO box
    INTERNAL_GPIO_TYPE = 4,    // the unit's own GPIO
    LEVEL_SENSING_TYPE = 5,
    FRONT_PANEL_TYPE = 6,
    CONTROL_TYPE_INVALID = 7,
};
Q_ENUM_NS(eControllerType)
} // namespace nSystemManagerControllers
