#pragma once

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace glimmercube::testing {

/// What the desktop does around the app, done for the suites: the file dialog answered with a
/// list of files (no one can click in it here), and files dropped from a file manager, delivered
/// to the window as the platform delivers them; and keys typed into a window of the app's own,
/// which TestCase's key functions do not reach.
class DesktopStandIns : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The name filter the last file dialog was opened with.
    Q_PROPERTY(QString lastFilter READ lastFilter NOTIFY dialogAnswered)
    /// Where the last save dialog started: its folder and suggested file name.
    Q_PROPERTY(QString lastSuggestedPath READ lastSuggestedPath NOTIFY dialogAnswered)
    /// How many file dialogs were answered.
    Q_PROPERTY(int dialogsAnswered READ dialogsAnswered NOTIFY dialogAnswered)
    /// The local paths of the file URLs the app asked the desktop to open, in order.
    Q_PROPERTY(QStringList openedPaths READ openedPaths NOTIFY urlOpened)

public:
    static DesktopStandIns *create(QQmlEngine *, QJSEngine *);
    ~DesktopStandIns() override;

    QString lastFilter() const { return m_lastFilter; }
    QString lastSuggestedPath() const { return m_lastSuggestedPath; }
    int dialogsAnswered() const { return m_answered; }
    QStringList openedPaths() const { return m_openedPaths; }

    /// Every file dialog opened from now on closes at once with `paths` chosen (a dialog for one
    /// file takes the first; none is a cancel).
    Q_INVOKABLE void answerFileDialogsWith(const QStringList &paths);
    /// Every file URL the app opens through the desktop from now on is taken here and recorded
    /// in `openedPaths` instead of reaching a file manager.
    Q_INVOKABLE void recordOpenedUrls();
    /// Drops `paths` as a file manager does (a `text/uri-list` of file URLs) at (x, y) of `item`:
    /// the window gets the drag's enter, move and drop events. Returns whether the drop was
    /// accepted.
    Q_INVOKABLE bool dropFiles(QQuickItem *item, double x, double y, const QStringList &paths);
    /// Makes the window of `item` the active one and types `key` into it, as the keyboard does.
    Q_INVOKABLE void typeKey(QQuickItem *item, int key) const;
    /// Types `text` (Latin-1) into the window of `item` as typeKey does.
    Q_INVOKABLE void typeText(QQuickItem *item, const QString &text) const;
    /// Writes a scene object of about `bytes` bytes, told apart by `tag`, to `path`.
    Q_INVOKABLE bool writeScene(const QString &path, const QString &tag, int bytes) const;
    /// Sets the file's modification time `seconds` back.
    Q_INVOKABLE bool makeOlder(const QString &path, int seconds) const;
    /// A digest of every entry below `root`: equal digests are byte-identical trees.
    Q_INVOKABLE QString treeDigest(const QString &root) const;

signals:
    void dialogAnswered();
    void urlOpened();

private slots:
    // Qt's handler for the file URLs given to QDesktopServices::openUrl.
    void openUrl(const QUrl &url);

private:
    explicit DesktopStandIns(QObject *parent);

    QString m_lastFilter;
    QString m_lastSuggestedPath;
    int m_answered = 0;
    QStringList m_openedPaths;
};

} // namespace glimmercube::testing
