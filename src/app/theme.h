#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace glimmercube {

/// Tone (0 = black .. 100 = white) of the colour with the given CIE LCh hue and chroma; the
/// chroma is reduced until the colour fits sRGB, so it never returns an out-of-gamut colour.
QColor toneColor(double hueDegrees, double chroma, double tone);

/// Hue and chroma of a colour in CIE LCh; used to seed the tonal palettes.
struct HueChroma {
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

#define GLIMMERCUBE_THEME_COLOR(name) \
    Q_PROPERTY(QColor name MEMBER m_##name CONSTANT)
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
#undef GLIMMERCUBE_THEME_COLOR

public:
    static constexpr QRgb seedColor = 0xFF673AB7;

    explicit Theme(QObject *parent = nullptr);

    /// Tone of one of the scheme's palettes ("primary", "secondary", "tertiary", "neutral",
    /// "neutralVariant"); an unknown palette name gives the neutral palette.
    Q_INVOKABLE QColor tone(const QString &palette, double tone) const;

private:
    QColor m_seed, m_primary, m_onPrimary, m_primaryContainer, m_onPrimaryContainer,
        m_inversePrimary, m_secondary, m_onSecondary, m_secondaryContainer,
        m_onSecondaryContainer, m_tertiary, m_onTertiary, m_tertiaryContainer,
        m_onTertiaryContainer, m_error, m_onError, m_errorContainer, m_onErrorContainer,
        m_background, m_onBackground, m_surface, m_onSurface, m_surfaceVariant,
        m_onSurfaceVariant, m_surfaceTint, m_inverseSurface, m_onInverseSurface, m_outline,
        m_outlineVariant, m_shadow, m_redAccent, m_red, m_green, m_orange, m_grey, m_blue,
        m_lightBlue;
    HueChroma m_seedHueChroma;
};

} // namespace glimmercube
