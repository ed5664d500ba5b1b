/*
 * Runs adding and removing as chains of worker jobs, with questions to the screen in between. An
 * add is planned on a worker, its collisions are answered one by one, and then the whole plan is
 * written and reported; the plan, the choices and the unanswered list carry it from step to step.
 * A removal is looked up, asked about and, once confirmed, deleted, with a save of the order in
 * front when that is needed. The busy flag spans an add with its questions, but it is down while
 * the removal question is open.
 */
#include "app/editor/scene_transfer.h"

#include "app/common/job_runner.h"
#include "app/editor/device_session.h"
#include "app/editor/editor_access.h"
#include "app/editor/order_editing.h"
#include "app/editor/order_saver.h"
#include "app/editor/write_path.h"
#include "core/content/device_scenes.h"
#include "core/editor/order_removal.h"
#include "core/transfer/remove_scenes.h"

namespace glimmercube {

SceneTransfer::SceneTransfer(DeviceSession &session, OrderEditing &order, OrderSaver &saver,
                             WritePath &writes, const EditorAccess &access, JobRunner &jobs,
                             QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_order(order)
    , m_saver(saver)
    , m_writes(writes)
    , m_access(access)
    , m_jobs(jobs)
{
}

// The editor passes each change on to the access object, so the callers ask canAdd() or
// canRemove() before they raise the flag.
void SceneTransfer::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

// Busy stays up after this returns, until planning fails, cancelAdd is called or the write has
// answered.
void SceneTransfer::addFiles(const QStringList &paths)
{
    if (paths.isEmpty() || !m_access.canAdd())
        return;
    setBusy(true);
    // The worker gets copies of the path and the list and touches no member; members change only
    // in the answer.
    m_jobs.run(
        this,
        [path = m_session.devicePath(), paths] {
            return answerOf([&] { return planAdd(path, paths); });
        },
        [this](Answer<AddPlan> answer) {
            if (!answer.value) {
                setBusy(false);
                emit outcome(QStringLiteral("Failed to add scenes: ") + answer.failure, true);
                return;
            }
            m_plan = std::move(answer.value);
            // Choices of an earlier batch, above all its answer for all, must not carry over into
            // this one.
            m_choices = {};
            m_unanswered = m_plan->collisions();
            askNextCollision();
        });
}

// URLs that are not local files are skipped silently. The result is also false when there are
// local files but adding is not allowed now.
bool SceneTransfer::addUrls(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (paths.isEmpty() || !m_access.canAdd())
        return false;
    addFiles(paths);
    return true;
}

// Called again after each answer until the list is empty; a plan without collisions goes straight
// to the write.
void SceneTransfer::askNextCollision()
{
    if (m_unanswered.isEmpty()) {
        writePlan();
        return;
    }
    // The entry is an index into the plan's items. It is only looked at here and taken out by the
    // answer, so three collisions are announced with 3, 2 and 1 remaining.
    const AddItem &item = m_plan->items.at(m_unanswered.first());
    emit collisionAsked(item.sourceName, item.collidesWith, item.keepBothName,
                        !item.replaceTarget.isEmpty(), int(m_unanswered.size()));
}

void SceneTransfer::answerCollision(Choice choice, bool forAll)
{
    // After the last answer the plan lives on until the write is done, but the list is empty.
    // Checking both keeps a repeated answer from starting a second write.
    if (!m_plan || m_unanswered.isEmpty())
        return;
    const CollisionChoice chosen = choice == Replace ? CollisionChoice::Replace
        : choice == KeepBoth                         ? CollisionChoice::KeepBoth
                                                     : CollisionChoice::Skip;
    // Earlier single answers stay in perItem. With three collisions, answering the first alone and
    // the second for all leaves one entry there, and forAll covers the other two.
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
    // Without a plan the busy flag may belong to a removal, so it is left alone.
    if (!m_plan)
        return;
    m_plan.reset();
    m_unanswered.clear();
    setBusy(false);
}

// Needs a plan, which askNextCollision guarantees. The job works on copies, while the member stays
// until the answer comes.
void SceneTransfer::writePlan()
{
    m_writes.write(
        this,
        [plan = *m_plan, choices = m_choices](const WritePath::Writing &writing) {
            // The callback ignores its argument: each call only checks that the device is still
            // the same one.
            return addScenes(plan, choices,
                             [&writing](const QString &) { writing.requireSameDevice(); });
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

// The message is put together from the bottom up: each prepend lands above the one before. The
// count comes first, then the show card note, then why adding stopped, then the lines for single
// files.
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
    // A new show card or scenes folder changes the device even when no scene was added, so it is
    // read again then too.
    if (!added.isEmpty() || result.showcardCreated || result.scenesDirectoryCreated) {
        m_session.availableModel()->markNew(added);
        m_session.rescan();
    }
    // A batch that was only partly done counts as failed, even if its text begins with the scenes
    // added.
    emit outcome(lines.join(QLatin1Char('\n')), !result.complete());
}

void SceneTransfer::askRemoval(const QString &file)
{
    if (!m_access.canRemove())
        return;
    // Busy covers the lookup only. It falls before the question is asked, so dismissing the
    // question needs no call back.
    setBusy(true);
    m_jobs.run(
        this,
        [path = m_session.devicePath(), file] {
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
            // Judged against the order on screen when the answer arrives, not when the question
            // was started.
            const OrderRemoval removal = orderRemoval(m_order.state(), *answer.value);
            // Kept for confirmRemoval, which must act as the question said. Asking again about the
            // same file replaces the earlier answer.
            if (removal.savesOrder)
                m_removalSavesOrder.insert(file);
            else
                m_removalSavesOrder.remove(file);
            QStringList changes;
            for (const int row : removal.otherChangedRows)
                changes.append(m_order.orderModel()->nameAt(row));
            for (const QString &entry : removal.otherDeletedEntries)
                changes.append(QStringLiteral("%1 (deleted)").arg(entry));
            emit removalAsked(file, answer.value->bytes, removal.rows, removal.savesOrder, changes);
        });
}

void SceneTransfer::confirmRemoval(const QString &file)
{
    if (!m_access.canRemove())
        return;
    setBusy(true);
    // Must come before hasChanges(), since taking out rows is itself a change. If rows were taken
    // out, the order is saved first; if the only changes concern other scenes and the question
    // announced no save, the file is deleted at once and those changes stay unsaved.
    const bool taken = m_order.takeOutEntriesOf(file);
    // A file that neither the order on screen nor the device's names goes without a save, as
    // the question said: the other unsaved changes stay the owner's to save, and on a full
    // device, where no order can be written, such a removal is what makes the room.
    if (!m_order.hasChanges() || (!taken && !m_removalSavesOrder.contains(file))) {
        deleteFile(file);
        return;
    }
    // The order on screen is saved first, as its Save button does, so what lands is the rows
    // shown; the file goes only once no saved order names it.
    connect(
        &m_saver, &OrderSaver::saveFinished, this,
        [this, file](bool saved) {
            if (saved) {
                deleteFile(file);
                return;
            }
            // The file stays on the device, and the rows taken out above are not put back here.
            setBusy(false);
            emit outcome(
                QStringLiteral("%1 was not removed: the scene order was not saved").arg(file),
                true);
        },
        Qt::SingleShotConnection);
    // Started only after the connection is made, so a save that finishes at once is heard too.
    m_saver.saveChanges();
}

// Expects busy to be raised already and lowers it when the write has answered.
void SceneTransfer::deleteFile(const QString &file)
{
    m_writes.write(
        this,
        [file](const WritePath::Writing &writing) {
            // Writes the device's order first should it still name the file.
            return removeScenes(writing.root(), {file});
        },
        [this, file](const Answer<RemoveResult> &answer) {
            setBusy(false);
            QString failure = answer.failure;
            if (answer.value && !answer.value->complete())
                failure = answer.value->files.value(0).reason;
            // Refreshes after an incomplete removal too, because the device's order may have been
            // written before the file failed. Without a value there is no result to follow up.
            if (answer.value) {
                m_order.filesRemoved();
                m_session.rescan();
            }
            if (!failure.isEmpty()) {
                emit outcome(QStringLiteral("Failed to remove %1: %2").arg(file, failure), true);
                return;
            }
            emit outcome(QStringLiteral("Removed %1").arg(file), false);
        });
}

} // namespace glimmercube
