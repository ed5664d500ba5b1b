/*
 * Plays the desktop's part inside the test process: a function answers file dialogs, a URL handler
 * catches file URLs, and synthetic events carry drops and keys to an item's window. The dialog and
 * URL hooks are static registrations that lead back to this object, so its destructor takes both
 * away. What they catch is stored before the matching signal is emitted, so QML bindings that
 * re-read the properties get the new values. The remaining methods prepare files and digest trees
 * for comparison.
 */
#include "desktop_stand_ins.h"

#include "app/common/file_dialogs.h"
#include "shared/files.h"
#include "shared/scene_fixtures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

namespace glimmercube::testing {

DesktopStandIns *DesktopStandIns::create(QQmlEngine *, QJSEngine *)
{
    return new DesktopStandIns(nullptr);
}

DesktopStandIns::DesktopStandIns(QObject *parent)
    : QObject(parent)
{
}

DesktopStandIns::~DesktopStandIns()
{
    // The installed function captures `this`, so a dialog answered after destruction would write
    // into a dead object.
    FileDialogs::setStandIn({});
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void DesktopStandIns::recordOpenedUrls()
{
    m_openedPaths.clear();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
}

void DesktopStandIns::openUrl(const QUrl &url)
{
    m_openedPaths.append(url.toLocalFile());
    emit urlOpened();
}

void DesktopStandIns::answerFileDialogsWith(const QStringList &paths)
{
    // `paths` is captured by value, because dialogs open after this call has returned and its
    // argument may be gone.
    FileDialogs::setStandIn([this, paths](const FileDialogs::Request &request) {
        m_lastFilter = request.nameFilter;
        m_lastSuggestedPath = request.suggestedPath;
        ++m_answered;
        emit dialogAnswered();
        return paths;
    });
}

bool DesktopStandIns::dropFiles(QQuickItem *item, double x, double y, const QStringList &paths)
{
    if (!item || !item->window())
        return false;
    QQuickWindow *window = item->window();
    // The events need window coordinates: for an unscaled item at (100, 50) in the scene, (5, 5)
    // becomes (105, 55).
    const QPointF at = item->mapToScene(QPointF(x, y));
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // The events only point at this data. A stack object is enough because sendEvent returns after
    // delivery.
    QMimeData data;
    data.setUrls(urls);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    // Only the drop's own answer counts; whether enter and move were accepted is not looked at.
    return drop.isAccepted();
}

void DesktopStandIns::typeKey(QQuickItem *item, int key) const
{
    if (!item || !item->window())
        return;
    // Keys go to the active window's focus item: the window the test runs in may be the active one.
    QQuickWindow *window = item->window();
    window->requestActivate();
    if (QTest::qWaitForWindowActive(window))
        QTest::keyClick(window, Qt::Key(key));
}

void DesktopStandIns::typeText(QQuickItem *item, const QString &text) const
{
    if (!item || !item->window())
        return;
    QQuickWindow *window = item->window();
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window))
        return;
    for (const QChar character : text)
        QTest::keyClick(window, character.toLatin1());
}

bool DesktopStandIns::writeScene(const QString &path, const QString &tag, int bytes) const
{
    return writeFile(path, paddedScene(tag.toUtf8(), bytes));
}

bool DesktopStandIns::makeOlder(const QString &path, int seconds) const
{
    QFile file(path);
    // Qt sets file times only on an open file. ReadWrite keeps existing contents, but creates a
    // file that is missing.
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                            QFileDevice::FileModificationTime);
}

QString DesktopStandIns::treeDigest(const QString &root) const
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    const QMap<QString, QByteArray> tree = treeSnapshot(root);
    // QMap iterates in key order, so the digest does not depend on the order in which directories
    // were listed.
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        digest.addData(it.key().toUtf8());
        // Separates name from contents: without it, file "a" holding "bc" and file "ab" holding
        // "c" would both feed in "abc".
        digest.addData(QByteArrayView("\0", 1));
        digest.addData(it.value());
    }
    return QString::fromLatin1(digest.result().toHex());
}

} // namespace glimmercube::testing
