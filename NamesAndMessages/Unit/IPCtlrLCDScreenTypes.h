#pragma once
// The values of a controller strip's LCD screen as they travel in the screen parameters: the
// colours, widget types, alignments and button looks that the unit sends and every screen
// (the controller's own, the application's simulated one) draws.
#include <cstdint>

// 1-7 the channel colours; 0 and any other value the default (off) colour.
enum eIPCtlrLCDBacklightColours : uint32_t {
    LCD_COLOUR_DEFAULT = 0,
    LCD_COLOUR_1 = 1,
    LCD_COLOUR_2 = 2,
    LCD_COLOUR_3 = 3,
    LCD_COLOUR_4 = 4,
    LCD_COLOUR_5 = 5,
    LCD_COLOUR_6 = 6,
    LCD_COLOUR_7 = 7,
};

enum eLCDNorthWidgetType : uint32_t {
    LCD_NORTH_TEXT = 0,
    LCD_NORTH_BUTTON = 1,
};

enum eLCDEastWidgetType : uint32_t {
    LCD_EAST_NONE = 0,
    LCD_EAST_METER = 1,
    LCD_EAST_FADER = 2,
    LCD_EAST_FADER_AND_METER = 3,
};

enum eLCDSouthWidgetType : uint32_t {
    LCD_SOUTH_TEXT = 0,
    LCD_SOUTH_BUTTON = 1,
    LCD_SOUTH_GAIN_BAR = 2,
    LCD_SOUTH_PAN_BAR = 3,
};

enum eTextHAlign : uint32_t {
    TEXT_HALIGN_CENTRE = 0,
    TEXT_HALIGN_LEFT = 1,
    TEXT_HALIGN_RIGHT = 2,
};

// How a button looks when off and when on: the unit sends 0 as the off look, 1 as the on look
// of a mute button and 2 as that of an "On", scene or paging button.
enum eLCDButtonImages : uint32_t {
    LCD_BUTTON_IMAGE_0 = 0,
    LCD_BUTTON_IMAGE_1 = 1,
    LCD_BUTTON_IMAGE_2 = 2,
    LCD_BUTTON_IMAGE_3 = 3,
    LCD_BUTTON_IMAGE_4 = 4,
};
