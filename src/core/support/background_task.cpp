#include "core/support/background_task.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace glimmercube {

namespace {
std::atomic<bool> cancelled{false};
} // namespace

QThreadPool &discoveryThreadPool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(8);
        pool.setObjectName(QStringLiteral("glimmercube-discovery"));
        // Runs from QCoreApplication's destructor, before this pool's own destructor waits for
        // its threads: by then every lookup has been told to give up.
        qAddPostRoutine(cancelDiscovery);
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

void cancelDiscovery()
{
    // Queued lookups stay queued: each fails at once when it runs, and its future still finishes,
    // which a dropped one would not.
    cancelled.store(true);
}

bool discoveryCancelled()
{
    return cancelled.load();
}

int endBackgroundWork(int exitCode)
{
    cancelDiscovery();
    QThreadPool::globalInstance()->waitForDone();
    if (discoveryThreadPool().waitForDone(discoveryEndBoundMs))
        return exitCode;
    // Returning would destroy the statics that the blocked job may still use once the system
    // answers it.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

bool waitUnlessCancelled(const std::function<bool()> &done, int timeoutMs)
{
    // Short naps rather than one long wait: the cancellation has no wake-up of its own, and a
    // lookup normally ends within the first nap or two.
    constexpr int napMs = 20;
    const QDeadlineTimer deadline =
        timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    while (!done()) {
        if (discoveryCancelled() || deadline.hasExpired())
            return false;
        QThread::msleep(napMs);
    }
    return true;
}

} // namespace glimmercube
