/*
 * Builds device records from paths, naming bare drive letters specially, and compares, hashes and
 * prints them.
 */
#include "core/discovery/device_info.h"

#include "core/support/format_utils.h"

#include <QHash>

namespace glimmercube {

DeviceInfo DeviceInfo::fromPath(const QString &path)
{
    DeviceInfo device;
    device.path = path;
    // Only the bare two-character form matches: "E:" becomes "E: GLIMMERCUBE", while "E:/" takes
    // the other branch.
    if (path.size() == 2 && path.at(1) == QLatin1Char(':'))
        device.name = path + QStringLiteral(" GLIMMERCUBE");
    else
        device.name = FormatUtils::displayNameForPath(path);
    return device;
}

QString DeviceInfo::displayName() const
{
    return FormatUtils::displayNameForPath(name);
}

bool DeviceInfo::operator==(const DeviceInfo &other) const
{
    // Counts and identity are left out, so a changed volume at the same root still compares equal
    // here.
    return path == other.path && name == other.name;
}

QString DeviceInfo::toString() const
{
    return QStringLiteral("DeviceInfo(path: %1, name: %2, files: %3, dirs: %4)")
        .arg(path, name, QString::number(files), QString::number(dirs));
}

size_t qHash(const DeviceInfo &device, size_t seed) noexcept
{
    return qHash(device.path, seed) ^ qHash(device.name, seed);
}

} // namespace glimmercube
