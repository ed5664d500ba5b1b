#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <set>

namespace glimmercube {

/// The scene order editor's state: the order as last loaded or saved, the order being edited and
/// the marks the screen draws. A plain value: every operation is one whole update, touches no file
/// and needs no GUI. Positions are 0-based. No operation ever throws or reads outside a list; an
/// index that names no row leaves the state as documented on each operation.
class SceneOrderEditorState
{
public:
    /// The order as last loaded from or saved to the device; absent until the first non-empty load.
    const std::optional<QStringList> &savedOrder() const { return m_savedOrder; }
    /// The order being edited, one row per entry; absent until the first non-empty load.
    const std::optional<QStringList> &workingOrder() const { return m_workingOrder; }
    /// Positions of the working order whose rows are drawn as changed, ascending.
    const std::set<int> &changedIndices() const { return m_changedIndices; }
    /// Whether the row at `index` is drawn as changed.
    bool isChanged(int index) const { return m_changedIndices.count(index) > 0; }
    /// Whether unsaved changes exist (the screen then offers Save and Reset).
    bool hasChanges() const { return m_hasChanges; }
    /// The row whose badge is armed for deletion, if any. May name a position past the end after
    /// a reset or refresh shortened the order; no row is then drawn armed.
    std::optional<int> pendingDeleteIndex() const { return m_pendingDeleteIndex; }
    /// The drop slot (the strip above row i) a dragged scene hovers, if any.
    std::optional<int> dropTargetIndex() const { return m_dropTargetIndex; }
    /// Number of rows in the working order (0 while it is absent).
    int rowCount() const;

    /// Fills both orders with copies of `loaded` when it is non-empty and the working order is
    /// still absent; returns whether it did. Later loads never overwrite edits.
    bool loadFirst(const QStringList &loaded);

    /// Moves one row as a list view reports it: `newIndex` is the position before which the row
    /// goes, counted before the row is taken out (0..rowCount()). Recomputes the changed marks and
    /// has-changes against the saved order; leaves the armed badge and the hover slot. Returns
    /// false and changes nothing when `oldIndex` names no row or `newIndex` lies outside 0..rowCount().
    bool onReorder(int oldIndex, int newIndex);

    /// Inserts a dropped scene's resolved name at `index` clamped to 0..rowCount() (an absent
    /// working order becomes empty first); marks every row, sets has-changes and disarms. Never fails.
    void insertDroppedName(const QString &name, int index);

    /// Replaces the row at `index` with a dropped scene's resolved name; an index outside the
    /// order replaces nothing. Either way every row is marked, has-changes is set and the badge is
    /// disarmed (an absent working order becomes empty first). Never fails.
    void replaceWithDroppedName(const QString &name, int index);

    /// A tap on row `index`'s badge: deletes the row when it is the armed one (marking every
    /// remaining row, setting has-changes, disarming), otherwise arms it. Returns false and
    /// changes nothing when `index` names no row; an armed index that no longer names a row is
    /// only disarmed.
    bool toggleOrDeleteAt(int index);

    /// Disarms the badge; returns whether anything changed (false: no redraw is needed).
    bool clearPendingDelete();

    /// A tap on row `index`'s card (outside badge and pencil): disarms only when another row is
    /// armed. Returns whether anything changed.
    bool tapOnCard(int index);

    /// A tap-down anywhere in the view; `insideOrderList` tells whether it landed in the order
    /// list's box. Disarms unless it did; returns whether anything changed.
    bool tapDown(bool insideOrderList);

    /// A scene drag enters drop slot `slot` (0..rowCount()-1); returns whether the hover slot
    /// changed. A slot that names no row is ignored.
    bool enterDropSlot(int slot);
    /// A scene drag leaves a slot; returns whether the hover slot changed.
    bool leaveDropSlot();
    /// A scene is dropped into a slot: no slot stays lit. Returns whether anything changed.
    bool dropIntoSlot();

    /// The device now holds the working order: it becomes the saved order and the marks go.
    void saveSucceeded();
    /// Throws the edits away: the working order becomes a copy of the saved one, marks go.
    void resetChanges();
    /// The order was read from the device again: both orders become copies of it, marks go and
    /// unsaved edits are lost.
    void refreshed(const QStringList &reloaded);

    /// Makes `order` the working order (an undo or redo step) and recomputes the marks against the
    /// saved order as a reorder does; disarms the badge, whose row may have gone.
    void restoreWorkingOrder(const std::optional<QStringList> &order);

    bool operator==(const SceneOrderEditorState &other) const = default;

private:
    void recomputeChanges();
    void markEveryRow();

    std::optional<QStringList> m_savedOrder;
    std::optional<QStringList> m_workingOrder;
    std::set<int> m_changedIndices;
    bool m_hasChanges = false;
    std::optional<int> m_pendingDeleteIndex;
    std::optional<int> m_dropTargetIndex;
};

} // namespace glimmercube
