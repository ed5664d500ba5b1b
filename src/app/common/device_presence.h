#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace glimmercube {

class DeviceWatch;
struct DeviceInfo;

/// Follows whether one device's root is still attached, through a device watch of its own (a
/// poll every 2 seconds). A root counts as gone once a poll lacks it after an earlier poll listed
/// it; a root that was never listed (a directory opened directly) is never reported gone.
class DevicePresence : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString devicePath READ devicePath WRITE setDevicePath NOTIFY devicePathChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(bool seen READ seen NOTIFY seenChanged)

public:
    explicit DevicePresence(QObject *parent = nullptr);
    ~DevicePresence() override;

    QString devicePath() const { return m_devicePath; }
    /// Starts watching this root; a new path starts over as connected.
    void setDevicePath(const QString &devicePath);

    /// False from the poll that misses a root seen before until a poll lists it again.
    bool connected() const { return m_connected; }
    /// Whether a poll has listed the root since it was set (only then can it be reported gone).
    bool seen() const { return m_seen; }

signals:
    void devicePathChanged();
    void connectedChanged();
    void seenChanged();

private:
    void applyDevices(const QList<glimmercube::DeviceInfo> &devices);
    void setConnected(bool connected);

    QString m_devicePath;
    bool m_connected = true;
    bool m_seen = false;
    std::unique_ptr<DeviceWatch> m_watch;
};

} // namespace glimmercube
