#include "app/editor/order_editing.h"

#include "app/common/job_runner.h"
#include "app/editor/editor_access.h"
#include "app/editor/editor_jobs.h"
#include "app/editor/pointer_geometry.h"
#include "core/editor/order_removal.h"

#include <tuple>
#include <utility>

namespace glimmercube {

OrderEditing::OrderEditing(DeviceSession &session, const EditorAccess &access, JobRunner &jobs,
                           QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_access(access)
    , m_jobs(jobs)
    , m_orderModel(this)
{
    connect(&session, &DeviceSession::listed, this, &OrderEditing::applyListed);
}

int OrderEditing::pendingDeleteIndex() const
{
    const std::optional<int> armed = m_state.pendingDeleteIndex();
    return armed && *armed < m_state.rowCount() ? *armed : -1;
}

QStringList OrderEditing::workingOrder() const
{
    QStringList names;
    const int count = m_orderModel.rowCount();
    names.reserve(count);
    for (int row = 0; row < count; ++row)
        names.append(m_orderModel.nameAt(row));
    return names;
}

bool OrderEditing::rowShows(int row, const QString &file) const
{
    const QList<OrderRowsModel::Row> &rows = m_orderModel.rows();
    return row >= 0 && row < rows.size() && rows.at(row).file == file;
}

void OrderEditing::applyListed(const editorjobs::Listings &listings, DeviceSession::ReadKind kind)
{
    if (listings.ordered)
        applyOrder(listings, kind);
    // The load read every file's extras anew; rows edited in while it ran may still lack theirs,
    // which publish() then looks up.
    m_orderModel.setExtras(listings.extras.order);
    m_scanningFiles.clear();
    publish();
}

void OrderEditing::applyOrder(const editorjobs::Listings &listings, DeviceSession::ReadKind kind)
{
    const SceneOrder &order = *listings.ordered;
    bool replaced = false;
    switch (kind) {
    case DeviceSession::ReadKind::First:
        replaced = !m_state.workingOrder();
        m_state.loadFirst(order);
        break;
    case DeviceSession::ReadKind::Refresh:
        replaced = true;
        m_state.refreshed(order);
        dropRebuilt();
        break;
    case DeviceSession::ReadKind::Rescan:
        // Rows follow the files; the entries and their order are the user's until saved. A show
        // card changed on the device is taken up only when no unsaved edit would be lost; a save
        // then asks before overwriting it.
        m_state.relink(m_session.files());
        m_history.relink(m_session.files());
        if (listings.showcard != m_session.shownShowcard() && !m_state.hasChanges()) {
            m_state.refreshed(order);
            replaced = true;
        }
        break;
    }
    if (replaced) {
        if (kind != DeviceSession::ReadKind::First)
            m_history.clear();
        m_session.setShownShowcard(listings.showcard);
        setLoadedOrderEmpty(order.isEmpty());
    }
}

void OrderEditing::setLoadedOrderEmpty(bool empty)
{
    if (std::exchange(m_loadedOrderEmpty, empty) != empty)
        emit loadedOrderEmptyChanged();
}

void OrderEditing::dropRebuilt()
{
    if (!std::exchange(m_rebuiltUnsaved, false))
        return;
    emit rebuiltDropped();
}

void OrderEditing::publish()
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
void OrderEditing::lookUpMissingExtras()
{
    QStringList files;
    for (const QString &file : m_orderModel.filesWithoutExtras()) {
        if (!m_scanningFiles.contains(file))
            files.append(file);
    }
    if (files.isEmpty() || m_session.devicePath().isEmpty())
        return;
    for (const QString &file : files)
        m_scanningFiles.insert(file);
    const quint64 generation = m_session.generation();
    m_jobs.run(
        this,
        [path = m_session.devicePath(), files, packaged = m_session.packagedScenes(),
         rebuilt = m_session.rebuiltLookup()] {
            return editorjobs::scanOrderExtras(path, files, *packaged, rebuilt);
        },
        [this, generation, files](QHash<QString, OrderRowsModel::Extras> extras) {
            // A load started since then reads every file again; its answer is the newer one.
            if (generation != m_session.generation())
                return;
            for (const QString &file : files)
                m_scanningFiles.remove(file);
            m_orderModel.mergeExtras(extras);
            emit stateChanged();
        });
}

template<typename Edit> bool OrderEditing::recordEdit(Edit edit)
{
    const SceneOrderEditorState before = m_state;
    const bool result = edit();
    m_history.record(before, m_state);
    return result;
}

void OrderEditing::onReorder(int oldIndex, int newIndex)
{
    if (!m_access.canReorder())
        return;
    if (recordEdit([&] { return m_state.onReorder(oldIndex, newIndex); }))
        publish();
}

int OrderEditing::moveRow(int row, int step)
{
    if (!m_access.canReorder())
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

void OrderEditing::dropIntoSlot(const QString &fileName, int slot)
{
    if (!m_access.canDrop())
        return;
    if (m_state.dropIntoSlot())
        emit stateChanged();
    resolveDrop(fileName, slot, false);
}

void OrderEditing::dropAtEnd(const QString &fileName)
{
    if (!m_access.canDrop())
        return;
    resolveDrop(fileName, m_state.rowCount(), false);
}

void OrderEditing::dropAfterRow(const QString &fileName, int row)
{
    if (!m_access.canDrop())
        return;
    resolveDrop(fileName, row + 1, false, DropQueue::Snap::Down);
}

namespace {

// A negative height stands for a row whose box is unknown.
RowDropAction dropActionAt(double pointerY, double rowHeight)
{
    return rowDropAction(rowHeight < 0 ? std::nullopt : std::optional<double>(pointerY), rowHeight);
}

} // namespace

QVariantMap OrderEditing::rowDropCue(int row, double pointerY, double rowHeight) const
{
    if (!m_access.canDrop() || row < 0 || row >= m_state.rowCount())
        return {{QStringLiteral("action"), QString()},
                {QStringLiteral("first"), -1},
                {QStringLiteral("last"), -1}};
    const RowDropAction action = dropActionAt(pointerY, rowHeight);
    // A drop lands on the entry's edges, never between its rows (see insertDroppedEntry), so the
    // cue stands at those edges too.
    const auto [first, count] = m_state.entryRows(row);
    const QString name = action == RowDropAction::InsertBefore ? QStringLiteral("before")
        : action == RowDropAction::InsertAfter                 ? QStringLiteral("after")
                                                               : QStringLiteral("replace");
    return {{QStringLiteral("action"), name},
            {QStringLiteral("first"), first},
            {QStringLiteral("last"), first + count - 1}};
}

void OrderEditing::dropOntoRow(const QString &fileName, int row, double pointerY, double rowHeight)
{
    if (!m_access.canDrop())
        return;
    const RowDropAction action = dropActionAt(pointerY, rowHeight);
    resolveDrop(fileName, rowDropIndex(action, row), action == RowDropAction::Replace,
                action == RowDropAction::InsertAfter ? DropQueue::Snap::Down : DropQueue::Snap::Up);
}

// A drop's entry is resolved on a worker, not at once: the files it names come from the scenes
// directory as it is now, and file work stays off the UI thread. The rows appear when the answer
// is back; DropQueue hands answers out in the order the drops were made, so quick successive
// drops land where each was aimed even when a later answer arrives first.
void OrderEditing::resolveDrop(const QString &fileName, int index, bool replace,
                               DropQueue::Snap snap)
{
    const quint64 id = m_drops.add(index, replace, snap);
    m_jobs.run(
        this,
        [path = m_session.devicePath(), fileName] { return editorjobs::dropEntry(path, fileName); },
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

void OrderEditing::enterDropSlot(int slot)
{
    if (m_state.enterDropSlot(slot))
        emit stateChanged();
}

void OrderEditing::leaveDropSlot()
{
    if (m_state.leaveDropSlot())
        emit stateChanged();
}

void OrderEditing::toggleOrDeleteAt(int index)
{
    if (!m_access.canReorder())
        return;
    if (recordEdit([&] { return m_state.toggleOrDeleteAt(index); }))
        publish();
}

void OrderEditing::clearPendingDelete()
{
    if (m_state.clearPendingDelete())
        publish();
}

void OrderEditing::tapOnCard(int index)
{
    if (!m_access.canReorder())
        return;
    if (m_state.tapOnCard(index))
        publish();
}

void OrderEditing::tapDown(double x, double y, bool boxShown, double boxLeft, double boxTop,
                           double boxWidth, double boxHeight)
{
    const bool inside = boxShown && tapInsideRect(x, y, boxLeft, boxTop, boxWidth, boxHeight);
    if (m_state.tapDown(inside))
        publish();
}

void OrderEditing::resetChanges()
{
    if (!m_access.canRevert() || !hasChanges())
        return;
    if (m_rebuiltUnsaved) {
        // The panel offers the same rebuild again, but not the edits made to it since.
        if (m_history.canUndo())
            emit resetAsked(m_history.undoSteps() + 1);
        else
            discardRebuilt();
        return;
    }
    // One step of the history like any edit, so that Undo brings the edits back.
    recordEdit([&] {
        m_state.resetChanges();
        return true;
    });
    publish();
}

void OrderEditing::discardRebuilt()
{
    if (!m_access.canRevert() || !m_rebuiltUnsaved)
        return;
    // Back to what the device holds: a damaged show card, which shows no order.
    m_state.resetChanges();
    m_history.clear();
    dropRebuilt();
    setLoadedOrderEmpty(true);
    publish();
}

bool OrderEditing::undo()
{
    if (!m_access.canRevert() || !m_history.undo(m_state))
        return false;
    publish();
    return true;
}

bool OrderEditing::redo()
{
    if (!m_access.canRevert() || !m_history.redo(m_state))
        return false;
    publish();
    return true;
}

bool OrderEditing::takeOutEntriesOf(const QString &file)
{
    const bool taken = recordEdit([&] {
        const std::optional<SceneOrder> kept = orderWithout(m_state, file);
        if (!kept)
            return false;
        m_state.restoreWorkingOrder(*kept);
        return true;
    });
    if (taken)
        publish();
    return taken;
}

void OrderEditing::openRebuilt(const SceneOrder &order)
{
    m_state.restoreWorkingOrder(order);
    m_history.clear();
    m_rebuiltUnsaved = true;
    setLoadedOrderEmpty(false);
    publish();
}

void OrderEditing::saved(const SceneOrder &written)
{
    m_rebuiltUnsaved = false;
    if (!m_state.savedAs(written))
        m_history.clear();
    publish();
}

void OrderEditing::filesRemoved()
{
    m_history.clear();
    emit stateChanged();
}

} // namespace glimmercube
