/*
 * Changes environment variables and directories to simulate drives, and drains the worker pools so
 * tests can see finished results.
 */
#include "test_environment.h"

#include "core/discovery/device_manager.h"
#include "core/support/background_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>

namespace glimmercube {

TestEnvironment::TestEnvironment(QObject *parent)
    : QObject(parent)
{
}

void TestEnvironment::setSimulatedDrives(const QStringList &roots)
{
    // Uses the platform's path-list separator: on Unix, "/a" and "/b" become "/a:/b".
    qputenv("GLIMMERCUBE_SIMULATED_DRIVES", roots.join(QDir::listSeparator()).toLocal8Bit());
    DeviceManager::instance().setDriveFinder(nullptr);
}

void TestEnvironment::clearSimulatedDrives()
{
    qunsetenv("GLIMMERCUBE_SIMULATED_DRIVES");
}

bool TestEnvironment::moveDirectory(const QString &from, const QString &to) const
{
    return QDir().rename(from, to);
}

QString TestEnvironment::value(const QString &name) const
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

bool TestEnvironment::waitForWorkers(int timeoutMs) const
{
    const bool done = QThreadPool::globalInstance()->waitForDone(timeoutMs)
        && discoveryThreadPool().waitForDone(timeoutMs);
    // Queued results are delivered without returning to the event loop, and after a timeout too,
    // for whatever was posted by then.
    QCoreApplication::sendPostedEvents();
    return done;
}

} // namespace glimmercube
