/*
 * Polls a drive finder on the discovery pool and turns the results into signals. Timer ticks,
 * announced changes and the first listener all lead to pollNow(); when its lookup finishes, the
 * outcome is reported, then pollCompleted is emitted, then a poll that was put off may start. The
 * worker's lambda holds only the finder, so the counters and flags stay with the watcher's thread
 * and need no lock.
 */
#include "core/discovery/drive_watcher.h"

#include "core/support/background_task.h"
#include "core/support/failure.h"

#include <QFuture>
#include <QPointer>

#include <algorithm>

namespace glimmercube {

namespace {
// Plain numeric order of the code units, with no locale or case rules: "/media/Z" precedes
// "/media/a" because 0x5A is less than 0x61.
bool precedesInCodeUnits(const QString &a, const QString &b)
{
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(),
                                        b.utf16() + b.size());
}
} // namespace

QStringList sortedByCodeUnits(QStringList list)
{
    std::sort(list.begin(), list.end(), precedesInCodeUnits);
    return list;
}

QList<FoundDrive> sortedByRoot(QList<FoundDrive> drives)
{
    std::stable_sort(drives.begin(), drives.end(), [](const FoundDrive &a, const FoundDrive &b) {
        return precedesInCodeUnits(a.root, b.root);
    });
    return drives;
}

QFuture<QStringList> findGlimmerCubeDrives(std::shared_ptr<const DriveFinder> finder)
{
    return runInPool(discoveryThreadPool(),
                     [finder = std::move(finder)] { return finder->findDrives(); });
}

std::unique_ptr<DriveWatcher> watchGlimmerCubeDrives(std::shared_ptr<const DriveFinder> finder)
{
    return std::make_unique<DriveWatcher>(std::move(finder));
}

DriveWatcher::DriveWatcher(std::shared_ptr<const DriveFinder> finder, QObject *parent)
    : QObject(parent)
    , m_finder(std::move(finder))
{
    connect(&m_timer, &QTimer::timeout, this, &DriveWatcher::pollNow);
}

bool DriveWatcher::addListener()
{
    if (m_closed)
        return false;
    // Only the step from 0 to 1 starts polling. The count returns to 0 only by closing, so this
    // happens once in a watcher's life.
    if (m_listeners++ == 0)
        startPolling();
    return true;
}

void DriveWatcher::startPolling()
{
    // Through a QPointer: the finder's subscription may outlive neither this watcher nor its thread.
    m_changes = m_finder->subscribeToChanges([alive = QPointer<DriveWatcher>(this)] {
        if (alive)
            alive->pollSoon();
    });
    // The subscription is made before this first poll, so a change announced while its lookup runs
    // leads to another poll instead of being missed.
    pollNow();
    m_timer.start(m_interval);
}

void DriveWatcher::removeListener()
{
    if (m_closed || m_listeners == 0)
        return;
    if (--m_listeners > 0)
        return;
    m_timer.stop();
    m_changes.reset();
    // Set before the signal, so a slot already finds the watcher closed and addListener()
    // refusing.
    m_closed = true;
    emit closed();
}

void DriveWatcher::pollSoon()
{
    if (m_closed)
        return;
    if (m_inFlight == 0)
        pollNow();
    else
        m_pollPending = true;
}

void DriveWatcher::pollNow()
{
    if (m_closed)
        return;
    // With lookups of 5 s and ticks every 2 s, those at 0 and 2 s start, the one at 4 s is
    // skipped, and the one at 6 s starts because the first lookup ended at 5 s.
    if (m_inFlight >= maxLookupsInFlight) {
        emit pollSkipped();
        return;
    }
    // Polls are not serialised: a slow lookup does not hold back the next tick.
    ++m_inFlight;
    const QFuture<QList<FoundDrive>> lookup = runInPool(
        discoveryThreadPool(), [finder = m_finder] { return finder->findIdentifiedDrives(); });
    whenFinished(lookup, this, [this](const QFuture<QList<FoundDrive>> &done) {
        // A listener may delete the watcher from its slot.
        const QPointer<DriveWatcher> alive(this);
        // Lowered before any signal, so a slot that asks for a poll does not find this finished
        // lookup still counted.
        --m_inFlight;
        QList<FoundDrive> drives;
        QString errorText;
        try {
            drives = done.result();
        } catch (...) {
            errorText = describeFailure(std::current_exception());
        }
        // A null text means that nothing was thrown; an empty but non-null one would still count
        // as an error.
        if (errorText.isNull())
            handleResult(drives);
        else
            handleError(errorText);
        if (!alive)
            return;
        emit pollCompleted();
        if (alive)
            lookupDone();
    });
}

void DriveWatcher::lookupDone()
{
    if (m_pollPending && m_inFlight == 0) {
        m_pollPending = false;
        pollNow();
    }
}

void DriveWatcher::handleResult(const QList<FoundDrive> &drives)
{
    const QList<FoundDrive> sorted = sortedByRoot(drives);
    // Without m_hasEmitted, an empty first result would equal the initial empty list and go
    // unreported.
    if (m_hasEmitted && sorted == m_lastEmitted)
        return;
    // Stored before the signal, so a slot reads the new list from lastEmitted(); nothing may touch
    // the members after the emit, as a slot may delete the watcher.
    m_lastEmitted = sorted;
    m_hasEmitted = true;
    if (!m_closed)
        emit drivesChanged(sorted);
}

void DriveWatcher::handleError(const QString &errorText)
{
    if (!m_closed)
        emit errorOccurred(errorText);
}

} // namespace glimmercube
