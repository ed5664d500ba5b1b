/*
 * Keeps a saved and a working order of entries, where one entry may show as several rows. Callers
 * speak in row numbers, while edits act on whole entries; m_rows links the two and is derived from
 * the working order, so workingOrderChanged() has to follow each change before a row is looked up
 * again. Marks are then either recomputed against the saved order (moves, undo, relinking) or set
 * on every row (drops, replacements, deletions). The armed row and the hovered slot are kept as
 * row numbers beside the orders.
 */
#include "core/editor/scene_order_editor_state.h"

#include <algorithm>

namespace glimmercube {

// Arming covers the whole entry: with rows of entries 0, 1, 1, 2 and row 1 pending, row 2 is armed
// too. A pending number past the last row arms nothing.
bool SceneOrderEditorState::isArmed(int index) const
{
    const int count = rowCount();
    if (!m_pendingDeleteIndex || *m_pendingDeleteIndex >= count || index < 0 || index >= count)
        return false;
    return m_rows.at(*m_pendingDeleteIndex).entry == m_rows.at(index).entry;
}

// Gives the first row of the entry and its number of rows. With rows of entries 0, 1, 1, 2, row 2
// gives {1, 2}; an index without a row comes back as a run of one.
std::pair<int, int> SceneOrderEditorState::entryRows(int index) const
{
    if (index < 0 || index >= rowCount())
        return {index, 1};
    // Rows stand in entry order, so an entry's rows are one run.
    const int entry = m_rows.at(index).entry;
    const auto byEntry = [](const OrderRowRef &row, int value) { return row.entry < value; };
    const auto first = std::lower_bound(m_rows.cbegin(), m_rows.cend(), entry, byEntry);
    const auto end = std::lower_bound(first, m_rows.cend(), entry + 1, byEntry);
    return {int(first - m_rows.cbegin()), int(end - first)};
}

// Turns a gap between rows into a position between entries. With rows of entries 0, 1, 1, 2, the
// gap above row 2 lies inside entry 1, so Up gives 1 and the other direction 2.
int SceneOrderEditorState::entryBoundary(int row, Snap snap) const
{
    const int count = rowCount();
    if (row <= 0 || count == 0)
        return 0;
    if (row >= count)
        return int(m_workingOrder->size());
    const int entry = m_rows.at(row).entry;
    if (row == entryRows(row).first)
        return entry;
    return snap == Snap::Up ? entry : entry + 1;
}

bool SceneOrderEditorState::loadFirst(const SceneOrder &loaded)
{
    // An order already being edited, even one begun by a drop before the load answered, is not
    // overwritten. An empty load stores nothing, so a later one can still be the first.
    if (loaded.isEmpty() || m_workingOrder)
        return false;
    m_savedOrder = loaded;
    m_workingOrder = loaded;
    workingOrderChanged();
    return true;
}

int SceneOrderEditorState::reorderBoundary(int oldIndex, int newIndex) const
{
    const int count = rowCount();
    if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count)
        return -1;
    const auto [first, rows] = entryRows(oldIndex);
    if ((newIndex >= first && newIndex <= first + rows) || newIndex == count)
        return newIndex;
    const auto [edge, span] = entryRows(newIndex);
    if (newIndex == edge)
        return newIndex;
    // A gap inside another entry goes to its nearer edge, the upper one on a tie. For an entry on
    // rows 3 to 5, gap 4 becomes 3 (1 against 2) and gap 5 becomes 6 (2 against 1).
    return newIndex - edge <= edge + span - newIndex ? edge : edge + span;
}

bool SceneOrderEditorState::onReorder(int oldIndex, int newIndex)
{
    const int boundary = reorderBoundary(oldIndex, newIndex);
    if (boundary < 0)
        return false;
    const auto [first, rows] = entryRows(oldIndex);
    // A gap within the entry's own run or at its edges moves nothing, yet the call still counts as
    // accepted.
    if (boundary < first || boundary > first + rows) {
        const int entry = m_rows.at(oldIndex).entry;
        const int target = entryBoundary(boundary, Snap::Up);
        // The target is counted with the entry still in place, and taking it out shifts what
        // follows. Entry 1 dropped before entry 4 therefore moves to 3, while entry 3 dropped
        // before entry 1 moves to 1.
        m_workingOrder->move(entry, target > entry ? target - 1 : target);
        workingOrderChanged();
    }
    recomputeChanges();
    return true;
}

// Only the sign of the step counts: the entry trades places with its neighbour. The answer is the
// new number of the same row within the entry, so with rows of entries 0, 1, 1, 2, moving row 2 up
// gives row 1.
std::optional<int> SceneOrderEditorState::moveEntryOfRow(int index, int step)
{
    if (index < 0 || index >= rowCount() || step == 0)
        return std::nullopt;
    const int entry = m_rows.at(index).entry;
    const int to = step < 0 ? entry - 1 : entry + 1;
    if (to < 0 || to >= int(m_workingOrder->size()))
        return std::nullopt;
    // Taken before the move, while the row numbers still describe the old order.
    const int offset = index - entryRows(index).first;
    m_workingOrder->move(entry, to);
    workingOrderChanged();
    recomputeChanges();
    const auto firstOfMoved = std::find_if(
        m_rows.cbegin(), m_rows.cend(), [to](const OrderRowRef &row) { return row.entry == to; });
    return int(firstOfMoved - m_rows.cbegin()) + offset;
}

int SceneOrderEditorState::insertDroppedEntry(const OrderEntry &entry, int index, Snap snap)
{
    if (!m_workingOrder)
        m_workingOrder.emplace();
    const int position = entryBoundary(std::clamp(index, 0, rowCount()), snap);
    m_workingOrder->insert(position, entry);
    workingOrderChanged();
    markEveryRow();
    // The insertion shifts the rows below it, so a pending number could now name another entry.
    m_pendingDeleteIndex.reset();
    const auto byEntry = [](const OrderRowRef &row, int value) { return row.entry < value; };
    return int(std::lower_bound(m_rows.cbegin(), m_rows.cend(), position, byEntry)
               - m_rows.cbegin());
}

void SceneOrderEditorState::replaceWithDroppedEntry(const OrderEntry &entry, int index)
{
    if (!m_workingOrder)
        m_workingOrder.emplace();
    // The whole entry behind the row is replaced, with all its rows; an index without a row
    // replaces nothing.
    if (index >= 0 && index < rowCount()) {
        (*m_workingOrder)[m_rows.at(index).entry] = entry;
        workingOrderChanged();
    }
    markEveryRow();
    m_pendingDeleteIndex.reset();
}

// The first tap arms and the second, on any row of the same entry, deletes the entry with all its
// rows. A tap on another entry moves the arming there. False means that nothing was armed,
// disarmed or deleted.
bool SceneOrderEditorState::toggleOrDeleteAt(int index)
{
    const bool namesRow = index >= 0 && index < rowCount();
    if (m_pendingDeleteIndex == index || (namesRow && isArmed(index))) {
        // An armed position can outlive its row (a reset or refresh may shorten the order);
        // tapping it then must not remove whatever else happens to be there.
        m_pendingDeleteIndex.reset();
        if (namesRow) {
            m_workingOrder->removeAt(m_rows.at(index).entry);
            workingOrderChanged();
            markEveryRow();
        }
        return true;
    }
    if (!namesRow)
        return false;
    m_pendingDeleteIndex = index;
    return true;
}

bool SceneOrderEditorState::clearPendingDelete()
{
    if (!m_pendingDeleteIndex)
        return false;
    m_pendingDeleteIndex.reset();
    return true;
}

// A tap on the armed entry itself leaves it armed, so that toggleOrDeleteAt() can still take it as
// the confirmation.
bool SceneOrderEditorState::tapOnCard(int index)
{
    if (!m_pendingDeleteIndex || *m_pendingDeleteIndex == index || isArmed(index))
        return false;
    return clearPendingDelete();
}

bool SceneOrderEditorState::tapDown(bool insideOrderList)
{
    if (!m_pendingDeleteIndex || insideOrderList)
        return false;
    return clearPendingDelete();
}

bool SceneOrderEditorState::enterDropSlot(int slot)
{
    if (slot < 0 || slot >= rowCount())
        return false;
    // The entry's first row stands for all its rows, so hovering from one to the next reports no
    // change.
    const int first = entryRows(slot).first;
    if (m_dropTargetIndex == first)
        return false;
    m_dropTargetIndex = first;
    return true;
}

bool SceneOrderEditorState::leaveDropSlot()
{
    if (!m_dropTargetIndex)
        return false;
    m_dropTargetIndex.reset();
    return true;
}

// Ends the hover only; the order itself changes in insertDroppedEntry() or
// replaceWithDroppedEntry().
bool SceneOrderEditorState::dropIntoSlot()
{
    return leaveDropSlot();
}

void SceneOrderEditorState::saveSucceeded()
{
    m_savedOrder = m_workingOrder;
    m_changedIndices.clear();
    m_hasChanges = false;
}

// True when the working order differs from what was written, as after an edit made during the
// save; the marks then show what is still unsaved.
bool SceneOrderEditorState::savedAs(const SceneOrder &written)
{
    if (m_workingOrder == written) {
        saveSucceeded();
        return false;
    }
    m_savedOrder = written;
    recomputeChanges();
    return true;
}

void SceneOrderEditorState::resetChanges()
{
    m_workingOrder = m_savedOrder;
    workingOrderChanged();
    m_changedIndices.clear();
    m_hasChanges = false;
}

void SceneOrderEditorState::refreshed(const SceneOrder &reloaded)
{
    m_savedOrder = reloaded;
    m_workingOrder = reloaded;
    workingOrderChanged();
    m_changedIndices.clear();
    m_hasChanges = false;
}

void SceneOrderEditorState::restoreWorkingOrder(const std::optional<SceneOrder> &order)
{
    m_workingOrder = order;
    workingOrderChanged();
    m_pendingDeleteIndex.reset();
    recomputeChanges();
}

bool SceneOrderEditorState::relink(const QStringList &files)
{
    bool changed = false;
    if (m_savedOrder)
        changed = relinkOrder(*m_savedOrder, files);
    // Both orders have to be relinked, whatever the first one answered: rows are compared by file,
    // so linking only one would mark rows nobody edited.
    if (m_workingOrder && relinkOrder(*m_workingOrder, files))
        changed = true;
    if (!changed)
        return false;
    workingOrderChanged();
    const bool hadChanges = m_hasChanges;
    recomputeChanges();
    // The comparison may find no difference where a drop had marked every row; relinking must not
    // make such unsaved changes look saved.
    m_hasChanges = m_hasChanges || hadChanges;
    return true;
}

void SceneOrderEditorState::workingOrderChanged()
{
    m_rows = m_workingOrder ? orderRows(*m_workingOrder) : QList<OrderRowRef>();
}

void SceneOrderEditorState::recomputeChanges()
{
    // A row is compared by what it stands for, its entry and its file, position by position; an
    // absent order compares as an empty one, so rows beyond the saved order are new.
    const SceneOrder saved = m_savedOrder.value_or(SceneOrder());
    const SceneOrder working = m_workingOrder.value_or(SceneOrder());
    const QList<OrderRowRef> savedRows = orderRows(saved);
    m_changedIndices.clear();
    const qsizetype shorter = std::min(savedRows.size(), m_rows.size());
    for (qsizetype p = 0; p < shorter; ++p) {
        const OrderRowRef &before = savedRows.at(p);
        const OrderRowRef &now = m_rows.at(p);
        if (before.file != now.file || saved.at(before.entry).value != working.at(now.entry).value)
            m_changedIndices.insert(int(p));
    }
    for (qsizetype p = savedRows.size(); p < m_rows.size(); ++p)
        m_changedIndices.insert(int(p));
    // Rows missing at the end leave no index to mark: three saved rows cut to the first two give
    // no changed index, and only the sizes tell.
    m_hasChanges = !m_changedIndices.empty() || savedRows.size() != m_rows.size();
}

// Marks without comparing, so even a drop that leaves the rows equal to the saved ones counts as a
// change until the next recomputeChanges(), save or reset.
void SceneOrderEditorState::markEveryRow()
{
    m_changedIndices.clear();
    const int count = rowCount();
    for (int p = 0; p < count; ++p)
        m_changedIndices.insert(m_changedIndices.end(), p);
    m_hasChanges = true;
}

} // namespace glimmercube
