#pragma once
// What the front panel's pages share: the level and meter bars at the right of a page, the
// conversions of a level word and a meter value to bar pixels, and the lists that browse
// scenes or sources (the previous, the highlighted and the next name).
#include "UnitFirmware/Core/FrontPanel/PanelImage.h"

#include "TWNet/Core/TWNetTypes.h"

class cFrontPanel;
class cTWNetMessage;

namespace nFrontPanelPages {

constexpr int BAR_PIXELS = 80;
constexpr int LEFT_METER_X = 140;
constexpr int RIGHT_METER_X = 148;

// 0-80: the level word from -∞ up to +10 dB (0 dB gives 68).
int LevelPixels(UWORD level);
// 0-80: the meter value (1/256 dB) from -48 dB to 0 dB.
int MeterPixels(SWORD meter);

// A name from a peer's message: at most maxCharacters bytes, never past the message's end.
QString PeerText(cTWNetMessage const& message, int maxCharacters);

void DrawLevelBar(cFrontPanel& panel, UWORD level);
void DrawMeterBar(cFrontPanel& panel, int x0, SWORD meter);

// A browsing page: the title, the names before and after the highlighted one, the
// highlighted name large.
void DrawBrowsingPage(cPanelImage& image, QString const& title, QString const& previous, QString const& highlighted,
                      QString const& next);
// A name as large as the highlighted one, where the pages show their current choice.
void DrawCurrentName(cPanelImage& image, QString const& name);

} // namespace nFrontPanelPages
