// Draws the graphic EQ page's artwork into the PNGs under Icons/GEQ: the fader panel's
// background (1086 x 415: the dB scale of the band faders, whose centres lie at
// x = 47 + k x 946 / 27, +12 dB 128 px above the image centre and -12 dB 143 px below it),
// the fader knob and slot, and the analyser's peak lamp on and off.
//
//   g++ -std=c++17 -fPIC draw_geq_artwork.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/draw_geq_artwork
//   QT_QPA_PLATFORM=offscreen /tmp/draw_geq_artwork Icons/GEQ
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QStringList>

namespace
{
// The image centre is at 207.5, so the scale runs from y = 79.5 to 350.5. Those 271 px are also
// the height of the slot image that Track() draws, so a change to either offset has to be carried
// over there.
constexpr int W = 1086, H = 415, BANDS = 28;
constexpr double CENTRE_Y = H / 2.0;
constexpr double TOP_Y = CENTRE_Y - 128;      // +12 dB
constexpr double BOTTOM_Y = CENTRE_Y + 143;   // -12 dB

// 946.0 keeps the division in floating point; whole numbers would cut off the fraction of the
// 35.04 px spacing. k runs from 0 (x = 47) to 27 (x = 993).
double BandX(int k) { return 47 + k * 946.0 / (BANDS - 1); }
// y grows downwards, so the level is counted down from +12 at about 11.29 px per dB. 0 dB falls at
// 79.5 + 12 x 271 / 24 = 215, which is 7.5 px below the image centre because the two offsets
// differ.
double DbY(double dB) { return TOP_Y + (12 - dB) * (BOTTOM_Y - TOP_Y) / 24; }

void Background(QString const& path)
{
    // A new QImage holds undefined pixels; here the gradient fill covers the whole of it, so no
    // transparent fill is needed first.
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, H);
    back.setColorAt(0, QColor(0x30, 0x30, 0x30));
    back.setColorAt(1, QColor(0x18, 0x18, 0x18));
    p.fillRect(image.rect(), back);
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2));
    p.drawRoundedRect(QRectF(1, 1, W - 2, H - 2), 8, 8);

    QFont font("Liberation Sans");
    font.setPixelSize(14);
    p.setFont(font);
    // Nine lines, drawn before the slots so that the slots cover them. The remainder is 0 for
    // negative multiples too, so -12, -6, 0, 6 and 12 count as major: solid and labelled.
    for (int dB = -12; dB <= 12; dB += 3) {
        double const y = DbY(dB);
        bool const major = dB % 6 == 0;
        p.setPen(QPen(dB == 0 ? QColor(0x90, 0x90, 0x90) : QColor(0x55, 0x55, 0x55), major ? 1.5 : 1,
                      major ? Qt::SolidLine : Qt::DotLine));
        p.drawLine(QPointF(30, y), QPointF(W - 30, y));
        if (major) {
            p.setPen(QColor(0xC8, 0xC8, 0xC8));
            QString const text = dB > 0 ? QStringLiteral("+%1").arg(dB) : QString::number(dB);
            // The text box ends 2 px before the line's start at x = 30, and its 18 px height is
            // centred on the line. The next call mirrors it on the right.
            p.drawText(QRectF(0, y - 9, 28, 18), Qt::AlignRight | Qt::AlignVCenter, text);
            p.drawText(QRectF(W - 28, y - 9, 28, 18), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
    // Needs one label per band, in the order of BandX(), since at(k) must stay within the list.
    static QStringList const labels = {"31",  "40",  "50",  "63",  "80",  "100", "125", "160", "200", "250",
                                       "315", "400", "500", "630", "800", "1k",  "1k25", "1k6", "2k", "2k5",
                                       "3k15", "4k", "5k",  "6k3", "8k",  "10k", "12k5", "16k"};
    // The painter keeps its own copy of the font, so the new size takes effect only through
    // another setFont.
    font.setPixelSize(13);
    p.setFont(font);
    for (int k = 0; k < BANDS; ++k) {
        double const x = BandX(k);
        p.setPen(QPen(QColor(0x0C, 0x0C, 0x0C), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, TOP_Y), QPointF(x, BOTTOM_Y));
        p.setPen(QColor(0xC8, 0xC8, 0xC8));
        p.drawText(QRectF(x - 20, BOTTOM_Y + 22, 40, 18), Qt::AlignCenter, labels.at(k));
    }
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.drawText(QRectF(0, H - 22, W, 18), Qt::AlignCenter, QStringLiteral("Hz"));
    image.save(path + "/GEQ_ConstantQ_BG.png");
}

void Knob(QString const& path)
{
    // Wide enough for the widest spacing; QML stretches it to the fader spacing.
    QImage image(24, 34, QImage::Format_ARGB32_Premultiplied);
    // The corners outside the rounded shape are never painted, so they must be cleared to
    // transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, 0, 34);
    body.setColorAt(0, QColor(0xE8, 0xE8, 0xE8));
    body.setColorAt(0.45, QColor(0x9A, 0x9A, 0x9A));
    body.setColorAt(0.55, QColor(0x70, 0x70, 0x70));
    body.setColorAt(1, QColor(0xB0, 0xB0, 0xB0));
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
    p.setBrush(body);
    // The half-pixel inset lets the 1 px outline fill whole pixels, from 0 to 24 across, instead
    // of blurring over two.
    p.drawRoundedRect(QRectF(0.5, 0.5, 23, 33), 3, 3);
    p.setPen(QPen(QColor(0xFF, 0xD0, 0x00), 2));
    p.drawLine(QPointF(2, 17), QPointF(22, 17));
    image.save(path + "/GEQ_ConstantQ_Fader.png");
}

void Track(QString const& path)
{
    QImage image(9, 271, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient slot(0, 0, 9, 0);
    slot.setColorAt(0, QColor(0x00, 0x00, 0x00));
    slot.setColorAt(0.5, QColor(0x2A, 0x2A, 0x2A));
    slot.setColorAt(1, QColor(0x00, 0x00, 0x00));
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.setBrush(slot);
    p.drawRoundedRect(QRectF(0.5, 0.5, 8, 270), 4, 4);
    image.save(path + "/GEQ_ConstantQ_Fader_Track.png");
}

void Lamp(QString const& file, bool on)
{
    QImage image(14, 14, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The glow starts up and left of the lamp's centre (7, 7), which gives an off-centre
    // highlight. Only the colours depend on the state, so swapping the two images does not move
    // the lamp.
    QRadialGradient glow(QPointF(5, 5), 8);
    glow.setColorAt(0, on ? QColor(0xFF, 0xB0, 0xB0) : QColor(0x70, 0x30, 0x30));
    glow.setColorAt(0.6, on ? QColor(0xFF, 0x10, 0x10) : QColor(0x40, 0x08, 0x08));
    glow.setColorAt(1, on ? QColor(0xA0, 0x00, 0x00) : QColor(0x20, 0x00, 0x00));
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1));
    p.setBrush(glow);
    p.drawEllipse(QRectF(1, 1, 12, 12));
    image.save(file);
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QString const dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Saving an image does not create folders, so the target must exist before the first drawing.
    QDir().mkpath(dir);
    Background(dir);
    Knob(dir);
    Track(dir);
    Lamp(dir + "/Flange_Red_LED_ON.png", true);
    Lamp(dir + "/Flange_Red_LED_OFF.png", false);
    return 0;
}
