#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace glimmercube {

/// Sees every press and key press that reaches its window before any item does, and takes none
/// of them. Screens use it for what must happen on any press, whichever control takes it
/// (disarming a badge), and to draw focus rings only while the user works with the keyboard.
class InputWatcher : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    /// True after a key press, false after a press of a pointer (mouse, touch, pen).
    Q_PROPERTY(bool keyboardActive READ keyboardActive NOTIFY keyboardActiveChanged)

public:
    explicit InputWatcher(QObject *parent = nullptr);
    ~InputWatcher() override;

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    bool keyboardActive() const { return m_keyboardActive; }

signals:
    void windowChanged();
    void keyboardActiveChanged();
    /// A pointer went down in the window at `scenePosition` (window coordinates).
    void pressed(QPointF scenePosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setKeyboardActive(bool active);

    QPointer<QQuickWindow> m_window;
    bool m_keyboardActive = false;
};

} // namespace glimmercube
