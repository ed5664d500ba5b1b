#include "app/editor/scene_transfer.h"

#include "app/common/job_runner.h"
#include "app/editor/editor_writes.h"
#include "app/editor/scene_order_editor.h"
#include "core/content/device_scenes.h"
#include "core/support/failure.h"
#include "core/transfer/leftovers.h"
#include "core/transfer/remove_scenes.h"

#include <algorithm>

namespace glimmercube {

namespace {

// Whether `entry` names the scene file `file` and no other: it leaves the order with the file.
bool namesOnly(const OrderEntry &entry, const QString &file)
{
    return !entry.files.isEmpty()
        && std::all_of(entry.files.cbegin(), entry.files.cend(),
                       [&file](const QString &named) { return named == file; });
}

} // namespace

SceneTransfer::SceneTransfer(SceneOrderEditor &editor, EditorWrites &writes, JobRunner &jobs,
                             QObject *parent)
    : QObject(parent)
    , m_editor(editor)
    , m_writes(writes)
    , m_jobs(jobs)
{
}

void SceneTransfer::setDeviceName(const QString &name)
{
    if (name == m_deviceName)
        return;
    m_deviceName = name;
    emit deviceNameChanged();
}

void SceneTransfer::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void SceneTransfer::setDevicePath(const QString &devicePath)
{
    m_devicePath = devicePath;
    if (devicePath.isEmpty())
        return;
    // Only files older than a minute go: a writer at work now, of this program or another, is
    // left alone. The files are no scenes, so nothing on screen changes but the usage figures.
    m_jobs.run(
        this, [devicePath] { return sweepLeftoverTemporaries(devicePath); },
        [this](const LeftoverSweep &sweep) {
            if (!sweep.removed.isEmpty())
                emit deviceChanged();
        });
}

void SceneTransfer::addFiles(const QStringList &paths)
{
    if (paths.isEmpty() || m_busy || m_devicePath.isEmpty() || m_editor.readOnly())
        return;
    setBusy(true);
    m_jobs.run(
        this,
        [path = m_devicePath, paths] { return answerOf([&] { return planAdd(path, paths); }); },
        [this](Answer<AddPlan> answer) {
            if (!answer.value) {
                setBusy(false);
                emit outcome(QStringLiteral("Failed to add scenes: ") + answer.failure, true);
                return;
            }
            m_plan = std::move(answer.value);
            m_choices = {};
            m_unanswered = m_plan->collisions();
            askNextCollision();
        });
}

bool SceneTransfer::addUrls(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (paths.isEmpty() || m_busy)
        return false;
    addFiles(paths);
    return true;
}

void SceneTransfer::askNextCollision()
{
    if (m_unanswered.isEmpty()) {
        writePlan();
        return;
    }
    const AddItem &item = m_plan->items.at(m_unanswered.first());
    emit collisionAsked(item.sourceName, item.collidesWith, item.keepBothName,
                        !item.replaceTarget.isEmpty(), int(m_unanswered.size()));
}

void SceneTransfer::answerCollision(Choice choice, bool forAll)
{
    if (!m_plan || m_unanswered.isEmpty())
        return;
    const CollisionChoice chosen = choice == Replace ? CollisionChoice::Replace
        : choice == KeepBoth                         ? CollisionChoice::KeepBoth
                                                     : CollisionChoice::Skip;
    if (forAll) {
        m_choices.forAll = chosen;
        m_unanswered.clear();
    } else {
        m_choices.perItem.insert(m_unanswered.takeFirst(), chosen);
    }
    askNextCollision();
}

void SceneTransfer::cancelAdd()
{
    if (!m_plan)
        return;
    m_plan.reset();
    m_unanswered.clear();
    setBusy(false);
}

void SceneTransfer::writePlan()
{
    m_writes.run(
        this,
        [plan = *m_plan, choices = m_choices, check = m_writes.deviceCheck()] {
            return answerOf([&] {
                return addScenes(plan, choices,
                                 [&check](const QString &) { requireSameDevice(check); });
            });
        },
        [this](const Answer<AddResult> &answer) {
            m_plan.reset();
            setBusy(false);
            if (!answer.value) {
                emit outcome(QStringLiteral("Failed to add scenes: ") + answer.failure, true);
                return;
            }
            tellAdded(*answer.value);
        });
}

void SceneTransfer::tellAdded(const AddResult &result)
{
    if (result.noSpace) {
        emit outcome(notEnoughSpaceMessage(m_deviceName, *result.noSpace), true);
        return;
    }
    QStringList added;
    QStringList lines;
    for (const AddedFile &file : result.files) {
        if (file.outcome == AddOutcome::Written || file.outcome == AddOutcome::Replaced)
            added.append(file.deviceName);
        // A plain addition needs no line of its own: the count says it.
        if (file.outcome != AddOutcome::Written || file.renamed())
            lines.append(describeAddedFile(file));
    }
    if (!result.failure.isEmpty())
        lines.prepend(QStringLiteral("Adding stopped: ") + result.failure);
    if (result.showcardCreated)
        lines.prepend(QStringLiteral("%1 had no show card: one with an empty scene order was "
                                     "written")
                          .arg(m_deviceName));
    if (!added.isEmpty()) {
        lines.prepend(added.size() == 1 ? QStringLiteral("Added 1 scene")
                                        : QStringLiteral("Added %1 scenes").arg(added.size()));
    } else if (lines.isEmpty()) {
        lines.append(QStringLiteral("No scenes were added"));
    }
    if (!added.isEmpty() || result.showcardCreated || result.scenesDirectoryCreated) {
        m_editor.transferWritten(added, false);
        emit deviceChanged();
    }
    emit outcome(lines.join(QLatin1Char('\n')), !result.complete());
}

void SceneTransfer::askRemoval(const QString &file)
{
    if (m_busy || m_devicePath.isEmpty() || m_editor.readOnly())
        return;
    setBusy(true);
    m_jobs.run(
        this,
        [path = m_devicePath, file] {
            return answerOf([&] {
                DeviceScenes device(path);
                return describeRemoval(device, file);
            });
        },
        [this, file](const Answer<SceneRemovalInfo> &answer) {
            setBusy(false);
            if (!answer.value) {
                emit outcome(QStringLiteral("Failed to remove %1: %2").arg(file, answer.failure),
                             true);
                return;
            }
            const int rows = rowsShowingOnly(file);
            // The device's show card may name the file while the order on screen no longer does
            // (a row deleted and not yet saved): the save then writes that deletion.
            const bool savesOrder = rows > 0 || answer.value->orderRows > 0;
            emit removalAsked(file, answer.value->bytes, rows, savesOrder,
                              savesOrder ? otherUnsavedChanges(file) : QStringList());
        });
}

int SceneTransfer::rowsShowingOnly(const QString &file) const
{
    const SceneOrderEditorState &state = m_editor.state();
    if (!state.workingOrder())
        return 0;
    return int(
        std::count_if(state.rows().cbegin(), state.rows().cend(), [&](const OrderRowRef &row) {
            return namesOnly(state.workingOrder()->at(row.entry), file);
        }));
}

QStringList SceneTransfer::otherUnsavedChanges(const QString &file) const
{
    const SceneOrderEditorState &state = m_editor.state();
    const std::optional<SceneOrder> &working = state.workingOrder();
    if (!working || !state.hasChanges())
        return {};
    QStringList changes;
    const QList<OrderRowRef> &rows = state.rows();
    for (const int row : state.changedIndices()) {
        if (row < rows.size() && !namesOnly(working->at(rows.at(row).entry), file))
            changes.append(m_editor.orderModel()->nameAt(row));
    }
    for (const OrderEntry &entry : state.savedOrder().value_or(SceneOrder())) {
        if (!namesOnly(entry, file) && !working->contains(entry))
            changes.append(QStringLiteral("%1 (deleted)").arg(entry.text()));
    }
    return changes;
}

void SceneTransfer::confirmRemoval(const QString &file)
{
    if (m_busy || m_editor.saving() || m_devicePath.isEmpty() || m_editor.readOnly())
        return;
    setBusy(true);
    m_editor.takeOutEntries([&file](const OrderEntry &entry) { return namesOnly(entry, file); });
    if (!m_editor.hasChanges()) {
        deleteFile(file);
        return;
    }
    // The order on screen is saved first, by the editor as its Save button does, so what lands
    // is the rows shown; the file goes only once no saved order names it.
    connect(
        &m_editor, &SceneOrderEditor::saveFinished, this,
        [this, file](bool saved) {
            if (saved) {
                deleteFile(file);
                return;
            }
            setBusy(false);
            emit outcome(
                QStringLiteral("%1 was not removed: the scene order was not saved").arg(file),
                true);
        },
        Qt::SingleShotConnection);
    m_editor.saveChanges();
}

void SceneTransfer::deleteFile(const QString &file)
{
    m_writes.run(
        this,
        [path = m_devicePath, file, check = m_writes.deviceCheck()] {
            return answerOf([&] {
                requireSameDevice(check);
                // Writes the device's order first should it still name the file.
                return removeScenes(path, {file});
            });
        },
        [this, file](const Answer<RemoveResult> &answer) {
            setBusy(false);
            QString failure = answer.failure;
            if (answer.value && !answer.value->complete())
                failure = answer.value->files.value(0).reason;
            if (answer.value) {
                m_editor.transferWritten({}, true);
                emit deviceChanged();
            }
            if (!failure.isEmpty()) {
                emit outcome(QStringLiteral("Failed to remove %1: %2").arg(file, failure), true);
                return;
            }
            emit outcome(QStringLiteral("Removed %1").arg(file), false);
        });
}

} // namespace glimmercube
