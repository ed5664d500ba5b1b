/*
 * Answers which roots belong to devices by asking several finders in a fixed order and merging
 * their answers, the first one for a root winning. The shared finder puts the platform's volumes
 * before the simulated directories, and its platform part picks a backend from the environment
 * anew for each lookup. The free functions at the end wrap a finder for callers that cannot take
 * exceptions: a failed lookup becomes an unknown identity, or a drive that still counts as listed.
 */
#include "core/discovery/drive_finder.h"

#include "core/discovery/mount_drive_finder.h"
#include "core/discovery/simulated_drive_finder.h"
#include "core/discovery/udisks_drive_finder.h"
#include "core/discovery/windows_drive_finder.h"

#include <QDir>
#include <QObject>
#include <QSet>

#include <algorithm>

namespace glimmercube {

QStringList withoutDuplicates(const QStringList &list)
{
    QStringList result;
    // The set only tells whether an item was seen; the order comes from the list, so {b, a, b}
    // gives {b, a}.
    QSet<QString> seen;
    for (const QString &item : list) {
        if (!seen.contains(item)) {
            seen.insert(item);
            result.append(item);
        }
    }
    return result;
}

QStringList rootsOf(const QList<FoundDrive> &drives)
{
    QStringList roots;
    roots.reserve(drives.size());
    for (const FoundDrive &drive : drives)
        roots.append(drive.root);
    return roots;
}

QList<FoundDrive> DriveFinder::findIdentifiedDrives() const
{
    // Pairs each root with an empty identity, so a finder that implements only findDrives() still
    // serves callers that want identities.
    QList<FoundDrive> found;
    for (const QString &root : findDrives())
        found.append({root, {}});
    return found;
}

DeviceIdentity DriveFinder::identityAt(const QString &) const
{
    return {};
}

std::unique_ptr<QObject> DriveFinder::subscribeToChanges(std::function<void()>) const
{
    return nullptr;
}

CompositeDriveFinder::CompositeDriveFinder(std::vector<std::shared_ptr<const DriveFinder>> finders)
    : m_finders(std::move(finders))
{
}

QStringList CompositeDriveFinder::findDrives() const
{
    QStringList drives;
    for (const auto &finder : m_finders)
        drives += finder->findDrives();
    return withoutDuplicates(drives);
}

QList<FoundDrive> CompositeDriveFinder::findIdentifiedDrives() const
{
    QList<FoundDrive> drives;
    // Duplicates are judged by root alone: a root that two finders report keeps the first finder's
    // entry, even if only the second knows its identity.
    QSet<QString> seen;
    for (const auto &finder : m_finders) {
        for (const FoundDrive &drive : finder->findIdentifiedDrives()) {
            if (!seen.contains(drive.root)) {
                seen.insert(drive.root);
                drives.append(drive);
            }
        }
    }
    return drives;
}

DeviceIdentity CompositeDriveFinder::identityAt(const QString &root) const
{
    for (const auto &finder : m_finders) {
        const DeviceIdentity identity = finder->identityAt(root);
        if (identity.isKnown())
            return identity;
    }
    return {};
}

std::unique_ptr<QObject>
CompositeDriveFinder::subscribeToChanges(std::function<void()> onChange) const
{
    // The subscriptions become children of one holder, so deleting it ends them all. It is
    // returned even when no finder subscribed, so a non-null result does not prove that events
    // will come.
    auto holder = std::make_unique<QObject>();
    for (const auto &finder : m_finders) {
        if (std::unique_ptr<QObject> subscription = finder->subscribeToChanges(onChange))
            subscription.release()->setParent(holder.get());
    }
    return holder;
}

namespace {

enum class VolumeBackend { None, Windows, Udisks, Mounts };

VolumeBackend chosenBackend()
{
    const QString chosen = qEnvironmentVariable("GLIMMERCUBE_DRIVE_FINDER");
    // An unset or unrecognised value falls through to the platform's default below; in a Windows
    // build that includes "udisks2" and "mounts".
    if (chosen == QLatin1String("none"))
        return VolumeBackend::None;
    if (chosen == QLatin1String("windows"))
        return VolumeBackend::Windows;
#ifndef Q_OS_WIN
    if (chosen == QLatin1String("udisks2"))
        return VolumeBackend::Udisks;
    if (chosen == QLatin1String("mounts"))
        return VolumeBackend::Mounts;
#endif
#if defined(Q_OS_WIN)
    return VolumeBackend::Windows;
#elif defined(Q_OS_LINUX)
    return VolumeBackend::Udisks;
#else
    return VolumeBackend::Mounts;
#endif
}

/// Chooses the volume backend at every lookup, so the choice follows the environment.
class PlatformVolumeFinder final : public DriveFinder
{
public:
    QStringList findDrives() const override
    {
        const DriveFinder *finder = current();
        return finder ? finder->findDrives() : QStringList{};
    }

    QList<FoundDrive> findIdentifiedDrives() const override
    {
        const DriveFinder *finder = current();
        return finder ? finder->findIdentifiedDrives() : QList<FoundDrive>{};
    }

    DeviceIdentity identityAt(const QString &root) const override
    {
        const DriveFinder *finder = current();
        return finder ? finder->identityAt(root) : DeviceIdentity{};
    }

    std::unique_ptr<QObject> subscribeToChanges(std::function<void()> onChange) const override
    {
        // The backend is checked once, here: a subscription made under udisks2 stays in place if
        // the variable changes later, while lookups follow the new value.
        if (chosenBackend() != VolumeBackend::Udisks)
            return nullptr;
        return m_udisks.subscribeToChanges(std::move(onChange));
    }

private:
    /// The backend chosen now; null for none.
    const DriveFinder *current() const
    {
        switch (chosenBackend()) {
        case VolumeBackend::None:
            return nullptr;
        case VolumeBackend::Windows:
            return &m_windows;
        case VolumeBackend::Udisks:
            return &m_udisks;
        case VolumeBackend::Mounts:
            break;
        }
        return m_mounts.get();
    }

    WindowsDriveFinder m_windows;
    // Must stay declared before m_udisks, whose initializer reads this pointer: members are
    // initialised in declaration order.
    std::shared_ptr<const MountDriveFinder> m_mounts = std::make_shared<MountDriveFinder>();
    UdisksDriveFinder m_udisks{m_mounts};
};

} // namespace

bool platformFinderUsesUdisks()
{
    return chosenBackend() == VolumeBackend::Udisks;
}

DeviceIdentity readDeviceIdentity(const QString &root, std::shared_ptr<const DriveFinder> finder)
{
    try {
        return finder ? finder->identityAt(root) : DeviceIdentity{};
    } catch (...) {
        return {};
    }
}

bool readDriveListed(const QString &root, std::shared_ptr<const DriveFinder> finder)
{
    // No finder gives no evidence that the drive has gone, so the answer matches that of a failed
    // lookup.
    if (!finder)
        return true;
    const auto comparable = [](const QString &path) {
        // Brings both sides to one spelling: "/media/A/" and "/media//A" both become "/media/A".
        // Letter case still counts.
        return QDir::cleanPath(QDir::fromNativeSeparators(path));
    };
    try {
        const QString wanted = comparable(root);
        const QStringList roots = finder->findDrives();
        return std::any_of(roots.cbegin(), roots.cend(),
                           [&](const QString &listed) { return comparable(listed) == wanted; });
    } catch (...) {
        return true;
    }
}

std::shared_ptr<const DriveFinder> platformDriveFinder()
{
    // Built once, on first use, and shared by all callers; later changes of the environment still
    // count because the backend is chosen at lookup, not here.
    static const std::shared_ptr<const DriveFinder> finder =
        std::make_shared<CompositeDriveFinder>(std::vector<std::shared_ptr<const DriveFinder>>{
            std::make_shared<PlatformVolumeFinder>(), std::make_shared<SimulatedDriveFinder>()});
    return finder;
}

} // namespace glimmercube
