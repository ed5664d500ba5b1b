/*
 * Turns the write gate's state for one device path, plus the connected and away flags, into
 * conditions and the permissions derived from them. Each change edits a copy of `m_now` and goes
 * through `update()`, which stays silent when nothing differs.
 */
#include "app/editor/editor_access.h"

#include "app/common/device_write_gate.h"

namespace glimmercube {

EditorAccess::EditorAccess(QObject *parent)
    : QObject(parent)
    , m_may(editorPermissions(m_now))
{
    connect(&DeviceWriteGate::instance(), &DeviceWriteGate::changed, this,
            &EditorAccess::followGate);
}

void EditorAccess::setDevicePath(const QString &devicePath)
{
    if (devicePath == m_devicePath)
        return;
    m_devicePath = devicePath;
    followGate();
}

void EditorAccess::followGate()
{
    const DeviceWriteGate &gate = DeviceWriteGate::instance();
    EditorConditions now = m_now;
    // An empty path reads as false for all three, clearing what an earlier device left.
    now.writing = !m_devicePath.isEmpty() && gate.writing(m_devicePath);
    now.ejecting = !m_devicePath.isEmpty() && gate.ejecting(m_devicePath);
    now.ejectOverdue = !m_devicePath.isEmpty() && gate.ejectOverdue(m_devicePath);
    update(now);
}

void EditorAccess::setDeviceConnected(bool connected)
{
    if (connected == m_connected)
        return;
    // Connecting while away leaves `present` false, so `set()` emits nothing and the signal is
    // sent here; either way it goes out once.
    m_connected = connected;
    // The session follows the list even while it finds the device away itself.
    if (!set(&EditorConditions::present, m_connected && !m_away))
        emit changed();
}

void EditorAccess::setDeviceAway(bool away)
{
    m_away = away;
    set(&EditorConditions::present, m_connected && !m_away);
}

bool EditorAccess::set(bool EditorConditions::*condition, bool value)
{
    EditorConditions now = m_now;
    now.*condition = value;
    return update(now);
}

bool EditorAccess::update(const EditorConditions &now)
{
    if (now == m_now)
        return false;
    m_now = now;
    // Derived before the signal, so directly called slots see permissions matching `m_now`.
    m_may = editorPermissions(m_now);
    emit changed();
    return true;
}

} // namespace glimmercube
