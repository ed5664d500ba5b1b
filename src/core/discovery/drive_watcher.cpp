#include "core/discovery/drive_watcher.h"

#include "core/support/background_task.h"
#include "core/support/failure.h"

#include <QFuture>
#include <QPointer>

#include <algorithm>

namespace glimmercube {

QStringList sortedByCodeUnits(QStringList list)
{
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(),
                                            b.utf16() + b.size());
    });
    return list;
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
    if (m_inFlight >= maxLookupsInFlight) {
        emit pollSkipped();
        return;
    }
    // Polls are not serialised: a slow lookup does not hold back the next tick.
    ++m_inFlight;
    whenFinished(findGlimmerCubeDrives(m_finder), this, [this](const QFuture<QStringList> &done) {
        // A listener may delete the watcher from its slot.
        const QPointer<DriveWatcher> alive(this);
        --m_inFlight;
        QStringList drives;
        QString errorText;
        try {
            drives = done.result();
        } catch (...) {
            errorText = describeFailure(std::current_exception());
        }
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

void DriveWatcher::handleResult(const QStringList &drives)
{
    const QStringList sorted = sortedByCodeUnits(drives);
    if (m_hasEmitted && sorted == sortedByCodeUnits(m_lastEmitted))
        return;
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
