/*
 * Forwards QML calls to the core's formatting, error and layout functions, keeping no state; only
 * the text scale is worked out here.
 */
#include "app/common/qml_helpers.h"

#include "core/support/error_handler.h"
#include "core/support/format_utils.h"
#include "core/support/home_layout.h"

#include <QGuiApplication>
#include <QScreen>

namespace glimmercube {

QString QmlFormatUtils::formatBytes(qint64 bytes) const
{
    return FormatUtils::formatBytes(bytes);
}

QString QmlFormatUtils::displayNameForPath(const QString &path) const
{
    return FormatUtils::displayNameForPath(path);
}

QString QmlErrorMessages::getErrorMessage(const QString &errorText) const
{
    return ErrorHandler::getErrorMessage(errorText);
}

double QmlHomeLayout::tileSize(double width, double height, double measuredNameWidth) const
{
    return homeTileSize(width, height, measuredNameWidth);
}

// The property is declared CONSTANT, so QML bindings are not told of a later DPI change.
double QmlHomeLayout::textScale() const
{
#ifdef Q_OS_MACOS
    constexpr double standardDpi = 72.0;
#else
    constexpr double standardDpi = 96.0;
#endif
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1.0;
    // On the 96 DPI base, 120 gives 1.25; a DPI of zero or less falls back to 1.
    const double dpi = screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi / standardDpi : 1.0;
}

} // namespace glimmercube
