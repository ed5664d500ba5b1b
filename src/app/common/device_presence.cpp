#include "app/common/device_presence.h"

#include "core/discovery/device_info.h"
#include "core/discovery/device_manager.h"
#include "core/support/device_messages.h"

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
    m_listed.reset();
    if (!m_identityGiven && m_identity.isKnown()) {
        m_identity = {};
        emit identityChanged();
    }
    m_watch.reset();
    update();
    emit devicePathChanged();
    if (m_devicePath.isEmpty())
        return;
    m_watch = DeviceManager::instance().watchDevices();
    connect(m_watch.get(), &DeviceWatch::devicesChanged, this, &DevicePresence::applyDevices);
}

void DevicePresence::setIdentity(const QVariantMap &identity)
{
    setDeviceIdentity(DeviceIdentity::fromVariantMap(identity));
}

void DevicePresence::setDeviceIdentity(const DeviceIdentity &identity)
{
    // An unknown identity leaves the first poll to supply one.
    m_identityGiven = identity.isKnown();
    if (identity == m_identity)
        return;
    m_identity = identity;
    emit identityChanged();
    update();
}

QString DevicePresence::differentDeviceMessage() const
{
    return DeviceMessages::differentDevice();
}

void DevicePresence::applyDevices(const QList<DeviceInfo> &devices)
{
    const QString root = comparable(m_devicePath);
    const auto found =
        std::find_if(devices.cbegin(), devices.cend(),
                     [&](const DeviceInfo &device) { return comparable(device.path) == root; });
    m_listed = found == devices.cend() ? std::nullopt : std::optional(found->identity);
    if (m_listed && !m_seen) {
        // The device the screen was opened for, unless it was told otherwise.
        if (!m_identityGiven && *m_listed != m_identity) {
            m_identity = *m_listed;
            emit identityChanged();
        }
        m_seen = true;
        emit seenChanged();
    }
    update();
}

void DevicePresence::update()
{
    const bool different =
        m_listed && compareIdentities(m_identity, *m_listed) == IdentityMatch::Different;
    const bool connected = !m_seen || (m_listed && !different);
    if (different != m_differentDevice) {
        m_differentDevice = different;
        emit differentDeviceChanged();
    }
    if (connected != m_connected) {
        m_connected = connected;
        emit connectedChanged();
    }
}

} // namespace glimmercube
