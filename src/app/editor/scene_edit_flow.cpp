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
    const QList<OrderRowsModel::Row> &rows = m_order.orderModel()->rows();
    if (!m_access.canEditText() || index < 0 || index >= rows.size()
        || rows.at(index).file.isEmpty())
        return;
    open(m_order.orderModel()->nameAt(index), rows.at(index).file, index);
}

void SceneEditFlow::editAvailableScene(const QString &fileName)
{
    if (!m_access.canEditText())
        return;
    open(fileName, fileName, std::nullopt);
}

bool SceneEditFlow::stillShown(const QString &file, std::optional<int> orderRow) const
{
    if (orderRow)
        return m_order.rowShows(*orderRow, file);
    return m_session.availableModel()->files().contains(file);
}

void SceneEditFlow::open(const QString &scene, const QString &file, std::optional<int> orderRow)
{
    const bool fromOrder = orderRow.has_value();
    m_jobs.run(
        this,
        [path = m_session.devicePath(), scene, file, fromOrder,
         packaged = m_session.packagedScenes()] {
            return editorjobs::editStart(path, scene, file, fromOrder, *packaged);
        },
        [this, scene, file, orderRow](editorjobs::EditStart start) {
            // The row the pencil belonged to was deleted, moved or reloaded away meanwhile:
            // a dialog now would edit a scene the user no longer points at.
            if (!stillShown(file, orderRow))
                return;
            const int requestId = m_nextRequestId++;
            m_pending.insert(
                requestId, PendingEdit{scene, file, start.name, start.text, orderRow.has_value()});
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
    const PendingEdit edit = *found;
    m_pending.erase(found);
    // A dialog confirmed as it opened asks for nothing: writing it would overwrite the device's
    // scene with the starting values. An order row's dialog opens with the file's own name.
    const std::optional<EditResult> change =
        confirmedEdit({edit.name, edit.text}, {name, text}, edit.fromOrder);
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
    m_writes.write(
        this,
        [file = edit.file, change = *change](const WritePath::Writing &writing) {
            return updateSceneFile(file, change, writing.root());
        },
        [this](const Answer<bool> &answer) {
            if (!answer.value) {
                emit failed(QStringLiteral("Failed to update the scene: ") + answer.failure);
                return;
            }
            if (*answer.value) {
                emit written();
                m_session.rescan();
            }
        });
}

} // namespace glimmercube
