#pragma once

#include "core/transfer/add_scenes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace glimmercube {

class EditorWrites;
class JobRunner;
class SceneOrderEditor;

/// Scene files onto and off the editor's device: adds files from the computer (asking about
/// collisions), removes a scene after the user confirmed, and sweeps what a killed write left when
/// the device is opened. The decisions are the core's; this schedules them on workers, asks the
/// screen the questions and tells the outcomes. Its writes start in the editor's EditorWrites,
/// whose device check runs before each of them.
class SceneTransfer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each scene order editor has its own")
    /// The device as its tile names it, for the messages.
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged)
    /// True from an add or a removal until its outcome is told; a second one waits for it.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    enum Choice { Replace, KeepBoth, Skip };
    Q_ENUM(Choice)

    SceneTransfer(SceneOrderEditor &editor, EditorWrites &writes, JobRunner &jobs,
                  QObject *parent = nullptr);

    QString deviceName() const { return m_deviceName; }
    void setDeviceName(const QString &name);
    bool busy() const { return m_busy; }

    /// The device the editor opened; sweeps the temporary files a killed write left on it.
    void setDevicePath(const QString &devicePath);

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
    void deviceNameChanged();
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
    /// Files were written to or deleted from the device.
    void deviceChanged();
    /// An outcome to tell; `failed` when not everything asked for was done.
    void outcome(const QString &text, bool failed);

private:
    void setBusy(bool busy);
    void askNextCollision();
    void writePlan();
    void tellAdded(const AddResult &result);
    void deleteFile(const QString &file);
    /// The rows of the working order that go with scene file `file`: their entry names no other.
    int rowsShowingOnly(const QString &file) const;
    /// The unsaved changes a save writes besides taking out the rows of `file`: the names of the
    /// changed rows, and of the entries deleted (" (deleted)"). Empty when there are none.
    QStringList otherUnsavedChanges(const QString &file) const;

    SceneOrderEditor &m_editor;
    EditorWrites &m_writes;
    JobRunner &m_jobs;
    QString m_devicePath;
    QString m_deviceName;
    bool m_busy = false;
    std::optional<AddPlan> m_plan;
    CollisionChoices m_choices;
    QList<qsizetype> m_unanswered;
};

} // namespace glimmercube
