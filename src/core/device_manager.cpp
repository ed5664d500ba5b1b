/*
 * Finds connected devices and reports changes to them, by turning the drive paths from a
 * DriveFinder or DriveWatcher into DeviceInfo values. findDevices searches once in a thread pool,
 * while a DeviceWatch passes on the watcher's signals for as long as it lives.
 */
#include "core/device_manager.h"

#include "core/background_task.h"
#include "core/drive_watcher.h"

namespace glimmercube {

DeviceWatch::DeviceWatch(std::shared_ptr<const DriveFinder> finder)
    : m_watcher(watchGlimmerCubeDrives(std::move(finder)).release())
{
    // release() gave up the watcher's ownership, so the parent is now what deletes it.
    m_watcher->setParent(this);
    connect(m_watcher, &DriveWatcher::drivesChanged, this, [this](const QStringList &drives) {
        emit devicesChanged(DeviceManager::devicesFromPaths(drives));
    });
    connect(m_watcher, &DriveWatcher::errorOccurred, this, &DeviceWatch::errorOccurred);
    // Added after both connections, so a signal sent while listening starts already finds its
    // receivers.
    m_watcher->addListener();
}

DeviceWatch::~DeviceWatch()
{
    // The watcher still exists here, because QObject deletes its children only after this body has
    // run.
    m_watcher->removeListener();
}

DeviceManager::DeviceManager()
    : m_finder(platformDriveFinder())
{
    qRegisterMetaType<DeviceInfo>();
    qRegisterMetaType<QList<DeviceInfo>>();
}

DeviceManager &DeviceManager::instance()
{
    // Never deleted, so the manager stays usable while other static objects are destroyed at exit.
    static DeviceManager *manager = new DeviceManager;
    return *manager;
}

QFuture<QList<DeviceInfo>> DeviceManager::findDevices()
{
    // The task holds its own reference to the finder and does not use the manager, so
    // setDriveFinder can swap m_finder during a search.
    const std::shared_ptr<const DriveFinder> finder = m_finder;
    return runInPool(discoveryThreadPool(), [finder] { return devicesFromPaths(finder->findDrives()); });
}

std::unique_ptr<DeviceWatch> DeviceManager::watchDevices()
{
    return std::unique_ptr<DeviceWatch>(new DeviceWatch(m_finder));
}

void DeviceManager::setDriveFinder(std::shared_ptr<const DriveFinder> finder)
{
    // Null brings back the platform's finder. Watches and searches already started keep the one
    // they were given.
    m_finder = finder ? std::move(finder) : platformDriveFinder();
}

QList<DeviceInfo> DeviceManager::devicesFromPaths(const QStringList &paths)
{
    QList<DeviceInfo> devices;
    devices.reserve(paths.size());
    for (const QString &path : paths)
        devices.append(DeviceInfo::fromPath(path));
    return devices;
}

} // namespace glimmercube
