/*
 * Carries a scene's text edit from the request through a dialog to the written file, and back
 * again on undo. open reads the scene in a job and emits dialogRequested with an id that confirm
 * or cancel hands back; a successful device write gets an id of its own, which undo takes. Entries
 * leave their map at first use, so an id works once and an unknown one does nothing. Access is
 * tested again before each device write, because it can change while a dialog or an undo offer is
 * open.
 */
#include "app/editor/scene_edit_flow.h"

#include "app/common/job_runner.h"
#include "app/editor/device_session.h"
#include "app/editor/editor_access.h"
#include "app/editor/editor_jobs.h"
#include "app/editor/order_editing.h"
#include "app/editor/write_path.h"
#include "core/scenes/my_scenes.h"
#include "core/scenes/scene_rewrite.h"

namespace glimmercube {

SceneEditFlow::SceneEditFlow(DeviceSession &session, OrderEditing &order, WritePath &writes,
                             const EditorAccess &access, JobRunner &jobs, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_order(order)
    , m_writes(writes)
    , m_access(access)
    , m_jobs(jobs)
{
}

void SceneEditFlow::editOrderRow(int index)
{
    OrderRowsModel &model = *m_order.orderModel();
    const QList<OrderRowsModel::Row> &rows = model.rows();
    // Only a row with a pencil: its file decided that it can take a text.
    if (!m_access.canEditText() || index < 0 || index >= rows.size()
        || rows.at(index).file.isEmpty()
        || !model.index(index).data(OrderRowsModel::EditableRole).toBool())
        return;
    open(m_order.orderModel()->nameAt(index), rows.at(index).file, index);
}

void SceneEditFlow::editAvailableScene(const QString &fileName)
{
    if (!m_access.canEditText())
        return;
    // Without a row, stillShown looks in the list of available scenes and confirm treats the edit
    // as one from outside the order.
    open(QString(), fileName, std::nullopt);
}

// An order row is checked by its position together with its file, an available scene by its file
// name alone.
bool SceneEditFlow::stillShown(const QString &file, std::optional<int> orderRow) const
{
    if (orderRow)
        return m_order.rowShows(*orderRow, file);
    return m_session.availableModel()->files().contains(file);
}

void SceneEditFlow::open(const QString &scene, const QString &file, std::optional<int> orderRow)
{
    // The work lambda holds copies and not `this`, so the job touches no member of the flow; the
    // members are used in the answer.
    m_jobs.run(
        this,
        [path = m_session.devicePath(), scene, file] {
            return editorjobs::editStart(path, file, scene);
        },
        [this, scene, file, orderRow](const EditStart &start) {
            // The row the pencil belonged to was deleted, moved or reloaded away meanwhile:
            // a dialog now would edit a scene the user no longer points at.
            if (!stillShown(file, orderRow))
                return;
            // The entry is stored before the signal goes out, so a slot that confirms or cancels
            // at once finds it.
            const int requestId = m_nextRequestId++;
            m_pending.insert(requestId, PendingEdit{scene, file, start, orderRow.has_value()});
            emit dialogRequested(requestId, start.name, start.text);
        });
}

void SceneEditFlow::cancel(int requestId)
{
    m_pending.remove(requestId);
}

void SceneEditFlow::confirm(int requestId, const QString &name, const QString &text)
{
    const auto found = m_pending.constFind(requestId);
    if (found == m_pending.cend())
        return;
    // Copied first, since erasing the entry invalidates `found`. The entry is gone even when
    // nothing is written below, so a second confirm with this id has no effect.
    const PendingEdit edit = *found;
    m_pending.erase(found);
    // A dialog confirmed as it opened asks for nothing: writing it would rewrite the device's
    // scene for no change of the user's.
    const std::optional<EditResult> change = confirmedEdit(edit.start, name, text);
    // An edit without a change, or one whose access was lost while the dialog was open, ends here
    // without a signal.
    if (!change || !m_access.canEditText())
        return;
    // The user's own scenes are not on the device.
    if (edit.fromOrder && isMyScene(edit.scene)) {
        m_jobs.run(
            this, [scene = edit.scene] { return editorjobs::editMyScene(scene); },
            [this](const std::optional<QString> &failure) {
                if (failure)
                    emit failed(QStringLiteral("Failed to update My Scene: ") + *failure);
            });
        return;
    }
    // Used for the messages only. When the change carries no name, the one the dialog opened with
    // stands in: " Rain " gives "Saved Rain".
    const QString sceneName = change->name.isEmpty() ? edit.start.name.trimmed() : change->name;
    m_writes.write(
        this,
        [file = edit.file, change = *change](const WritePath::Writing &writing) {
            return rewriteLogged(file, change, writing.root());
        },
        [this, sceneName](const Answer<SceneRewrite> &answer) {
            if (!answer.value) {
                emit failed(QStringLiteral("Failed to update the scene: ") + answer.failure);
                return;
            }
            // Kept under its id before `written` is emitted, so undo can be called straight from a
            // connected slot. The stored rewrite is what undoSceneRewrite later works from.
            const int editId = m_nextEditId++;
            m_written.insert(editId, WrittenEdit{sceneName, *answer.value});
            emit written(editId, QStringLiteral("Saved %1").arg(sceneName));
            m_session.rescan();
        });
}

void SceneEditFlow::undo(int editId)
{
    const auto found = m_written.constFind(editId);
    if (found == m_written.cend())
        return;
    // Taken out ahead of the access test, so an undo that is refused or fails uses up its id as
    // well.
    const WrittenEdit edit = *found;
    m_written.erase(found);
    if (!m_access.canEditText()) {
        emit failed(QStringLiteral("Could not undo the edit of %1: %2")
                        .arg(edit.sceneName,
                             m_access.deviceConnected()
                                 ? QStringLiteral("the device is busy; nothing was written")
                                 : QStringLiteral("the device it was written to is not "
                                                  "connected")));
        return;
    }
    // The lambda's fixed `true` only gives the answer a value; a failed undo shows as an answer
    // without one.
    m_writes.write(
        this,
        [rewrite = edit.rewrite](const WritePath::Writing &writing) {
            undoSceneRewrite(rewrite, writing.root());
            return true;
        },
        [this, sceneName = edit.sceneName](const Answer<bool> &answer) {
            if (!answer.value) {
                emit failed(QStringLiteral("Could not undo the edit of %1: %2")
                                .arg(sceneName, answer.failure));
                return;
            }
            emit undone(QStringLiteral("Undid the edit of %1").arg(sceneName));
            m_session.rescan();
        });
}

} // namespace glimmercube
