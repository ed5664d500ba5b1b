/*
 * Shortens byte counts and paths to text that fits on a screen.
 */
#include "core/support/format_utils.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace glimmercube {

QString FormatUtils::formatBytes(qint64 bytes)
{
    static const std::array<QString, 5> units = {QStringLiteral("B"), QStringLiteral("KB"),
                                                 QStringLiteral("MB"), QStringLiteral("GB"),
                                                 QStringLiteral("TB")};
    double size = double(bytes);
    size_t unit = 0;
    // 1536 becomes 1.5 with one step, giving "1.5 KB". The last unit stops the loop, so 2048 TB
    // stays "2048.0 TB".
    while (size >= 1024 && unit < units.size() - 1) {
        size /= 1024;
        ++unit;
    }
    return QString::number(size, 'f', 1) + QLatin1Char(' ') + units[unit];
}

QString FormatUtils::displayNameForPath(const QString &path)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]+"));
    // A trailing separator leaves an empty last piece, so "/media/card/" comes back whole, while
    // "/media//card" gives "card".
    const QStringList pieces = path.split(separators);
    if (pieces.isEmpty() || pieces.last().isEmpty())
        return path;
    return pieces.last();
}

} // namespace glimmercube
