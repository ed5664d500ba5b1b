#pragma once

#include "core/discovery/device_info.h"
#include "core/discovery/drive_finder.h"
#include "core/discovery/drive_watcher.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

namespace glimmercube {

/// One subscription to the attached devices. All subscriptions alive at one time share one
/// watcher, which polls every 2 seconds (and at once when the system announces a change); a
/// subscription that joins a watcher that has already reported gets the current list right
/// after it is made. Deleting the last subscription stops the watcher for good.
class DeviceWatch : public QObject
{
    Q_OBJECT

public:
    ~DeviceWatch() override;

signals:
    /// The devices now attached, sorted by drive root; also sent when only a device's identity
    /// changed (another volume at the same root).
    void devicesChanged(const QList<glimmercube::DeviceInfo> &devices);
    /// A lookup failed with this text (the failure's description); watching goes on.
    void errorOccurred(const QString &errorText);

private:
    friend class DeviceManager;
    explicit DeviceWatch(DriveWatcher *watcher);

    QPointer<DriveWatcher> m_watcher;
};

/// The one place the screens ask for devices: turns drive roots into device records.
class DeviceManager : public QObject
{
    Q_OBJECT

public:
    /// The process-wide instance, created on first use. Use it from the main thread.
    static DeviceManager &instance();

    /// The attached devices in discovery order, each with its identity, looked up on a worker
    /// thread. A failure of the lookup becomes the future's exception (a Failure); no device
    /// gives an empty list.
    QFuture<QList<DeviceInfo>> findDevices();

    /// A new subscription to the devices, sharing the one watcher of every subscription alive
    /// (a new watcher, polling at once, when there is none). Its signals arrive on the main
    /// thread. Connect to it before returning to the event loop.
    std::unique_ptr<DeviceWatch> watchDevices();

    /// The watcher shared by the live subscriptions; null when there is none. For tests.
    DriveWatcher *sharedWatcher() const { return m_watcher; }

    /// Replaces where drive roots come from, for tests; nullptr restores platformDriveFinder().
    void setDriveFinder(std::shared_ptr<const DriveFinder> finder);
    /// Where drive roots and identities come from now; hand it to readDeviceIdentity() so a write
    /// job reads the identity where the device list read it.
    std::shared_ptr<const DriveFinder> driveFinder() const { return m_finder; }

    /// The name the device at `root` had in the latest device list that held it (told apart from
    /// other cubes, see distinguishDeviceNames), as its tile shows it; the name of its root alone
    /// where no list held it. For every message that names a device. Never fails.
    static QString tileName(const QString &root);

    /// The records for these drive roots, in the same order, without identities; names told
    /// apart and remembered for tileName.
    static QList<DeviceInfo> devicesFromPaths(const QStringList &paths);
    /// The records for these drives, in the same order, each with its identity; names told apart
    /// and remembered for tileName.
    static QList<DeviceInfo> devicesFromDrives(const QList<FoundDrive> &drives);

private:
    DeviceManager();

    std::shared_ptr<const DriveFinder> m_finder;
    QPointer<DriveWatcher> m_watcher;
};

} // namespace glimmercube
