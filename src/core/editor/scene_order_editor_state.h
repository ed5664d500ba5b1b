#pragma once

#include "core/content/scene_order.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <set>

namespace glimmercube {

/// The scene order editor's state: the order as last loaded or saved, the order being edited and
/// the marks the screen draws. A plain value: every operation is one whole update, touches no file
/// and needs no GUI.
///
/// The orders hold show-card entries; the screen shows rows (`rows()`): one per file an entry
/// names, or one for an entry that names none. Positions given to and answered by the operations
/// are rows, 0-based. An entry's rows stand together and act as one: a move takes all of them, a
/// deletion removes the entry, a drop never lands between them. No operation ever throws or reads
/// outside a list; an index that names no row leaves the state as documented on each operation.
class SceneOrderEditorState
{
public:
    /// Which way a drop between two rows of one entry goes: to the entry's first row, or past its
    /// last.
    enum class Snap { Up, Down };

    /// The order as last loaded from or saved to the device; absent until the first non-empty load.
    const std::optional<SceneOrder> &savedOrder() const { return m_savedOrder; }
    /// The order being edited; absent until the first non-empty load.
    const std::optional<SceneOrder> &workingOrder() const { return m_workingOrder; }
    /// The rows of the working order, in order.
    const QList<OrderRowRef> &rows() const { return m_rows; }
    /// Rows drawn as changed, ascending.
    const std::set<int> &changedIndices() const { return m_changedIndices; }
    /// Whether row `index` is drawn as changed.
    bool isChanged(int index) const { return m_changedIndices.count(index) > 0; }
    /// Whether unsaved changes exist (the screen then offers Save and Reset).
    bool hasChanges() const { return m_hasChanges; }
    /// The row whose badge is armed for deletion, if any. May name a position past the end after
    /// a reset or refresh shortened the order; no row is then drawn armed.
    std::optional<int> pendingDeleteIndex() const { return m_pendingDeleteIndex; }
    /// Whether row `index` is drawn armed: it shows the entry the armed row shows.
    bool isArmed(int index) const;
    /// The drop slot (the strip above row i) a dragged scene hovers, if any: always the first row
    /// of an entry.
    std::optional<int> dropTargetIndex() const { return m_dropTargetIndex; }
    /// Number of rows (0 while the working order is absent).
    int rowCount() const { return int(m_rows.size()); }
    /// The first row of the entry row `index` shows and how many rows it has; {index, 1} for an
    /// index that names no row.
    std::pair<int, int> entryRows(int index) const;

    /// Fills both orders with copies of `loaded` when it has entries and the working order is
    /// still absent; returns whether it did. Later loads never overwrite edits.
    bool loadFirst(const SceneOrder &loaded);

    /// Moves the entry of row `oldIndex` as a list view reports a row move: `newIndex` is the
    /// position before which it goes, counted before it is taken out (0..rowCount()). A position
    /// between the rows of another entry goes to that entry's nearer edge (its first row on a
    /// tie); one within the moved entry's own rows leaves it where it is. Recomputes the changed
    /// marks and has-changes against the saved order; leaves the armed badge and the hover slot.
    /// Returns false and changes nothing when `oldIndex` names no row or `newIndex` lies outside
    /// 0..rowCount().
    bool onReorder(int oldIndex, int newIndex);

    /// Where a reorder of row `oldIndex`'s entry to `newIndex` (as onReorder takes it) lands, as a
    /// row boundary counted before the move: `newIndex` moved out of the inside of another entry
    /// to that entry's nearer edge (its first row on a tie), else `newIndex` itself; a boundary
    /// within the moved entry's own rows leaves it where it is. -1 when onReorder would refuse.
    int reorderBoundary(int oldIndex, int newIndex) const;

    /// Moves the entry of row `index` past the next entry above (`step` < 0) or below (`step` > 0)
    /// it, as Ctrl+Up and Ctrl+Down do. Returns the row that `index` shows afterwards; nothing
    /// (and no change) when `index` names no row or the entry stands at that end already.
    std::optional<int> moveEntryOfRow(int index, int step);

    /// Inserts a dropped scene's entry before row `index`, clamped to 0..rowCount() (an absent
    /// working order becomes empty first); a position between the rows of one entry goes to its
    /// edge by `snap`. Marks every row, sets has-changes and disarms. Returns the first row of the
    /// new entry. Never fails.
    int insertDroppedEntry(const OrderEntry &entry, int index, Snap snap = Snap::Up);

    /// Replaces the entry of row `index` with a dropped scene's entry; an index outside the order
    /// replaces nothing. Either way every row is marked, has-changes is set and the badge is
    /// disarmed (an absent working order becomes empty first). Never fails.
    void replaceWithDroppedEntry(const OrderEntry &entry, int index);

    /// A tap on row `index`'s badge: deletes the entry of the armed row when `index` shows it
    /// (marking every remaining row, setting has-changes, disarming), otherwise arms it. Returns
    /// false and changes nothing when `index` names no row; an armed index that no longer names a
    /// row is only disarmed.
    bool toggleOrDeleteAt(int index);

    /// Disarms the badge; returns whether anything changed (false: no redraw is needed).
    bool clearPendingDelete();

    /// A tap on row `index`'s card (outside badge and pencil): disarms only when another entry is
    /// armed. Returns whether anything changed.
    bool tapOnCard(int index);

    /// A tap-down anywhere in the view; `insideOrderList` tells whether it landed in the order
    /// list's box. Disarms unless it did; returns whether anything changed.
    bool tapDown(bool insideOrderList);

    /// A scene drag enters drop slot `slot` (0..rowCount()-1); the slot lit is the one above the
    /// first row of `slot`'s entry, where the drop lands. Returns whether the hover slot changed.
    /// A slot that names no row is ignored.
    bool enterDropSlot(int slot);
    /// A scene drag leaves a slot; returns whether the hover slot changed.
    bool leaveDropSlot();
    /// A scene is dropped into a slot: no slot stays lit. Returns whether anything changed.
    bool dropIntoSlot();

    /// The device now holds the working order: it becomes the saved order and the marks go.
    void saveSucceeded();
    /// The device now holds `written`, an earlier working order (edits that landed while it was
    /// written are not on the device): it becomes the saved order and the marks are recomputed
    /// against it. Returns whether the working order still differs from it.
    bool savedAs(const SceneOrder &written);
    /// Throws the edits away: the working order becomes a copy of the saved one, marks go.
    void resetChanges();
    /// The order was read from the device again: both orders become copies of it, marks go and
    /// unsaved edits are lost.
    void refreshed(const SceneOrder &reloaded);

    /// Makes `order` the working order (an undo or redo step) and recomputes the marks against the
    /// saved order as a reorder does; disarms the badge, whose row may have gone.
    void restoreWorkingOrder(const std::optional<SceneOrder> &order);

    /// The scenes directory now lists `files`: every entry of both orders names its files anew,
    /// so rows come and go with the files while the entries and their order stay. Recomputes the
    /// marks when rows changed; unsaved changes stay unsaved. Returns whether any row changed.
    bool relink(const QStringList &files);

    bool operator==(const SceneOrderEditorState &other) const = default;

private:
    void workingOrderChanged();
    void recomputeChanges();
    void markEveryRow();
    // The entry boundary (0..entries) at row boundary `row` (0..rowCount()), moved to an edge
    // of the entry it falls inside by `snap`.
    int entryBoundary(int row, Snap snap) const;

    std::optional<SceneOrder> m_savedOrder;
    std::optional<SceneOrder> m_workingOrder;
    QList<OrderRowRef> m_rows;
    std::set<int> m_changedIndices;
    bool m_hasChanges = false;
    std::optional<int> m_pendingDeleteIndex;
    std::optional<int> m_dropTargetIndex;
};

} // namespace glimmercube
