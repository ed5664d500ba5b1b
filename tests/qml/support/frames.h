#pragma once

#include <QHash>
#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickWindow;

namespace glimmercube::testing {

/// Waits for the next frame a window shows. TestCase.waitForRendering does the same with a
/// signal spy on its stack wired directly to the render thread's frameSwapped; with the threaded
/// render loop the render thread can still be calling into that spy after the wait has returned
/// and the spy is gone, which corrupts memory now and then. Here frames are counted on the UI
/// thread (the signal is queued to it) by an object that lives as long as the application.
class Frames : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Frames *create(QQmlEngine *, QJSEngine *);

    /// Asks `item`'s window for a frame and returns once a frame synchronised after this call
    /// (so showing everything changed before it) has been shown; false when the item has no
    /// window or `timeoutMs` passes first.
    Q_INVOKABLE bool waitForFrame(QQuickItem *item, int timeoutMs = 5000);

private:
    explicit Frames(QObject *parent);
    void watch(QQuickWindow *window);

    struct Progress
    {
        quint64 synced = 0; // scene syncs seen
        quint64 shown = 0; // the latest sync whose frame has been shown
    };
    QHash<const QQuickWindow *, Progress> m_progress;
};

} // namespace glimmercube::testing
