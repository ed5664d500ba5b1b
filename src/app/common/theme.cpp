/*
 * Derives the theme's colours from one seed and a fixed palette. The seed is converted once from
 * sRGB through XYZ and Lab to a hue and chroma; tone() then picks a chroma for the named palette,
 * and toneColor() goes the opposite way for a wanted lightness, lowering the chroma when the
 * screen cannot show it. The constructor fills the roles in order, since some are built from roles
 * set before them.
 */
#include "app/common/theme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace glimmercube {

namespace {

// D65 white point, CIE XYZ scaled so that Y = 1.
constexpr double whiteX = 0.95047;
constexpr double whiteY = 1.0;
constexpr double whiteZ = 1.08883;

double linearized(double channel)
{
    // The sRGB transfer curve: a straight line near black, a power above it. A channel of 0.5
    // becomes about 0.214 in linear light.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double delinearized(double channel)
{
    // Slightly negative values, which inGamut() lets through, take the linear branch; std::pow
    // with a fractional exponent would turn them into NaN.
    return channel <= 0.0031308 ? channel * 12.92 : 1.055 * std::pow(channel, 1.0 / 2.4) - 0.055;
}

double labF(double t)
{
    constexpr double epsilon = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    // The straight part replaces the cube root near zero, where the root is too steep; it gives
    // 16/116 at t = 0, and the branches meet at epsilon.
    return t > epsilon ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

double labFInverse(double f)
{
    constexpr double epsilon = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double cubed = f * f * f;
    // The cube is compared with the same epsilon as in labF(), so each value returns through the
    // branch it came from. A negative f has a negative cube and takes the straight line.
    return cubed > epsilon ? cubed : (116.0 * f - 16.0) / kappa;
}

struct Rgb
{
    double r, g, b;
};

Rgb lchToLinearRgb(double lightness, double chroma, double hueDegrees)
{
    const double hue = hueDegrees * std::numbers::pi / 180.0;
    const double a = chroma * std::cos(hue);
    const double b = chroma * std::sin(hue);
    // Lightness alone fixes Y: 50 gives fy = 66/116, about 0.569, and Y about 0.184. The a and b
    // offsets move only X and Z, so changing the chroma keeps the luminance.
    const double fy = (lightness + 16.0) / 116.0;
    const double x = whiteX * labFInverse(fy + a / 500.0);
    const double y = whiteY * labFInverse(fy);
    const double z = whiteZ * labFInverse(fy - b / 200.0);
    // The result is left unclamped, because channels below 0 or above 1 are how inGamut()
    // recognises a colour the screen cannot show.
    return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
            -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
            0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

bool inGamut(const Rgb &rgb)
{
    // The slack absorbs rounding in the matrices, so a colour right on the edge of the gamut is
    // not rejected.
    constexpr double slack = 1e-7;
    return rgb.r >= -slack && rgb.r <= 1 + slack && rgb.g >= -slack && rgb.g <= 1 + slack
        && rgb.b >= -slack && rgb.b <= 1 + slack;
}

QColor fromLinear(const Rgb &rgb)
{
    // Clamping removes the small overshoot that inGamut() tolerates, as QColor::fromRgbF expects
    // channels from 0 to 1.
    auto channel = [](double value) { return std::clamp(delinearized(value), 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(rgb.r)), float(channel(rgb.g)), float(channel(rgb.b)));
}

// Shades of the Material palette (the number is the shade) that the roles below are drawn in.
namespace shade {
// Each value is 0xAARRGGBB with full alpha; QColor::fromRgba reads the alpha byte, so a shade
// written without it would be invisible.
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb redA200 = 0xFFFF5252;
constexpr QRgb red50 = 0xFFFFEBEE;
constexpr QRgb red200 = 0xFFEF9A9A;
constexpr QRgb red500 = 0xFFF44336;
constexpr QRgb red700 = 0xFFD32F2F;
constexpr QRgb red800 = 0xFFC62828;
constexpr QRgb green200 = 0xFFA5D6A7;
constexpr QRgb green500 = 0xFF4CAF50;
constexpr QRgb lightGreen50 = 0xFFF1F8E9;
constexpr QRgb orange50 = 0xFFFFF3E0;
constexpr QRgb orange200 = 0xFFFFCC80;
constexpr QRgb orange300 = 0xFFFFB74D;
constexpr QRgb orange500 = 0xFFFF9800;
constexpr QRgb orange800 = 0xFFEF6C00;
constexpr QRgb blue50 = 0xFFE3F2FD;
constexpr QRgb blue100 = 0xFFBBDEFB;
constexpr QRgb blue200 = 0xFF90CAF9;
constexpr QRgb blue300 = 0xFF64B5F6;
constexpr QRgb blue500 = 0xFF2196F3;
constexpr QRgb blue600 = 0xFF1E88E5;
constexpr QRgb blue800 = 0xFF1565C0;
constexpr QRgb blueGrey100 = 0xFFCFD8DC;
constexpr QRgb blueGrey200 = 0xFFB0BEC5;
constexpr QRgb grey100 = 0xFFF5F5F5;
constexpr QRgb grey300 = 0xFFE0E0E0;
constexpr QRgb grey400 = 0xFFBDBDBD;
constexpr QRgb grey500 = 0xFF9E9E9E;
constexpr QRgb grey600 = 0xFF757575;
constexpr QRgb grey700 = 0xFF616161;
constexpr QRgb grey800 = 0xFF424242;
constexpr QRgb grey900 = 0xFF212121;
constexpr QRgb purple600 = 0xFF8E24AA;
} // namespace shade

} // namespace

QColor toneColor(double hueDegrees, double chroma, double tone)
{
    // The tone is used directly as Lab lightness, and values outside 0 to 100 count as the nearest
    // end.
    const double lightness = std::clamp(tone, 0.0, 100.0);
    // The ends of the tone scale carry no colour at all.
    if (lightness <= 0.0)
        return QColor::fromRgb(0, 0, 0);
    if (lightness >= 100.0)
        return QColor::fromRgb(255, 255, 255);
    Rgb rgb = lchToLinearRgb(lightness, chroma, hueDegrees);
    if (inGamut(rgb))
        return fromLinear(rgb);
    // Bisects for the largest chroma that fits at this hue and lightness. low stays displayable
    // (chroma 0 is a grey) and high stays outside the gamut. From a chroma of 48 the first try is
    // 24, and 24 halvings narrow the gap to about 0.000003.
    double low = 0.0;
    double high = chroma;
    for (int step = 0; step < 24; ++step) {
        const double middle = (low + high) / 2.0;
        if (inGamut(lchToLinearRgb(lightness, middle, hueDegrees)))
            low = middle;
        else
            high = middle;
    }
    // low is used rather than the last middle, which may have been outside the gamut.
    return fromLinear(lchToLinearRgb(lightness, low, hueDegrees));
}

HueChroma hueChromaOf(const QColor &color)
{
    // Colours in another spec, such as HSV, are converted first so that the channels read below
    // are RGB. Alpha plays no part in the result.
    const QColor rgb = color.toRgb();
    const double r = linearized(rgb.redF());
    const double g = linearized(rgb.greenF());
    const double b = linearized(rgb.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / whiteX);
    const double fy = labF(y / whiteY);
    const double fz = labF(z / whiteZ);
    const double labA = 500.0 * (fx - fy);
    const double labB = 200.0 * (fy - fz);
    // atan2 gives -180 to 180 degrees, and negative angles are moved up a full turn: -30 becomes
    // 330. For a grey both components are close to zero, so its hue carries no meaning.
    double hue = std::atan2(labB, labA) * 180.0 / std::numbers::pi;
    if (hue < 0)
        hue += 360.0;
    return {hue, std::hypot(labA, labB)};
}

// The seed's hue and chroma are set in the initialiser list because the tone lambdas in the body
// read them.
Theme::Theme(QObject *parent)
    : QObject(parent)
    , m_seedHueChroma(hueChromaOf(QColor::fromRgba(seedColor)))
{
    auto p = [this](double t) { return tone(QStringLiteral("primary"), t); };
    auto n = [this](double t) { return tone(QStringLiteral("neutral"), t); };
    auto nv = [this](double t) { return tone(QStringLiteral("neutralVariant"), t); };
    auto c = [](QRgb rgba) { return QColor::fromRgba(rgba); };

    m_primary = p(40);
    m_inversePrimary = p(80);
    m_surface = n(99);
    m_onSurface = n(10);
    m_onSurfaceVariant = nv(30);
    m_inverseSurface = n(20);
    m_onInverseSurface = n(95);
    m_outline = nv(50);
    m_outlineVariant = nv(80);
    // fromRgb ignores the alpha byte and gives opaque black; fromRgba would make this value fully
    // transparent.
    m_shadow = QColor::fromRgb(0x000000);

    m_noFill = QColor(Qt::transparent);
    m_onAccent = c(shade::white);
    m_mutedText = c(shade::grey600);
    m_errorText = c(shade::red700);
    // Black at alpha 0x33, which is 51 of 255 or 20 percent.
    m_pressOverlay = QColor::fromRgba(0x33000000);
    m_liftShadow = withAlpha(m_shadow, 0.2);

    m_successNotification = c(shade::green500);
    m_failureNotification = c(shade::red500);
    m_errorNotification = c(shade::redA200);

    m_cardFill = c(shade::white);
    m_rowText = c(shade::grey900);
    m_orderRowBorder = c(shade::blue100);
    m_availableRowBorder = c(shade::blueGrey100);
    m_dragPreviewBorder = c(shade::blueGrey200);
    m_dragHandle = c(shade::grey500);
    m_orderBadge = c(shade::blue200);
    m_orderBadgeText = c(shade::blue800);
    m_changedRowFill = c(shade::orange50);
    m_changedRowBorder = c(shade::orange300);
    m_changedRowBadge = c(shade::orange200);
    m_changedRowText = c(shade::orange800);
    m_armedBadge = c(shade::red200);
    m_onArmedBadge = c(shade::red800);
    m_dropTarget = c(shade::green500);
    // Built from m_dropTarget, so it must come after that role is set; otherwise it would start
    // from an invalid colour.
    m_dropReplaceFill = withAlpha(m_dropTarget, 0.18);
    m_editMarkFill = c(shade::blue50);
    m_editMarkActiveFill = c(shade::blue100);
    m_editIcon = c(shade::blue600);
    m_animationIcon = c(shade::orange500);
    m_movieIcon = c(shade::purple600);
    m_missingRowFill = c(shade::grey100);
    m_missingRowBorder = c(shade::grey300);
    m_missingRowText = c(shade::grey600);

    // A blue lighter than any palette shade.
    m_orderBoxFill = QColor::fromRgba(0xFFF3F9FF);
    m_orderBoxBorder = c(shade::blue200);
    m_availableBoxFill = c(shade::lightGreen50);
    m_availableBoxBorder = c(shade::green200);

    m_unsavedBadge = c(shade::orange50);
    m_unsavedBadgeBorder = c(shade::orange500);
    m_onUnsavedBadge = c(shade::orange800);
    m_saveButtonFill = c(shade::green500);
    m_historyIcon = c(shade::blue800);
    m_disabledIcon = c(shade::grey400);

    m_panelBorder = c(shade::grey300);
    m_panelIcon = c(shade::grey700);
    m_usageTrack = c(shade::grey300);
    m_usageFillStart = c(shade::blue300);
    m_usageFillEnd = c(shade::blue800);
    m_onUsageTrack = c(shade::grey800);

    m_disconnectBanner = c(shade::orange500);
    m_errorPanelAccent = c(shade::redA200);
    m_fieldOutline = c(shade::grey500);
    m_fieldLabel = c(shade::grey700);
    m_destructiveAction = c(shade::red700);
    m_damagedPanelFill = c(shade::red50);
    m_damagedPanelBorder = c(shade::red200);
    m_damagedMark = c(shade::red700);
    // This overlay and the two tooltip roles copy surface roles, which have to be assigned earlier
    // in the constructor.
    m_hoverOverlay = withAlpha(m_onSurface, 0.08);
    m_tooltipFill = m_inverseSurface;
    m_onTooltip = m_onInverseSurface;

    m_noDevicesText = c(shade::grey500);
    m_tileFallbackFill = c(shade::blue50);
    m_tileFallbackIcon = c(shade::blue500);
    // The seed's purple, faint.
    m_tileRipple = QColor::fromRgbF(0.25f, 0.15f, 0.45f, 0.12f);
}

QColor Theme::tone(const QString &palette, double toneValue) const
{
    const double hue = m_seedHueChroma.hue;
    const double chroma = m_seedHueChroma.chroma;
    // The primary palette keeps the seed's chroma but never drops below 48, so a dull seed still
    // gives a vivid accent. The other palettes take only the hue from the seed and use a fixed
    // chroma.
    if (palette == QLatin1String("primary"))
        return toneColor(hue, std::max(chroma, 48.0), toneValue);
    if (palette == QLatin1String("secondary"))
        return toneColor(hue, 16.0, toneValue);
    // The hue is turned by 60 degrees and wrapped: 330 becomes 390, then 30.
    if (palette == QLatin1String("tertiary"))
        return toneColor(std::fmod(hue + 60.0, 360.0), 24.0, toneValue);
    if (palette == QLatin1String("neutralVariant"))
        return toneColor(hue, 8.0, toneValue);
    // Reached by "neutral" and also by any unknown name, so a misspelt palette gives a near-grey
    // instead of an error.
    return toneColor(hue, 4.0, toneValue);
}

QColor Theme::withAlpha(const QColor &color, double alpha) const
{
    // Works on a copy and replaces the alpha rather than multiplying it, so a colour that was
    // already translucent ends up at exactly the given value.
    QColor result = color;
    result.setAlphaF(float(alpha));
    return result;
}

} // namespace glimmercube
