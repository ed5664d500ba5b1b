#include "app/input_watcher.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointerEvent>
#include <QQuickWindow>

namespace glimmercube {

InputWatcher::InputWatcher(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

InputWatcher::~InputWatcher()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void InputWatcher::setKeyboardActive(bool active)
{
    if (active == m_keyboardActive)
        return;
    m_keyboardActive = active;
    emit keyboardActiveChanged();
}

bool InputWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // Qt Quick hands an event on to its items after the window had it; only the window's copy
    // counts, so each press is seen once.
    auto *window = qobject_cast<QQuickWindow *>(watched);
    if (!window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress: {
        auto *pointer = static_cast<QPointerEvent *>(event);
        if (pointer->pointCount() > 0) {
            setKeyboardActive(false);
            emit pressed(window, pointer->point(0).scenePosition());
        }
        break;
    }
    case QEvent::KeyPress:
        setKeyboardActive(true);
        break;
    default:
        break;
    }
    return false;
}

} // namespace glimmercube
