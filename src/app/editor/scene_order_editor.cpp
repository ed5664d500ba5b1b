#include "app/editor/scene_order_editor.h"

#include "app/editor/editor_jobs.h"
#include "app/editor/pointer_geometry.h"
#include "core/scenes/packaged_scenes.h"

namespace glimmercube {

namespace {
constexpr int successDurationMs = 4000;
} // namespace

SceneOrderEditor::SceneOrderEditor(QObject *parent)
    : SceneOrderEditor(PackagedScenes::builtIn(), parent)
{
}

SceneOrderEditor::SceneOrderEditor(std::shared_ptr<const PackagedScenes> packaged, QObject *parent)
    : QObject(parent)
    , m_packaged(std::move(packaged))
    , m_orderModel(this)
    , m_availableModel(this)
    , m_edits(m_jobs, m_packaged,
              [this](const QString &scene, std::optional<int> row) { return isShown(scene, row); })
{
    connect(&m_jobs, &JobRunner::busyChanged, this, &SceneOrderEditor::busyChanged);
    connect(&m_edits, &SceneEditFlow::dialogRequested, this,
            &SceneOrderEditor::editDialogRequested);
    connect(&m_edits, &SceneEditFlow::written, this, [this] {
        emit sceneEdited();
        refreshSceneData();
    });
    connect(&m_edits, &SceneEditFlow::failed, this,
            [this](const QString &text) { emit notificationRequested(text, Failure, 0); });
}

SceneOrderEditor::~SceneOrderEditor() = default;

void SceneOrderEditor::setDevicePath(const QString &devicePath)
{
    if (devicePath == m_devicePath)
        return;
    m_devicePath = devicePath;
    m_edits.setDevicePath(devicePath);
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
    m_jobs.run(
        this,
        [path = m_devicePath, packaged = m_packaged] {
            return editorjobs::loadListings(path, *packaged);
        },
        [this, generation, refresh](editorjobs::Listings listings) {
            applyListings(std::move(listings), generation, refresh);
        });
}

void SceneOrderEditor::applyListings(editorjobs::Listings listings, quint64 generation,
                                     bool refresh)
{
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
    // lack theirs, which publish() then looks up.
    m_availableModel.setExtras(std::move(listings.extras.available));
    m_orderModel.setExtras(std::move(listings.extras.order));
    m_scanningNames.clear();
    publish();
}

void SceneOrderEditor::publish()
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
    m_jobs.run(
        this,
        [path = m_devicePath, names, packaged = m_packaged] {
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

template<typename Edit> bool SceneOrderEditor::recordEdit(Edit edit)
{
    const SceneOrderEditorState before = m_state;
    const bool result = edit();
    m_history.record(before, m_state);
    return result;
}

void SceneOrderEditor::onReorder(int oldIndex, int newIndex)
{
    if (recordEdit([&] { return m_state.onReorder(oldIndex, newIndex); }))
        publish();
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
    const std::optional<double> pointer =
        rowHeight < 0 ? std::nullopt : std::optional<double>(pointerY);
    const RowDropAction action = rowDropAction(pointer, rowHeight);
    resolveDrop(fileName, rowDropIndex(action, row), action == RowDropAction::Replace);
}

// A drop's name is resolved on a worker, not at once: the answer comes from scene files, and file
// work stays off the UI thread however cheap it looks today. The row appears when the answer is
// back; DropQueue hands answers out in the order the drops were made, so quick successive drops
// land where each was aimed even when a later answer arrives first.
void SceneOrderEditor::resolveDrop(const QString &fileName, int index, bool replace)
{
    const quint64 id = m_drops.add(index, replace);
    m_jobs.run(
        this,
        [fileName, packaged = m_packaged] { return editorjobs::dropName(fileName, *packaged); },
        [this, id](QString name) {
            const std::vector<DropQueue::Drop> ready = m_drops.resolve(id, std::move(name));
            for (const DropQueue::Drop &drop : ready) {
                recordEdit([&] {
                    if (drop.replace)
                        m_state.replaceWithDroppedName(drop.name, drop.index);
                    else
                        m_state.insertDroppedName(drop.name, drop.index);
                    return true;
                });
            }
            if (!ready.empty())
                publish();
        });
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
        publish();
}

void SceneOrderEditor::clearPendingDelete()
{
    if (m_state.clearPendingDelete())
        publish();
}

void SceneOrderEditor::tapOnCard(int index)
{
    if (m_state.tapOnCard(index))
        publish();
}

void SceneOrderEditor::tapDown(double x, double y, bool boxShown, double boxLeft, double boxTop,
                               double boxWidth, double boxHeight)
{
    const bool inside = boxShown && tapInsideRect(x, y, boxLeft, boxTop, boxWidth, boxHeight);
    if (m_state.tapDown(inside))
        publish();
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
    m_jobs.run(
        this,
        [path = m_devicePath, order = *m_state.workingOrder()] {
            return editorjobs::saveOrder(path, order);
        },
        [this](std::optional<QString> failure) {
            setSaving(false);
            if (failure) {
                emit notificationRequested(QStringLiteral("Failed to save changes: ") + *failure,
                                           Failure, 0);
                emit saveFinished(false);
                return;
            }
            emit notificationRequested(QStringLiteral("Scene order saved successfully!"), Success,
                                       successDurationMs);
            m_state.saveSucceeded();
            m_history.clear();
            publish();
            emit saveFinished(true);
        });
}

void SceneOrderEditor::resetChanges()
{
    if (!m_state.hasChanges())
        return;
    m_state.resetChanges();
    m_history.clear();
    publish();
}

bool SceneOrderEditor::undo()
{
    if (!m_history.undo(m_state))
        return false;
    publish();
    return true;
}

bool SceneOrderEditor::redo()
{
    if (!m_history.redo(m_state))
        return false;
    publish();
    return true;
}

void SceneOrderEditor::refreshSceneData()
{
    load(true);
}

void SceneOrderEditor::editOrderRow(int index)
{
    const QStringList &names = m_orderModel.names();
    if (index >= 0 && index < names.size())
        m_edits.open(names.at(index), index);
}

void SceneOrderEditor::editAvailableScene(const QString &fileName)
{
    m_edits.open(fileName, std::nullopt);
}

void SceneOrderEditor::confirmEdit(int requestId, const QString &name, const QString &text)
{
    m_edits.confirm(requestId, name, text);
}

void SceneOrderEditor::cancelEdit(int requestId)
{
    m_edits.cancel(requestId);
}

bool SceneOrderEditor::isShown(const QString &scene, std::optional<int> orderRow) const
{
    if (orderRow) {
        const QStringList &names = m_orderModel.names();
        return *orderRow < names.size() && names.at(*orderRow) == scene;
    }
    return m_availableModel.files().contains(scene);
}

} // namespace glimmercube
