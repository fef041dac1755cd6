// fuzz-links: SystemManager
// The virtual front panel's reader of the unit's screen messages: whatever the header says,
// the picture stays the LCD's size and nothing is written beside it; a message shorter than
// its header needs leaves the picture as it was.
//
// Input: one screen message (x, y, w, h, then red, green, blue per pixel, column by column).
#include "SystemManager/UtilityPages/FrontPanelBackend.h"

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size > 0xFFFF)
        return 0;   // longer than a message can be
    int const w = cFrontPanelBackend::SCREEN_WIDTH;
    int const h = cFrontPanelBackend::SCREEN_HEIGHT;
    QImage screen(w, h, QImage::Format_RGB32);
    screen.fill(0xFF123456u);
    QImage const before = screen.copy();
    uchar const* const bits = screen.constBits();
    bool const drawn = cFrontPanelBackend::DrawScreenMessage(screen, data, int(size));
    if (screen.size() != QSize(w, h) || screen.constBits() != bits || screen.format() != QImage::Format_RGB32)
        abort();
    if (!drawn && screen != before)
        abort();
    return 0;
}
