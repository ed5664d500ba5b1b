#include "frames.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace glimmercube::testing {

Frames::Frames(QObject *parent)
    : QObject(parent)
{
}

Frames *Frames::create(QQmlEngine *, QJSEngine *)
{
    // Owned by the application, not by an engine: it must outlive every window it watches, so
    // that no frame is ever reported to an object that is gone.
    static Frames *const frames = new Frames(QCoreApplication::instance());
    QJSEngine::setObjectOwnership(frames, QJSEngine::CppOwnership);
    return frames;
}

void Frames::watch(QQuickWindow *window)
{
    if (m_progress.contains(window))
        return;
    m_progress.insert(window, {});
    // Both come from the render thread in frame order; queued, they are counted on this thread
    // in the same order.
    connect(
        window, &QQuickWindow::afterSynchronizing, this,
        [this, window] {
            if (const auto found = m_progress.find(window); found != m_progress.end())
                ++found->synced;
        },
        Qt::QueuedConnection);
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this, window] {
            if (const auto found = m_progress.find(window); found != m_progress.end())
                found->shown = found->synced;
        },
        Qt::QueuedConnection);
    connect(window, &QObject::destroyed, this, [this, window] { m_progress.remove(window); });
}

bool Frames::waitForFrame(QQuickItem *item, int timeoutMs)
{
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return false;
    watch(window);
    // Syncs that happened before this call are already posted here; taking them in first keeps
    // a frame that began earlier from counting.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    const quint64 before = m_progress.value(window).synced;
    window->update();
    return QTest::qWaitFor([&] { return m_progress.value(window).shown > before; }, timeoutMs);
}

} // namespace glimmercube::testing
