#pragma once

#include "core/files/json_file.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace glimmercube {

class DeviceSession;
class EditorAccess;
class OrderEditing;
class WritePath;
namespace editorjobs {
struct Listings;
}

/// A damaged show card, from the editor's panel to the rebuilt order: tells why the show card
/// cannot be read, keeps the damaged file beside it and recovers what it can, asks for the scenes
/// folder when none can be told, and hands the rebuilt order to the order editing as unsaved
/// changes. Nothing but the kept copy is written until the order is saved, which writes the
/// rebuilt show card whole. The scene order editor owns it; the screen reaches it as the
/// editor's `repair`.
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
    };

    ShowcardRepairFlow(WritePath &writes, DeviceSession &session, OrderEditing &order,
                       const EditorAccess &access, QObject *parent = nullptr);

    QString damage() const { return m_damage; }
    bool rebuildable() const { return m_rebuildable; }
    bool rebuilding() const { return m_rebuilding; }
    QString keptCopy() const;
    const std::optional<Rebuilt> &rebuilt() const { return m_rebuilt; }
    /// The rebuilt order was saved or thrown away.
    void clearRebuilt();

    /// "Rebuild scene order…": keeps the damaged file and opens the rebuilt order, or asks for
    /// the scenes folder through `scenesDirectoryRequested`.
    Q_INVOKABLE void rebuild();
    /// Rebuilds with the scenes folder `scenes` that the user chose.
    Q_INVOKABLE void rebuildWith(const QString &scenes);

signals:
    void changed();
    /// No scenes folder can be told: the user is to pick one of `candidates` (the drive root's
    /// folders) and answer through rebuildWith.
    void scenesDirectoryRequested(const QStringList &candidates);
    /// The rebuild failed; `text` is meant for the user.
    void failed(const QString &text);

private:
    void start(const std::optional<QString> &scenes);
    /// What a read of the device told of its show card.
    void applyListed(const editorjobs::Listings &listings);
    void setRebuilding(bool rebuilding);

    WritePath &m_writes;
    DeviceSession &m_session;
    OrderEditing &m_order;
    const EditorAccess &m_access;
    QString m_damage;
    bool m_rebuildable = false;
    bool m_rebuilding = false;
    std::optional<Rebuilt> m_rebuilt;
};

} // namespace glimmercube
