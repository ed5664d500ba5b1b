#include "app/editor/device_files_watcher.h"

#include "core/content/showcard.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>

namespace glimmercube {

namespace {

QStringList allPaths(const QFileSystemWatcher &watcher)
{
    return watcher.files() + watcher.directories();
}

// Brings the watch to exactly `wanted`: drops what is no longer named, takes up what is new.
// Paths that do not exist (no show card yet) are refused by the system and asked for again after
// the next change.
void replaceWatch(QFileSystemWatcher &watcher, const QStringList &wanted)
{
    const QSet<QString> wantedSet(wanted.cbegin(), wanted.cend());
    const QStringList watched = allPaths(watcher);
    const QSet<QString> watchedSet(watched.cbegin(), watched.cend());
    QStringList gone;
    for (const QString &path : watched) {
        if (!wantedSet.contains(path))
            gone.append(path);
    }
    if (!gone.isEmpty())
        watcher.removePaths(gone);
    QStringList added;
    for (const QString &path : wanted) {
        if (!watchedSet.contains(path))
            added.append(path);
    }
    if (!added.isEmpty())
        watcher.addPaths(added);
}

} // namespace

DeviceFilesWatcher::DeviceFilesWatcher(QObject *parent)
    : QObject(parent)
    , m_watcher(new QFileSystemWatcher)
{
    m_thread.setObjectName(QStringLiteral("DeviceFilesWatcher"));
    m_watcher->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_watcher, &QObject::deleteLater);
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &DeviceFilesWatcher::changed);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &DeviceFilesWatcher::noticed);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &DeviceFilesWatcher::noticed);
    m_thread.start();
}

DeviceFilesWatcher::~DeviceFilesWatcher()
{
    m_thread.quit();
    m_thread.wait();
}

void DeviceFilesWatcher::noticed(const QString &path)
{
    // A file replaced by a rename (as every guarded write does) leaves the watch; the new file
    // at the same path is watched from now on.
    QMetaObject::invokeMethod(m_watcher, [watcher = m_watcher, path] {
        if (!watcher->files().contains(path) && QFileInfo(path).isFile())
            watcher->addPath(path);
    });
    m_settle.start();
}

void DeviceFilesWatcher::watch(const QString &devicePath, const QString &scenesDirectory,
                               const QStringList &files)
{
    QStringList wanted{devicePath, showcardPath(devicePath)};
    if (!scenesDirectory.isEmpty()) {
        wanted.reserve(wanted.size() + 1 + files.size());
        wanted.append(scenesDirectory);
        for (const QString &file : files)
            wanted.append(scenesDirectory + QLatin1Char('/') + file);
    }
    QMetaObject::invokeMethod(m_watcher, [watcher = m_watcher, wanted = std::move(wanted)] {
        replaceWatch(*watcher, wanted);
    });
}

void DeviceFilesWatcher::clear()
{
    m_settle.stop();
    QMetaObject::invokeMethod(m_watcher, [watcher = m_watcher] {
        const QStringList paths = allPaths(*watcher);
        if (!paths.isEmpty())
            watcher->removePaths(paths);
    });
}

QStringList DeviceFilesWatcher::watchedPaths() const
{
    QStringList paths;
    QMetaObject::invokeMethod(
        m_watcher, [watcher = m_watcher] { return allPaths(*watcher); },
        Qt::BlockingQueuedConnection, &paths);
    return paths;
}

} // namespace glimmercube
