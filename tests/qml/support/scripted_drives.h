#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace glimmercube {

struct ScriptedDriveState;

/// Hands the device manager scripted drive roots for QML tests: the roots to report, a failure
/// to raise instead, and a gate that holds lookups (to keep a screen in its loading state).
/// Every lookup, from the one-shot detection or a watcher poll, reads the current script.
class ScriptedDrives : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int lookups READ lookups)

public:
    explicit ScriptedDrives(QObject *parent = nullptr);
    ~ScriptedDrives() override;

    /// Installs the scripted finder with no roots, no failure and the gate open.
    Q_INVOKABLE void install();
    /// Gives the platform finder back to the device manager and opens the gate.
    Q_INVOKABLE void uninstall();
    Q_INVOKABLE void setRoots(const QStringList &roots);
    /// Lookups throw a failure with this description; an empty text stops failing.
    Q_INVOKABLE void setFailure(const QString &description);
    Q_INVOKABLE void hold();
    Q_INVOKABLE void release();

    int lookups() const;

private:
    std::shared_ptr<ScriptedDriveState> m_state;
};

} // namespace glimmercube
