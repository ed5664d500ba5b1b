#pragma once

#include "app/editor/device_session.h"
#include "app/editor/drop_queue.h"
#include "app/editor/order_rows_model.h"
#include "core/editor/scene_order_editor_history.h"
#include "core/editor/scene_order_editor_state.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace glimmercube {

class EditorAccess;
class JobRunner;

/// The order being edited on the device screen: the editor's state with its undo history, the
/// screen's gestures on it, and the rows model that shows it. Edits write nothing; the order
/// follows what the session reads (the first load, a refresh, a rescan that relabels rows and
/// keeps unsaved edits). A gesture that the access object does not allow now is ignored.
class OrderEditing : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each scene order editor has its own")

    Q_PROPERTY(glimmercube::OrderRowsModel *orderModel READ orderModel CONSTANT)
    /// Whether the last load of the order found no entries (the screen then shows no list box).
    Q_PROPERTY(bool loadedOrderEmpty READ loadedOrderEmpty NOTIFY loadedOrderEmptyChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY stateChanged)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY stateChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY stateChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY stateChanged)
    Q_PROPERTY(int pendingDeleteIndex READ pendingDeleteIndex NOTIFY stateChanged)
    Q_PROPERTY(int dropTargetIndex READ dropTargetIndex NOTIFY stateChanged)
    /// The display names the rows show, in order.
    Q_PROPERTY(QStringList workingOrder READ workingOrder NOTIFY stateChanged)

public:
    OrderEditing(DeviceSession &session, const EditorAccess &access, JobRunner &jobs,
                 QObject *parent = nullptr);

    OrderRowsModel *orderModel() { return &m_orderModel; }
    bool loadedOrderEmpty() const { return m_loadedOrderEmpty; }
    int rowCount() const { return m_state.rowCount(); }
    /// A rebuilt order is unsaved as a whole, even one with no rows.
    bool hasChanges() const { return m_state.hasChanges() || m_rebuiltUnsaved; }
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    /// -1 when no badge is armed (or the armed position names no row).
    int pendingDeleteIndex() const;
    /// -1 when no slot is hovered.
    int dropTargetIndex() const { return m_state.dropTargetIndex().value_or(-1); }
    QStringList workingOrder() const;
    const SceneOrderEditorState &state() const { return m_state; }
    /// Whether order row `row` still shows scene file `file`.
    bool rowShows(int row, const QString &file) const;

    /// A finished reorder drag: `newIndex` is the target before the row is taken out. The row's
    /// entry moves with all its rows.
    Q_INVOKABLE void onReorder(int oldIndex, int newIndex);
    /// Where a reorder drag of row `oldIndex` to `newIndex` lands (see
    /// SceneOrderEditorState::reorderBoundary); the drag opens its gap there.
    Q_INVOKABLE int reorderBoundary(int oldIndex, int newIndex) const
    {
        return m_state.reorderBoundary(oldIndex, newIndex);
    }
    /// Moves the entry of row `row` past the next entry up (`step` < 0) or down; returns the row
    /// that `row` shows afterwards, or -1 when nothing moved.
    Q_INVOKABLE int moveRow(int row, int step);
    /// The first row of the entry that row `row` shows, and how many rows that entry has.
    Q_INVOKABLE int entryFirstRow(int row) const { return m_state.entryRows(row).first; }
    Q_INVOKABLE int entryRowCount(int row) const { return m_state.entryRows(row).second; }
    /// A scene dropped into the slot above row `slot`.
    Q_INVOKABLE void dropIntoSlot(const QString &fileName, int slot);
    /// A scene dropped into the slot below the last row.
    Q_INVOKABLE void dropAtEnd(const QString &fileName);
    /// A scene inserted after row `row` (and after the other rows of its entry).
    Q_INVOKABLE void dropAfterRow(const QString &fileName, int row);
    /// A scene dropped onto row `row` at height `pointerY` of a row `rowHeight` high; a negative
    /// height means the row's box is unknown (the drop replaces).
    Q_INVOKABLE void dropOntoRow(const QString &fileName, int row, double pointerY,
                                 double rowHeight);
    /// What a scene let go now onto row `row` (as dropOntoRow takes it) would do, for the rows to
    /// show before the release: `action` "before", "after" or "replace" ("" when no drop is
    /// taken), and the rows `first` to `last` of the entry whose edge or place it takes.
    Q_INVOKABLE QVariantMap rowDropCue(int row, double pointerY, double rowHeight) const;
    Q_INVOKABLE void enterDropSlot(int slot);
    Q_INVOKABLE void leaveDropSlot();
    /// A tap on row `index`'s badge: arms it, or deletes it when it is armed already.
    Q_INVOKABLE void toggleOrDeleteAt(int index);
    /// Disarms the armed badge, if any (Escape in the order list).
    Q_INVOKABLE void clearPendingDelete();
    /// A tap on row `index`'s card outside its badge and pencil.
    Q_INVOKABLE void tapOnCard(int index);
    /// A tap-down anywhere in the view at scene position (x, y); the order box's rectangle in the
    /// same coordinates, or `boxShown` false when the box is not on screen.
    Q_INVOKABLE void tapDown(double x, double y, bool boxShown, double boxLeft, double boxTop,
                             double boxWidth, double boxHeight);
    /// Puts the saved order back; Undo takes the reset back as it does any edit. A rebuilt order
    /// is thrown away whole, back to the damaged show card, which Undo cannot take back: once it
    /// was edited, resetAsked is emitted instead and discardRebuilt() does it.
    Q_INVOKABLE void resetChanges();
    /// Throws the rebuilt order away with its edits, back to the damaged show card.
    Q_INVOKABLE void discardRebuilt();
    /// Takes back the last order edit (reorder, drop, replacement, deletion); false when none.
    Q_INVOKABLE bool undo();
    /// Applies the last undone order edit again; false when none.
    Q_INVOKABLE bool redo();

    /// Takes the entries that go with scene file `file` out of the working order, as an edit of
    /// its own; returns whether there were any.
    bool takeOutEntriesOf(const QString &file);
    /// Shows `order`, rebuilt from a damaged show card, as unsaved changes.
    void openRebuilt(const SceneOrder &order);
    /// The device now holds `written`, the working order when the save started: edits made
    /// while it was written stay unsaved, and so does the history that leads to them.
    void saved(const SceneOrder &written);
    /// Scene files were removed from the device: undo forgets its steps, which could bring back
    /// a row of a removed file.
    void filesRemoved();

signals:
    void stateChanged();
    void loadedOrderEmptyChanged();
    /// A drop put the rows `first` to `first + count - 1` into the order.
    void rowsDropped(int first, int count);
    /// The rebuilt order was thrown away (a reset or a refresh).
    void rebuiltDropped();
    /// A reset would throw away the rebuilt order and the `changes` - 1 edits made to it, which
    /// no undo brings back; discardRebuilt() is the answer that does it.
    void resetAsked(int changes);

private:
    void applyListed(const editorjobs::Listings &listings, DeviceSession::ReadKind kind);
    void applyOrder(const editorjobs::Listings &listings, DeviceSession::ReadKind kind);
    void resolveDrop(const QString &fileName, int index, bool replace,
                     DropQueue::Snap snap = DropQueue::Snap::Up);
    void setLoadedOrderEmpty(bool empty);
    void dropRebuilt();
    /// Shows the state in the rows model and tells the screen; looks up rows without extras.
    void publish();
    void lookUpMissingExtras();
    /// Applies one order edit to the state and records it for undo; returns what `edit` returned.
    template<typename Edit> bool recordEdit(Edit edit);

    DeviceSession &m_session;
    const EditorAccess &m_access;
    JobRunner &m_jobs;
    SceneOrderEditorState m_state;
    SceneOrderEditorHistory m_history;
    OrderRowsModel m_orderModel;
    bool m_loadedOrderEmpty = true;
    bool m_rebuiltUnsaved = false;
    // Files whose extras are being looked up after an edit brought them into the order.
    QSet<QString> m_scanningFiles;
    DropQueue m_drops;
};

} // namespace glimmercube
