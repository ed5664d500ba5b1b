#include "app/editor/device_backup_flow.h"

#include "app/common/job_runner.h"
#include "app/editor/editor_writes.h"
#include "app/editor/scene_order_editor.h"
#include "core/backup/backup.h"
#include "core/support/format_utils.h"
#include "core/support/logger.h"

#include <QDate>
#include <QFileInfo>

namespace glimmercube {

namespace {

QString filesText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

} // namespace

DeviceBackupFlow::DeviceBackupFlow(SceneOrderEditor &editor, EditorWrites &writes, JobRunner &jobs,
                                   QObject *parent)
    : QObject(parent)
    , m_editor(editor)
    , m_writes(writes)
    , m_jobs(jobs)
    , m_previewModel(this)
{
    connect(this, &DeviceBackupFlow::busyChanged, this, &DeviceBackupFlow::availabilityChanged);
    connect(&editor, &SceneOrderEditor::accessChanged, this,
            &DeviceBackupFlow::availabilityChanged);
    connect(&editor, &SceneOrderEditor::savingChanged, this,
            &DeviceBackupFlow::availabilityChanged);
    connect(editor.transfer(), &SceneTransfer::busyChanged, this,
            &DeviceBackupFlow::availabilityChanged);
}

bool DeviceBackupFlow::canBackUp() const
{
    return !busy() && !m_devicePath.isEmpty() && m_editor.mayWrite();
}

bool DeviceBackupFlow::canRestore() const
{
    return canBackUp() && !m_editor.saving() && !m_editor.transfer()->busy();
}

void DeviceBackupFlow::setDeviceName(const QString &name)
{
    if (name == m_deviceName)
        return;
    m_deviceName = name;
    emit deviceNameChanged();
}

void DeviceBackupFlow::setDevicePath(const QString &devicePath)
{
    if (devicePath == m_devicePath)
        return;
    m_devicePath = devicePath;
    emit availabilityChanged();
}

void DeviceBackupFlow::setActivity(const QString &activity, bool restoring)
{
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
    if (archivePath.isEmpty() || !canBackUp())
        return;
    setActivity(QStringLiteral("Backing up %1…").arg(m_deviceName));
    m_jobs.run(
        this,
        [path = m_devicePath, archivePath] {
            return answerOf([&] { return backUpDevice(path, archivePath); });
        },
        [this, archivePath](const Answer<BackupResult> &answer) {
            setActivity({});
            if (!answer.value) {
                emit outcome(
                    QStringLiteral("Failed to back up %1: %2").arg(m_deviceName, answer.failure),
                    true);
                return;
            }
            emit outcome(QStringLiteral("Backed up %1 (%2) to %3")
                             .arg(filesText(answer.value->files.size()),
                                  FormatUtils::formatBytes(answer.value->totalBytes()),
                                  QFileInfo(archivePath).fileName()),
                         false);
        });
}

void DeviceBackupFlow::checkArchive(const QString &archivePath)
{
    if (archivePath.isEmpty() || busy() || m_devicePath.isEmpty())
        return;
    setActivity(QStringLiteral("Checking %1…").arg(QFileInfo(archivePath).fileName()));
    m_jobs.run(
        this,
        [path = m_devicePath, archivePath] {
            return answerOf([&] {
                RestorePlan plan = planRestore(path, archivePath);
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
            setPreview(std::move(answer.value));
            emit previewReady();
        });
}

void DeviceBackupFlow::setPreview(std::optional<Preview> preview)
{
    m_preview = std::move(preview);
    m_previewModel.setPlan(m_preview ? m_preview->plan : RestorePlan());
    emit previewChanged();
}

bool DeviceBackupFlow::changes(bool exact) const
{
    return m_preview && m_preview->plan.changesDevice(exact);
}

QString DeviceBackupFlow::spaceProblem(bool exact) const
{
    if (!m_preview)
        return {};
    const FitVerdict &verdict = m_preview->fits.of(exact);
    return verdict.fits() ? QString() : notEnoughSpaceMessage(m_deviceName, verdict);
}

void DeviceBackupFlow::cancelRestore()
{
    if (!m_restoring)
        setPreview(std::nullopt);
}

void DeviceBackupFlow::restore(bool exact)
{
    if (!m_preview || !canRestore())
        return;
    setActivity(QStringLiteral("Restoring %1…").arg(m_deviceName), true);
    // The full check once, before the first write: it compares the show card with the one the
    // editor loaded, which the restore itself then replaces. Each write checks the identity.
    m_writes.run(
        this,
        [plan = m_preview->plan, exact, device = m_writes.deviceCheck(),
         identity = m_writes.identityCheck()] {
            return answerOf([&] {
                requireSameDevice(device);
                return restoreBackup(plan, exact,
                                     [&identity](const QString &) { requireSameDevice(identity); });
            });
        },
        [this, archive = previewArchive()](const Answer<RestoreResult> &answer) {
            setPreview(std::nullopt);
            setActivity({});
            if (!answer.value) {
                emit outcome(
                    QStringLiteral("Failed to restore %1: %2").arg(archive, answer.failure), true);
                return;
            }
            const RestoreResult &result = *answer.value;
            if (!result.written.isEmpty() || !result.removed.isEmpty()) {
                m_editor.restoredFromBackup();
                emit deviceChanged();
            }
            emit outcome(tellRestored(result, archive), !result.complete());
        });
}

QString DeviceBackupFlow::tellRestored(const RestoreResult &result, const QString &archive) const
{
    if (result.noSpace)
        return notEnoughSpaceMessage(m_deviceName, *result.noSpace)
            + QStringLiteral("; nothing was written");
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
