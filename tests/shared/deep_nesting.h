#pragma once

// Deeply nested input, and a thread with the stack size a Windows thread gets by default to read
// it on, so a recursion that would overflow there fails on Linux too.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace glimmercube::testing {

/// JSON arrays nested `levels` deep: "[[...]]".
inline QByteArray deeplyNested(int levels)
{
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}

inline constexpr uint kWindowsStack = 1024 * 1024;

/// Runs `work` on a 1 MiB stack; answers false when it has not finished within `seconds`. A
/// thread that hangs is left behind (the hang is the fault being reported), so it shares nothing
/// with this frame but what it owns.
inline bool runOnSmallStack(std::function<void()> work, int seconds)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    QThread *thread = QThread::create([work = std::move(work), done] {
        work();
        *done = true;
    });
    thread->setStackSize(kWindowsStack);
    thread->start();
    if (!thread->wait(QDeadlineTimer(seconds * 1000)))
        return false;
    delete thread;
    return *done;
}

} // namespace glimmercube::testing
