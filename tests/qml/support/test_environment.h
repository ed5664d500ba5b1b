#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace glimmercube {

/// The process environment as QML tests need it: simulated devices plugged and pulled the way
/// the application sees them (GLIMMERCUBE_SIMULATED_DRIVES and the platform finder, with real
/// directories moved away and back), and variables such as the screenshot directory.
class TestEnvironment : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TestEnvironment(QObject *parent = nullptr);

    /// Lists these directories as simulated drives and gives the device manager the platform
    /// finder, which reads the list at every lookup.
    Q_INVOKABLE void setSimulatedDrives(const QStringList &roots);
    Q_INVOKABLE void clearSimulatedDrives();
    /// Renames a directory (a device being pulled or plugged back); returns whether it moved.
    Q_INVOKABLE bool moveDirectory(const QString &from, const QString &to) const;
    /// The variable's value, or an empty string when it is not set.
    Q_INVOKABLE QString value(const QString &name) const;
    /// Waits until every job on the application's worker threads (device jobs, lookups) has
    /// ended, then delivers what they posted to this thread; false when `timeoutMs` passes first.
    Q_INVOKABLE bool waitForWorkers(int timeoutMs = 5000) const;
};

} // namespace glimmercube
