#pragma once

#include <QObject>
#include <QPointF>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace glimmercube {

/// Sees every press and key press that reaches a window of the application before any item
/// does, and takes none of them. Screens use it for what must happen on any press, whichever
/// control takes it (disarming a badge), and to draw focus rings only while the user works
/// with the keyboard.
class InputWatcher : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// True after a key press, false after a press of a pointer (mouse, touch, pen).
    Q_PROPERTY(bool keyboardActive READ keyboardActive NOTIFY keyboardActiveChanged)

public:
    explicit InputWatcher(QObject *parent = nullptr);
    ~InputWatcher() override;

    bool keyboardActive() const { return m_keyboardActive; }

signals:
    /// A pointer went down in `window` at `scenePosition` (window coordinates).
    void pressed(QQuickWindow *window, QPointF scenePosition);
    void keyboardActiveChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setKeyboardActive(bool active);

    bool m_keyboardActive = false;
};

} // namespace glimmercube
