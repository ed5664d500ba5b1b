#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace glimmercube {

namespace testing {
class UdisksStandIn;
}

/// The udisks2 stand-in for QML suites: a private bus with the stand-in on it, and the
/// application's platform finder pointed at it (DBUS_SYSTEM_BUS_ADDRESS and
/// GLIMMERCUBE_DRIVE_FINDER=udisks2) for as long as it runs.
class UdisksService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit UdisksService(QObject *parent = nullptr);
    ~UdisksService() override;

    /// Starts the bus and the stand-in and hands the device manager the platform finder.
    Q_INVOKABLE bool start();
    /// Ends both and switches the platform finder off again.
    Q_INVOKABLE void stop();
    /// Ends only the stand-in: the bus then has no udisks2.
    Q_INVOKABLE bool stopService();
    /// Starts the stand-in again after stopService().
    Q_INVOKABLE bool startService();
    Q_INVOKABLE QString error() const;

    Q_INVOKABLE bool addFilesystem(const QString &name, const QString &label,
                                   const QStringList &mountPoints, const QString &drive);
    /// addFilesystem with the file system's UUID and its drive's serial number.
    Q_INVOKABLE bool addIdentifiedFilesystem(const QString &name, const QString &label,
                                             const QStringList &mountPoints, const QString &drive,
                                             const QString &uuid, const QString &serial);
    Q_INVOKABLE bool removeFilesystem(const QString &name);
    /// Another cube where `oldName` was mounted, in one step (see UdisksStandIn::swapFilesystem).
    Q_INVOKABLE bool swapFilesystem(const QString &oldName, const QString &newName,
                                    const QString &uuid, const QString &drive,
                                    const QString &serial);
    Q_INVOKABLE bool setFailure(const QString &method, const QString &errorName,
                                const QString &message);
    /// Unmount or PowerOff answered `milliseconds` late; -1 holds them until releaseCalls().
    Q_INVOKABLE bool setDelay(const QString &method, int milliseconds);
    Q_INVOKABLE bool releaseCalls();
    /// How long the app's ejects wait for the service's answer before telling the user it has
    /// not come (DeviceEjector::setAnswerBound); 0 restores the app's own bound.
    Q_INVOKABLE void setEjectAnswerBound(int milliseconds);
    /// No file system, no failure, no delay: the stand-in as it started (see UdisksStandIn::reset).
    Q_INVOKABLE bool reset();
    Q_INVOKABLE QStringList calls() const;

private:
    std::unique_ptr<testing::UdisksStandIn> m_standIn;
};

} // namespace glimmercube
