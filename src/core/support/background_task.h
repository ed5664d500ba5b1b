#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace glimmercube {

/// The pool that runs device discovery. Tool runs mostly wait on child processes, and a tool
/// that hangs must not starve the application's other background work.
QThreadPool &discoveryThreadPool();

/// Ends discovery for the rest of the process: running lookups give up within a fraction of a
/// second (their tools killed, their bus calls abandoned), and queued and later ones fail at once
/// without starting a tool. Runs by itself when the QCoreApplication is destroyed; never fails.
void cancelDiscovery();

/// Whether cancelDiscovery() has run.
bool discoveryCancelled();

/// How long a program that ends waits for discovery work that the cancellation cannot cut short
/// (a system call such as an eject on Windows, which cannot be abandoned).
constexpr int discoveryEndBoundMs = 3000;

/// Ends the process's background work before its `main` returns `exitCode`, so that no worker
/// runs while static objects are destroyed after `main`: cancels discovery, waits for every job of
/// the global thread pool (file work, never cut short) and at most discoveryEndBoundMs for the
/// discovery pool. Returns `exitCode` once both are idle; when a discovery job is still blocked in
/// the system by then, ends the process at once with `exitCode` (standard streams flushed, no
/// static destroyed) instead of returning. Call from the main thread, after its event loop.
int endBackgroundWork(int exitCode);

/// Waits until `done()` answers true; false when `timeoutMs` (negative: no limit) passes first or
/// discovery is cancelled meanwhile. Blocks the calling thread: for worker threads only.
bool waitUnlessCancelled(const std::function<bool()> &done, int timeoutMs);

/// Runs `work` on `pool` and returns its result as a future; an exception thrown by `work`
/// becomes the future's exception. Never throws itself.
template<typename Work>
auto runInPool(QThreadPool &pool, Work work) -> QFuture<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    pool.start([promise, work = std::move(work)]() mutable {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

/// Calls `handler(future)` on `context`'s thread once `future` has finished, unless `context` is
/// gone by then: the result is then dropped. Stands in for QFuture::then(context, ...), which in
/// Qt 6.4 asserts when the context dies before the future finishes.
template<typename T, typename Handler>
void whenFinished(const QFuture<T> &future, QObject *context, Handler handler)
{
    // Not a child of `context`: the handler may delete `context`, and the watcher must outlive it.
    auto *watcher = new QFutureWatcher<T>;
    watcher->moveToThread(context->thread());
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, context,
        [watcher, handler = std::move(handler)]() mutable { handler(watcher->future()); });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(future);
}

} // namespace glimmercube
