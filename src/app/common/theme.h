#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace glimmercube {

/// Tone (0 = black .. 100 = white) of the colour with the given CIE LCh hue and chroma; the
/// chroma is reduced until the colour fits sRGB, so it never returns an out-of-gamut colour.
QColor toneColor(double hueDegrees, double chroma, double tone);

/// Hue and chroma of a colour in CIE LCh; used to seed the tonal palettes.
struct HueChroma
{
    double hue = 0;
    double chroma = 0;
};
HueChroma hueChromaOf(const QColor &color);

/// The application's light colour scheme, derived from one seed colour with tonal palettes
/// (primary, secondary, tertiary, neutral, neutral variant), plus the fixed accent colours
/// the screens use for success, failure and warnings.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

#define GLIMMERCUBE_THEME_COLOR(name) Q_PROPERTY(QColor name MEMBER m_##name CONSTANT)
    GLIMMERCUBE_THEME_COLOR(seed)
    GLIMMERCUBE_THEME_COLOR(primary)
    GLIMMERCUBE_THEME_COLOR(onPrimary)
    GLIMMERCUBE_THEME_COLOR(primaryContainer)
    GLIMMERCUBE_THEME_COLOR(onPrimaryContainer)
    GLIMMERCUBE_THEME_COLOR(inversePrimary)
    GLIMMERCUBE_THEME_COLOR(secondary)
    GLIMMERCUBE_THEME_COLOR(onSecondary)
    GLIMMERCUBE_THEME_COLOR(secondaryContainer)
    GLIMMERCUBE_THEME_COLOR(onSecondaryContainer)
    GLIMMERCUBE_THEME_COLOR(tertiary)
    GLIMMERCUBE_THEME_COLOR(onTertiary)
    GLIMMERCUBE_THEME_COLOR(tertiaryContainer)
    GLIMMERCUBE_THEME_COLOR(onTertiaryContainer)
    GLIMMERCUBE_THEME_COLOR(error)
    GLIMMERCUBE_THEME_COLOR(onError)
    GLIMMERCUBE_THEME_COLOR(errorContainer)
    GLIMMERCUBE_THEME_COLOR(onErrorContainer)
    GLIMMERCUBE_THEME_COLOR(background)
    GLIMMERCUBE_THEME_COLOR(onBackground)
    GLIMMERCUBE_THEME_COLOR(surface)
    GLIMMERCUBE_THEME_COLOR(onSurface)
    GLIMMERCUBE_THEME_COLOR(surfaceVariant)
    GLIMMERCUBE_THEME_COLOR(onSurfaceVariant)
    GLIMMERCUBE_THEME_COLOR(surfaceTint)
    GLIMMERCUBE_THEME_COLOR(inverseSurface)
    GLIMMERCUBE_THEME_COLOR(onInverseSurface)
    GLIMMERCUBE_THEME_COLOR(outline)
    GLIMMERCUBE_THEME_COLOR(outlineVariant)
    GLIMMERCUBE_THEME_COLOR(shadow)
    // Fixed Material palette colours, independent of the seed.
    GLIMMERCUBE_THEME_COLOR(redAccent)
    GLIMMERCUBE_THEME_COLOR(red)
    GLIMMERCUBE_THEME_COLOR(green)
    GLIMMERCUBE_THEME_COLOR(orange)
    GLIMMERCUBE_THEME_COLOR(grey)
    GLIMMERCUBE_THEME_COLOR(blue)
    GLIMMERCUBE_THEME_COLOR(lightBlue)
    // Shades of the Material palette that the screens use by name (the number is the shade).
    GLIMMERCUBE_THEME_COLOR(grey300)
    GLIMMERCUBE_THEME_COLOR(grey400)
    GLIMMERCUBE_THEME_COLOR(grey600)
    GLIMMERCUBE_THEME_COLOR(grey700)
    GLIMMERCUBE_THEME_COLOR(grey900)
    GLIMMERCUBE_THEME_COLOR(blueGrey100)
    GLIMMERCUBE_THEME_COLOR(blueGrey200)
    GLIMMERCUBE_THEME_COLOR(blue100)
    GLIMMERCUBE_THEME_COLOR(blue200)
    GLIMMERCUBE_THEME_COLOR(blue300)
    GLIMMERCUBE_THEME_COLOR(blue600)
    GLIMMERCUBE_THEME_COLOR(blue800)
    GLIMMERCUBE_THEME_COLOR(orange50)
    GLIMMERCUBE_THEME_COLOR(orange200)
    GLIMMERCUBE_THEME_COLOR(orange300)
    GLIMMERCUBE_THEME_COLOR(orange800)
    GLIMMERCUBE_THEME_COLOR(red200)
    GLIMMERCUBE_THEME_COLOR(red700)
    GLIMMERCUBE_THEME_COLOR(red800)
    GLIMMERCUBE_THEME_COLOR(purple600)
    GLIMMERCUBE_THEME_COLOR(lightGreen50)
    GLIMMERCUBE_THEME_COLOR(green200)
    // The order box's fill: a blue lighter than any palette shade.
    GLIMMERCUBE_THEME_COLOR(orderBoxFill)
    // Laid over a pressed control (a press ripple): black at 20 % opacity.
    GLIMMERCUBE_THEME_COLOR(pressOverlay)
#undef GLIMMERCUBE_THEME_COLOR

    // Metrics of the scene rows, shared by the order list, its drag and the available list:
    // a card is at least rowHeight tall, and a drop slot of slotHeight lies above each order
    // card (and below the last one).
    Q_PROPERTY(int rowHeight MEMBER m_rowHeight CONSTANT)
    Q_PROPERTY(int slotHeight MEMBER m_slotHeight CONSTANT)

public:
    static constexpr QRgb seedColor = 0xFF673AB7;

    explicit Theme(QObject *parent = nullptr);

    /// Tone of one of the scheme's palettes ("primary", "secondary", "tertiary", "neutral",
    /// "neutralVariant"); an unknown palette name gives the neutral palette.
    Q_INVOKABLE QColor tone(const QString &palette, double tone) const;

private:
    QColor m_seed, m_primary, m_onPrimary, m_primaryContainer, m_onPrimaryContainer,
        m_inversePrimary, m_secondary, m_onSecondary, m_secondaryContainer, m_onSecondaryContainer,
        m_tertiary, m_onTertiary, m_tertiaryContainer, m_onTertiaryContainer, m_error, m_onError,
        m_errorContainer, m_onErrorContainer, m_background, m_onBackground, m_surface, m_onSurface,
        m_surfaceVariant, m_onSurfaceVariant, m_surfaceTint, m_inverseSurface, m_onInverseSurface,
        m_outline, m_outlineVariant, m_shadow, m_redAccent, m_red, m_green, m_orange, m_grey,
        m_blue, m_lightBlue, m_grey300, m_grey400, m_grey600, m_grey700, m_grey900, m_blueGrey100,
        m_blueGrey200, m_blue100, m_blue200, m_blue300, m_blue600, m_blue800, m_orange50,
        m_orange200, m_orange300, m_orange800, m_red200, m_red700, m_red800, m_purple600,
        m_lightGreen50, m_green200, m_orderBoxFill, m_pressOverlay;
    int m_rowHeight = 52;
    int m_slotHeight = 8;
    HueChroma m_seedHueChroma;
};

} // namespace glimmercube
