#pragma once

#include "app/editor/editor_writes.h"
#include "core/content/scene_order.h"
#include "core/content/showcard.h"
#include "core/files/json_file.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace glimmercube {

namespace editorjobs {
struct SaveAnswer;
}

/// A damaged show card, from the editor's panel to the rebuilt order: tells why the show card
/// cannot be read, keeps the damaged file beside it and recovers what it can, asks for the scenes
/// folder when none can be told, and hands the rebuilt order to the editor as unsaved changes.
/// Nothing but the kept copy is written until the editor saves the order through `saveJob`. The
/// scene order editor owns it; the screen reaches it as the editor's `repair`.
class ShowcardRepairFlow : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

    /// Why the show card cannot be read, in words for people; empty when it can or there is none.
    Q_PROPERTY(QString damage READ damage NOTIFY changed)
    /// Whether the show card's bytes could be read, so that an order can be rebuilt from them.
    Q_PROPERTY(bool rebuildable READ rebuildable NOTIFY changed)
    Q_PROPERTY(bool rebuilding READ rebuilding NOTIFY changed)
    /// The file name the damaged show card was kept under while its rebuilt order is unsaved.
    Q_PROPERTY(QString keptCopy READ keptCopy NOTIFY changed)

public:
    /// A rebuilt show card waiting for its Save.
    struct Rebuilt
    {
        /// The rebuilt show card; its order is replaced by the order the user saves.
        Json showcard;
        /// The damaged show card's bytes: a save writes only while the device still holds them.
        QByteArray damagedBytes;
        QString keptCopy;
        /// What the device's scans take for its show card until the Save.
        ShowcardLookup lookup;
    };

    /// Opens `order`, whose entries name files of the listing `files`, as unsaved changes.
    using OpenOrder = std::function<void(const SceneOrder &order, const QStringList &files)>;

    ShowcardRepairFlow(EditorWrites &writes, OpenOrder openOrder, QObject *parent = nullptr);

    void setDevicePath(const QString &devicePath) { m_devicePath = devicePath; }

    QString damage() const { return m_damage; }
    bool rebuildable() const { return m_rebuildable; }
    bool rebuilding() const { return m_rebuilding; }
    QString keptCopy() const;
    const std::optional<Rebuilt> &rebuilt() const { return m_rebuilt; }
    /// The rebuilt show card's lookup, for the scans of the device while it waits for its Save.
    std::optional<ShowcardLookup> lookup() const;

    /// What the last read of the device told of its show card.
    void setDamage(const QString &damage, bool rebuildable);
    /// The rebuilt order was saved or thrown away.
    void clearRebuilt();

    /// "Rebuild scene order…": keeps the damaged file and opens the rebuilt order, or asks for
    /// the scenes folder through `scenesDirectoryRequested`.
    Q_INVOKABLE void rebuild();
    /// Rebuilds with the scenes folder `scenes` that the user chose.
    Q_INVOKABLE void rebuildWith(const QString &scenes);

    /// Writes `showcard` with the entries of `order` in place of the damaged show card whose bytes
    /// are `damagedBytes`, unless the device is no longer the one opened; runs on a worker.
    static editorjobs::SaveAnswer saveJob(const QString &devicePath, Json showcard,
                                          const QByteArray &damagedBytes, const SceneOrder &order,
                                          const EditorWrites::DeviceCheck &deviceCheck);

signals:
    void changed();
    /// No scenes folder can be told: the user is to pick one of `candidates` (the drive root's
    /// folders) and answer through rebuildWith.
    void scenesDirectoryRequested(const QStringList &candidates);
    /// The rebuild failed; `text` is meant for the user.
    void failed(const QString &text);

private:
    void start(const std::optional<QString> &scenes);

    EditorWrites &m_writes;
    OpenOrder m_openOrder;
    QString m_devicePath;
    QString m_damage;
    bool m_rebuildable = false;
    bool m_rebuilding = false;
    std::optional<Rebuilt> m_rebuilt;
};

} // namespace glimmercube
