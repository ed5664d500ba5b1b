#pragma once

// A guest with the device stack of an owner's Linux desktop, for the suites of tests/device_vm:
// Debian's kernel (boot_files.h) under QEMU with TCG, the host's root read-only over 9p below a
// tmpfs overlay (so the guest runs this build tree unchanged), udev, the system bus, polkitd and
// udisksd, and FAT images as USB sticks on an xHCI bus, plugged and pulled through QMP.
//
//     DeviceVm vm;
//     QVERIFY2(vm.boot(), qPrintable(vm.error()));    // fails with one line when QEMU or the
//                                                    // kernel is missing
//     QVERIFY(vm.plug({"stick1", image, "GC0001"}));
//     const QString root = vm.mountStick("GC0001");  // /media/root/GLIMMERCUBE
//     const GuestRun run = vm.run("glimmercube-cli devices");
//     QVERIFY(vm.pull("stick1"));                    // no eject: the stick is gone at once
//
// Commands go to the guest's agent (guest/stage2.sh) over a virtio-serial port whose socket
// this side listens on, so every wait is for a message or a QMP event, with a bound. QEMU dies
// with the test: it is killed when this process ends however it ends (PR_SET_PDEATHSIG), and
// the destructor powers the guest off, or kills QEMU after a bound. A guest that does not
// answer within a command's bound is killed and its console log printed.

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace glimmercube::testing {

/// How a command in the guest ended.
struct GuestRun
{
    bool finished = false; ///< ended within its bound
    int exitCode = -1;
    QByteArray out;
    QString err;
    qint64 elapsedMs = 0; ///< from sending it to its end, as the host measured

    bool ok() const { return finished && exitCode == 0; }
    /// The exit status and both outputs, for failure messages.
    QString report() const;
};

/// A line a streaming command printed, and when it reached the host (see DeviceVm::clockMs).
struct GuestLine
{
    QByteArray text;
    qint64 atMs = 0;
};

/// A USB stick: a FAT image on the xHCI bus, under a serial of its own (QEMU's own would change
/// from plug to plug).
struct Stick
{
    QString id; ///< names its QEMU device and block nodes
    QString image;
    QString serial;
    /// Throttles reads and writes to this many bytes a second, as a slow stick; 0: as fast as
    /// the emulator goes.
    qint64 bytesPerSecond = 0;
};

class DeviceVm
{
public:
    DeviceVm();
    ~DeviceVm();
    DeviceVm(const DeviceVm &) = delete;
    DeviceVm &operator=(const DeviceVm &) = delete;

    /// Boots the guest and waits until its services answer; false, with error() saying why (in
    /// one line when something is not installed), when it does not.
    bool boot();
    QString error() const { return m_error; }
    /// What the guest printed on its console so far.
    QString consoleLog() const;
    /// The host's folder that the guest sees as /run/gc: commands may leave files there.
    QString exchangeFolder() const { return m_exchange.path(); }

    /// Runs `script` with bash in the guest and waits for its end, at most `timeoutMs`.
    GuestRun run(const QString &script, int timeoutMs = 120000);
    /// Starts `script` without waiting; with `stream`, each line it prints comes as it is
    /// printed (nextLine). Returns the command's id, or -1.
    int start(const QString &script, bool stream = false);
    /// Waits until command `id` has ended, at most `timeoutMs`; a command that does not end by
    /// then is reported unfinished (and the guest is killed).
    GuestRun wait(int id, int timeoutMs = 120000);
    /// Whether command `id` has ended, serving what the guest sent meanwhile; never blocks.
    bool hasEnded(int id);
    /// The next line command `id` printed, waiting at most `timeoutMs`; nothing when none came.
    std::optional<GuestLine> nextLine(int id, int timeoutMs);
    /// Milliseconds on the host's monotonic clock since the machine was made.
    qint64 clockMs() const { return m_clock.elapsed(); }
    /// Serves the guest's messages for `milliseconds`: the pause before a moment picked on
    /// purpose (a pull at a random moment of a write).
    void serveFor(qint64 milliseconds);

    /// Attaches the stick to the xHCI bus, as plugging it in.
    bool plug(const Stick &stick);
    /// Takes the stick off the bus at once, with no eject, as pulling it out; QEMU lets go of
    /// its image, which the host may then read. Returns once the guest has let go of it too (its
    /// device node gone, and udisks2's clean-up of its mount done), as a person plugging the
    /// next stick would find it: udisks2 reuses the pulled disk's device number, so a stick
    /// plugged before that clean-up can lose its mount to it.
    bool pull(const QString &id);
    /// Unmounts the stick of this serial and powers it off through udisks2 (udisksctl), as a
    /// desktop's file manager does for any stick.
    bool ejectStick(const QString &serial);
    /// Waits in the guest until the stick of this serial is a block device udisks2 knows, and
    /// has udisks2 mount it as a desktop's automounter would; its mount point, or an empty
    /// string (error() says why).
    QString mountStick(const QString &serial);
    /// The guest's device node of the stick of this serial (a udev link).
    static QString stickDevice(const QString &serial);

private:
    struct Command
    {
        std::optional<int> exitCode;
        QList<GuestLine> lines;
        QElapsedTimer clock;
    };

    bool startQemu();
    bool awaitConnections();
    // Reads the agent's messages that have arrived, waiting at most `timeoutMs` for one.
    bool serveAgent(int timeoutMs);
    void handleAgentLine(const QByteArray &line);
    std::optional<QJsonObject> qmp(const QString &command, const QJsonObject &arguments = {});
    bool awaitQmpEvent(const QString &event, const QString &device, int timeoutMs);
    void readQmp(int timeoutMs);
    void kill(const QString &why);
    bool running() const;

    QElapsedTimer m_clock;
    QTemporaryDir m_dir; // sockets, initramfs, console log
    QTemporaryDir m_exchange;
    QProcess m_qemu;
    QLocalServer m_agentServer;
    QLocalServer m_qmpServer;
    QLocalSocket *m_agent = nullptr;
    QLocalSocket *m_qmpSocket = nullptr;
    QByteArray m_agentBuffer;
    QByteArray m_qmpBuffer;
    QList<QJsonObject> m_qmpEvents;
    QList<QJsonObject> m_qmpReplies;
    bool m_ready = false;
    QString m_error;
    int m_nextId = 1;
    int m_qmpId = 1;
    QMap<int, Command> m_commands;
    QMap<QString, QString> m_serials; // by stick id
    QMap<QString, QString> m_mountPoints; // by serial
};

} // namespace glimmercube::testing
