#include "core/support/format_utils.h"

#include <QLatin1StringView>

#include <array>

namespace glimmercube {

// No static objects of class type here: these run on worker threads too, and one that is still
// at work while the program exits would find them destroyed.

QString FormatUtils::formatBytes(qint64 bytes)
{
    static constexpr std::array<const char *, 5> units = {"B", "KB", "MB", "GB", "TB"};
    double size = double(bytes);
    size_t unit = 0;
    while (size >= 1024 && unit < units.size() - 1) {
        size /= 1024;
        ++unit;
    }
    return QString::number(size, 'f', 1) + QLatin1Char(' ') + QLatin1StringView(units[unit]);
}

QString FormatUtils::displayNameForPath(const QString &path)
{
    const auto isSeparator = [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\');
    };
    if (path.isEmpty() || isSeparator(path.back()))
        return path;
    qsizetype start = path.size();
    while (start > 0 && !isSeparator(path.at(start - 1)))
        --start;
    return path.mid(start);
}

} // namespace glimmercube
