/*
 * Chooses the painter for a style text by running through an ordered chain of prefix and substring
 * tests. The first match wins, so a narrower word must stand before a wider one that also fits it.
 * Nearly all matches end in a call on the shared graphics cache, while the analyser bar is filled
 * here instead. The found helper passes each matched image out and reports its real size. A style
 * that fits no test is traced and answered with a coloured block.
 */
#include "QtGUIComponents/Widgets/QMLFactoryImageProvider.h"

#include "QtGUIComponents/BasicGraphicsFactory.h"
#include "QtGUIComponents/Widgets/GraphicsFactoryInterface.h"
#include "TWNet/Core/Trace.h"

namespace
{
using tCache = cGraphicsFactoryInterface<cBasicGraphicsFactory>;

bool Begins(QString const& style, char const* word)
{
    return style.startsWith(QLatin1String(word));
}

bool Has(QString const& style, char const* word)
{
    return style.contains(QLatin1String(word));
}

// The graphic-EQ analyser bar: opaque, uncached.
QImage AnalyserBar(QString const& style, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // RGB32 stores no transparency, so this zero-alpha colour comes out as solid black.
    if (Has(style, "INACTIVE"))
        image.fill(QColor(0, 0, 0, 0));
    else if (Has(style, "PEAK"))
        image.fill(QColor(0xFF, 0, 0));
    else
        image.fill(QColor(0, 0xFF, 0));
    return image;
}
}

cQMLFactoryImageProvider::cQMLFactoryImageProvider()
    : QQuickImageProvider(QQmlImageProviderBase::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

QImage cQMLFactoryImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    // A leading BI_ is cut off before matching and also lifts the size check: "BI_PANEL" without a
    // source size reaches GetPanel with that size as it stands. Other styles get a null image,
    // with *size untouched, when either side is zero or less.
    QString style = id;
    if (style.startsWith(QLatin1String("BI_")))
        style.remove(0, 3);
    else if (requestedSize.width() <= 0 || requestedSize.height() <= 0)
        return QImage();

    QSize const s = requestedSize;
    tCache& cache = *tCache::Instance();
    // The size reported is that of the image itself, which can differ from the requested one, and
    // the caller may pass a null pointer for it.
    auto found = [&](QImage image) {
        if (size != nullptr)
            *size = image.size();
        return image;
    };

    if (Begins(style, "ICON"))
        return found(cache.GetIcon(s, style));
    if (Begins(style, "CELL_STEREO") || Begins(style, "CELL"))
        return found(cache.GetCell(s, style));
    // The requested size is ignored here: the slider is asked for at 40 x 20.
    if (Begins(style, "SLIDER"))
        return found(cache.GetListboxSlider(QSize(40, 20), style));
    // The prefix is 25 characters long, so mid(25) leaves what follows it, separator included:
    // "METER_BORDERED_BACKGROUND_X" passes on "_X".
    if (Begins(style, "METER_BORDERED_BACKGROUND"))
        return found(cache.GetMeterBorderedBackground(s, style.mid(25)));
    if (Has(style, "GEQ_RTA"))
        return found(AnalyserBar(style, s));
    // Must stay ahead of the next test, because "TINY_GR_METER" and "TINY_GREY_GR_METER" also
    // contain "GR_METER" and would otherwise go to GetScaledMeter.
    if (Has(style, "TINY_GR_METER") || Has(style, "TINY_GREY_GR_METER") || Has(style, "TINY_METER") ||
        Has(style, "PEAK_HOLD_PEAK_BAND_METER") || Has(style, "PEAK_HOLD_METER"))
        return found(cache.GetMeterGradient(s, style));
    if (Has(style, "GR_METER") || Begins(style, "METER_STYLE_") || Begins(style, "HISTOGRAM") ||
        Begins(style, "GREY_HISTOGRAM"))
        return found(cache.GetScaledMeter(s, style));
    if (Begins(style, "METER_STEREO_STYLE_"))
        return found(cache.GetScaledStereoMeter(s, style));
    if (Begins(style, "METER_SCALE"))
        return found(cache.GetSeparateMeterScale(s, style));
    // Unlike the bordered background, this drops the separator too: "BUTTON_RED" passes on "RED".
    if (Begins(style, "BUTTON"))
        return found(cache.GetButtonPixmap(s, style.mid(7)));
    if (Begins(style, "TAB"))
        return found(cache.GetTabBackground(s, style));
    // Longer prefix first: ROTARY would also catch ROTARY_DIAL. The same holds below for PANEL
    // before PAN and LIST_SELECTION_HANDLE before LIST_SELECTION.
    if (Begins(style, "ROTARY_DIAL"))
        return found(cache.GetRotaryDial(s, style));
    if (Begins(style, "ROTARY"))
        return found(cache.GetRotary(s, style));
    if (Begins(style, "VALUE"))
        return found(cache.GetValueWidgetBase(s, style));
    if (Begins(style, "PANEL"))
        return found(cache.GetPanel(s, style));
    if (Begins(style, "PAN"))
        return found(cache.GetPanWidgetBase(s, style));
    if (Begins(style, "LIST_SELECTION_HANDLE"))
        return found(cache.GetListSelectionWidgetHandle(s, style));
    if (Begins(style, "LIST_SELECTION"))
        return found(cache.GetListSelectionWidgetBase(s, style));
    if (Begins(style, "LIST_ITEM"))
        return found(cache.GetListboxItemBackground(s, style));
    if (Begins(style, "LIST_BOX_BACKGROUND"))
        return found(cache.GetListboxBackground(s, style));
    if (Begins(style, "FX_BUTTON_LOGO_OFF") || Begins(style, "COPY_INDICATOR_ICON") ||
        Begins(style, "PASTE_INDICATOR_ICON") || Begins(style, "RESET_INDICATOR_ICON") ||
        Begins(style, "WHITE_LOCK") || Begins(style, "LISTEN_INDICATOR_ICON"))
        return found(cache.GetIcon(s, style));
    if (Begins(style, "FADER_STYLE_"))
    {
        if (Has(style, "KNOB"))
            return found(cache.GetFaderKnob(s, style));
        if (Has(style, "BACKGROUND"))
            return found(cache.GetFaderBackground(s, style));
        // A fader style naming neither part gives a null image and a reported size of 0 x 0,
        // without the trace or the magenta block.
        return found(QImage());
    }
    if (Begins(style, "EDITOR_ARROW"))
        return found(cache.GetEditorArrow(s, style));
    if (Begins(style, "GLOW_EFFECT"))
        return found(cache.GetSelectionGlow(s, style));
    if (Begins(style, "LED"))
        return found(cache.GetLED(s, style));
    if (Begins(style, "RADIO_BUTTON"))
        return found(cache.GetRadioButton(s, style));
    if (Begins(style, "PROGRESS_BAR"))
    {
        if (Has(style, "BACKGROUND"))
            return found(cache.GetProgressBarBackground(s, style));
        return found(cache.GetProgressBar(s, style));
    }
    if (Begins(style, "PAGER_DOT"))
        return found(cache.GetFlickablePagerDot(s, style));

    // A mistyped style shows as a magenta block.
    DebugErrTrace("QtGUIComponents/Widgets/QMLFactoryImageProvider", 276, __func__,
                  "Unhandled style in cQMLFactoryImageProvider: %s", style.toLocal8Bit().constData());
    if (size != nullptr)
        *size = requestedSize;
    // After a BI_ request without a positive size this image is null, the fill does nothing and
    // the null image is returned.
    QImage image(requestedSize, QImage::Format_RGB32);
    image.fill(0xFFFF00FFu);
    return image;
}
