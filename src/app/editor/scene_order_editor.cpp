#include "app/editor/scene_order_editor.h"

#include "app/editor/editor_jobs.h"
#include "app/editor/pointer_geometry.h"
#include "core/discovery/device_manager.h"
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
    , m_writes(m_jobs, [this] { return m_loadedShowcard; })
    , m_edits(m_writes, m_jobs, m_packaged,
              [this](const QString &file, std::optional<int> row) { return isShown(file, row); })
    , m_transfer(*this, m_writes, m_jobs)
    , m_backup(*this, m_writes, m_jobs)
    , m_repair(m_writes, [this](const SceneOrder &order, const QStringList &files) {
        openRebuilt(order, files);
    })
{
    connect(&m_jobs, &JobRunner::busyChanged, this, &SceneOrderEditor::busyChanged);
    connect(&m_edits, &SceneEditFlow::dialogRequested, this,
            &SceneOrderEditor::editDialogRequested);
    connect(&m_edits, &SceneEditFlow::written, this, [this] {
        deviceWritten();
        emit sceneEdited();
        rescanDevice();
    });
    connect(&m_edits, &SceneEditFlow::failed, this,
            [this](const QString &text) { emit notificationRequested(text, Failure, 0); });
    connect(&m_repair, &ShowcardRepairFlow::failed, this,
            [this](const QString &text) { emit notificationRequested(text, Failure, 0); });
    connect(&m_watcher, &DeviceFilesWatcher::changed, this, &SceneOrderEditor::rescanDevice);
    const auto tellOutcome = [this](const QString &text, bool failed) {
        emit notificationRequested(text, failed ? Failure : Success,
                                   failed ? 0 : successDurationMs);
    };
    connect(&m_transfer, &SceneTransfer::outcome, this, tellOutcome);
    connect(&m_backup, &DeviceBackupFlow::outcome, this, tellOutcome);
    // A restore holds the editor read-only while it writes.
    connect(&m_backup, &DeviceBackupFlow::busyChanged, this, &SceneOrderEditor::accessChanged);
}

SceneOrderEditor::~SceneOrderEditor() = default;

void SceneOrderEditor::setDevicePath(const QString &devicePath)
{
    if (devicePath == m_devicePath)
        return;
    m_devicePath = devicePath;
    m_edits.setDevicePath(devicePath);
    m_transfer.setDevicePath(devicePath);
    m_backup.setDevicePath(devicePath);
    m_repair.setDevicePath(devicePath);
    m_watcher.clear();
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

QStringList SceneOrderEditor::workingOrder() const
{
    QStringList names;
    const int count = m_orderModel.rowCount();
    names.reserve(count);
    for (int row = 0; row < count; ++row)
        names.append(m_orderModel.nameAt(row));
    return names;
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
    // The first load also reads what identifies the device: the editor's writes compare it with
    // the device at the path just before they write.
    std::shared_ptr<const DriveFinder> finder =
        refresh ? nullptr : DeviceManager::instance().driveFinder();
    m_jobs.run(
        this,
        [path = m_devicePath, packaged = m_packaged, finder] {
            const DeviceIdentity identity =
                finder ? readDeviceIdentity(path, finder) : DeviceIdentity();
            editorjobs::Listings listings = editorjobs::loadListings(path, *packaged);
            listings.identity = identity;
            return listings;
        },
        [this, generation, refresh, finder](editorjobs::Listings listings) {
            if (generation != m_loadGeneration)
                return;
            if (finder)
                m_writes.setOpened(m_devicePath, listings.identity, finder);
            applyListings(std::move(listings), refresh ? LoadKind::Refresh : LoadKind::First);
        });
}

// One read at a time: changes that come while one runs are read once more after it.
void SceneOrderEditor::rescanDevice()
{
    if (m_devicePath.isEmpty())
        return;
    if (m_rescanning) {
        m_rescanAgain = true;
        return;
    }
    m_rescanning = true;
    const quint64 generation = m_loadGeneration;
    const quint64 epoch = m_deviceEpoch;
    m_jobs.run(
        this,
        [path = m_devicePath, packaged = m_packaged, rebuilt = m_repair.lookup(),
         check = m_writes.identityCheck()] {
            // Rows are never relabelled from a device other than the one opened.
            if (!check().isEmpty()) {
                editorjobs::Listings other;
                other.otherDevice = true;
                return other;
            }
            return editorjobs::loadListings(path, *packaged, rebuilt);
        },
        [this, generation, epoch](editorjobs::Listings listings) {
            m_rescanning = false;
            // A load begun since reads the device anew; a write of this editor since may have
            // changed what this read found, so it is read again.
            if (generation == m_loadGeneration && !listings.otherDevice) {
                if (epoch == m_deviceEpoch) {
                    applyListings(std::move(listings), LoadKind::Rescan);
                    emit rescanned();
                } else {
                    m_rescanAgain = true;
                }
            }
            if (std::exchange(m_rescanAgain, false))
                rescanDevice();
        });
}

void SceneOrderEditor::applyOrder(const editorjobs::Listings &listings, LoadKind kind)
{
    const SceneOrder &order = *listings.ordered;
    bool replaced = false;
    switch (kind) {
    case LoadKind::First:
        replaced = !m_state.workingOrder();
        m_state.loadFirst(order);
        break;
    case LoadKind::Refresh:
        replaced = true;
        m_state.refreshed(order);
        m_repair.clearRebuilt();
        break;
    case LoadKind::Rescan:
        // Rows follow the files; the entries and their order are the user's until saved. A show
        // card changed on the device is taken up only when no unsaved edit would be lost; a save
        // then asks before overwriting it.
        m_state.relink(m_files);
        m_history.relink(m_files);
        if (listings.showcard != m_loadedShowcard && !m_state.hasChanges()) {
            m_state.refreshed(order);
            replaced = true;
        }
        break;
    }
    if (replaced) {
        if (kind != LoadKind::First)
            m_history.clear();
        m_loadedShowcard = listings.showcard;
        m_loadedOrderEmpty = order.isEmpty();
    }
}

void SceneOrderEditor::applyListings(editorjobs::Listings listings, LoadKind kind)
{
    m_files = listings.files;
    // Before the files: the cards of a first listing are then made with their names, not made
    // and then relabelled one change at a time.
    m_availableModel.setExtras(std::move(listings.extras.available));
    if (listings.ordered) {
        applyOrder(listings, kind);
        m_orderStatus = Done;
        m_orderError.clear();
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
    m_repair.setDamage(listings.showcardDamage, listings.showcardRebuildable);
    emit loadStatusChanged();
    // The load read every file's extras anew; rows edited in while it ran may still lack theirs,
    // which publish() then looks up.
    m_orderModel.setExtras(std::move(listings.extras.order));
    m_scanningFiles.clear();
    m_watcher.watch(m_devicePath, listings.scenesDirectory, listings.files);
    publish();
}

void SceneOrderEditor::publish()
{
    const SceneOrder working = m_state.workingOrder().value_or(SceneOrder());
    QList<OrderRowsModel::Row> rows;
    rows.reserve(m_state.rows().size());
    for (const OrderRowRef &row : m_state.rows())
        rows.append({row.file, working.at(row.entry).text()});
    int armedFirst = -1;
    int armedCount = 0;
    if (const int armed = pendingDeleteIndex(); armed >= 0)
        std::tie(armedFirst, armedCount) = m_state.entryRows(armed);
    m_orderModel.sync(rows, m_state.changedIndices(), armedFirst, armedCount);
    emit stateChanged();
    lookUpMissingExtras();
}

// Extras are kept by file, so a move, a deletion, an undo or a reset needs no device read: only
// a file new to the rows is looked up, and only once while it is pending.
void SceneOrderEditor::lookUpMissingExtras()
{
    QStringList files;
    for (const QString &file : m_orderModel.filesWithoutExtras()) {
        if (!m_scanningFiles.contains(file))
            files.append(file);
    }
    if (files.isEmpty() || m_devicePath.isEmpty())
        return;
    for (const QString &file : files)
        m_scanningFiles.insert(file);
    const quint64 generation = m_loadGeneration;
    m_jobs.run(
        this,
        [path = m_devicePath, files, packaged = m_packaged, rebuilt = m_repair.lookup()] {
            return editorjobs::scanOrderExtras(path, files, *packaged, rebuilt);
        },
        [this, generation, files](QHash<QString, OrderRowsModel::Extras> extras) {
            // A load started since then reads every file again; its answer is the newer one.
            if (generation != m_loadGeneration)
                return;
            for (const QString &file : files)
                m_scanningFiles.remove(file);
            m_orderModel.mergeExtras(extras);
            emit stateChanged();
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
    if (readOnly())
        return;
    if (recordEdit([&] { return m_state.onReorder(oldIndex, newIndex); }))
        publish();
}

int SceneOrderEditor::moveRow(int row, int step)
{
    if (readOnly())
        return -1;
    std::optional<int> moved;
    recordEdit([&] {
        moved = m_state.moveEntryOfRow(row, step);
        return moved.has_value();
    });
    if (!moved)
        return -1;
    publish();
    return *moved;
}

void SceneOrderEditor::dropIntoSlot(const QString &fileName, int slot)
{
    if (!mayWrite())
        return;
    if (m_state.dropIntoSlot())
        emit stateChanged();
    resolveDrop(fileName, slot, false);
}

void SceneOrderEditor::dropAtEnd(const QString &fileName)
{
    if (!mayWrite())
        return;
    resolveDrop(fileName, m_state.rowCount(), false);
}

void SceneOrderEditor::dropAfterRow(const QString &fileName, int row)
{
    if (!mayWrite())
        return;
    resolveDrop(fileName, row + 1, false, DropQueue::Snap::Down);
}

void SceneOrderEditor::dropOntoRow(const QString &fileName, int row, double pointerY,
                                   double rowHeight)
{
    if (!mayWrite())
        return;
    const std::optional<double> pointer =
        rowHeight < 0 ? std::nullopt : std::optional<double>(pointerY);
    const RowDropAction action = rowDropAction(pointer, rowHeight);
    resolveDrop(fileName, rowDropIndex(action, row), action == RowDropAction::Replace,
                action == RowDropAction::InsertAfter ? DropQueue::Snap::Down : DropQueue::Snap::Up);
}

// A drop's entry is resolved on a worker, not at once: the files it names come from the scenes
// directory as it is now, and file work stays off the UI thread. The rows appear when the answer
// is back; DropQueue hands answers out in the order the drops were made, so quick successive
// drops land where each was aimed even when a later answer arrives first.
void SceneOrderEditor::resolveDrop(const QString &fileName, int index, bool replace,
                                   DropQueue::Snap snap)
{
    const quint64 id = m_drops.add(index, replace, snap);
    m_writes.run(
        this, [path = m_devicePath, fileName] { return editorjobs::dropEntry(path, fileName); },
        [this, id](OrderEntry entry) {
            const std::vector<DropQueue::Drop> ready = m_drops.resolve(id, std::move(entry));
            int first = -1;
            for (const DropQueue::Drop &drop : ready) {
                recordEdit([&] {
                    if (drop.replace) {
                        m_state.replaceWithDroppedEntry(drop.entry, drop.index);
                        first = drop.index < m_state.rowCount()
                            ? m_state.entryRows(drop.index).first
                            : -1;
                    } else {
                        first = m_state.insertDroppedEntry(drop.entry, drop.index, drop.snap);
                    }
                    return true;
                });
            }
            if (ready.empty())
                return;
            publish();
            if (first >= 0 && first < m_state.rowCount())
                emit rowsDropped(first, m_state.entryRows(first).second);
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
    if (readOnly())
        return;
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
    if (readOnly())
        return;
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

void SceneOrderEditor::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    emit accessChanged();
}

void SceneOrderEditor::setWritesAllowed(bool allowed)
{
    if (m_writesAllowed == allowed)
        return;
    m_writesAllowed = allowed;
    emit accessChanged();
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
    if (m_saving || !mayWrite() || !hasChanges() || !m_state.workingOrder())
        return;
    startSave(m_loadedShowcard);
}

void SceneOrderEditor::startSave(const std::optional<QByteArray> &expected)
{
    setSaving(true);
    // A changed show card is found by the save itself (and asked about), so the device check
    // compares identities only.
    m_writes.run(
        this,
        [path = m_devicePath, order = *m_state.workingOrder(), expected,
         rebuilt = m_repair.rebuilt(), identity = m_writes.identityCheck(),
         check = m_writes.deviceCheck()] {
            // The device's show card is the damaged one: the rebuilt one replaces it whole.
            if (rebuilt)
                return ShowcardRepairFlow::saveJob(path, rebuilt->showcard, rebuilt->damagedBytes,
                                                   order, check);
            return editorjobs::saveOrder(path, order, expected, identity);
        },
        [this, order = *m_state.workingOrder()](editorjobs::SaveAnswer answer) {
            setSaving(false);
            if (answer.failure) {
                emit notificationRequested(
                    QStringLiteral("Failed to save changes: ") + *answer.failure, Failure, 0);
                emit saveFinished(false);
                return;
            }
            if (answer.changedOnDevice) {
                m_conflictShowcard = answer.found;
                emit saveConflict();
                return;
            }
            deviceWritten();
            m_loadedShowcard = answer.written;
            m_repair.clearRebuilt();
            emit notificationRequested(QStringLiteral("Scene order saved successfully!"), Success,
                                       successDurationMs);
            // The device holds what was sent; a drop that landed while it was written stays
            // unsaved, and so does the history that leads to it.
            if (!m_state.savedAs(order))
                m_history.clear();
            publish();
            emit saveFinished(true);
        });
}

void SceneOrderEditor::answerSaveConflict(ConflictChoice choice)
{
    switch (choice) {
    case Overwrite:
        // Over the show card the question was about: one changed again since, or another
        // device's, is asked about anew.
        if (!m_saving && mayWrite() && m_state.workingOrder() && m_conflictShowcard)
            startSave(m_conflictShowcard);
        else
            emit saveFinished(false);
        return;
    case Reload:
        emit saveFinished(false);
        refreshSceneData();
        return;
    case Cancel:
        emit saveFinished(false);
        return;
    }
}

void SceneOrderEditor::resetChanges()
{
    if (readOnly() || !hasChanges())
        return;
    m_state.resetChanges();
    m_history.clear();
    if (m_repair.rebuilt()) {
        // Back to what the device holds: a damaged show card, which shows no order.
        m_repair.clearRebuilt();
        m_loadedOrderEmpty = true;
        emit loadStatusChanged();
    }
    publish();
}

void SceneOrderEditor::openRebuilt(const SceneOrder &order, const QStringList &files)
{
    m_files = files;
    m_state.restoreWorkingOrder(order);
    m_history.clear();
    m_loadedOrderEmpty = false;
    emit loadStatusChanged();
    publish();
    // The scenes directory is now known: the available list and the labels follow from it.
    rescanDevice();
}

bool SceneOrderEditor::undo()
{
    if (readOnly() || !m_history.undo(m_state))
        return false;
    publish();
    return true;
}

bool SceneOrderEditor::redo()
{
    if (readOnly() || !m_history.redo(m_state))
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
    const QList<OrderRowsModel::Row> &rows = m_orderModel.rows();
    if (!mayWrite() || index < 0 || index >= rows.size() || rows.at(index).file.isEmpty())
        return;
    m_edits.open(m_orderModel.nameAt(index), rows.at(index).file, index);
}

void SceneOrderEditor::editAvailableScene(const QString &fileName)
{
    if (!mayWrite())
        return;
    m_edits.open(fileName, fileName, std::nullopt);
}

void SceneOrderEditor::confirmEdit(int requestId, const QString &name, const QString &text)
{
    if (!mayWrite()) {
        m_edits.cancel(requestId);
        return;
    }
    m_edits.confirm(requestId, name, text);
}

void SceneOrderEditor::cancelEdit(int requestId)
{
    m_edits.cancel(requestId);
}

bool SceneOrderEditor::takeOutEntries(const std::function<bool(const OrderEntry &)> &goes)
{
    const bool taken = recordEdit([&] {
        if (!m_state.workingOrder())
            return false;
        SceneOrder order = *m_state.workingOrder();
        const qsizetype before = order.size();
        order.removeIf(goes);
        if (order.size() == before)
            return false;
        m_state.restoreWorkingOrder(order);
        return true;
    });
    if (taken)
        publish();
    return taken;
}

void SceneOrderEditor::transferWritten(const QStringList &added, bool removed)
{
    deviceWritten();
    m_availableModel.markNew(added);
    if (removed) {
        m_history.clear();
        emit stateChanged();
    }
    rescanDevice();
}

void SceneOrderEditor::restoredFromBackup()
{
    deviceWritten();
    refreshSceneData();
}

bool SceneOrderEditor::isShown(const QString &file, std::optional<int> orderRow) const
{
    if (orderRow) {
        const QList<OrderRowsModel::Row> &rows = m_orderModel.rows();
        return *orderRow < rows.size() && rows.at(*orderRow).file == file;
    }
    return m_availableModel.files().contains(file);
}

} // namespace glimmercube
