#pragma once

#include "core/scenes/scene_edit.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace glimmercube {

class DeviceSession;
class EditorAccess;
class JobRunner;
class OrderEditing;
class WritePath;

/// The text edit of one scene, from the pencil to the write: looks up what the dialog starts
/// from (the file the pencil writes, as the device holds it), asks for the dialog, writes what
/// the user confirmed, and takes a written edit back once when asked. The screen reaches it as
/// the editor's `edits`.
class SceneEditFlow : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    SceneEditFlow(DeviceSession &session, OrderEditing &order, WritePath &writes,
                  const EditorAccess &access, JobRunner &jobs, QObject *parent = nullptr);

    /// The pencil of order row `index`: looks up its text, then asks for the edit dialog.
    Q_INVOKABLE void editOrderRow(int index);
    /// The edit mark of the available card for `fileName`.
    Q_INVOKABLE void editAvailableScene(const QString &fileName);
    /// The dialog of request `requestId` closed with Save.
    Q_INVOKABLE void confirm(int requestId, const QString &name, const QString &text);
    /// The dialog of request `requestId` closed without a result.
    Q_INVOKABLE void cancel(int requestId);
    /// Writes back what the scene file of the written edit `editId` held before it, once, and
    /// only while the file still holds what the edit wrote on the device the screen opened.
    Q_INVOKABLE void undo(int editId);

signals:
    /// Opens the edit dialog with a starting name and text; the answer goes to confirm or cancel
    /// with the same id.
    void dialogRequested(int requestId, const QString &name, const QString &text);
    /// A text edit was written and the device is being read again; undo(`editId`) takes it
    /// back. `text` is meant for the user.
    void written(int editId, const QString &text);
    /// A written edit was taken back; `text` is meant for the user.
    void undone(const QString &text);
    /// The edit could not be made; `text` is meant for the user.
    void failed(const QString &text);

private:
    struct PendingEdit
    {
        QString scene;
        QString file;
        EditStart start;
        bool fromOrder = false;
    };

    struct WrittenEdit
    {
        QString sceneName;
        SceneRewrite rewrite;
    };

    /// Looks up the starting name and text of the scene file `file`, shown as `scene` (an order
    /// row's display name, or an available card's file name), then asks for the dialog.
    void open(const QString &scene, const QString &file, std::optional<int> orderRow);
    /// Whether the row an edit started from still shows `file`.
    bool stillShown(const QString &file, std::optional<int> orderRow) const;

    DeviceSession &m_session;
    OrderEditing &m_order;
    WritePath &m_writes;
    const EditorAccess &m_access;
    JobRunner &m_jobs;
    int m_nextRequestId = 1;
    QHash<int, PendingEdit> m_pending;
    int m_nextEditId = 1;
    QHash<int, WrittenEdit> m_written;
};

} // namespace glimmercube
