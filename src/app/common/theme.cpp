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
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double delinearized(double channel)
{
    return channel <= 0.0031308 ? channel * 12.92 : 1.055 * std::pow(channel, 1.0 / 2.4) - 0.055;
}

double labF(double t)
{
    constexpr double epsilon = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > epsilon ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

double labFInverse(double f)
{
    constexpr double epsilon = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double cubed = f * f * f;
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
    const double fy = (lightness + 16.0) / 116.0;
    const double x = whiteX * labFInverse(fy + a / 500.0);
    const double y = whiteY * labFInverse(fy);
    const double z = whiteZ * labFInverse(fy - b / 200.0);
    return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
            -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
            0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

bool inGamut(const Rgb &rgb)
{
    constexpr double slack = 1e-7;
    return rgb.r >= -slack && rgb.r <= 1 + slack && rgb.g >= -slack && rgb.g <= 1 + slack
        && rgb.b >= -slack && rgb.b <= 1 + slack;
}

QColor fromLinear(const Rgb &rgb)
{
    auto channel = [](double value) { return std::clamp(delinearized(value), 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(rgb.r)), float(channel(rgb.g)), float(channel(rgb.b)));
}

} // namespace

QColor toneColor(double hueDegrees, double chroma, double tone)
{
    const double lightness = std::clamp(tone, 0.0, 100.0);
    // The ends of the tone scale carry no colour at all.
    if (lightness <= 0.0)
        return QColor::fromRgb(0, 0, 0);
    if (lightness >= 100.0)
        return QColor::fromRgb(255, 255, 255);
    Rgb rgb = lchToLinearRgb(lightness, chroma, hueDegrees);
    if (inGamut(rgb))
        return fromLinear(rgb);
    double low = 0.0;
    double high = chroma;
    for (int step = 0; step < 24; ++step) {
        const double middle = (low + high) / 2.0;
        if (inGamut(lchToLinearRgb(lightness, middle, hueDegrees)))
            low = middle;
        else
            high = middle;
    }
    return fromLinear(lchToLinearRgb(lightness, low, hueDegrees));
}

HueChroma hueChromaOf(const QColor &color)
{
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
    double hue = std::atan2(labB, labA) * 180.0 / std::numbers::pi;
    if (hue < 0)
        hue += 360.0;
    return {hue, std::hypot(labA, labB)};
}

Theme::Theme(QObject *parent)
    : QObject(parent)
    , m_seed(QColor::fromRgba(seedColor))
    , m_seedHueChroma(hueChromaOf(m_seed))
{
    auto p = [this](double t) { return tone(QStringLiteral("primary"), t); };
    auto s = [this](double t) { return tone(QStringLiteral("secondary"), t); };
    auto t3 = [this](double t) { return tone(QStringLiteral("tertiary"), t); };
    auto n = [this](double t) { return tone(QStringLiteral("neutral"), t); };
    auto nv = [this](double t) { return tone(QStringLiteral("neutralVariant"), t); };

    m_primary = p(40);
    m_onPrimary = p(100);
    m_primaryContainer = p(90);
    m_onPrimaryContainer = p(10);
    m_inversePrimary = p(80);
    m_surfaceTint = m_primary;
    m_secondary = s(40);
    m_onSecondary = s(100);
    m_secondaryContainer = s(90);
    m_onSecondaryContainer = s(10);
    m_tertiary = t3(40);
    m_onTertiary = t3(100);
    m_tertiaryContainer = t3(90);
    m_onTertiaryContainer = t3(10);
    m_error = QColor::fromRgb(0xB3261E);
    m_onError = QColor::fromRgb(0xFFFFFF);
    m_errorContainer = QColor::fromRgb(0xF9DEDC);
    m_onErrorContainer = QColor::fromRgb(0x410E0B);
    m_background = n(99);
    m_onBackground = n(10);
    m_surface = n(99);
    m_onSurface = n(10);
    m_surfaceVariant = nv(90);
    m_onSurfaceVariant = nv(30);
    m_inverseSurface = n(20);
    m_onInverseSurface = n(95);
    m_outline = nv(50);
    m_outlineVariant = nv(80);
    m_shadow = QColor::fromRgb(0x000000);

    m_redAccent = QColor::fromRgba(0xFFFF5252);
    m_red = QColor::fromRgba(0xFFF44336);
    m_green = QColor::fromRgba(0xFF4CAF50);
    m_orange = QColor::fromRgba(0xFFFF9800);
    m_grey = QColor::fromRgba(0xFF9E9E9E);
    m_blue = QColor::fromRgba(0xFF2196F3);
    m_lightBlue = QColor::fromRgba(0xFFE3F2FD);
    m_grey300 = QColor::fromRgba(0xFFE0E0E0);
    m_grey400 = QColor::fromRgba(0xFFBDBDBD);
    m_grey600 = QColor::fromRgba(0xFF757575);
    m_grey700 = QColor::fromRgba(0xFF616161);
    m_grey900 = QColor::fromRgba(0xFF212121);
    m_blueGrey100 = QColor::fromRgba(0xFFCFD8DC);
    m_blueGrey200 = QColor::fromRgba(0xFFB0BEC5);
    m_blue100 = QColor::fromRgba(0xFFBBDEFB);
    m_blue200 = QColor::fromRgba(0xFF90CAF9);
    m_blue300 = QColor::fromRgba(0xFF64B5F6);
    m_blue600 = QColor::fromRgba(0xFF1E88E5);
    m_blue800 = QColor::fromRgba(0xFF1565C0);
    m_orange50 = QColor::fromRgba(0xFFFFF3E0);
    m_orange200 = QColor::fromRgba(0xFFFFCC80);
    m_orange300 = QColor::fromRgba(0xFFFFB74D);
    m_orange800 = QColor::fromRgba(0xFFEF6C00);
    m_red200 = QColor::fromRgba(0xFFEF9A9A);
    m_red700 = QColor::fromRgba(0xFFD32F2F);
    m_red800 = QColor::fromRgba(0xFFC62828);
    m_purple600 = QColor::fromRgba(0xFF8E24AA);
    m_lightGreen50 = QColor::fromRgba(0xFFF1F8E9);
    m_green200 = QColor::fromRgba(0xFFA5D6A7);
    m_orderBoxFill = QColor::fromRgba(0xFFF3F9FF);
    m_pressOverlay = QColor::fromRgba(0x33000000);
}

QColor Theme::tone(const QString &palette, double toneValue) const
{
    const double hue = m_seedHueChroma.hue;
    const double chroma = m_seedHueChroma.chroma;
    if (palette == QLatin1String("primary"))
        return toneColor(hue, std::max(chroma, 48.0), toneValue);
    if (palette == QLatin1String("secondary"))
        return toneColor(hue, 16.0, toneValue);
    if (palette == QLatin1String("tertiary"))
        return toneColor(std::fmod(hue + 60.0, 360.0), 24.0, toneValue);
    if (palette == QLatin1String("neutralVariant"))
        return toneColor(hue, 8.0, toneValue);
    return toneColor(hue, 4.0, toneValue);
}

} // namespace glimmercube
