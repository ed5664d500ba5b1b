/*
 * Turns udisks2's list of file systems into the devices' drive roots and identities. Each lookup
 * fetches a new list through UdisksClient and keeps nothing for the next one. Only a list without
 * a value sends the question to the fallback finder; an empty list is an answer and gives an empty
 * result. The change subscription works apart from the lookups: it passes on that something
 * changed but not what, so its receiver has to look up again.
 */
#include "core/discovery/udisks_drive_finder.h"

#include <QDBusConnection>
#include <QObject>

#include <utility>

namespace glimmercube {

namespace {

/// Forwards udisks2's change signals to one callback while it lives.
class UdisksChangeSubscription final : public QObject
{
    Q_OBJECT

public:
    explicit UdisksChangeSubscription(std::function<void()> onChange)
        : m_onChange(std::move(onChange))
    {
        // Without a bus the object still exists but is subscribed to nothing, so its callback
        // stays silent even if a bus appears later. The connection has to be up before it is
        // fetched by name below.
        if (!UdisksClient::connect())
            return;
        QDBusConnection bus(UdisksClient::connectionName());
        const QString service = QStringLiteral("org.freedesktop.UDisks2");
        const QString manager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
        const QString root = QStringLiteral("/org/freedesktop/UDisks2");
        bus.connect(service, root, manager, QStringLiteral("InterfacesAdded"), this,
                    SLOT(changed()));
        bus.connect(service, root, manager, QStringLiteral("InterfacesRemoved"), this,
                    SLOT(changed()));
        // Mounts and unmounts change the file system objects' properties; any object counts.
        bus.connect(service, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this, SLOT(changed()));
    }

private slots:
    void changed() { m_onChange(); }

private:
    std::function<void()> m_onChange;
};

} // namespace

UdisksDriveFinder::UdisksDriveFinder(std::shared_ptr<const DriveFinder> fallback)
    : m_fallback(std::move(fallback))
{
}

bool UdisksDriveFinder::isDeviceLabel(const QString &label)
{
    // The whole label must match: "GlimmerCube" passes, "GLIMMERCUBE1" does not.
    return label.compare(QLatin1String("GLIMMERCUBE"), Qt::CaseInsensitive) == 0;
}

DeviceIdentity UdisksDriveFinder::identityOf(const UdisksFilesystem &filesystem)
{
    return {filesystem.uuid, filesystem.driveSerial};
}

QList<FoundDrive> UdisksDriveFinder::deviceDrives(const QList<UdisksFilesystem> &filesystems)
{
    QList<FoundDrive> drives;
    QStringList roots;
    for (const UdisksFilesystem &filesystem : filesystems) {
        // The isEmpty test must come before constFirst, which needs a non-empty list. With mount
        // points /media/a and /mnt/b, only /media/a becomes a root. When two file systems share a
        // first mount point, the earlier one in the list keeps it.
        if (!isDeviceLabel(filesystem.label) || filesystem.mountPoints.isEmpty()
            || roots.contains(filesystem.mountPoints.constFirst()))
            continue;
        roots.append(filesystem.mountPoints.constFirst());
        drives.append({filesystem.mountPoints.constFirst(), identityOf(filesystem)});
    }
    return drives;
}

QStringList UdisksDriveFinder::findDrives() const
{
    const std::optional<QList<UdisksFilesystem>> filesystems = UdisksClient::filesystems();
    if (!filesystems)
        return m_fallback->findDrives();
    return rootsOf(deviceDrives(*filesystems));
}

QList<FoundDrive> UdisksDriveFinder::findIdentifiedDrives() const
{
    const std::optional<QList<UdisksFilesystem>> filesystems = UdisksClient::filesystems();
    if (!filesystems)
        return m_fallback->findIdentifiedDrives();
    return deviceDrives(*filesystems);
}

DeviceIdentity UdisksDriveFinder::identityAt(const QString &root) const
{
    const std::optional<QList<UdisksFilesystem>> filesystems = UdisksClient::filesystems();
    if (!filesystems)
        return m_fallback->identityAt(root);
    const std::optional<UdisksFilesystem> mounted = filesystemMountedAt(*filesystems, root);
    return mounted ? identityOf(*mounted) : DeviceIdentity{};
}

std::unique_ptr<QObject> UdisksDriveFinder::subscribeToChanges(std::function<void()> onChange) const
{
    return std::make_unique<UdisksChangeSubscription>(std::move(onChange));
}

} // namespace glimmercube

#include "udisks_drive_finder.moc"
