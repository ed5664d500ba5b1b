#pragma once

#include <QObject>
#include <QStringList>
#include <QThread>
#include <QTimer>

class QFileSystemWatcher;

namespace glimmercube {

/// Watches what the editor shows of a device: the drive root (a show card that comes or goes),
/// the show card, the scenes directory (files added, removed, renamed) and every scene file (edits
/// inside a file, which a directory watch misses). Bursts of changes become one `changed()`
/// about 300 ms after the last. It only schedules; what a change means is for the editor.
///
/// The system watch lives on a thread of its own: taking up a thousand files costs the system
/// tens of milliseconds, which the window would otherwise spend frozen.
class DeviceFilesWatcher : public QObject
{
    Q_OBJECT

public:
    /// How long the watcher waits for a burst of changes to end.
    static constexpr int settleMs = 300;

    explicit DeviceFilesWatcher(QObject *parent = nullptr);
    ~DeviceFilesWatcher() override;

    /// Watches the device at `devicePath` whose scenes directory `scenesDirectory` (empty: none)
    /// holds `files`. Paths no longer named are dropped, and paths a replace-by-rename dropped
    /// from the watch are taken up again.
    void watch(const QString &devicePath, const QString &scenesDirectory, const QStringList &files);
    /// Stops watching.
    void clear();

    /// The paths watched now, once every earlier request has been carried out; for tests.
    QStringList watchedPaths() const;
    /// Whether a burst of changes is being waited out.
    bool settling() const { return m_settle.isActive(); }

signals:
    /// Something watched changed; the editor reads the device again.
    void changed();

private:
    void noticed(const QString &path);

    QThread m_thread;
    // Lives on m_thread: touched only through requests queued to it.
    QFileSystemWatcher *m_watcher;
    QTimer m_settle;
};

} // namespace glimmercube
