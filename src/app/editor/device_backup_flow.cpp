/*
 * Runs a device's backup and restore as jobs and turns their answers into sentences for the
 * screen. A backup goes straight through the write path. A restore takes two steps: checkArchive
 * plans it on a job and stores plan and space verdicts as the preview, then restore writes from a
 * copy of that plan. The preview is the shared state: the questions about changes, space and
 * exactness are answered from it, so they are empty or false before a check. The activity text
 * doubles as the busy flag, set before a job and cleared first in its answer handler.
 */
#include "app/editor/device_backup_flow.h"

#include "app/common/job_runner.h"
#include "app/editor/device_session.h"
#include "app/editor/editor_access.h"
#include "app/editor/write_path.h"
#include "core/backup/backup.h"
#include "core/support/format_utils.h"
#include "core/support/logger.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace glimmercube {

namespace {

// One is singular, other counts plural: 1 gives "1 file", 0 gives "0 files".
QString filesText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

} // namespace

DeviceBackupFlow::DeviceBackupFlow(DeviceSession &session, WritePath &writes,
                                   const EditorAccess &access, JobRunner &jobs, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_writes(writes)
    , m_access(access)
    , m_jobs(jobs)
    , m_previewModel(this)
{
    // restorable() depends on both the preview and the editor's access, so a change of either must
    // make the screen ask again.
    connect(this, &DeviceBackupFlow::previewChanged, this, &DeviceBackupFlow::restorableChanged);
    connect(&access, &EditorAccess::changed, this, &DeviceBackupFlow::restorableChanged);
}

void DeviceBackupFlow::setActivity(const QString &activity, bool restoring)
{
    // One signal serves busy, activity and restoring, so both values are compared and both stored
    // before it is emitted. Leaving out `restoring` resets it, which is how setActivity({}) ends a
    // restore as well.
    if (activity == m_activity && restoring == m_restoring)
        return;
    m_activity = activity;
    m_restoring = restoring;
    emit busyChanged();
}

QString DeviceBackupFlow::previewArchive() const
{
    return m_preview ? QFileInfo(m_preview->plan.archivePath).fileName() : QString();
}

QString DeviceBackupFlow::suggestedArchiveName() const
{
    return defaultBackupName(m_deviceName, QDate::currentDate());
}

void DeviceBackupFlow::backUpTo(const QString &archivePath)
{
    if (archivePath.isEmpty() || !m_access.canBackUp())
        return;
    setActivity(QStringLiteral("Backing up %1…").arg(m_deviceName));
    // Through the write path although it writes only the archive: the device is not ejected
    // while it is read, and the archive is never of another device.
    m_writes.writeOffDevice(
        this,
        [archivePath](const WritePath::Writing &writing) {
            return backUpDevice(writing.root(), archivePath);
        },
        [this, archivePath](const Answer<BackupResult> &answer) {
            // Cleared before the outcome is emitted, so whoever handles that signal already finds
            // the flow idle.
            setActivity({});
            if (!answer.value) {
                emit outcome(
                    QStringLiteral("Failed to back up %1: %2").arg(m_deviceName, answer.failure),
                    true);
                return;
            }
            const QFileInfo archive(archivePath);
            // The four values go into one arg() call, which fills the placeholders in a single
            // pass: a file or folder name containing "%1" is left as it is.
            emit backedUp(QStringLiteral("Backed up %1 (%2) to %3 in %4")
                              .arg(filesText(answer.value->files.size()),
                                   FormatUtils::formatBytes(answer.value->totalBytes()),
                                   archive.fileName(),
                                   QDir::toNativeSeparators(archive.absolutePath())),
                          archive.absolutePath());
        });
}

void DeviceBackupFlow::openFolder(const QString &folder)
{
    if (folder.isEmpty())
        return;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        emit outcome(QStringLiteral("Cannot open the folder %1: no file manager took it")
                         .arg(QDir::toNativeSeparators(folder)),
                     true);
}

void DeviceBackupFlow::checkArchive(const QString &archivePath)
{
    if (archivePath.isEmpty() || !m_access.canRestore())
        return;
    setActivity(QStringLiteral("Checking %1…").arg(QFileInfo(archivePath).fileName()));
    // The device path is copied when the job is queued, so the job itself does not reach into the
    // session.
    m_jobs.run(
        this,
        [path = m_session.devicePath(), archivePath] {
            return answerOf([&] {
                RestorePlan plan = planRestore(path, archivePath);
                // Must come before the plan is moved into the Preview, as it reads the plan.
                const RestoreFits fits = restoreFits(plan);
                return Preview{std::move(plan), fits};
            });
        },
        [this](Answer<Preview> answer) {
            setActivity({});
            if (!answer.value) {
                emit outcome(answer.failure, true);
                return;
            }
            // Stored before previewReady, so a dialog opened by that signal reads the new
            // archive's values.
            setPreview(std::move(answer.value));
            emit previewReady();
        });
}

void DeviceBackupFlow::setPreview(std::optional<Preview> preview)
{
    m_preview = std::move(preview);
    // Without a preview an empty plan clears the file list. The model is filled before
    // previewChanged, so list and properties agree when the screen reads them.
    m_previewModel.setPlan(m_preview ? m_preview->plan : RestorePlan());
    emit previewChanged();
}

bool DeviceBackupFlow::changes(bool exact) const
{
    return m_preview && m_preview->plan.changesDevice(exact);
}

QString DeviceBackupFlow::spaceProblem(bool exact) const
{
    // No preview also gives an empty text, so empty alone does not prove that a restore fits;
    // restorable() asks changes() as well.
    if (!m_preview)
        return {};
    const FitVerdict &verdict = m_preview->fits.of(exact);
    return verdict.fits() ? QString() : notEnoughSpaceMessage(m_deviceName, verdict);
}

QString DeviceBackupFlow::notABackup() const
{
    return m_preview ? notABackupSentence(m_preview->plan) : QString();
}

QString DeviceBackupFlow::orderChange() const
{
    return m_preview ? orderChangeSentence(m_preview->plan) : QString();
}

QString DeviceBackupFlow::exactProblem() const
{
    // Empty for an archive that is no device backup, which is why restorable() tests
    // isDeviceBackup() separately.
    return m_preview && m_preview->plan.isDeviceBackup() ? m_preview->plan.exactRefusal : QString();
}

// The order of the tests matters: changes() is false without a preview, so the later access to
// m_preview->plan is never reached then.
bool DeviceBackupFlow::restorable(bool exact) const
{
    // No exact restore of what is no backup of a device: it would take the device's show card.
    return m_access.canRestore() && changes(exact) && spaceProblem(exact).isEmpty()
        && (!exact || (m_preview->plan.isDeviceBackup() && exactProblem().isEmpty()));
}

void DeviceBackupFlow::cancelRestore()
{
    // During a restore the preview stays until the answer handler drops it; cancelling then does
    // not stop the write.
    if (!m_restoring)
        setPreview(std::nullopt);
}

void DeviceBackupFlow::restore(bool exact, bool removalConfirmed)
{
    // Asked again here because access may have changed since the preview was shown, or while the
    // removal question was open.
    if (!restorable(exact))
        return;
    // Returns with the preview kept and no activity set, so restore(true, true) continues with the
    // same plan and cancelRestore can still drop it.
    if (exact && !removalConfirmed && exactRemoval(m_preview->plan).needsConfirmation()) {
        emit removalAsked(exactRemovalQuestion(m_preview->plan, m_deviceName));
        return;
    }
    setActivity(QStringLiteral("Restoring %1…").arg(m_deviceName), true);
    // The preview told the user what the archive is, so one that is no backup of a device is
    // restored as asked, its files kept only on the device.
    const RestoreChoice choice{exact, true, removalConfirmed};
    // The full check once, before the first write: it compares the show card with the one the
    // screen loaded, which the restore itself then replaces. Each write checks the identity.
    m_writes.write(
        this,
        [plan = m_preview->plan, choice](const WritePath::Writing &writing) {
            // Works on the captured copy of the plan. The callback ignores which file is next,
            // since the check concerns the device.
            return restoreBackup(plan, choice, [&writing](const QString &) {
                writing.requireSameDevice(ShowcardCompare::ByWriter);
            });
        },
        [this, archive = previewArchive()](const Answer<RestoreResult> &answer) {
            // From here previewArchive() is empty, hence the name captured beforehand. The preview
            // goes after a failure too, so another attempt starts with checkArchive.
            setPreview(std::nullopt);
            setActivity({});
            if (!answer.value) {
                emit outcome(
                    QStringLiteral("Failed to restore %1: %2").arg(archive, answer.failure), true);
                return;
            }
            // A restore that stopped partway also arrives here, with its failure inside the
            // result; complete() then decides whether the outcome counts as failed.
            const RestoreResult &result = *answer.value;
            // The restore replaced the order that unsaved edits changed: both lists are read
            // again.
            if (!result.written.isEmpty() || !result.removed.isEmpty())
                m_session.refresh();
            emit outcome(tellRestored(result, archive), !result.complete());
        });
}

QString DeviceBackupFlow::tellRestored(const RestoreResult &result, const QString &archive) const
{
    if (result.noSpace)
        return notEnoughSpaceMessage(m_deviceName, *result.noSpace)
            + QStringLiteral("; nothing was written");
    // Stopped after 3 files with 1 left, the lines are: the stop and its reason, "The files
    // written before it are whole", "3 files written", "1 file not written", "Restore it again to
    // finish".
    QStringList lines;
    if (!result.failure.isEmpty()) {
        lines.append(
            QStringLiteral("The restore from %1 stopped: %2").arg(archive, result.failure));
        if (!result.written.isEmpty() || !result.removed.isEmpty())
            lines.append(QStringLiteral("The files written before it are whole"));
    } else {
        lines.append(QStringLiteral("Restored %1 from %2").arg(m_deviceName, archive));
    }
    if (!result.written.isEmpty())
        lines.append(filesText(result.written.size()) + QStringLiteral(" written"));
    if (!result.removed.isEmpty())
        lines.append(filesText(result.removed.size()) + QStringLiteral(" removed"));
    // What a stop left undone, so that nobody takes the device for restored.
    if (!result.notWritten.isEmpty())
        lines.append(filesText(result.notWritten.size()) + QStringLiteral(" not written"));
    if (!result.notRemoved.isEmpty())
        lines.append(filesText(result.notRemoved.size()) + QStringLiteral(" not removed"));
    if (!result.notWritten.isEmpty() || !result.notRemoved.isEmpty()) {
        // The names go to the log; the user's message carries only the counts.
        logInfo(QStringLiteral("Not restored: ")
                + (result.notWritten + result.notRemoved).join(QStringLiteral(", ")));
        lines.append(QStringLiteral("Restore it again to finish"));
    }
    if (!result.timesNotSet.isEmpty()) {
        // The bytes landed; only the dates differ from the backup's.
        logInfo(QStringLiteral("Modification times not restored: ")
                + result.timesNotSet.join(QStringLiteral(", ")));
        lines.append(QStringLiteral("The modification times of %1 could not be set")
                         .arg(filesText(result.timesNotSet.size())));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace glimmercube
