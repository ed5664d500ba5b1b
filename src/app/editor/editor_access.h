#pragma once

#include "core/editor/editor_permissions.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace glimmercube {

/// Whether each action of the device screen may start now, for its device: the one place that
/// says so. Every guard of the screen's flows and every control that starts one of them reads it.
/// It follows the DeviceWriteGate for the device's writes in flight and its ejects; the screen's
/// pieces tell it the rest (editorPermissions has the rule).
class EditorAccess : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each scene order editor has its own")

    /// Whether the device list shows the device at its path with no other device there.
    Q_PROPERTY(bool deviceConnected READ deviceConnected WRITE setDeviceConnected NOTIFY changed)
    /// Whether the device counts as at its path: the list shows it there, and the screen's last
    /// look at the path found it.
    Q_PROPERTY(bool devicePresent READ devicePresent NOTIFY changed)
    /// Nothing may change now: the device is being ejected, or a restore writes to it.
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY changed)
    Q_PROPERTY(bool ejecting READ ejecting NOTIFY changed)
    /// An eject of the device was not answered in time: nothing is written until the system
    /// answers, and the eject may be asked for again.
    Q_PROPERTY(bool ejectOverdue READ ejectOverdue NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool canDrop READ canDrop NOTIFY changed)
    Q_PROPERTY(bool canReorder READ canReorder NOTIFY changed)
    /// Undo, redo and Reset.
    Q_PROPERTY(bool canRevert READ canRevert NOTIFY changed)
    Q_PROPERTY(bool canEditText READ canEditText NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY changed)
    Q_PROPERTY(bool canBackUp READ canBackUp NOTIFY changed)
    Q_PROPERTY(bool canRestore READ canRestore NOTIFY changed)
    Q_PROPERTY(bool canRepair READ canRepair NOTIFY changed)
    Q_PROPERTY(bool canEject READ canEject NOTIFY changed)

public:
    explicit EditorAccess(QObject *parent = nullptr);

    /// The device's root; its writes and ejects are followed from then on.
    void setDevicePath(const QString &devicePath);

    bool deviceConnected() const { return m_connected; }
    void setDeviceConnected(bool connected);
    /// The screen's last look at the path did not find the device there (DeviceSession::away).
    void setDeviceAway(bool away);
    bool devicePresent() const { return m_now.present; }
    void setLoaded(bool loaded) { set(&EditorConditions::loaded, loaded); }
    void setRestoring(bool restoring) { set(&EditorConditions::readOnly, restoring); }
    void setSaving(bool saving) { set(&EditorConditions::saving, saving); }
    void setTransferring(bool transferring) { set(&EditorConditions::transferring, transferring); }
    void setBackingUp(bool backingUp) { set(&EditorConditions::backingUp, backingUp); }
    void setRebuilding(bool rebuilding) { set(&EditorConditions::rebuilding, rebuilding); }

    const EditorPermissions &may() const { return m_may; }
    bool readOnly() const { return !m_may.reorder; }
    bool ejecting() const { return m_now.ejecting; }
    bool ejectOverdue() const { return m_now.ejectOverdue; }
    bool canSave() const { return m_may.save; }
    bool canDrop() const { return m_may.drop; }
    bool canReorder() const { return m_may.reorder; }
    bool canRevert() const { return m_may.revert; }
    bool canEditText() const { return m_may.editText; }
    bool canAdd() const { return m_may.add; }
    bool canRemove() const { return m_may.remove; }
    bool canBackUp() const { return m_may.backUp; }
    bool canRestore() const { return m_may.restore; }
    bool canRepair() const { return m_may.repair; }
    bool canEject() const { return m_may.eject; }

signals:
    void changed();

private:
    void followGate();
    /// Both return whether the conditions changed (and `changed` was emitted).
    bool set(bool EditorConditions::*condition, bool value);
    bool update(const EditorConditions &now);

    QString m_devicePath;
    bool m_connected = true;
    bool m_away = false;
    EditorConditions m_now;
    EditorPermissions m_may;
};

} // namespace glimmercube
