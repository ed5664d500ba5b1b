#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace glimmercube {

class EditorWrites;
class JobRunner;
class PackagedScenes;

/// The text edit of one scene, from the pencil to the write: looks up what the dialog starts
/// from, asks for the dialog, and writes what the user confirmed. The scene order editor owns it
/// and forwards the screen's calls.
class SceneEditFlow : public QObject
{
    Q_OBJECT

public:
    /// Whether the row an edit started from still shows the scene file `file` (`orderRow`: the
    /// order row, or none for an available card).
    using StillShown = std::function<bool(const QString &file, std::optional<int> orderRow)>;

    /// Reads through `jobs`; the confirmed edit is written through `writes`.
    SceneEditFlow(EditorWrites &writes, JobRunner &jobs,
                  std::shared_ptr<const PackagedScenes> packaged, StillShown stillShown,
                  QObject *parent = nullptr);

    void setDevicePath(const QString &devicePath) { m_devicePath = devicePath; }

    /// Looks up the starting name and text of the scene file `file`, shown as `scene` (an order
    /// row's display name, or an available card's file name), then asks for the dialog.
    void open(const QString &scene, const QString &file, std::optional<int> orderRow);
    /// The dialog of request `requestId` closed with Save.
    void confirm(int requestId, const QString &name, const QString &text);
    /// The dialog of request `requestId` closed without a result.
    void cancel(int requestId);

signals:
    void dialogRequested(int requestId, const QString &name, const QString &text);
    /// The edit was written to the device.
    void written();
    /// The edit could not be made; `text` is meant for the user.
    void failed(const QString &text);

private:
    struct PendingEdit
    {
        QString scene;
        QString file;
        QString name;
        QString text;
        bool fromOrder = false;
    };

    EditorWrites &m_writes;
    JobRunner &m_jobs;
    std::shared_ptr<const PackagedScenes> m_packaged;
    StillShown m_stillShown;
    QString m_devicePath;
    int m_nextRequestId = 1;
    QHash<int, PendingEdit> m_pending;
};

} // namespace glimmercube
