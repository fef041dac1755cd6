#pragma once
// The kinds of control surface a controller page can edit (QML "SystemManagerControllers"):
// the three wall controllers and the networked GPIO box take a controller slot on the unit; the
// unit's own GPIO, its level-sensing soft switches and its front panel are one object each.
#include <QObject>

namespace nSystemManagerControllers
{
Q_NAMESPACE
enum eControllerType : int {
    RP_6_TYPE = 0,
    RP_8_TYPE = 1,
    RP_1_TYPE = 2,
    RP_GPIO_TYPE = 3,
    INTERNAL_GPIO_TYPE = 4,
    LEVEL_SENSING_TYPE = 5,
    FRONT_PANEL_TYPE = 6,
    CONTROL_TYPE_INVALID = 7,
};
Q_ENUM_NS(eControllerType)

// The kinds whose key lamps are plain outputs (an input key and an output per number).
inline bool IsGPIOKind(int kind)
{
    return kind == RP_GPIO_TYPE || kind == INTERNAL_GPIO_TYPE;
}
// The kinds that occupy a controller slot on the unit and carry a name and network settings.
inline bool IsRemoteKind(int kind)
{
    return kind >= RP_6_TYPE && kind <= RP_GPIO_TYPE;
}
} // namespace nSystemManagerControllers
