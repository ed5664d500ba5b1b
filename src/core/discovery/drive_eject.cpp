#include "core/discovery/drive_eject.h"

#include "core/discovery/drive_finder.h"
#include "core/discovery/process_runner.h"
#include "core/discovery/udisks_client.h"
#include "core/discovery/udisks_drive_finder.h"
#include "core/support/failure.h"

#include <QDir>

#include <optional>

namespace glimmercube {

namespace {

QString comparablePath(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

/// The device file system mounted at `root` among `filesystems`.
std::optional<UdisksFilesystem> deviceMountedAt(const QList<UdisksFilesystem> &filesystems,
                                                const QString &root)
{
    const QString wanted = comparablePath(root);
    for (const UdisksFilesystem &filesystem : filesystems) {
        if (!UdisksDriveFinder::isDeviceLabel(filesystem.label))
            continue;
        for (const QString &mountPoint : filesystem.mountPoints) {
            if (comparablePath(mountPoint) == wanted)
                return filesystem;
        }
    }
    return std::nullopt;
}

/// Used where no ejector applies: nothing can be ejected.
class NoDriveEjector final : public DriveEjector
{
public:
    bool canEject(const QString &) const override { return false; }
    void eject(const QString &root) const override
    {
        throw Failure::fromSystem(QStringLiteral("%1 cannot be ejected on this system").arg(root));
    }
};

/// Chooses the ejector at every call, as the drive finder chooses its backend.
class PlatformDriveEjector final : public DriveEjector
{
public:
    bool canEject(const QString &root) const override { return current().canEject(root); }
    void eject(const QString &root) const override { current().eject(root); }

private:
    const DriveEjector &current() const
    {
        const bool none = qEnvironmentVariable("GLIMMERCUBE_DRIVE_FINDER") == QLatin1String("none");
        if (none)
            return m_none;
#if defined(Q_OS_WIN)
        return m_windows;
#elif defined(Q_OS_MACOS)
        return m_diskutil;
#else
        return platformFinderUsesUdisks() ? static_cast<const DriveEjector &>(m_udisks) : m_none;
#endif
    }

    NoDriveEjector m_none;
    UdisksDriveEjector m_udisks;
    DiskutilDriveEjector m_diskutil;
    WindowsDriveEjector m_windows;
};

} // namespace

bool UdisksDriveEjector::canEject(const QString &root) const
{
    const std::optional<QList<UdisksFilesystem>> filesystems = UdisksClient::filesystems();
    return filesystems && deviceMountedAt(*filesystems, root).has_value();
}

void UdisksDriveEjector::eject(const QString &root) const
{
    const std::optional<QList<UdisksFilesystem>> filesystems = UdisksClient::filesystems();
    if (!filesystems)
        throw Failure::fromSystem(QStringLiteral("The disk service (udisks2) does not answer"));
    const std::optional<UdisksFilesystem> filesystem = deviceMountedAt(*filesystems, root);
    if (!filesystem)
        throw Failure::fromSystem(QStringLiteral("%1 is no longer mounted").arg(root));
    UdisksClient::unmountAndPowerOff(*filesystem);
}

bool DiskutilDriveEjector::canEject(const QString &root) const
{
    const QString path = comparablePath(root);
    return path.startsWith(QLatin1String("/Volumes/")) && path.count(QLatin1Char('/')) == 2;
}

void DiskutilDriveEjector::eject(const QString &root) const
{
    // Unmounting flushes the cache first, which takes long on slow media.
    const ProcessOutcome outcome =
        runProcess(QStringLiteral("diskutil"), {QStringLiteral("eject"), root}, 120000);
    if (outcome.exitCode == 0)
        return;
    QString reason =
        QString::fromLocal8Bit(outcome.standardError + outcome.standardOutput).trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("diskutil could not eject %1").arg(root);
    throw Failure::fromSystem(reason);
}

std::shared_ptr<const DriveEjector> platformDriveEjector()
{
    static const std::shared_ptr<const DriveEjector> ejector =
        std::make_shared<PlatformDriveEjector>();
    return ejector;
}

} // namespace glimmercube
