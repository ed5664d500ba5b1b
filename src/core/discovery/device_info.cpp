#include "core/discovery/device_info.h"

#include "core/support/format_utils.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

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

namespace {

bool isDriveRoot(const QString &path)
{
    return path.size() == 2 && path.at(1) == QLatin1Char(':');
}

// The folders above the root's last component, outermost first.
QStringList parentFolders(const QString &path)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]+"));
    QStringList folders = path.split(separators, Qt::SkipEmptyParts);
    if (!folders.isEmpty())
        folders.removeLast();
    return folders;
}

// The last `count` folders, or all of them where there are fewer.
QStringList nearest(const QStringList &folders, qsizetype count)
{
    return folders.mid(std::max<qsizetype>(0, folders.size() - count));
}

// The fewest nearest folders of each member that no other member shares; the members' folders
// in full where even those do not tell them apart (the same folders spelt with other separators).
QList<QStringList> tellApart(const QList<QStringList> &members)
{
    qsizetype deepest = 0;
    for (const QStringList &folders : members)
        deepest = std::max(deepest, folders.size());
    QList<QStringList> qualifiers;
    for (qsizetype i = 0; i < members.size(); ++i) {
        QStringList chosen = members.at(i);
        for (qsizetype count = 1; count <= deepest; ++count) {
            const QStringList mine = nearest(members.at(i), count);
            bool shared = false;
            for (qsizetype j = 0; j < members.size() && !shared; ++j)
                shared = j != i && nearest(members.at(j), count) == mine;
            if (!shared) {
                chosen = mine;
                break;
            }
        }
        qualifiers.append(chosen);
    }
    return qualifiers;
}

} // namespace

void distinguishDeviceNames(QList<DeviceInfo> &devices)
{
    QHash<QString, QList<qsizetype>> byName;
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const DeviceInfo &device = devices.at(i);
        // A name that is the whole root (it ends in a separator) is told apart by the root itself.
        if (!isDriveRoot(device.path) && device.name != device.path)
            byName[device.name].append(i);
    }
    for (const QList<qsizetype> &group : std::as_const(byName)) {
        if (group.size() < 2)
            continue;
        QList<QStringList> members;
        for (const qsizetype index : group)
            members.append(parentFolders(devices.at(index).path));
        const QList<QStringList> qualifiers = tellApart(members);
        for (qsizetype k = 0; k < group.size(); ++k) {
            if (qualifiers.at(k).isEmpty())
                continue;
            DeviceInfo &device = devices[group.at(k)];
            device.name = qualifiers.at(k).join(QStringLiteral(" \u203a ")) + QStringLiteral(": ")
                + device.name;
        }
    }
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
