/*
 * Runs a guest under QEMU and lets a test execute shell scripts in it. Booting starts QEMU, takes
 * its two socket connections and reads agent messages until the guest says it is ready; before
 * that no script is accepted. A script then goes through a shared folder while the agent socket
 * carries the order to run it and the news of its lines and its exit. That news is handled only
 * while one of the waiting methods reads the socket, and it is kept per command number. A guest
 * that misses a deadline is killed, with the reason kept in m_error.
 */
#include "device_vm.h"

#include "boot_files.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QtDebug>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace glimmercube::testing {
namespace {

// The suites' bounds are the harness's own (each command, each wait for the guest) and ctest's:
// QtTest's five minutes for a test function, all its rows together, would cut a soak short.
const bool kNoFunctionTimeout = [] {
    // The initializer runs before main, hence before QtTest reads the variable. The value is 24
    // hours in milliseconds, and a value already set in the environment wins.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "86400000");
    return true;
}();

// TCG on two busy cores: the guest's services answer after 10 to 60 seconds.
constexpr int kBootTimeoutMs = 240000;
constexpr int kQmpTimeoutMs = 30000;

// A path on the host that also holds in the guest, because the guest's root is the host's.
QString stageTwo()
{
    return QStringLiteral(GLIMMERCUBE_SOURCE_DIR "/tests/device_vm/guest/stage2.sh");
}

// A file that cannot be opened reads as empty, so callers cannot tell it from one without content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Never negative, since Qt's waiting functions take -1 as no limit at all.
int remaining(const QDeadlineTimer &deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

} // namespace

QString GuestRun::report() const
{
    // Output and error text go in with one call of arg(), so a "%4" printed by the guest is not
    // mistaken for the place of the error text.
    return QStringLiteral("%1, exit %2\n--- out:\n%3\n--- err:\n%4")
        .arg(finished ? QStringLiteral("ended") : QStringLiteral("did not end"))
        .arg(exitCode)
        .arg(QString::fromUtf8(out), err);
}

DeviceVm::DeviceVm()
{
    m_clock.start();
}

DeviceVm::~DeviceVm()
{
    if (m_qemu.state() == QProcess::NotRunning)
        return;
    // The guest is asked to quit first and gets 30 seconds to do so. The flush pushes the request
    // out at once, as no event loop may run here to send it.
    if (m_agent && m_agent->state() == QLocalSocket::ConnectedState) {
        m_agent->write("quit\n");
        m_agent->flush();
    }
    if (!m_qemu.waitForFinished(30000)) {
        m_qemu.kill();
        m_qemu.waitForFinished();
    }
}

QString DeviceVm::consoleLog() const
{
    return QString::fromUtf8(readAll(m_dir.filePath(QStringLiteral("console.log"))));
}

bool DeviceVm::running() const
{
    return m_qemu.state() != QProcess::NotRunning;
}

void DeviceVm::kill(const QString &why)
{
    // Set even when QEMU has already stopped, so that later calls can still say why the guest is
    // gone.
    m_error = why;
    if (!running())
        return;
    // Waiting for the end comes before reading the log and QEMU's own output, so that both are
    // complete.
    m_qemu.kill();
    m_qemu.waitForFinished();
    // The last of the console tells where a hung guest stands.
    const QStringList lines = consoleLog().split(QLatin1Char('\n'));
    qWarning().noquote() << "device VM killed:" << why << "\n--- console (last lines):\n"
                         << lines.mid(qMax(0, lines.size() - 60)).join(QLatin1Char('\n'))
                         << "\n--- qemu:\n"
                         << QString::fromLocal8Bit(m_qemu.readAll());
}

bool DeviceVm::boot()
{
    if (const QString missing = deviceVmMissing(); !missing.isEmpty()) {
        m_error = missing;
        return false;
    }
    if (!startQemu())
        return false;
    if (!awaitConnections())
        return false;
    const QDeadlineTimer deadline(kBootTimeoutMs);
    // Ends early when the agent reports a failure or QEMU exits, rather than sitting out the whole
    // boot time. An exit without a message from the agent is reported like a timeout.
    while (!m_ready && m_error.isEmpty() && running() && !deadline.hasExpired())
        serveAgent(remaining(deadline));
    if (!m_ready) {
        kill(m_error.isEmpty() ? QStringLiteral("the guest's services were not up within %1 s")
                                     .arg(kBootTimeoutMs / 1000)
                               : QStringLiteral("the guest could not start: ") + m_error);
        return false;
    }
    return true;
}

bool DeviceVm::startQemu()
{
    const GuestKernel kernel = findGuestKernel();
    const QString initramfs = m_dir.filePath(QStringLiteral("initramfs.cpio"));
    if (const QString failure = writeInitramfs(kernel, initramfs); !failure.isEmpty()) {
        m_error = failure;
        return false;
    }
    const QString agentPath = m_dir.filePath(QStringLiteral("agent"));
    const QString qmpPath = m_dir.filePath(QStringLiteral("qmp"));
    // QEMU connects to these, so its start needs no waiting for sockets to appear.
    if (!m_agentServer.listen(agentPath) || !m_qmpServer.listen(qmpPath)) {
        m_error = QStringLiteral("cannot listen for the guest: ") + m_agentServer.errorString()
            + m_qmpServer.errorString();
        return false;
    }
    // With panic=-1 a kernel panic reboots at once, and -no-reboot turns that reboot into an exit
    // of QEMU, so a crashed guest ends the waiting loops early. The second shared folder is
    // writable, unlike the root: scripts go in and results come out through it.
    const QStringList arguments{
        // KVM hangs at boot under nested virtualisation; TCG runs anywhere.
        QStringLiteral("-accel"), QStringLiteral("tcg"), QStringLiteral("-cpu"),
        QStringLiteral("max"), QStringLiteral("-smp"), QStringLiteral("2"), QStringLiteral("-m"),
        QStringLiteral("2048"), QStringLiteral("-nodefaults"), QStringLiteral("-no-user-config"),
        QStringLiteral("-display"), QStringLiteral("none"), QStringLiteral("-no-reboot"),
        QStringLiteral("-kernel"), kernel.image, QStringLiteral("-initrd"), initramfs,
        QStringLiteral("-append"),
        QStringLiteral("console=ttyS0 quiet panic=-1 gc.stage2=") + stageTwo(),
        QStringLiteral("-chardev"),
        QStringLiteral("file,id=console,path=") + m_dir.filePath(QStringLiteral("console.log")),
        QStringLiteral("-serial"), QStringLiteral("chardev:console"),
        // The host's root as the guest's, read-only; the guest writes to a tmpfs above it.
        QStringLiteral("-virtfs"),
        QStringLiteral("local,path=/,mount_tag=root,security_model=none,readonly=on,"
                       "multidevs=remap"),
        QStringLiteral("-virtfs"),
        QStringLiteral("local,path=%1,mount_tag=xchg,security_model=none").arg(m_exchange.path()),
        QStringLiteral("-device"), QStringLiteral("virtio-serial-pci"), QStringLiteral("-chardev"),
        QStringLiteral("socket,id=agent,path=") + agentPath, QStringLiteral("-device"),
        QStringLiteral("virtserialport,chardev=agent,name=gc.agent"), QStringLiteral("-chardev"),
        QStringLiteral("socket,id=qmp,path=") + qmpPath, QStringLiteral("-mon"),
        QStringLiteral("chardev=qmp,mode=control"), QStringLiteral("-device"),
        QStringLiteral("qemu-xhci,id=xhci")};
    // One channel for both kinds of output, so that readAll() in the error messages includes what
    // QEMU wrote to standard error.
    m_qemu.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
    // A test that crashes or is killed takes its guest with it.
    m_qemu.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    m_qemu.start(QStringLiteral("qemu-system-x86_64"), arguments);
    if (!m_qemu.waitForStarted(30000)) {
        m_error = QStringLiteral("qemu-system-x86_64 did not start: ") + m_qemu.errorString();
        return false;
    }
    return true;
}

bool DeviceVm::awaitConnections()
{
    const QDeadlineTimer deadline(30000);
    // The two connections may come in either order, so both servers are polled in short turns and
    // a socket already taken is left as it is.
    while ((!m_agent || !m_qmpSocket) && running() && !deadline.hasExpired()) {
        m_agentServer.waitForNewConnection(100);
        m_qmpServer.waitForNewConnection(100);
        if (!m_agent)
            m_agent = m_agentServer.nextPendingConnection();
        if (!m_qmpSocket)
            m_qmpSocket = m_qmpServer.nextPendingConnection();
    }
    if (!m_agent || !m_qmpSocket) {
        kill(QStringLiteral("QEMU did not connect its sockets: ")
             + QString::fromLocal8Bit(m_qemu.readAll()));
        return false;
    }
    // The greeting comes first; commands are taken once capabilities are negotiated.
    readQmp(kQmpTimeoutMs);
    return qmp(QStringLiteral("qmp_capabilities")).has_value();
}

// Returns true when bytes arrived, even if they did not complete a line, and false when the time
// ran out or there is no agent.
bool DeviceVm::serveAgent(int timeoutMs)
{
    if (!m_agent)
        return false;
    // Bytes already buffered are looked for first, because waitForReadyRead() waits for new ones
    // and could sleep while a message lies ready.
    if (m_agent->bytesAvailable() == 0 && !m_agent->waitForReadyRead(timeoutMs))
        return false;
    m_agentBuffer += m_agent->readAll();
    // Handles complete lines and keeps the rest for the next call: from "ready\nexit 3 0\nli" two
    // messages are handled and "li" stays in the buffer.
    for (qsizetype end; (end = m_agentBuffer.indexOf('\n')) >= 0;) {
        handleAgentLine(m_agentBuffer.left(end));
        m_agentBuffer.remove(0, end + 1);
    }
    return true;
}

void DeviceVm::handleAgentLine(const QByteArray &line)
{
    const qsizetype space = line.indexOf(' ');
    const QByteArray verb = space < 0 ? line : line.left(space);
    const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
    if (verb == "ready") {
        m_ready = true;
    } else if (verb == "failed") {
        m_error = QString::fromUtf8(rest);
    } else if (verb == "line" || verb == "exit") {
        const qsizetype split = rest.indexOf(' ');
        const auto command = m_commands.find((split < 0 ? rest : rest.left(split)).toInt());
        // News of a command that wait() has already removed is ignored.
        if (command == m_commands.end())
            return;
        // Each line is stamped when it is handled here, not when the guest wrote it.
        if (verb == "line")
            command->lines.append({split < 0 ? QByteArray() : rest.mid(split + 1), clockMs()});
        else
            command->exitCode = rest.mid(split + 1).toInt();
    }
}

// Returns the command's number, or -1 when the guest is not ready or the script cannot be written.
int DeviceVm::start(const QString &script, bool stream)
{
    if (!m_ready || !running())
        return -1;
    const int id = m_nextId++;
    QFile file(m_exchange.filePath(QStringLiteral("%1.sh").arg(id)));
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8() + '\n') < 0)
        return -1;
    // The file is closed before the agent hears of it, so the guest never reads half a script. The
    // entry in m_commands is made before the order too, ready for the first reply.
    file.close();
    m_commands[id].clock.start();
    m_agent->write(QStringLiteral("run %1 %2\n")
                       .arg(id)
                       .arg(stream ? QStringLiteral("stream") : QStringLiteral("files"))
                       .toUtf8());
    m_agent->flush();
    return id;
}

bool DeviceVm::hasEnded(int id)
{
    // Takes in what has arrived without waiting for more. The command stays registered, so its
    // result can still be fetched, and an unknown number simply counts as not ended.
    while (serveAgent(0)) {}
    return m_commands.value(id).exitCode.has_value();
}

GuestRun DeviceVm::wait(int id, int timeoutMs)
{
    GuestRun result;
    // Covers the -1 of a failed start and a number already waited for.
    if (!m_commands.contains(id)) {
        result.err = QStringLiteral("no such command: the guest is not running (%1)").arg(m_error);
        return result;
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_commands[id].exitCode && running() && !deadline.hasExpired())
        serveAgent(remaining(deadline));
    // Removes the command together with lines nobody has fetched, so a number can be waited for
    // once.
    const Command command = m_commands.take(id);
    result.elapsedMs = command.clock.elapsed();
    if (!command.exitCode) {
        // A command that overruns costs the whole guest, not just itself: later commands are
        // refused with this reason.
        kill(QStringLiteral("command %1 did not end within %2 s").arg(id).arg(timeoutMs / 1000));
        result.err = m_error;
        return result;
    }
    result.finished = true;
    result.exitCode = *command.exitCode;
    result.out = readAll(m_exchange.filePath(QStringLiteral("%1.out").arg(id)));
    result.err = QString::fromUtf8(readAll(m_exchange.filePath(QStringLiteral("%1.err").arg(id))));
    return result;
}

GuestRun DeviceVm::run(const QString &script, int timeoutMs)
{
    const int id = start(script);
    if (id < 0) {
        GuestRun refused;
        refused.err = QStringLiteral("the guest is not running: ") + m_error;
        return refused;
    }
    return wait(id, timeoutMs);
}

std::optional<GuestLine> DeviceVm::nextLine(int id, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // A queued line is returned even if the time is up or the guest has gone; nothing is returned
    // only when the queue is empty or the number unknown.
    while (m_commands.contains(id) && m_commands[id].lines.isEmpty() && running()
           && !deadline.hasExpired())
        serveAgent(remaining(deadline));
    if (!m_commands.contains(id) || m_commands[id].lines.isEmpty())
        return std::nullopt;
    return m_commands[id].lines.takeFirst();
}

// Use this instead of sleeping: lines that arrive meanwhile are handled at once and get a time
// close to their arrival.
void DeviceVm::serveFor(qint64 milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (running() && !deadline.hasExpired())
        serveAgent(remaining(deadline));
}

} // namespace glimmercube::testing
