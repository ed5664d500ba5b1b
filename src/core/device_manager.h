#pragma once

#include "core/device_info.h"
#include "core/drive_finder.h"

#include <QFuture>
#include <QList>
#include <QObject>

#include <memory>

namespace glimmercube {

class DriveWatcher;

/// One subscription to the attached devices, with its own watcher polling every 2 seconds.
/// Deleting it ends the subscription and stops its watcher for good.
class DeviceWatch : public QObject
{
    Q_OBJECT

public:
    ~DeviceWatch() override;

signals:
    /// The devices now attached, sorted by drive root.
    void devicesChanged(const QList<glimmercube::DeviceInfo> &devices);
    /// A lookup failed with this text (the failure's description); watching goes on.
    void errorOccurred(const QString &errorText);

private:
    friend class DeviceManager;
    explicit DeviceWatch(std::shared_ptr<const DriveFinder> finder);

    DriveWatcher *m_watcher;
};

/// The one place the screens ask for devices: turns drive roots into device records.
class DeviceManager : public QObject
{
    Q_OBJECT

public:
    /// The process-wide instance, created on first use. Use it from the main thread.
    static DeviceManager &instance();

    /// The attached devices in discovery order, looked up on a worker thread. A failure of the
    /// lookup becomes the future's exception (a Failure); no device gives an empty list.
    QFuture<QList<DeviceInfo>> findDevices();

    /// A new subscription that polls at once and then every 2 seconds; its signals arrive on
    /// the calling thread. Connect to it before returning to the event loop.
    std::unique_ptr<DeviceWatch> watchDevices();

    /// Replaces where drive roots come from, for tests; nullptr restores platformDriveFinder().
    void setDriveFinder(std::shared_ptr<const DriveFinder> finder);

    /// The records for these drive roots, in the same order.
    static QList<DeviceInfo> devicesFromPaths(const QStringList &paths);

private:
    DeviceManager();

    std::shared_ptr<const DriveFinder> m_finder;
};

} // namespace glimmercube
