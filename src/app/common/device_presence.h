#pragma once

#include "core/discovery/device_identity.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace glimmercube {

class DeviceWatch;
struct DeviceInfo;

/// Follows whether one device is still attached at its root, through a device watch of its own (a
/// poll every 2 seconds, and at once when the system announces a change). A root counts as gone
/// once a poll lacks it after an earlier poll listed it; a root that was never listed (a
/// directory opened directly) is never reported gone. A root that a poll lists with a volume of
/// another identity holds a different device: the screen's own device is not connected then.
class DevicePresence : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString devicePath READ devicePath WRITE setDevicePath NOTIFY devicePathChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(bool seen READ seen NOTIFY seenChanged)
    /// The identity of the device this screen belongs to, {volumeId, driveSerial} as the device
    /// list gives it. Left unset (or set unknown), it is taken from the first poll that lists the
    /// root.
    Q_PROPERTY(QVariantMap identity READ identity WRITE setIdentity NOTIFY identityChanged)
    /// Whether the root is listed now with a volume whose identity differs from `identity`.
    Q_PROPERTY(bool differentDevice READ differentDevice NOTIFY differentDeviceChanged)
    /// "A different device is now at this path"
    Q_PROPERTY(QString differentDeviceMessage READ differentDeviceMessage CONSTANT)

public:
    explicit DevicePresence(QObject *parent = nullptr);
    ~DevicePresence() override;

    QString devicePath() const { return m_devicePath; }
    /// Starts watching this root; a new path starts over as connected, and forgets an identity
    /// that was taken from a poll rather than set.
    void setDevicePath(const QString &devicePath);

    /// False from the poll that misses a root seen before, or lists it with a different device,
    /// until a poll lists it again with a device that is not known to differ.
    bool connected() const { return m_connected; }
    /// Whether a poll has listed the root since it was set (only then can it be reported gone).
    bool seen() const { return m_seen; }

    QVariantMap identity() const { return m_identity.toVariantMap(); }
    void setIdentity(const QVariantMap &identity);
    /// The identity as a value, for C++ callers.
    DeviceIdentity deviceIdentity() const { return m_identity; }
    void setDeviceIdentity(const DeviceIdentity &identity);

    bool differentDevice() const { return m_differentDevice; }
    QString differentDeviceMessage() const;

signals:
    void devicePathChanged();
    void connectedChanged();
    void seenChanged();
    void identityChanged();
    void differentDeviceChanged();

private:
    void applyDevices(const QList<glimmercube::DeviceInfo> &devices);
    /// Derives connected and differentDevice from the last listing and the identity.
    void update();

    QString m_devicePath;
    bool m_connected = true;
    bool m_seen = false;
    bool m_differentDevice = false;
    DeviceIdentity m_identity;
    bool m_identityGiven = false;
    /// The identity of the volume the last poll listed at the root; nothing when it listed none.
    std::optional<DeviceIdentity> m_listed;
    std::unique_ptr<DeviceWatch> m_watch;
};

} // namespace glimmercube
