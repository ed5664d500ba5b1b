#include "core/discovery/drive_finder.h"

#include "core/discovery/mount_drive_finder.h"
#include "core/discovery/simulated_drive_finder.h"
#include "core/discovery/udisks_drive_finder.h"
#include "core/discovery/windows_drive_finder.h"

#include <QObject>
#include <QSet>

namespace glimmercube {

QStringList withoutDuplicates(const QStringList &list)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &item : list) {
        if (!seen.contains(item)) {
            seen.insert(item);
            result.append(item);
        }
    }
    return result;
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

std::unique_ptr<QObject>
CompositeDriveFinder::subscribeToChanges(std::function<void()> onChange) const
{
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
        switch (chosenBackend()) {
        case VolumeBackend::None:
            return {};
        case VolumeBackend::Windows:
            return m_windows.findDrives();
        case VolumeBackend::Udisks:
            return m_udisks.findDrives();
        case VolumeBackend::Mounts:
            break;
        }
        return m_mounts->findDrives();
    }

    std::unique_ptr<QObject> subscribeToChanges(std::function<void()> onChange) const override
    {
        if (chosenBackend() != VolumeBackend::Udisks)
            return nullptr;
        return m_udisks.subscribeToChanges(std::move(onChange));
    }

private:
    WindowsDriveFinder m_windows;
    std::shared_ptr<const MountDriveFinder> m_mounts = std::make_shared<MountDriveFinder>();
    UdisksDriveFinder m_udisks{m_mounts};
};

} // namespace

bool platformFinderUsesUdisks()
{
    return chosenBackend() == VolumeBackend::Udisks;
}

std::shared_ptr<const DriveFinder> platformDriveFinder()
{
    static const std::shared_ptr<const DriveFinder> finder =
        std::make_shared<CompositeDriveFinder>(std::vector<std::shared_ptr<const DriveFinder>>{
            std::make_shared<PlatformVolumeFinder>(), std::make_shared<SimulatedDriveFinder>()});
    return finder;
}

} // namespace glimmercube
