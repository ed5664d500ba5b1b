#pragma once

#include "app/editor/restore_plan_model.h"
#include "core/backup/restore.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace glimmercube {

class DeviceSession;
class EditorAccess;
class JobRunner;
class WritePath;

/// A backup of the screen's device into one archive on the computer, and a restore from one: the
/// archive is checked and its changes shown before anything is written, both go the screen's
/// write path, and the device is read again after a restore. The rules are the core's; this
/// schedules them on workers and tells their outcomes. The scene order editor owns it; the
/// screen reaches it as the editor's `backup`.
class DeviceBackupFlow : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    /// True from a backup, a check of an archive or a restore until its outcome is told.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    /// What runs, for the screen's progress ("Restoring GLIMMERCUBE…"); empty while none does.
    Q_PROPERTY(QString activity READ activity NOTIFY busyChanged)
    /// True while a restore writes to the device: the editor takes no edit meanwhile.
    Q_PROPERTY(bool restoring READ restoring NOTIFY busyChanged)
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
    /// Why the previewed archive is not a backup of a device, as the user is told; empty when it
    /// is one. An archive that is not one is offered no exact restore.
    Q_PROPERTY(QString notABackup READ notABackup NOTIFY previewChanged)
    /// What the restore does to the device's scene order, in words; empty when it keeps it.
    Q_PROPERTY(QString orderChange READ orderChange NOTIFY previewChanged)
    /// Why the previewed archive cannot be restored exactly (a file only on the device that
    /// cannot be removed); empty when it can, or when it is not a backup of a device.
    Q_PROPERTY(QString exactProblem READ exactProblem NOTIFY previewChanged)
    /// Whether the previewed restore may be confirmed, keeping the files only on the device or
    /// (exact) removing them: a restore may start, and it writes something that fits.
    Q_PROPERTY(bool restorableKeeping READ restorableKeeping NOTIFY restorableChanged)
    Q_PROPERTY(bool restorableExact READ restorableExact NOTIFY restorableChanged)

public:
    DeviceBackupFlow(DeviceSession &session, WritePath &writes, const EditorAccess &access,
                     JobRunner &jobs, QObject *parent = nullptr);

    /// The device as its tile names it, for the messages and the archive's suggested name.
    void setDeviceName(const QString &name) { m_deviceName = name; }
    bool busy() const { return !m_activity.isEmpty(); }
    QString activity() const { return m_activity; }
    bool restoring() const { return m_restoring; }
    RestorePlanModel *preview() { return &m_previewModel; }
    QString previewArchive() const;
    bool changesKeeping() const { return changes(false); }
    bool changesExact() const { return changes(true); }
    QString spaceProblemKeeping() const { return spaceProblem(false); }
    QString spaceProblemExact() const { return spaceProblem(true); }
    bool restorableKeeping() const { return restorable(false); }
    bool restorableExact() const { return restorable(true); }
    QString notABackup() const;
    QString orderChange() const;
    QString exactProblem() const;

    /// "<device name>-YYYY-MM-DD.zip", today's date: the name the save dialog starts with.
    Q_INVOKABLE QString suggestedArchiveName() const;
    /// Backs the device up into `archivePath` (chosen in the save dialog; empty: nothing).
    Q_INVOKABLE void backUpTo(const QString &archivePath);
    /// Shows `folder` in the desktop's file manager; tells why not when none takes it.
    Q_INVOKABLE void openFolder(const QString &folder);

    /// Checks the archive at `archivePath` against the device, then shows what a restore would
    /// change through `previewReady`, or tells why it cannot be restored.
    Q_INVOKABLE void checkArchive(const QString &archivePath);
    /// Restores the previewed archive, when restorable; with `exact` the files only on the device
    /// are removed. An exact restore that removes the show card or more than half of the
    /// device's files asks once more (`removalAsked`) unless `removalConfirmed`.
    Q_INVOKABLE void restore(bool exact, bool removalConfirmed = false);
    /// The preview was dismissed: nothing is written.
    Q_INVOKABLE void cancelRestore();

signals:
    void busyChanged();
    void previewChanged();
    void restorableChanged();
    /// The previewed archive's changes are ready to be shown; answer with restore or cancelRestore.
    void previewReady();
    /// An exact restore removes so much that it is asked about once more ("This removes 204 of
    /// 205 files from GLIMMERCUBE"); answer with restore(true, true) or cancelRestore.
    void removalAsked(const QString &question);
    /// An outcome to tell; `failed` when not everything asked for was done.
    void outcome(const QString &text, bool failed);
    /// A backup is on the medium: `text` tells what it holds and where, `folder` is the folder
    /// that holds the archive, for the offer to open it.
    void backedUp(const QString &text, const QString &folder);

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
    bool restorable(bool exact) const;
    QString tellRestored(const RestoreResult &result, const QString &archive) const;

    DeviceSession &m_session;
    WritePath &m_writes;
    const EditorAccess &m_access;
    JobRunner &m_jobs;
    QString m_deviceName;
    QString m_activity;
    bool m_restoring = false;
    std::optional<Preview> m_preview;
    RestorePlanModel m_previewModel;
};

} // namespace glimmercube
