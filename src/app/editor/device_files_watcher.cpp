#include "app/editor/device_files_watcher.h"

#include "core/content/showcard.h"

#include <QFileInfo>
#include <QSet>

namespace glimmercube {

DeviceFilesWatcher::DeviceFilesWatcher(QObject *parent)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &DeviceFilesWatcher::changed);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &DeviceFilesWatcher::noticed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &DeviceFilesWatcher::noticed);
}

void DeviceFilesWatcher::noticed(const QString &path)
{
    // A file replaced by a rename (as every guarded write does) leaves the watch; the new file
    // at the same path is watched from now on.
    if (!m_watcher.files().contains(path) && QFileInfo(path).isFile())
        m_watcher.addPath(path);
    m_settle.start();
}

void DeviceFilesWatcher::watch(const QString &devicePath, const QString &scenesDirectory,
                               const QStringList &files)
{
    QStringList wanted{devicePath, showcardPath(devicePath)};
    if (!scenesDirectory.isEmpty()) {
        wanted.append(scenesDirectory);
        for (const QString &file : files)
            wanted.append(scenesDirectory + QLatin1Char('/') + file);
    }

    const QSet<QString> wantedSet(wanted.cbegin(), wanted.cend());
    const QStringList watched = watchedPaths();
    const QSet<QString> watchedSet(watched.cbegin(), watched.cend());
    QStringList gone;
    for (const QString &path : watched) {
        if (!wantedSet.contains(path))
            gone.append(path);
    }
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    QStringList added;
    for (const QString &path : wanted) {
        if (!watchedSet.contains(path))
            added.append(path);
    }
    // Paths that do not exist (no show card yet) are refused here and asked for again after the
    // next change.
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

void DeviceFilesWatcher::clear()
{
    m_settle.stop();
    const QStringList paths = m_watcher.files() + m_watcher.directories();
    if (!paths.isEmpty())
        m_watcher.removePaths(paths);
}

QStringList DeviceFilesWatcher::watchedPaths() const
{
    return m_watcher.files() + m_watcher.directories();
}

} // namespace glimmercube
