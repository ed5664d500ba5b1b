/*
 * Looks for drives at intervals while it has listeners, and announces the list when it differs
 * from the last one. Each lookup runs in the discovery pool and its outcome is handled back in the
 * watcher's thread. When the last listener leaves, the watcher closes and addListener refuses from
 * then on.
 */
#include "core/drive_watcher.h"

#include "core/background_task.h"
#include "core/failure.h"

#include <QFuture>

#include <algorithm>

namespace glimmercube {

QStringList sortedByCodeUnits(QStringList list)
{
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        // Comparing raw UTF-16 units ignores the locale, so two lists with the same roots always
        // sort alike.
        return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
    });
    return list;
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
    if (m_listeners++ == 0) {
        pollNow();
        m_timer.start(m_interval);
    }
    return true;
}

void DriveWatcher::removeListener()
{
    if (m_closed || m_listeners == 0)
        return;
    if (--m_listeners > 0)
        return;
    m_timer.stop();
    m_closed = true;
    emit closed();
}

void DriveWatcher::pollNow()
{
    if (m_closed)
        return;
    // Polls are not serialised: a slow lookup does not hold back the next tick.
    const std::shared_ptr<const DriveFinder> finder = m_finder;
    // The task holds the finder itself, not the watcher, so a lookup can outlive the watcher; the
    // continuation is tied to this and is dropped with it.
    runInPool(discoveryThreadPool(), [finder] { return finder->findDrives(); })
        .then(this, [this](QFuture<QStringList> done) {
            try {
                // result() throws again here what the lookup threw in the pool.
                handleResult(done.result());
            } catch (const Failure &failure) {
                handleError(failure.description());
            } catch (const std::exception &error) {
                handleError(QString::fromLocal8Bit(error.what()));
            } catch (...) {
                handleError(QStringLiteral("Unknown error while looking for devices"));
            }
            emit pollCompleted();
        });
}

void DriveWatcher::handleResult(const QStringList &drives)
{
    const QStringList sorted = sortedByCodeUnits(drives);
    // Without m_hasEmitted, a first result with no drives would equal the initial empty list and
    // go unannounced.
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
