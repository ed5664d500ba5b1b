#pragma once

#include "app/common/job_runner.h"
#include "app/editor/available_rows_model.h"
#include "app/editor/device_backup_flow.h"
#include "app/editor/device_files_watcher.h"
#include "app/editor/drop_queue.h"
#include "app/editor/editor_writes.h"
#include "app/editor/order_rows_model.h"
#include "app/editor/scene_edit_flow.h"
#include "app/editor/scene_transfer.h"
#include "app/editor/showcard_repair_flow.h"
#include "core/editor/scene_order_editor_history.h"
#include "core/editor/scene_order_editor_state.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace glimmercube {

class PackagedScenes;
namespace editorjobs {
struct Listings;
}

/// The scene order editor of one device. Holds the editor's state, forwards the screen's gestures
/// to it and publishes it as two list models. Every device read and write runs on a worker
/// thread; answers come back on the UI thread and are dropped when the editor has gone. While it
/// lives it watches the device's show card and scene files and reads them again when they change:
/// rows are relabelled and the available list follows, while unsaved edits of the order stay.
class SceneOrderEditor : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString devicePath READ devicePath WRITE setDevicePath NOTIFY devicePathChanged)
    Q_PROPERTY(glimmercube::OrderRowsModel *orderModel READ orderModel CONSTANT)
    Q_PROPERTY(glimmercube::AvailableRowsModel *availableModel READ availableModel CONSTANT)
    Q_PROPERTY(glimmercube::SceneTransfer *transfer READ transfer CONSTANT)
    Q_PROPERTY(glimmercube::DeviceBackupFlow *backup READ backup CONSTANT)
    Q_PROPERTY(LoadStatus orderStatus READ orderStatus NOTIFY loadStatusChanged)
    Q_PROPERTY(QString orderError READ orderError NOTIFY loadStatusChanged)
    Q_PROPERTY(LoadStatus availableStatus READ availableStatus NOTIFY loadStatusChanged)
    Q_PROPERTY(QString availableError READ availableError NOTIFY loadStatusChanged)
    Q_PROPERTY(bool loadedOrderEmpty READ loadedOrderEmpty NOTIFY loadStatusChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY stateChanged)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY stateChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY stateChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY stateChanged)
    Q_PROPERTY(int pendingDeleteIndex READ pendingDeleteIndex NOTIFY stateChanged)
    Q_PROPERTY(int dropTargetIndex READ dropTargetIndex NOTIFY stateChanged)
    Q_PROPERTY(QStringList workingOrder READ workingOrder NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    /// Set while nothing may change (the device is being ejected, or a backup is being restored
    /// onto it): every gesture, Save, Reset, undo and redo are ignored.
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly NOTIFY accessChanged)
    /// Cleared while the device cannot take a write (it is gone, or another device is at its
    /// path): Save, drops and text edits are ignored; the order may still be rearranged.
    Q_PROPERTY(bool writesAllowed READ writesAllowed WRITE setWritesAllowed NOTIFY accessChanged)
    /// The damaged show card's explanation and its rebuild.
    Q_PROPERTY(glimmercube::ShowcardRepairFlow *repair READ repair CONSTANT)

public:
    enum LoadStatus { Pending, Failed, Done };
    Q_ENUM(LoadStatus)
    /// What a notification tells; the screen picks its colours.
    enum NotificationKind { Success, Failure };
    Q_ENUM(NotificationKind)
    /// The user's answer when a save found the show card changed on the device.
    enum ConflictChoice { Overwrite, Reload, Cancel };
    Q_ENUM(ConflictChoice)

    /// An editor that asks the built-in packaged scene set.
    explicit SceneOrderEditor(QObject *parent = nullptr);
    /// An editor that asks `packaged` (tests give their own set).
    explicit SceneOrderEditor(std::shared_ptr<const PackagedScenes> packaged,
                              QObject *parent = nullptr);
    ~SceneOrderEditor() override;

    QString devicePath() const { return m_devicePath; }
    /// Sets the device and starts loading both lists; the path is set once per screen.
    void setDevicePath(const QString &devicePath);

    OrderRowsModel *orderModel() { return &m_orderModel; }
    AvailableRowsModel *availableModel() { return &m_availableModel; }
    /// Adding scene files and removing them.
    SceneTransfer *transfer() { return &m_transfer; }
    /// Backing the device up and restoring it.
    DeviceBackupFlow *backup() { return &m_backup; }
    LoadStatus orderStatus() const { return m_orderStatus; }
    QString orderError() const { return m_orderError; }
    LoadStatus availableStatus() const { return m_availableStatus; }
    QString availableError() const { return m_availableError; }
    /// Whether the last load of the order found no entries (the screen then shows no list box).
    bool loadedOrderEmpty() const { return m_loadedOrderEmpty; }
    int rowCount() const { return m_state.rowCount(); }
    /// A rebuilt order is unsaved as a whole, even one with no rows.
    bool hasChanges() const { return m_state.hasChanges() || m_repair.rebuilt().has_value(); }
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    /// -1 when no badge is armed (or the armed position names no row).
    int pendingDeleteIndex() const;
    /// -1 when no slot is hovered.
    int dropTargetIndex() const;
    /// The display names the rows show, in order.
    QStringList workingOrder() const;
    bool saving() const { return m_saving; }
    /// True while any device job of this editor runs; tests wait for it to fall.
    bool busy() const { return m_jobs.busy(); }
    ShowcardRepairFlow *repair() { return &m_repair; }

    bool readOnly() const { return m_readOnly || m_backup.restoring(); }
    void setReadOnly(bool readOnly);
    bool writesAllowed() const { return m_writesAllowed; }
    void setWritesAllowed(bool allowed);
    /// Whether an edit may go to the device now.
    bool mayWrite() const { return m_writesAllowed && !readOnly(); }

    const SceneOrderEditorState &state() const { return m_state; }

    /// A finished reorder drag: `newIndex` is the target before the row is taken out. The row's
    /// entry moves with all its rows.
    Q_INVOKABLE void onReorder(int oldIndex, int newIndex);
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

    /// Writes the working order into the show card; reports through `notificationRequested`, or
    /// asks through `saveConflict` when the show card changed on the device since it was loaded.
    Q_INVOKABLE void saveChanges();
    /// The answer to `saveConflict`: write anyway, read the device's order instead (unsaved edits
    /// are lost), or keep editing.
    Q_INVOKABLE void answerSaveConflict(glimmercube::SceneOrderEditor::ConflictChoice choice);
    Q_INVOKABLE void resetChanges();
    /// Takes back the last order edit (reorder, drop, replacement, deletion); false when none.
    Q_INVOKABLE bool undo();
    /// Applies the last undone order edit again; false when none.
    Q_INVOKABLE bool redo();
    /// Reads both lists from the device again; unsaved edits of the order are lost.
    Q_INVOKABLE void refreshSceneData();
    /// Reads the device again for what it shows (row labels, the available list) and keeps the
    /// working order, its marks and undo; a show card changed on the device replaces the order
    /// only while there are no unsaved edits. Runs after every text edit and device change.
    Q_INVOKABLE void rescanDevice();
    /// Takes the entries for which `goes` holds out of the working order, as an edit of its own;
    /// returns whether there were any.
    bool takeOutEntries(const std::function<bool(const OrderEntry &)> &goes);
    /// Scene files were written to the device (`added`, marked new from now on) or deleted from
    /// it (`removed`): the device is read again. After a removal undo forgets its steps, which
    /// could bring back a row of the removed file.
    void transferWritten(const QStringList &added, bool removed);
    /// A restore wrote to the device: both lists are read again, and unsaved edits of the order,
    /// which the restore has replaced, are dropped.
    void restoredFromBackup();
    /// The paths watched for changes; for tests.
    QStringList watchedPaths() const { return m_watcher.watchedPaths(); }

    /// The pencil of order row `index`: looks up its text, then asks for the edit dialog.
    Q_INVOKABLE void editOrderRow(int index);
    /// The edit mark of the available card for `fileName`.
    Q_INVOKABLE void editAvailableScene(const QString &fileName);
    /// The dialog of request `requestId` closed with Save.
    Q_INVOKABLE void confirmEdit(int requestId, const QString &name, const QString &text);
    /// The dialog of request `requestId` closed without a result.
    Q_INVOKABLE void cancelEdit(int requestId);

signals:
    void devicePathChanged();
    void loadStatusChanged();
    void stateChanged();
    void savingChanged();
    void busyChanged();
    void accessChanged();
    /// A transient notification; `durationMs` 0 means the default display time.
    void notificationRequested(const QString &text,
                               glimmercube::SceneOrderEditor::NotificationKind kind,
                               int durationMs);
    /// A save started by saveChanges has ended; `succeeded` is false when nothing was written.
    /// A save that asks through `saveConflict` ends with the answer.
    void saveFinished(bool succeeded);
    /// The show card on the device is no longer the one loaded; answer with answerSaveConflict.
    void saveConflict();
    /// A drop put the rows `first` to `first + count - 1` into the order.
    void rowsDropped(int first, int count);
    /// Opens the edit dialog with a starting name and text; the answer goes to confirmEdit or
    /// cancelEdit with the same id.
    void editDialogRequested(int requestId, const QString &name, const QString &text);
    /// A text edit was written and the device is being read again.
    void sceneEdited();
    /// A read of the device after an edit or a change on it has been applied.
    void rescanned();

private:
    enum class LoadKind { First, Refresh, Rescan };

    void load(bool refresh);
    void applyListings(editorjobs::Listings listings, LoadKind kind);
    void applyOrder(const editorjobs::Listings &listings, LoadKind kind);
    void resolveDrop(const QString &fileName, int index, bool replace,
                     DropQueue::Snap snap = DropQueue::Snap::Up);
    /// Saves unless the show card's bytes differ from `expected`.
    void startSave(const std::optional<QByteArray> &expected);
    /// Shows the order rebuilt from a damaged show card as unsaved changes.
    void openRebuilt(const SceneOrder &order, const QStringList &files);
    /// A write of this editor reached the device: reads begun before it may be stale.
    void deviceWritten() { ++m_deviceEpoch; }
    /// Shows the state in the rows model and tells the screen; looks up rows without extras.
    void publish();
    void lookUpMissingExtras();
    /// Applies one order edit to the state and records it for undo; returns what `edit` returned.
    template<typename Edit> bool recordEdit(Edit edit);
    void setSaving(bool saving);
    /// Whether the row of an edit flow still shows `file`.
    bool isShown(const QString &file, std::optional<int> orderRow) const;

    QString m_devicePath;
    std::shared_ptr<const PackagedScenes> m_packaged;
    SceneOrderEditorState m_state;
    SceneOrderEditorHistory m_history;
    OrderRowsModel m_orderModel;
    AvailableRowsModel m_availableModel;
    LoadStatus m_orderStatus = Pending;
    QString m_orderError;
    LoadStatus m_availableStatus = Pending;
    QString m_availableError;
    bool m_loadedOrderEmpty = true;
    bool m_saving = false;
    bool m_readOnly = false;
    bool m_writesAllowed = true;
    JobRunner m_jobs;
    EditorWrites m_writes;
    SceneEditFlow m_edits;
    SceneTransfer m_transfer;
    DeviceBackupFlow m_backup;
    ShowcardRepairFlow m_repair;
    DeviceFilesWatcher m_watcher;
    quint64 m_loadGeneration = 0;
    // Counts this editor's writes: a read begun before one may show the device as it was.
    quint64 m_deviceEpoch = 0;
    bool m_rescanning = false;
    bool m_rescanAgain = false;
    // The show card's bytes as the order on screen was read from it (or last written). Kept on
    // purpose, against the rule that nothing read from a device is cached: a save compares them
    // with the show card's bytes at that moment, so that a change made on the device meanwhile
    // (by another program or computer) is never overwritten blindly. Bytes, not times: FAT keeps
    // times to two seconds only.
    std::optional<QByteArray> m_loadedShowcard;
    // The show card's bytes a save found instead of those loaded: "Overwrite" writes over these
    // and no others.
    std::optional<QByteArray> m_conflictShowcard;
    // The scenes directory as last listed: entries name their files from it.
    QStringList m_files;
    // Files whose extras are being looked up after an edit brought them into the order.
    QSet<QString> m_scanningFiles;
    DropQueue m_drops;
};

} // namespace glimmercube
