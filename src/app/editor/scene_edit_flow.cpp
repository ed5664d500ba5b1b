#include "app/editor/scene_edit_flow.h"

#include "app/common/job_runner.h"
#include "app/editor/editor_jobs.h"
#include "app/editor/editor_writes.h"

namespace glimmercube {

SceneEditFlow::SceneEditFlow(EditorWrites &writes, JobRunner &jobs,
                             std::shared_ptr<const PackagedScenes> packaged, StillShown stillShown,
                             QObject *parent)
    : QObject(parent)
    , m_writes(writes)
    , m_jobs(jobs)
    , m_packaged(std::move(packaged))
    , m_stillShown(std::move(stillShown))
{
}

void SceneEditFlow::open(const QString &scene, const QString &file, std::optional<int> orderRow)
{
    const bool fromOrder = orderRow.has_value();
    m_jobs.run(
        this,
        [path = m_devicePath, scene, file, fromOrder, packaged = m_packaged] {
            return editorjobs::editStart(path, scene, file, fromOrder, *packaged);
        },
        [this, scene, file, orderRow](editorjobs::EditStart start) {
            // The row the pencil belonged to was deleted, moved or reloaded away meanwhile:
            // a dialog now would edit a scene the user no longer points at.
            if (!m_stillShown(file, orderRow))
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
    // The dialog hands back a field the user left alone exactly as it opened. A name the user
    // only padded with blanks trims back to the same name, so it counts as kept too.
    const bool nameKept = name == edit.name || name.trimmed() == edit.name;
    // A dialog confirmed as it opened asks for nothing: writing it would overwrite the device's
    // scene with the starting values.
    if (nameKept && text == edit.text)
        return;
    // An order row's dialog opens with the file's own name, so a kept name travels as "no new
    // name" and the file keeps it byte for byte, blanks included. An available card's dialog
    // opens with the packaged copy's name, which Save writes as the scene's name.
    const QString trimmedName = nameKept && edit.fromOrder ? QString() : name.trimmed();
    m_writes.run(
        this,
        [path = m_devicePath, edit, trimmedName, text, check = m_writes.deviceCheck()] {
            return editorjobs::applyEdit(path, edit.scene, edit.file, trimmedName, text,
                                         edit.fromOrder, check);
        },
        [this](editorjobs::EditAnswer answer) {
            switch (answer.outcome) {
            case editorjobs::EditOutcome::Written:
                emit written();
                break;
            case editorjobs::EditOutcome::MySceneFailed:
                emit failed(QStringLiteral("Failed to update My Scene: ") + answer.failure);
                break;
            case editorjobs::EditOutcome::Refused:
                emit failed(QStringLiteral("Failed to update the scene: ") + answer.failure);
                break;
            case editorjobs::EditOutcome::NotWritten:
            case editorjobs::EditOutcome::MySceneMissing:
                break;
            }
        });
}

} // namespace glimmercube
