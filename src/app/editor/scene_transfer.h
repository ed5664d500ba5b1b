#pragma once

#include "core/transfer/add_scenes.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace glimmercube {

class DeviceSession;
class EditorAccess;
class JobRunner;
class OrderEditing;
class OrderSaver;
class WritePath;

/// Scene files onto and off the screen's device: adds files from the computer (asking about
/// collisions) and removes a scene after the user confirmed.
/// The decisions are the core's; this schedules them on workers, asks the screen the questions
/// and tells the outcomes. Its writes go the screen's write path.
class SceneTransfer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each scene order editor has its own")
    /// True from an add or a removal until its outcome is told; a second one waits for it.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    enum Choice { Replace, KeepBoth, Skip };
    Q_ENUM(Choice)

    SceneTransfer(DeviceSession &session, OrderEditing &order, OrderSaver &saver, WritePath &writes,
                  const EditorAccess &access, JobRunner &jobs, QObject *parent = nullptr);

    /// The device as its tile names it, for the messages.
    void setDeviceName(const QString &name) { m_deviceName = name; }
    bool busy() const { return m_busy; }

    /// Adds the files at `paths` (chosen in the file dialog).
    Q_INVOKABLE void addFiles(const QStringList &paths);
    /// Adds the local files among `urls` (dropped from a file manager); returns whether there was
    /// any.
    Q_INVOKABLE bool addUrls(const QList<QUrl> &urls);
    /// The answer to `collisionAsked`: for that file, or for it and every later one.
    Q_INVOKABLE void answerCollision(glimmercube::SceneTransfer::Choice choice, bool forAll);
    /// The collision question was dismissed: nothing of the batch is written.
    Q_INVOKABLE void cancelAdd();

    /// Looks up what removing scene file `file` means, then asks through `removalAsked`.
    Q_INVOKABLE void askRemoval(const QString &file);
    /// The user confirmed removing `file`: the order is saved without the rows that show only it
    /// when it must be, and the file is deleted after.
    Q_INVOKABLE void confirmRemoval(const QString &file);

signals:
    void busyChanged();
    /// `file` collides with `collidesWith` on the device: Replace (possible when `canReplace`),
    /// Keep both (as `keepBothName`) or Skip. `remaining` counts the collisions still to answer,
    /// this one included.
    void collisionAsked(const QString &file, const QStringList &collidesWith,
                        const QString &keepBothName, bool canReplace, int remaining);
    /// Asks to confirm removing `file` of `size` bytes. `orderRows` rows of the order on screen
    /// show only it; `savesOrder` tells whether confirming saves the order, and `otherChanges`
    /// names the rows of other unsaved changes that this save writes too.
    void removalAsked(const QString &file, qint64 size, int orderRows, bool savesOrder,
                      const QStringList &otherChanges);
    /// An outcome to tell; `failed` when not everything asked for was done.
    void outcome(const QString &text, bool failed);

private:
    void setBusy(bool busy);
    void askNextCollision();
    void writePlan();
    void tellAdded(const AddResult &result);
    void deleteFile(const QString &file);

    DeviceSession &m_session;
    OrderEditing &m_order;
    OrderSaver &m_saver;
    WritePath &m_writes;
    const EditorAccess &m_access;
    JobRunner &m_jobs;
    QString m_deviceName;
    /// The files whose removal was last asked about and saves the order first, as the question
    /// told.
    QSet<QString> m_removalSavesOrder;
    bool m_busy = false;
    std::optional<AddPlan> m_plan;
    CollisionChoices m_choices;
    QList<qsizetype> m_unanswered;
};

} // namespace glimmercube
