#pragma once

#include "app/common/job_runner.h"
#include "app/editor/device_backup_flow.h"
#include "app/editor/device_detail_controller.h"
#include "app/editor/device_session.h"
#include "app/editor/editor_access.h"
#include "app/editor/order_editing.h"
#include "app/editor/order_saver.h"
#include "app/editor/scene_edit_flow.h"
#include "app/editor/scene_transfer.h"
#include "app/editor/showcard_repair_flow.h"
#include "app/editor/write_path.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace glimmercube {

class PackagedScenes;

/// The device screen's pieces, made and wired together; what the screen sees. Each piece has one
/// job and reaches the others only through the narrow references given here: the session (the
/// device and its reads), the access object (what may start now), the write path (how every
/// write reaches the device), the order editing and its saving, and the flows (text edit, add
/// and remove, backup and restore, repair). Every device job runs on a worker; answers come back
/// on the UI thread and are dropped when the screen has gone.
class SceneOrderEditor : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    /// The device's root; set once per screen.
    Q_PROPERTY(QString devicePath READ devicePath WRITE setDevicePath NOTIFY devicePathChanged)
    /// The device as the title bar names it ("E: GLIMMERCUBE").
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged)
    /// The device as its tile names it, derived once from `deviceName`, for every message.
    Q_PROPERTY(QString shortName READ shortName NOTIFY deviceNameChanged)
    /// Whether the screen shows the editor: the device is read the first time it does.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    /// The disk usage of the screen, gathered again whenever the device changed.
    Q_PROPERTY(
        glimmercube::DeviceDetailController *usage READ usage WRITE setUsage NOTIFY usageChanged)
    /// True while any device job of the screen runs; tests wait for it to fall.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(glimmercube::EditorAccess *access READ access CONSTANT)
    Q_PROPERTY(glimmercube::DeviceSession *session READ session CONSTANT)
    Q_PROPERTY(glimmercube::OrderEditing *order READ order CONSTANT)
    Q_PROPERTY(glimmercube::OrderSaver *saver READ saver CONSTANT)
    Q_PROPERTY(glimmercube::SceneEditFlow *edits READ edits CONSTANT)
    Q_PROPERTY(glimmercube::SceneTransfer *transfer READ transfer CONSTANT)
    Q_PROPERTY(glimmercube::DeviceBackupFlow *backup READ backup CONSTANT)
    Q_PROPERTY(glimmercube::ShowcardRepairFlow *repair READ repair CONSTANT)

public:
    /// What a notification tells; the screen picks its colours.
    enum NotificationKind { Success, Failure };
    Q_ENUM(NotificationKind)

    /// An editor that asks the built-in packaged scene set.
    explicit SceneOrderEditor(QObject *parent = nullptr);
    /// An editor that asks `packaged` (tests give their own set).
    explicit SceneOrderEditor(std::shared_ptr<const PackagedScenes> packaged,
                              QObject *parent = nullptr);
    ~SceneOrderEditor() override;

    QString devicePath() const { return m_devicePath; }
    void setDevicePath(const QString &devicePath);
    QString deviceName() const { return m_deviceName; }
    void setDeviceName(const QString &deviceName);
    QString shortName() const { return m_shortName; }
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    DeviceDetailController *usage() const { return m_usage; }
    void setUsage(DeviceDetailController *usage);
    bool busy() const { return m_jobs.busy(); }

    EditorAccess *access() { return &m_access; }
    DeviceSession *session() { return &m_session; }
    OrderEditing *order() { return &m_order; }
    OrderSaver *saver() { return &m_saver; }
    SceneEditFlow *edits() { return &m_edits; }
    SceneTransfer *transfer() { return &m_transfer; }
    DeviceBackupFlow *backup() { return &m_backup; }
    ShowcardRepairFlow *repair() { return &m_repair; }

    void classBegin() override;
    void componentComplete() override;

signals:
    void devicePathChanged();
    void deviceNameChanged();
    void shownChanged();
    void usageChanged();
    void busyChanged();
    /// A transient notification; `durationMs` 0 means the default display time.
    void notificationRequested(const QString &text,
                               glimmercube::SceneOrderEditor::NotificationKind kind,
                               int durationMs);

private:
    /// Reads the device once it is known, shown and, in QML, every property is set.
    void openWhenReady();
    void tell(const QString &text, bool failed);

    QString m_devicePath;
    QString m_deviceName;
    QString m_shortName;
    bool m_shown = true;
    bool m_building = false;
    QPointer<DeviceDetailController> m_usage;
    // Declared in the order they are made: each piece is handed only what is made before it.
    JobRunner m_jobs;
    EditorAccess m_access;
    DeviceSession m_session;
    WritePath m_writes;
    OrderEditing m_order;
    ShowcardRepairFlow m_repair;
    OrderSaver m_saver;
    SceneEditFlow m_edits;
    SceneTransfer m_transfer;
    DeviceBackupFlow m_backup;
};

} // namespace glimmercube
