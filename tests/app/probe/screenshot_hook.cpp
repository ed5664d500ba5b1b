/*
 * Lets a test see what the running application shows: a one-shot timer, armed only when the
 * environment names a picture file, walks the first window's items for device tiles, prints their
 * names, saves the window's picture and ends the event loop. The exit code tells the caller
 * whether the picture was written.
 */
#include "screenshot_hook.h"

#include <QCoreApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace glimmercube {

namespace {

// Depth first, a parent before its children, so names come out in the order of the item tree.
void collectTiles(QQuickItem *item, QStringList &names)
{
    if (item->objectName() == QLatin1String("deviceTile") && item->isVisible())
        names.append(item->property("displayName").toString());
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectTiles(child, names);
}

void grabAndQuit(QQmlApplicationEngine &engine, const QString &fileName)
{
    // Stays 1 unless the picture is saved, so a missing window and a failed write both count as
    // failure.
    int exitCode = 1;
    const QList<QObject *> roots = engine.rootObjects();
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!window) {
        std::fprintf(stderr, "screenshot: no window\n");
    } else {
        QStringList tiles;
        collectTiles(window->contentItem(), tiles);
        for (const QString &name : std::as_const(tiles))
            std::fprintf(stderr, "tile: %s\n", qUtf8Printable(name));
        const QImage image = window->grabWindow();
        if (!image.isNull() && image.save(fileName, "PNG"))
            exitCode = 0;
        else
            std::fprintf(stderr, "screenshot: cannot write %s\n", qUtf8Printable(fileName));
    }
    std::fflush(stderr);
    QCoreApplication::exit(exitCode);
}

} // namespace

void installScreenshotHook(QQmlApplicationEngine &engine)
{
    const QString fileName = qEnvironmentVariable("GLIMMERCUBE_SCREENSHOT");
    if (fileName.isEmpty())
        return;
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("GLIMMERCUBE_SCREENSHOT_DELAY_MS", &ok);
    if (!ok || delay < 0)
        delay = 1500;
    // With the engine as context object the timer never fires after the engine is destroyed, which
    // keeps the captured reference valid.
    QTimer::singleShot(delay, &engine, [&engine, fileName] { grabAndQuit(engine, fileName); });
}

} // namespace glimmercube
