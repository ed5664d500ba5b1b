#pragma once

#include "core/discovery/drive_finder.h"

#include <QFuture>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace glimmercube {

/// Keeps the list of drives current for its listeners: polls at once when the first listener
/// arrives and then every 2 seconds, and reports a list only when it differs from the last one
/// reported (the first completed poll is always reported). A list differs when its set of roots
/// does, or when a root is now held by a volume of another identity: a device swapped for another
/// at the same mount point between two polls is a change. Lookups run on a worker
/// thread; results are handled on the watcher's thread, in the order they complete. At most
/// `maxLookupsInFlight` lookups run at once: a tick that finds them all busy is skipped, not
/// queued, so a hung tool cannot pile up work. When the finder announces a change, a poll starts
/// at once, or as soon as the lookups in flight (which began before the change) are done. Once
/// the last listener leaves the watcher is closed for good.
class DriveWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultPollInterval = 2000;
    static constexpr int maxLookupsInFlight = 2;

    explicit DriveWatcher(std::shared_ptr<const DriveFinder> finder, QObject *parent = nullptr);

    /// Adds a listener; the first one starts polling. Returns false, changing nothing, once
    /// the watcher is closed.
    bool addListener();
    /// Removes a listener; when none is left, polling stops for good and `closed` is emitted.
    void removeListener();

    int listenerCount() const { return m_listeners; }
    bool isClosed() const { return m_closed; }
    /// The drives reported last, sorted by root.
    QList<FoundDrive> lastEmitted() const { return m_lastEmitted; }
    /// Their roots.
    QStringList lastEmittedRoots() const { return rootsOf(m_lastEmitted); }
    /// Whether a list has been reported yet (only then is lastEmitted() an answer).
    bool hasEmitted() const { return m_hasEmitted; }
    int lookupsInFlight() const { return m_inFlight; }

    /// The time between polls; takes effect when polling starts. Tests shorten or lengthen it.
    void setPollInterval(int milliseconds) { m_interval = milliseconds; }

    /// Starts one poll now, as a timer tick would; does nothing once closed, and skips the poll
    /// while `maxLookupsInFlight` lookups are running.
    void pollNow();
    /// Polls because the drives may have changed: at once when no lookup is running, otherwise
    /// once the running ones are done (several requests meanwhile make one poll).
    void pollSoon();

signals:
    /// A new drive list, sorted by root in UTF-16 code units.
    void drivesChanged(const QList<glimmercube::FoundDrive> &drives);
    /// A lookup failed with this text; polling goes on.
    void errorOccurred(const QString &errorText);
    /// The last listener has left; nothing follows.
    void closed();
    /// One poll's result has been handled (emitted or not); lets tests follow the polls.
    void pollCompleted();
    /// A poll was not started because `maxLookupsInFlight` lookups were running.
    void pollSkipped();

private:
    void handleResult(const QList<FoundDrive> &drives);
    void handleError(const QString &errorText);

    void startPolling();
    void lookupDone();

    std::shared_ptr<const DriveFinder> m_finder;
    std::unique_ptr<QObject> m_changes;
    QTimer m_timer;
    int m_inFlight = 0;
    bool m_pollPending = false;
    int m_interval = defaultPollInterval;
    int m_listeners = 0;
    bool m_closed = false;
    bool m_hasEmitted = false;
    QList<FoundDrive> m_lastEmitted;
};

/// The drive roots `finder` reports, in discovery order, looked up on a worker thread. A failure
/// of the finder becomes the future's exception.
QFuture<QStringList>
findGlimmerCubeDrives(std::shared_ptr<const DriveFinder> finder = platformDriveFinder());

/// A new watcher over `finder`, with its own state and no listener yet: it polls nothing until
/// its first listener arrives.
std::unique_ptr<DriveWatcher>
watchGlimmerCubeDrives(std::shared_ptr<const DriveFinder> finder = platformDriveFinder());

/// The list sorted in ascending order of UTF-16 code units.
QStringList sortedByCodeUnits(QStringList list);

/// The drives sorted by root, in ascending order of UTF-16 code units.
QList<FoundDrive> sortedByRoot(QList<FoundDrive> drives);

} // namespace glimmercube
