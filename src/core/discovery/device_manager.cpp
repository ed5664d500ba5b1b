#include "core/discovery/device_manager.h"

#include "core/discovery/drive_watcher.h"
#include "core/support/background_task.h"

#include <QHash>
#include <QMutex>

namespace glimmercube {

namespace {

QMutex namesMutex;
// Kept after a device leaves the list: an eject's outcome is worded after its device has gone.
QHash<QString, QString> namesByRoot;

QList<DeviceInfo> distinguishedAndRemembered(QList<DeviceInfo> devices)
{
    distinguishDeviceNames(devices);
    const QMutexLocker lock(&namesMutex);
    for (const DeviceInfo &device : std::as_const(devices))
        namesByRoot.insert(device.path, device.name);
    return devices;
}

} // namespace

DeviceWatch::DeviceWatch(DriveWatcher *watcher)
    : m_watcher(watcher)
{
    connect(watcher, &DriveWatcher::drivesChanged, this, [this](const QList<FoundDrive> &drives) {
        emit devicesChanged(DeviceManager::devicesFromDrives(drives));
    });
    connect(watcher, &DriveWatcher::errorOccurred, this, &DeviceWatch::errorOccurred);
    // A broadcast has no replay: a late subscriber is told the list it missed once the caller
    // has had the chance to connect.
    const bool joinedLate = watcher->hasEmitted();
    watcher->addListener();
    if (joinedLate) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // This runs later from the event loop, when the watcher may be gone; reading the
                // list now rather than capturing it earlier delivers the latest one.
                if (m_watcher)
                    emit devicesChanged(DeviceManager::devicesFromDrives(m_watcher->lastEmitted()));
            },
            Qt::QueuedConnection);
    }
}

DeviceWatch::~DeviceWatch()
{
    if (m_watcher)
        m_watcher->removeListener();
}

DeviceManager::DeviceManager()
    : m_finder(platformDriveFinder())
{
    qRegisterMetaType<DeviceInfo>();
    qRegisterMetaType<QList<DeviceInfo>>();
    qRegisterMetaType<FoundDrive>();
    qRegisterMetaType<QList<FoundDrive>>();
}

DeviceManager &DeviceManager::instance()
{
    static DeviceManager *manager = new DeviceManager;
    // The instance is never deleted, so its destructor does not run during program exit.
    return *manager;
}

QFuture<QList<DeviceInfo>> DeviceManager::findDevices()
{
    // The copied pointer keeps this finder alive for the worker even if setDriveFinder() replaces
    // it meanwhile.
    const std::shared_ptr<const DriveFinder> finder = m_finder;
    return runInPool(discoveryThreadPool(),
                     [finder] { return devicesFromDrives(finder->findIdentifiedDrives()); });
}

std::unique_ptr<DeviceWatch> DeviceManager::watchDevices()
{
    // A closed watcher exists until its deferred deletion runs, so testing for null alone could
    // hand out a dead one.
    if (!m_watcher || m_watcher->isClosed()) {
        m_watcher = watchGlimmerCubeDrives(m_finder).release();
        m_watcher->setParent(this);
        // Closed when its last subscription leaves; a closed watcher never opens again.
        connect(m_watcher, &DriveWatcher::closed, m_watcher, &QObject::deleteLater);
    }
    // The constructor is private to this friend, so std::make_unique could not call it.
    return std::unique_ptr<DeviceWatch>(new DeviceWatch(m_watcher));
}

void DeviceManager::setDriveFinder(std::shared_ptr<const DriveFinder> finder)
{
    m_finder = finder ? std::move(finder) : platformDriveFinder();
    // Subscriptions made from now on use the new finder; those alive keep the watcher they have.
    m_watcher = nullptr;
}

QString DeviceManager::tileName(const QString &root)
{
    QString name;
    {
        const QMutexLocker lock(&namesMutex);
        name = namesByRoot.value(root);
    }
    if (name.isEmpty())
        return DeviceInfo::fromPath(root).displayName();
    DeviceInfo device;
    device.name = name;
    return device.displayName();
}

QList<DeviceInfo> DeviceManager::devicesFromPaths(const QStringList &paths)
{
    QList<DeviceInfo> devices;
    devices.reserve(paths.size());
    for (const QString &path : paths)
        devices.append(DeviceInfo::fromPath(path));
    return distinguishedAndRemembered(std::move(devices));
}

QList<DeviceInfo> DeviceManager::devicesFromDrives(const QList<FoundDrive> &drives)
{
    QList<DeviceInfo> devices;
    devices.reserve(drives.size());
    for (const FoundDrive &drive : drives) {
        DeviceInfo device = DeviceInfo::fromPath(drive.root);
        device.identity = drive.identity;
        devices.append(device);
    }
    return distinguishedAndRemembered(std::move(devices));
}

} // namespace glimmercube
