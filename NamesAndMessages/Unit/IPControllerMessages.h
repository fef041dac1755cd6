#pragma once
// The link between a unit and its remote wall controllers and networked GPIO boxes, as both
// sides of this program see it: the controller's object names, the methods of its identity
// object, the screen parameters of a strip's LCD, and the parameters of the unit's
// "IP Controller Holder". The unit always connects out; a controller never connects in.
#include <cstdint>

namespace nIPControllerMessages {

// Kinds of controller slot and the state of a slot's connection, as reported to the holder
// and from there to the application.
enum eIPControllerManagerType : uint32_t {
    RP6_MANAGER = 0,
    RP8_MANAGER = 1,
    RP1_MANAGER = 2,
    RPGPIO_MANAGER = 3,
    NUMBER_OF_MANAGER_TYPES = 4,
};

enum eIPConnectionState : uint32_t {
    IP_NOT_CONNECTED = 0,
    IP_CONNECTING = 1,
    IP_UPDATING_FIRMWARE = 2,
    IP_CONNECTED = 3,
};

// "Not Connected", "Connecting", "Updating", "Connected"; "" for any other value.
char const* ConnectionStateText(uint32_t state);

// Objects a controller exposes.
constexpr char const* IDENTITY_OBJECT_NAME = "IP Controller Identity";
constexpr char const* SOFT_SWITCH_OBJECT_FORMAT = "IP Controller Soft Switch %02d";
constexpr char const* SOFT_LED_OBJECT_FORMAT = "IP Controller Soft LED %02d";
constexpr char const* MULTI_CC_SWITCH_OBJECT_FORMAT = "IP Controller Multi CC Switch %02d";
constexpr char const* LATCHING_SWITCH_OBJECT_FORMAT = "IP Controller Latching Switch Control %02d";
constexpr char const* CONTINUOUS_CONTROLLER_OBJECT_FORMAT = "IP Controller Continuous Ctlr %02d";
constexpr char const* LCD_SCREEN_OBJECT_FORMAT = "IP Controller LCD Screen %02d";
constexpr char const* BRIGHTNESS_OBJECT_NAME = "IP Controller Brightness Object";
constexpr char const* BRIGHTNESS_SWITCH_OBJECT_NAME = "IP Controller Brightness Switch";

// Methods of the identity object (requests of the unit; the answers are replies 2 and 3).
enum eIdentityMethod : uint16_t {
    IDENTITY_GET_UNIT_TYPE = 0x1000,          // reply: byte 0 the unit type code
    IDENTITY_GET_VERSION = 0x1001,            // reply: version text
    IDENTITY_FIRMWARE_HEADER = 0x1002,        // ULONG checksum, ULONG length
    IDENTITY_FIRMWARE_DATA = 0x1003,          // the next part, at most FIRMWARE_PART_LENGTH bytes
    IDENTITY_GET_NAME = 0x1004,               // reply: name text
    IDENTITY_SET_NAME = 0x1005,               // name text, no reply
    IDENTITY_GET_NETWORK_SETTINGS = 0x1006,   // reply: the network settings record
    IDENTITY_SET_NETWORK_SETTINGS = 0x1007,   // the network settings record, no reply
    IDENTITY_DISCONNECT = 0x1008,             // no data, no reply: the controller starts afresh
};

constexpr int FIRMWARE_PART_LENGTH = 512;
constexpr int VERSION_TEXT_LENGTH = 6;
constexpr int CONTROLLER_NAME_LENGTH = 16;
constexpr int TARGET_HOST_NAME_LENGTH = 16;

// Network settings record, big-endian: DHCP byte, IP address, mask, gateway (ULONG each, the
// first octet in the top byte), HTTP byte.
constexpr int NETWORK_SETTINGS_LENGTH = 14;

// Unit type codes a controller reports: two per manager type, the second the one whose
// firmware the unit carries.
constexpr uint32_t UNIT_TYPE_CODES[NUMBER_OF_MANAGER_TYPES][2] = {{1, 3}, {2, 4}, {5, 6}, {7, 8}};

// A strip's LCD screen: thirteen parameters, the same numbers on the unit's screen manager and
// on every screen that is linked to it.
enum eLCDScreenParameter : uint16_t {
    LCD_BORDER_COLOUR = 0x1000,       // UBYTE colour
    LCD_MIX_SEND_COLOUR = 0x1001,     // UBYTE colour
    LCD_NORTH_WIDGET = 0x1002,        // north widget record
    LCD_NORTH_BUTTON_STATE = 0x1003,  // UBYTE 0 or 1
    LCD_MID_TEXT_1 = 0x1004,          // text
    LCD_MID_TEXT_2 = 0x1005,          // text
    LCD_EAST_WIDGET_TYPE = 0x1006,    // UBYTE
    LCD_EAST_FADER_VALUE = 0x1007,    // UBYTE 0-255
    LCD_EAST_METER_VALUE = 0x1008,    // UBYTE 0-255
    LCD_SOUTH_WIDGET = 0x1009,        // south widget record
    LCD_SOUTH_BUTTON_STATE = 0x100A,  // UBYTE 0 or 1
    LCD_SOUTH_GAIN_VALUE = 0x100B,    // UBYTE 0-255
    LCD_SOUTH_PAN_VALUE = 0x100C,     // SBYTE, negative left
};
constexpr int LCD_SCREEN_PARAMETERS = 13;

// Widget records: byte 0 the type; a text widget's text follows (south: after an alignment
// byte); a button has its off image, on image and state bytes, then its text.
constexpr int LCD_BUTTON_TEXT_OFFSET = 4;
constexpr int LCD_NORTH_TEXT_OFFSET = 1;
constexpr int LCD_SOUTH_TEXT_OFFSET = 2;

// "IP Controller Holder".
constexpr char const* HOLDER_OBJECT_NAME = "IP Controller Holder";
constexpr int HOLDER_PARAMETERS = 209;
constexpr int SLOTS_PER_TYPE[NUMBER_OF_MANAGER_TYPES] = {16, 16, 64, 8};
// Target host name of slot i: TARGET_BASE[type] + i; slot status (connection state byte,
// error byte): STATUS_BASE[type] + i.
constexpr uint16_t HOLDER_TARGET_BASE[NUMBER_OF_MANAGER_TYPES] = {0x1000, 0x1010, 0x1020, 0x1060};
constexpr uint16_t HOLDER_STATUS_BASE[NUMBER_OF_MANAGER_TYPES] = {0x1068, 0x1078, 0x1088, 0x10C8};
constexpr uint16_t HOLDER_INHIBIT = 0x10D0;
// Status record: version byte, then 17-byte target fields of RP1, RP6, RP8 and RPGPIO slots.
constexpr int HOLDER_STATUS_VERSION = 1;
constexpr int HOLDER_STATUS_LENGTH = 1769;
constexpr int HOLDER_TARGET_FIELD = 17;

// Parameters every controller manager starts with.
constexpr uint16_t MANAGER_NAME = 0x1000;              // the controller's name
constexpr uint16_t MANAGER_NETWORK_SETTINGS = 0x1001;  // the network settings record

} // namespace nIPControllerMessages
