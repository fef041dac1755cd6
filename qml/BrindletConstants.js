.pragma library
// Layout constants of the main window's pages.

var UI_TILE_HEIGHT = 160
var UI_TILE_WIDTH = 200
var UI_TILE_INNERMARGIN = 2
var UI_TILE_SPACING = 2
var UI_RECT_HEIGHT = 414
var UI_RECT_BORDER = 2
var UI_RECT_WIDTH = 900
var UI_FLI_BORDER = 3
