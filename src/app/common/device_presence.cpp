#include "app/common/device_presence.h"

#include "core/discovery/device_info.h"
#include "core/discovery/device_manager.h"

#include <QDir>

#include <algorithm>

namespace glimmercube {

namespace {
// Roots compare as the finder reports them, but a trailing separator or a doubled one in the
// path the screen was opened with must not make a present device look gone.
QString comparable(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}
} // namespace

DevicePresence::DevicePresence(QObject *parent)
    : QObject(parent)
{
}

DevicePresence::~DevicePresence() = default;

void DevicePresence::setDevicePath(const QString &devicePath)
{
    if (devicePath == m_devicePath)
        return;
    m_devicePath = devicePath;
    if (m_seen) {
        m_seen = false;
        emit seenChanged();
    }
    m_watch.reset();
    setConnected(true);
    emit devicePathChanged();
    if (m_devicePath.isEmpty())
        return;
    m_watch = DeviceManager::instance().watchDevices();
    connect(m_watch.get(), &DeviceWatch::devicesChanged, this, &DevicePresence::applyDevices);
}

void DevicePresence::applyDevices(const QList<DeviceInfo> &devices)
{
    const QString root = comparable(m_devicePath);
    const bool listed =
        std::any_of(devices.cbegin(), devices.cend(),
                    [&](const DeviceInfo &device) { return comparable(device.path) == root; });
    if (listed && !m_seen) {
        m_seen = true;
        emit seenChanged();
    }
    if (m_seen)
        setConnected(listed);
}

void DevicePresence::setConnected(bool connected)
{
    if (m_connected == connected)
        return;
    m_connected = connected;
    emit connectedChanged();
}

} // namespace glimmercube
