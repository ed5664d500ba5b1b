#include "app/scene_order_editor.h"

#include "app/editor_jobs.h"
#include "core/background_task.h"
#include "core/packaged_scenes.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>

namespace glimmercube {

namespace {
const QColor successColor(0xFF4CAF50);
const QColor failureColor(0xFFF44336);
constexpr int successDurationMs = 4000;
} // namespace

SceneOrderEditor::SceneOrderEditor(QObject *parent)
    : QObject(parent)
    , m_orderModel(this)
    , m_availableModel(this)
{
}

SceneOrderEditor::~SceneOrderEditor() = default;

void SceneOrderEditor::setPackagedScenes(std::shared_ptr<const PackagedScenes> packaged)
{
    m_packaged = std::move(packaged);
}

const std::shared_ptr<const PackagedScenes> &SceneOrderEditor::packaged()
{
    if (!m_packaged)
        m_packaged = PackagedScenes::builtIn();
    return m_packaged;
}

void SceneOrderEditor::setDevicePath(const QString &devicePath)
{
    if (devicePath == m_devicePath)
        return;
    m_devicePath = devicePath;
    emit devicePathChanged();
    load(false);
}

int SceneOrderEditor::pendingDeleteIndex() const
{
    const std::optional<int> armed = m_state.pendingDeleteIndex();
    return armed && *armed < m_state.rowCount() ? *armed : -1;
}

int SceneOrderEditor::dropTargetIndex() const
{
    return m_state.dropTargetIndex().value_or(-1);
}

// Runs `work` on a worker and hands its value to `apply` on the UI thread, unless this editor has
// gone by then (leaving the page mid-job is ordinary): the answer is then dropped.
template<typename Work, typename Apply>
void SceneOrderEditor::runJob(Work work, Apply apply)
{
    if (m_jobs++ == 0)
        emit busyChanged();
    using Result = std::invoke_result_t<Work>;
    whenFinished(QtConcurrent::run(std::move(work)), this,
                 [this, apply = std::move(apply)](const QFuture<Result> &future) mutable {
                     apply(future.result());
                     if (--m_jobs == 0)
                         emit busyChanged();
                 });
}

void SceneOrderEditor::load(bool refresh)
{
    if (m_devicePath.isEmpty())
        return;
    const quint64 generation = ++m_loadGeneration;
    if (m_orderStatus != Pending || m_availableStatus != Pending) {
        m_orderStatus = Pending;
        m_availableStatus = Pending;
        emit loadStatusChanged();
    }
    runJob([path = m_devicePath, packaged = packaged()] {
               return editorjobs::loadListings(path, *packaged);
           },
           [this, generation, refresh](editorjobs::Listings listings) {
               if (generation != m_loadGeneration)
                   return;
               if (listings.ordered) {
                   if (refresh) {
                       m_state.refreshed(*listings.ordered);
                       m_history.clear();
                   } else
                       m_state.loadFirst(*listings.ordered);
                   m_orderStatus = Done;
                   m_orderError.clear();
                   m_loadedOrderEmpty = listings.ordered->isEmpty();
               } else {
                   m_orderStatus = Failed;
                   m_orderError = listings.orderedError;
               }
               if (listings.available) {
                   m_availableModel.setFiles(*listings.available);
                   m_availableStatus = Done;
                   m_availableError.clear();
               } else {
                   m_availableModel.setFiles({});
                   m_availableStatus = Failed;
                   m_availableError = listings.availableError;
               }
               emit loadStatusChanged();
               // The load read every row's extras anew; rows edited in while it ran may still
               // lack theirs, which publishState then looks up.
               m_availableModel.setExtras(std::move(listings.extras.available));
               m_orderModel.setExtras(std::move(listings.extras.order));
               m_scanningNames.clear();
               publishState();
           });
}

void SceneOrderEditor::publishState()
{
    m_orderModel.sync(m_state.workingOrder().value_or(QStringList()), m_state.changedIndices(),
                      m_state.pendingDeleteIndex());
    emit stateChanged();
    lookUpMissingExtras();
}

// Extras are kept by display name, so a move, a deletion, an undo or a reset needs no device
// read: only a name new to the rows (a drop) is looked up, and only once while it is pending.
void SceneOrderEditor::lookUpMissingExtras()
{
    QStringList names;
    for (const QString &name : m_orderModel.namesWithoutExtras()) {
        if (!m_scanningNames.contains(name))
            names.append(name);
    }
    if (names.isEmpty() || m_devicePath.isEmpty())
        return;
    for (const QString &name : names)
        m_scanningNames.insert(name);
    const quint64 generation = m_loadGeneration;
    runJob(
        [path = m_devicePath, names, packaged = packaged()] {
            return editorjobs::scanExtras(path, names, {}, *packaged).order;
        },
        [this, generation, names](QHash<QString, OrderRowsModel::Extras> extras) {
            // A load started since then reads every row again; its answer is the newer one.
            if (generation != m_loadGeneration)
                return;
            // A name the scan could not answer (the device went away) keeps its fallback, the
            // name itself, instead of being looked up again at every edit.
            for (const QString &name : names) {
                m_scanningNames.remove(name);
                if (!extras.contains(name))
                    extras.insert(name, OrderRowsModel::Extras{false, name});
            }
            m_orderModel.mergeExtras(extras);
        });
}

template<typename Edit>
bool SceneOrderEditor::recordEdit(Edit edit)
{
    const SceneOrderEditorState before = m_state;
    const bool result = edit();
    m_history.record(before, m_state);
    return result;
}

void SceneOrderEditor::onReorder(int oldIndex, int newIndex)
{
    if (recordEdit([&] { return m_state.onReorder(oldIndex, newIndex); }))
        publishState();
}

void SceneOrderEditor::dropIntoSlot(const QString &fileName, int slot)
{
    if (m_state.dropIntoSlot())
        emit stateChanged();
    resolveDrop(fileName, slot, false);
}

void SceneOrderEditor::dropAtEnd(const QString &fileName)
{
    resolveDrop(fileName, m_state.rowCount(), false);
}

void SceneOrderEditor::dropOntoRow(const QString &fileName, int row, double pointerY,
                                   double rowHeight)
{
    const std::optional<double> pointer = rowHeight < 0 ? std::nullopt
                                                        : std::optional<double>(pointerY);
    const RowDropAction action = rowDropAction(pointer, rowHeight);
    resolveDrop(fileName, rowDropIndex(action, row), action == RowDropAction::Replace);
}

void SceneOrderEditor::resolveDrop(const QString &fileName, int index, bool replace)
{
    const quint64 id = m_nextDropId++;
    m_pendingDrops.push_back(PendingDrop{id, index, replace, std::nullopt});
    runJob([fileName, packaged = packaged()] { return editorjobs::dropName(fileName, *packaged); },
           [this, id](QString name) {
               for (PendingDrop &drop : m_pendingDrops) {
                   if (drop.id == id) {
                       drop.name = std::move(name);
                       break;
                   }
               }
               applyResolvedDrops();
           });
}

// Names resolve on workers and may come back in any order; applying them as they come would put
// a later drop's row where an earlier drop's index pointed.
void SceneOrderEditor::applyResolvedDrops()
{
    bool applied = false;
    while (!m_pendingDrops.empty() && m_pendingDrops.front().name) {
        const PendingDrop drop = std::move(m_pendingDrops.front());
        m_pendingDrops.pop_front();
        recordEdit([&] {
            if (drop.replace)
                m_state.replaceWithDroppedName(*drop.name, drop.index);
            else
                m_state.insertDroppedName(*drop.name, drop.index);
            return true;
        });
        applied = true;
    }
    if (applied)
        publishState();
}

void SceneOrderEditor::enterDropSlot(int slot)
{
    if (m_state.enterDropSlot(slot))
        emit stateChanged();
}

void SceneOrderEditor::leaveDropSlot()
{
    if (m_state.leaveDropSlot())
        emit stateChanged();
}

void SceneOrderEditor::toggleOrDeleteAt(int index)
{
    if (recordEdit([&] { return m_state.toggleOrDeleteAt(index); }))
        publishState();
}

void SceneOrderEditor::clearPendingDelete()
{
    if (m_state.clearPendingDelete())
        publishState();
}

void SceneOrderEditor::tapOnCard(int index)
{
    if (m_state.tapOnCard(index))
        publishState();
}

void SceneOrderEditor::tapDown(double x, double y, bool boxShown, double boxLeft, double boxTop,
                               double boxWidth, double boxHeight)
{
    std::optional<SceneOrderEditorState::Rect> box;
    if (boxShown)
        box = SceneOrderEditorState::Rect{boxLeft, boxTop, boxWidth, boxHeight};
    if (m_state.tapDown(x, y, box))
        publishState();
}

void SceneOrderEditor::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void SceneOrderEditor::saveChanges()
{
    if (m_saving || !m_state.hasChanges() || !m_state.workingOrder())
        return;
    setSaving(true);
    runJob([path = m_devicePath, order = *m_state.workingOrder()] {
        return editorjobs::saveOrder(path, order);
    },
           [this](std::optional<QString> failure) {
               setSaving(false);
               if (failure) {
                   emit notificationRequested(QStringLiteral("Failed to save changes: ") + *failure,
                                              failureColor, 0);
                   emit saveFinished(false);
                   return;
               }
               emit notificationRequested(QStringLiteral("Scene order saved successfully!"),
                                          successColor, successDurationMs);
               m_state.saveSucceeded();
               m_history.clear();
               publishState();
               emit saveFinished(true);
           });
}

void SceneOrderEditor::resetChanges()
{
    if (!m_state.hasChanges())
        return;
    m_state.resetChanges();
    m_history.clear();
    publishState();
}

bool SceneOrderEditor::undo()
{
    if (!m_history.undo(m_state))
        return false;
    publishState();
    return true;
}

bool SceneOrderEditor::redo()
{
    if (!m_history.redo(m_state))
        return false;
    publishState();
    return true;
}

void SceneOrderEditor::refreshSceneData()
{
    load(true);
}

void SceneOrderEditor::editOrderRow(int index)
{
    const QStringList &names = m_orderModel.names();
    if (index < 0 || index >= names.size())
        return;
    openEditDialog(names.at(index), index);
}

void SceneOrderEditor::editAvailableScene(const QString &fileName)
{
    openEditDialog(fileName, std::nullopt);
}

bool SceneOrderEditor::isShown(const QString &scene, std::optional<int> orderRow) const
{
    if (orderRow) {
        const QStringList &names = m_orderModel.names();
        return *orderRow < names.size() && names.at(*orderRow) == scene;
    }
    return m_availableModel.files().contains(scene);
}

void SceneOrderEditor::openEditDialog(const QString &scene, std::optional<int> orderRow)
{
    const bool fromOrder = orderRow.has_value();
    runJob([path = m_devicePath, scene, fromOrder, packaged = packaged()] {
        return editorjobs::editStart(path, scene, fromOrder, *packaged);
    },
           [this, scene, orderRow](editorjobs::EditStart start) {
               // The row the pencil belonged to was deleted, moved or reloaded away meanwhile:
               // a dialog now would edit a scene the user no longer points at.
               if (!isShown(scene, orderRow))
                   return;
               const int requestId = m_nextRequestId++;
               m_pendingEdits.insert(requestId,
                                     PendingEdit{scene, start.name, start.text, orderRow.has_value()});
               emit editDialogRequested(requestId, start.name, start.text);
           });
}

void SceneOrderEditor::cancelEdit(int requestId)
{
    m_pendingEdits.remove(requestId);
}

void SceneOrderEditor::confirmEdit(int requestId, const QString &name, const QString &text)
{
    const auto found = m_pendingEdits.constFind(requestId);
    if (found == m_pendingEdits.cend())
        return;
    const PendingEdit edit = *found;
    m_pendingEdits.erase(found);
    // The dialog hands back a field the user left alone exactly as it opened. A name the user
    // only padded with blanks trims back to the same name, so it counts as kept too.
    const bool nameKept = name == edit.name || name.trimmed() == edit.name;
    // A dialog confirmed as it opened asks for nothing: writing it would overwrite the device's
    // scene with the starting values and the refresh would throw unsaved order edits away.
    if (nameKept && text == edit.text)
        return;
    // An order row's dialog opens with the file's own name, so a kept name travels as "no new
    // name" and the file keeps it byte for byte, blanks included. An available card's dialog
    // opens with the packaged copy's name, which Save writes as the scene's name.
    const QString trimmedName = nameKept && edit.fromOrder ? QString() : name.trimmed();
    runJob([path = m_devicePath, edit, trimmedName, text] {
        return editorjobs::applyEdit(path, edit.scene, trimmedName, text, edit.fromOrder);
    },
           [this](editorjobs::EditAnswer answer) {
               switch (answer.outcome) {
               case editorjobs::EditOutcome::Written:
                   emit sceneEdited();
                   refreshSceneData();
                   break;
               case editorjobs::EditOutcome::MySceneFailed:
                   emit notificationRequested(
                       QStringLiteral("Failed to update My Scene: ") + answer.failure,
                       failureColor, 0);
                   break;
               case editorjobs::EditOutcome::NotWritten:
               case editorjobs::EditOutcome::MySceneMissing:
                   break;
               }
           });
}

} // namespace glimmercube
