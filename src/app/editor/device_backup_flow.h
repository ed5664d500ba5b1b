#pragma once

#include "app/editor/restore_plan_model.h"
#include "core/backup/restore.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace glimmercube {

class EditorWrites;
class JobRunner;
class SceneOrderEditor;

/// A backup of the editor's device into one archive on the computer, and a restore from one: the
/// archive is checked and its changes shown before anything is written, the writes go through the
/// editor's device check, and the editor reads the device again after them. The rules are the
/// core's; this schedules them on workers and tells their outcomes. The scene order editor owns
/// it; the screen reaches it as the editor's `backup`.
class DeviceBackupFlow : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    /// The device as its tile names it, for the messages and the archive's suggested name.
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged)
    /// True from a backup, a check of an archive or a restore until its outcome is told.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    /// What runs, for the screen's progress ("Restoring GLIMMERCUBE…"); empty while none does.
    Q_PROPERTY(QString activity READ activity NOTIFY busyChanged)
    /// True while a restore writes to the device: the editor takes no edit meanwhile.
    Q_PROPERTY(bool restoring READ restoring NOTIFY busyChanged)
    /// Whether a backup may start now: nothing of this flow runs, and the device at the path is
    /// the one opened and not being ejected.
    Q_PROPERTY(bool canBackUp READ canBackUp NOTIFY availabilityChanged)
    /// Whether a restore may start now: as for a backup, and no save, transfer or other write of
    /// the editor runs.
    Q_PROPERTY(bool canRestore READ canRestore NOTIFY availabilityChanged)
    /// The files of the archive being previewed, and what a restore does to each.
    Q_PROPERTY(glimmercube::RestorePlanModel *preview READ preview CONSTANT)
    /// The file name of the archive being previewed.
    Q_PROPERTY(QString previewArchive READ previewArchive NOTIFY previewChanged)
    /// Whether restoring the previewed archive writes anything, keeping the files only on the
    /// device or (exact) removing them.
    Q_PROPERTY(bool changesKeeping READ changesKeeping NOTIFY previewChanged)
    Q_PROPERTY(bool changesExact READ changesExact NOTIFY previewChanged)
    /// Why the previewed restore does not fit on the device, as the user is told, keeping the files
    /// only on the device or (exact) removing them; empty when it fits.
    Q_PROPERTY(QString spaceProblemKeeping READ spaceProblemKeeping NOTIFY previewChanged)
    Q_PROPERTY(QString spaceProblemExact READ spaceProblemExact NOTIFY previewChanged)

public:
    DeviceBackupFlow(SceneOrderEditor &editor, EditorWrites &writes, JobRunner &jobs,
                     QObject *parent = nullptr);

    QString deviceName() const { return m_deviceName; }
    void setDeviceName(const QString &name);
    bool busy() const { return !m_activity.isEmpty(); }
    QString activity() const { return m_activity; }
    bool restoring() const { return m_restoring; }
    bool canBackUp() const;
    bool canRestore() const;
    RestorePlanModel *preview() { return &m_previewModel; }
    QString previewArchive() const;
    bool changesKeeping() const { return changes(false); }
    bool changesExact() const { return changes(true); }
    QString spaceProblemKeeping() const { return spaceProblem(false); }
    QString spaceProblemExact() const { return spaceProblem(true); }

    void setDevicePath(const QString &devicePath);

    /// "<device name>-YYYY-MM-DD.zip", today's date: the name the save dialog starts with.
    Q_INVOKABLE QString suggestedArchiveName() const;
    /// Backs the device up into `archivePath` (chosen in the save dialog; empty: nothing).
    Q_INVOKABLE void backUpTo(const QString &archivePath);

    /// Checks the archive at `archivePath` against the device, then shows what a restore would
    /// change through `previewReady`, or tells why it cannot be restored.
    Q_INVOKABLE void checkArchive(const QString &archivePath);
    /// Restores the previewed archive; with `exact` the files only on the device are removed.
    Q_INVOKABLE void restore(bool exact);
    /// The preview was dismissed: nothing is written.
    Q_INVOKABLE void cancelRestore();

signals:
    void deviceNameChanged();
    void busyChanged();
    void availabilityChanged();
    void previewChanged();
    /// The previewed archive's changes are ready to be shown; answer with restore or cancelRestore.
    void previewReady();
    /// Files were written to or removed from the device.
    void deviceChanged();
    /// An outcome to tell; `failed` when not everything asked for was done.
    void outcome(const QString &text, bool failed);

private:
    /// What the screen is shown of a checked archive.
    struct Preview
    {
        RestorePlan plan;
        RestoreFits fits;
    };

    /// Starts (`activity` set) or ends (empty) a job; `restoring` while it writes to the device.
    void setActivity(const QString &activity, bool restoring = false);
    void setPreview(std::optional<Preview> preview);
    bool changes(bool exact) const;
    QString spaceProblem(bool exact) const;
    QString tellRestored(const RestoreResult &result, const QString &archive) const;

    SceneOrderEditor &m_editor;
    EditorWrites &m_writes;
    JobRunner &m_jobs;
    QString m_devicePath;
    QString m_deviceName;
    QString m_activity;
    bool m_restoring = false;
    std::optional<Preview> m_preview;
    RestorePlanModel m_previewModel;
};

} // namespace glimmercube
