#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace glimmercube {

class DeviceSession;
class EditorAccess;
class OrderEditing;
class ShowcardRepairFlow;
class WritePath;

/// Saving the order being edited into the device's show card, and the question a save asks when
/// the show card changed on the device since it was read: write anyway, take the device's order,
/// or keep editing. A rebuilt show card waiting for its Save replaces the damaged one whole.
class OrderSaver : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each scene order editor has its own")

    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    /// The user's answer when a save found the show card changed on the device.
    enum ConflictChoice { Overwrite, Reload, Cancel };
    Q_ENUM(ConflictChoice)

    OrderSaver(OrderEditing &order, DeviceSession &session, ShowcardRepairFlow &repair,
               WritePath &writes, const EditorAccess &access, QObject *parent = nullptr);

    bool saving() const { return m_saving; }

    /// Writes the working order into the show card; tells the outcome through `outcome`, or asks
    /// through `saveConflict` when the show card changed on the device since it was loaded.
    Q_INVOKABLE void saveChanges();
    /// The answer to `saveConflict`: write anyway, read the device's order instead (unsaved edits
    /// are lost), or keep editing.
    Q_INVOKABLE void answerSaveConflict(glimmercube::OrderSaver::ConflictChoice choice);

signals:
    void savingChanged();
    /// A save started by saveChanges has ended; `succeeded` is false when nothing was written.
    /// A save that asks through `saveConflict` ends with the answer.
    void saveFinished(bool succeeded);
    /// The show card on the device is no longer the one loaded; answer with answerSaveConflict.
    void saveConflict();
    /// An outcome to tell; `failed` when nothing was written.
    void outcome(const QString &text, bool failed);

private:
    /// Saves unless the show card's bytes differ from `expected`.
    void startSave(const std::optional<QByteArray> &expected);
    void setSaving(bool saving);

    OrderEditing &m_order;
    DeviceSession &m_session;
    ShowcardRepairFlow &m_repair;
    WritePath &m_writes;
    const EditorAccess &m_access;
    bool m_saving = false;
    // The show card's bytes a save found instead of those loaded: "Overwrite" writes over these
    // and no others.
    std::optional<QByteArray> m_conflictShowcard;
};

} // namespace glimmercube
