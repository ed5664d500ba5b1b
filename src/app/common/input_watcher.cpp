/*
 * Filters the events of one window at a time, turning presses into a position signal and the
 * keyboard flag.
 */
#include "app/common/input_watcher.h"

#include <QPointerEvent>

namespace glimmercube {

InputWatcher::InputWatcher(QObject *parent)
    : QObject(parent)
{
}

InputWatcher::~InputWatcher()
{
    // The QPointer is null if the window was destroyed first, so the filter is removed only from a
    // living window.
    if (m_window)
        m_window->removeEventFilter(this);
}

void InputWatcher::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    emit windowChanged();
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
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress: {
        auto *pointer = static_cast<QPointerEvent *>(event);
        if (pointer->pointCount() > 0) {
            // The flag changes before the signal goes out, so handlers of pressed already read
            // keyboardActive as false.
            setKeyboardActive(false);
            emit pressed(pointer->point(0).scenePosition());
        }
        break;
    }
    case QEvent::KeyPress:
        setKeyboardActive(true);
        break;
    default:
        break;
    }
    // False lets the event travel on to the window's items.
    return false;
}

} // namespace glimmercube
