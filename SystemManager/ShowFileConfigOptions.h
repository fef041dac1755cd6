#pragma once
// The options word of a show-file save or restore (cSystemManager::configOptions()), also
// offered to QML as the uncreatable type "ConfigOptions".
#include <QObject>

namespace nConfigOptionsNameSpace {
Q_NAMESPACE

enum eConfigOptions {
    // The show includes (save) or restores (restore) the unit's audio tracks.
    CONFIG_OPTIONS_AUDIO = 1,
    // Not used by save or restore.
    CONFIG_OPTIONS_USERS = 2,
    // The show includes or restores the custom-controller configuration.
    CONFIG_OPTIONS_CUSTOM_CONTROLLER = 4,
    // Restore only: every track on the unit is deleted before the show's tracks go up.
    CONFIG_OPTIONS_CLEAR_AUDIO_ON_RESTORE = 8,
    // Restore only: the show comes from another unit type than the connected one.
    CONFIG_OPTIONS_DIFFERENT_UNIT_TYPE_ZRX16 = 16,
    CONFIG_OPTIONS_DIFFERENT_UNIT_TYPE_ZRX32 = 32,
    CONFIG_OPTIONS_DIFFERENT_UNIT_TYPE_ZRX64 = 64,
};
Q_ENUM_NS(eConfigOptions)

} // namespace nConfigOptionsNameSpace
