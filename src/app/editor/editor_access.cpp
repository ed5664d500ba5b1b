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
    now.writing = !m_devicePath.isEmpty() && gate.writing(m_devicePath);
    now.ejecting = !m_devicePath.isEmpty() && gate.ejecting(m_devicePath);
    update(now);
}

void EditorAccess::setDeviceConnected(bool connected)
{
    const bool returned = connected && !m_now.present;
    set(&EditorConditions::present, connected);
    if (returned)
        emit deviceReturned();
}

void EditorAccess::set(bool EditorConditions::*condition, bool value)
{
    EditorConditions now = m_now;
    now.*condition = value;
    update(now);
}

void EditorAccess::update(const EditorConditions &now)
{
    if (now == m_now)
        return;
    m_now = now;
    m_may = editorPermissions(m_now);
    emit changed();
}

} // namespace glimmercube
