#pragma once

// Starts a private dbus-daemon and the udisks2 stand-in on it, and drives the stand-in; both
// processes end when the fixture is destroyed, however the test ends. Programs under test reach
// the stand-in by DBUS_SYSTEM_BUS_ADDRESS=address().
//
// What a test can make happen, each at once and announced with udisks2's own signals:
//   addFilesystem / removeFilesystem / setMountPoints  a cube plugged in, pulled, (un)mounted;
//   swapFilesystem                                      another cube at the same mount point,
//                                                       within one lookup;
//   setFailure                                          Unmount or PowerOff refused with a given
//                                                       D-Bus error;
//   setDelay, releaseCalls                              Unmount, PowerOff or the lookups
//                                                       (GetManagedObjects) answered late, or
//                                                       held until the test releases them;
//   reset                                               all of it undone, between tests.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#ifdef Q_OS_LINUX
#include <signal.h>
#include <sys/prctl.h>
#endif

namespace glimmercube::testing {

class UdisksStandIn
{
public:
    UdisksStandIn() = default;
    UdisksStandIn(const UdisksStandIn &) = delete;
    UdisksStandIn &operator=(const UdisksStandIn &) = delete;
    ~UdisksStandIn() { stop(); }

    /// Starts the bus and the stand-in; false, with error() saying why, when either fails.
    bool start()
    {
        if (!m_dir.isValid())
            return fail(QStringLiteral("no temporary directory"));
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return fail(QStringLiteral("dbus-daemon not found (package dbus)"));
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return fail(config.errorString());
        config.write(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n  <type>session</type>\n  <listen>unix:path="
            + QFile::encodeName(m_dir.filePath(QStringLiteral("bus")))
            + "</listen>\n  <auth>EXTERNAL</auth>\n"
              "  <policy context=\"default\">\n"
              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
              "  </policy>\n</busconfig>\n");
        config.close();

        m_daemon = std::make_unique<QProcess>();
        endWithThisProcess(*m_daemon);
        m_daemon->setProcessChannelMode(QProcess::SeparateChannels);
        m_daemon->start(daemon,
                        {QStringLiteral("--config-file=") + config.fileName(),
                         QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon->waitForStarted(10000))
            return fail(QStringLiteral("dbus-daemon: ") + m_daemon->errorString());
        const QDeadlineTimer deadline(20000);
        while (!m_daemon->canReadLine() && !deadline.hasExpired()
               && m_daemon->state() == QProcess::Running)
            m_daemon->waitForReadyRead(100);
        m_address = QString::fromUtf8(m_daemon->readLine()).trimmed();
        if (m_address.isEmpty())
            return fail(QStringLiteral("dbus-daemon printed no address: ")
                        + QString::fromLocal8Bit(m_daemon->readAllStandardError()));

        m_controlName = QStringLiteral("standin-control-%1").arg(++connectionCounter());
        QDBusConnection control = QDBusConnection::connectToBus(m_address, m_controlName);
        if (!control.isConnected())
            return fail(control.lastError().message());
        return startService();
    }

    /// Starts the stand-in service again after stopService().
    bool startService()
    {
        m_service = std::make_unique<QProcess>();
        endWithThisProcess(*m_service);
        m_service->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_service->start(QStringLiteral(GLIMMERCUBE_UDISKS_STANDIN_PATH), {m_address});
        if (!m_service->waitForStarted(10000))
            return fail(QStringLiteral("udisks_standin: ") + m_service->errorString());
        if (!waitForService(true))
            return fail(QStringLiteral("udisks_standin did not take its name on the bus"));
        return true;
    }

    /// Ends the stand-in service, leaving the bus without udisks2.
    bool stopService()
    {
        if (m_service) {
            m_service->kill();
            m_service->waitForFinished(10000);
            m_service.reset();
        }
        return waitForService(false);
    }

    void stop()
    {
        if (!m_controlName.isEmpty())
            QDBusConnection::disconnectFromBus(m_controlName);
        m_controlName.clear();
        for (auto *process : {m_service.get(), m_daemon.get()}) {
            if (process && process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
        m_service.reset();
        m_daemon.reset();
    }

    QString address() const { return m_address; }
    QString error() const { return m_error; }

    /// A file system named `name` (its block device, e.g. "sdb1"), on `drive` (empty: none),
    /// with the file-system UUID `uuid` (Block.IdUUID) and, when the drive is new, the drive
    /// serial `serial` (Drive.Serial); empty ones are reported empty, as cheap devices do.
    bool addFilesystem(const QString &name, const QString &label, const QStringList &mountPoints,
                       const QString &drive = QString(), const QString &uuid = QString(),
                       const QString &serial = QString())
    {
        return control(QStringLiteral("AddFilesystem"),
                       {name, label, mountPoints, drive, uuid, serial});
    }
    bool removeFilesystem(const QString &name)
    {
        return control(QStringLiteral("RemoveFilesystem"), {name});
    }
    bool setMountPoints(const QString &name, const QStringList &mountPoints)
    {
        return control(QStringLiteral("SetMountPoints"), {name, mountPoints});
    }
    /// Replaces the file system `oldName` by `newName`, with the same label and mount points but
    /// its own UUID, on `drive` with `serial`, in one step: no lookup sees the mount point empty.
    bool swapFilesystem(const QString &oldName, const QString &newName, const QString &uuid,
                        const QString &drive = QString(), const QString &serial = QString())
    {
        return control(QStringLiteral("SwapFilesystem"), {oldName, newName, uuid, drive, serial});
    }
    /// Makes every later call of `method` ("Unmount", "PowerOff") fail with this D-Bus error;
    /// an empty error name lets it succeed again.
    bool setFailure(const QString &method, const QString &errorName, const QString &message)
    {
        return control(QStringLiteral("SetFailure"), {method, errorName, message});
    }
    /// Answers every later call of `method` ("Unmount", "PowerOff", "GetManagedObjects")
    /// `milliseconds` after it arrives (0: at once), or, with neverAnswer, not until
    /// releaseCalls(). The answer is the one due when the call arrived (a failure set then), and
    /// takes effect when it is sent: an Unmount answered after 4 seconds leaves the volume
    /// mounted for those 4 seconds. A lookup is among calls() only while it is delayed.
    bool setDelay(const QString &method, int milliseconds)
    {
        return control(QStringLiteral("SetDelay"), {method, milliseconds});
    }
    static constexpr int neverAnswer = -1;
    /// Answers every call held by neverAnswer, in the order they came.
    bool releaseCalls() { return control(QStringLiteral("ReleaseCalls"), {}); }
    /// Back to the start, for the next test: held calls answered, every file system removed,
    /// Unmount and PowerOff answering at once and succeeding. The list of calls is kept.
    bool reset() { return control(QStringLiteral("Reset"), {}); }
    /// The Unmount and PowerOff calls received so far, each "Method /object/path".
    QStringList calls()
    {
        const QDBusMessage reply = callControl(QStringLiteral("Calls"), {});
        return reply.type() == QDBusMessage::ReplyMessage
            ? reply.arguments().value(0).toStringList()
            : QStringList{reply.errorMessage()};
    }

private:
    /// A test that crashes runs no destructor; its bus and stand-in must not outlive it anyway.
    static void endWithThisProcess(QProcess &process)
    {
#ifdef Q_OS_LINUX
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#else
        Q_UNUSED(process);
#endif
    }

    static int &connectionCounter()
    {
        static int counter = 0;
        return counter;
    }

    bool fail(const QString &error)
    {
        m_error = error;
        return false;
    }

    bool waitForService(bool registered)
    {
        QDBusConnection control(m_controlName);
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (control.interface()
                    ->isServiceRegistered(QStringLiteral("org.freedesktop.UDisks2"))
                    .value()
                == registered)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    QDBusMessage callControl(const QString &method, const QList<QVariant> &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("app.glimmercube.UdisksStandIn"), QStringLiteral("/StandIn"),
            QStringLiteral("app.glimmercube.UdisksStandIn"), method);
        message.setArguments(arguments);
        return QDBusConnection(m_controlName).call(message, QDBus::Block, 10000);
    }

    bool control(const QString &method, const QList<QVariant> &arguments)
    {
        const QDBusMessage reply = callControl(method, arguments);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        return fail(method + QStringLiteral(": ") + reply.errorMessage());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_daemon;
    std::unique_ptr<QProcess> m_service;
    QString m_address;
    QString m_controlName;
    QString m_error;
};

} // namespace glimmercube::testing
