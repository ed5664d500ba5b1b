/*
 * A repeating timer searches the first window's item tree for the named item and, on the first
 * match, stops itself and sends one click.
 */
#include "click_hook.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace glimmercube {

namespace {

// Depth first, parent before children, so of several matches the first in child order wins.
QQuickItem *findShown(QQuickItem *item, const QString &name)
{
    // A hidden item ends the search of its whole subtree.
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name && item->isEnabled())
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findShown(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

void installClickHook(QQmlApplicationEngine &engine)
{
    const QString name = qEnvironmentVariable("GLIMMERCUBE_PROBE_CLICK");
    if (name.isEmpty())
        return;
    // Looked for at every tick until it shows: the devices it belongs to come with a lookup.
    auto *tick = new QTimer(&engine);
    QObject::connect(tick, &QTimer::timeout, &engine, [&engine, name, tick] {
        const QList<QObject *> roots = engine.rootObjects();
        auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
        QQuickItem *item = window ? findShown(window->contentItem(), name) : nullptr;
        if (!item)
            return;
        // Stopping first keeps a tick that fires during the click from clicking again.
        tick->stop();
        // The click takes window coordinates, hence the mapping: an unscaled 30 by 20 item at
        // (100, 50) is hit at (115, 60).
        const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, middle.toPoint());
        std::fprintf(stderr, "clicked: %s\n", qUtf8Printable(name));
        std::fflush(stderr);
    });
    tick->start(100);
}

} // namespace glimmercube
