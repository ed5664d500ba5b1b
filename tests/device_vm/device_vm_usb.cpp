/*
 * Drives a guest's USB sticks from two sides: QMP commands build and remove QEMU's block nodes and
 * USB device, while shell scripts sent through run() wait for udev and udisks2 inside the guest to
 * follow. QMP input passes through readQmp, which queues events and replies apart, so a wait for
 * one keeps what arrives of the other. plug records the stick's serial and mountStick its mount
 * point; pull takes both to know what the guest must let go of. A stick is therefore plugged
 * before it is mounted, and pulled by the id it was plugged under.
 */
#include "device_vm.h"

#include <QDeadlineTimer>
#include <QJsonDocument>

// The guest's USB bus: sticks plugged and pulled through QMP, and mounted and ejected in the
// guest through udisks2, as a desktop does.

namespace glimmercube::testing {
namespace {

constexpr int kQmpTimeoutMs = 30000;

// Kept at 0 or above because waitForReadyRead takes -1 as no limit at all.
int remaining(const QDeadlineTimer &deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

} // namespace

// Makes one read, waiting only when nothing has arrived yet. It may return without a complete
// message, so callers look in the queues again and loop under their own deadline. The QMP socket
// must be set.
void DeviceVm::readQmp(int timeoutMs)
{
    if (m_qmpSocket->bytesAvailable() == 0 && !m_qmpSocket->waitForReadyRead(timeoutMs))
        return;
    m_qmpBuffer += m_qmpSocket->readAll();
    // QMP ends a message with a newline. A read may stop in the middle of one, and that tail stays
    // in the buffer until a later read completes it.
    for (qsizetype end; (end = m_qmpBuffer.indexOf('\n')) >= 0;) {
        const QJsonObject message = QJsonDocument::fromJson(m_qmpBuffer.left(end)).object();
        m_qmpBuffer.remove(0, end + 1);
        // A message with neither key, such as QMP's greeting, is dropped, as is a line that does
        // not parse, since it becomes an empty object.
        if (message.contains(QLatin1String("event")))
            m_qmpEvents.append(message);
        else if (message.contains(QLatin1String("id")))
            m_qmpReplies.append(message);
    }
}

// Many QMP commands succeed with an empty "return", so success is has_value(), not a filled
// object. The reply is matched by id, and events read during the wait stay queued for
// awaitQmpEvent.
std::optional<QJsonObject> DeviceVm::qmp(const QString &command, const QJsonObject &arguments)
{
    if (!m_qmpSocket || !running())
        return std::nullopt;
    // A fresh number for each request: a reply that comes after its request timed out stays in the
    // queue and cannot pass for the answer to a later one.
    const int id = m_qmpId++;
    QJsonObject request{{QStringLiteral("execute"), command}, {QStringLiteral("id"), id}};
    if (!arguments.isEmpty())
        request.insert(QStringLiteral("arguments"), arguments);
    m_qmpSocket->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    m_qmpSocket->flush();
    const QDeadlineTimer deadline(kQmpTimeoutMs);
    while (running() && !deadline.hasExpired()) {
        for (qsizetype i = 0; i < m_qmpReplies.size(); ++i) {
            if (m_qmpReplies.at(i).value(QLatin1String("id")).toInt() != id)
                continue;
            const QJsonObject reply = m_qmpReplies.takeAt(i);
            if (reply.contains(QLatin1String("error"))) {
                m_error = QStringLiteral("QMP %1: %2")
                              .arg(command,
                                   reply.value(QLatin1String("error"))
                                       .toObject()
                                       .value(QLatin1String("desc"))
                                       .toString());
                return std::nullopt;
            }
            return reply.value(QLatin1String("return")).toObject();
        }
        readQmp(remaining(deadline));
    }
    m_error = QStringLiteral("QMP %1: no answer").arg(command);
    return std::nullopt;
}

// The queue is searched before the deadline is tested, because the event may have been read
// already while qmp waited for its reply. Events of the same name for another device, or with no
// device id, are left in place.
bool DeviceVm::awaitQmpEvent(const QString &event, const QString &device, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (running()) {
        for (qsizetype i = 0; i < m_qmpEvents.size(); ++i) {
            const QJsonObject &message = m_qmpEvents.at(i);
            if (message.value(QLatin1String("event")).toString() == event
                && message.value(QLatin1String("data")).toObject().value(QLatin1String("device"))
                    == device) {
                // Removed once matched, so that pulling a later stick with the same id waits for
                // its own event.
                m_qmpEvents.removeAt(i);
                return true;
            }
        }
        if (deadline.hasExpired())
            break;
        readQmp(remaining(deadline));
    }
    m_error = QStringLiteral("QMP: no %1 for %2").arg(event, device);
    return false;
}

// Builds the chain from the image upwards, as each node names the one below it, which must exist
// by then. For id "stick1" with a limit that is stick1-file, stick1-raw, stick1-throttled, then
// the USB device. pull rebuilds these names from the id, so the suffixes must agree in both.
bool DeviceVm::plug(const Stick &stick)
{
    QString top = stick.id + QStringLiteral("-raw");
    bool ok = qmp(QStringLiteral("blockdev-add"),
                  {{QStringLiteral("driver"), QStringLiteral("file")},
                   {QStringLiteral("node-name"), stick.id + QStringLiteral("-file")},
                   {QStringLiteral("filename"), stick.image}})
                  .has_value()
        && qmp(QStringLiteral("blockdev-add"),
               {{QStringLiteral("driver"), QStringLiteral("raw")},
                {QStringLiteral("node-name"), top},
                {QStringLiteral("file"), stick.id + QStringLiteral("-file")}})
               .has_value();
    if (ok && stick.bytesPerSecond > 0) {
        const QString group = stick.id + QStringLiteral("-limit");
        // The group holds the limit and the throttle node refers to it by id, so the group is
        // created first.
        ok = qmp(QStringLiteral("object-add"),
                 {{QStringLiteral("qom-type"), QStringLiteral("throttle-group")},
                  {QStringLiteral("id"), group},
                  {QStringLiteral("limits"),
                   QJsonObject{{QStringLiteral("bps-total"), stick.bytesPerSecond}}}})
                 .has_value()
            && qmp(QStringLiteral("blockdev-add"),
                   {{QStringLiteral("driver"), QStringLiteral("throttle")},
                    {QStringLiteral("node-name"), stick.id + QStringLiteral("-throttled")},
                    {QStringLiteral("throttle-group"), group},
                    {QStringLiteral("file"), top}})
                   .has_value();
        // The device must sit on the throttled node; attached to the raw one it would bypass the
        // limit.
        top = stick.id + QStringLiteral("-throttled");
    }
    m_serials.insert(stick.id, stick.serial);
    // Comes last because the guest sees the stick from here on, and its storage has to be
    // complete.
    return ok
        && qmp(QStringLiteral("device_add"),
               {{QStringLiteral("driver"), QStringLiteral("usb-storage")},
                {QStringLiteral("bus"), QStringLiteral("xhci.0")},
                {QStringLiteral("id"), stick.id},
                {QStringLiteral("drive"), top},
                {QStringLiteral("serial"), stick.serial},
                {QStringLiteral("removable"), true}})
               .has_value();
}

// The reply to device_del only acknowledges the request; the device is gone with DEVICE_DELETED,
// and until then its nodes are in use and cannot be deleted. If either step fails, the records of
// serial and mount point are kept.
bool DeviceVm::pull(const QString &id)
{
    if (!qmp(QStringLiteral("device_del"), {{QStringLiteral("id"), id}})
        || !awaitQmpEvent(QStringLiteral("DEVICE_DELETED"), id, kQmpTimeoutMs))
        return false;
    const QString serial = m_serials.take(id);
    // Empty when mountStick did not mount this stick; the script then ends as soon as the device
    // link is gone.
    const QString mountPoint = m_mountPoints.take(serial);
    const GuestRun gone = run(QStringLiteral(R"(udevadm wait --removed --timeout=30 %1 || exit 1
[ -z "%2" ] && exit 0
for _ in $(seq 300); do
    findmnt %2 >/dev/null || exit 0
    sleep 0.1
done
exit 1)")
                                  .arg(stickDevice(serial), mountPoint),
                              60000);
    // Top node first; nodes a stick did not have are refused, which is fine.
    for (const QString &node : {QStringLiteral("-throttled"), QStringLiteral("-raw")})
        qmp(QStringLiteral("blockdev-del"), {{QStringLiteral("node-name"), id + node}});
    // The group can go only after the throttle node that uses it, which the loop has just deleted.
    qmp(QStringLiteral("object-del"), {{QStringLiteral("id"), id + QStringLiteral("-limit")}});
    // Refused deletions above leave their text in m_error; it is cleared so that error() speaks
    // only of the guest's failure or of the last deletion's.
    m_error.clear();
    if (!gone.ok())
        m_error = QStringLiteral("the guest did not let go of stick %1: %2").arg(id, gone.report());
    // The deletion stands before gone.ok() so that QEMU lets go of the image even when the guest
    // did not let go of the stick.
    return qmp(QStringLiteral("blockdev-del"),
               {{QStringLiteral("node-name"), id + QStringLiteral("-file")}})
               .has_value()
        && gone.ok();
}

// In the fallback, the bare exit passes on the status of the line before it: 0 when nothing is
// mounted, otherwise that of umount. The records of plug and mountStick stay, as the device
// remains QEMU's until pull.
bool DeviceVm::ejectStick(const QString &serial)
{
    // A stick plugged again after a pull can leave udisks2 2.9 with a stale record of its mount,
    // so that it answers "not mounted" for a mounted stick (or has unmounted it itself): then
    // the mount goes the plain way, and the drive stays powered until it is pulled.
    const GuestRun ejected = run(QStringLiteral(R"sh(dev=$(readlink -f %1)
if ! udisksctl unmount -b "$dev"; then
    ! findmnt --source "$dev" >/dev/null || umount "$dev"
    exit
fi
udisksctl power-off -b "$dev")sh")
                                     .arg(stickDevice(serial)));
    if (!ejected.ok())
        m_error = QStringLiteral("stick %1 was not ejected: %2").arg(serial, ejected.report());
    return ejected.ok();
}

// The serial is the only part that varies: GC0001 gives usb-QEMU_QEMU_HARDDISK_GC0001-0:0. Sticks
// plugged together need different serials, or they would share one link.
QString DeviceVm::stickDevice(const QString &serial)
{
    return QStringLiteral("/dev/disk/by-id/usb-QEMU_QEMU_HARDDISK_%1-0:0").arg(serial);
}

// Exit code 2 means the link did not appear within 60 seconds. After that the mount is tried up to
// 300 times, 0.1 seconds apart, and the last refusal goes to stderr, from where report() brings it
// into error().
QString DeviceVm::mountStick(const QString &serial)
{
    // udev makes the link once the kernel has the disk; udisks2 learns of it a moment later,
    // and until then refuses to mount it.
    const GuestRun mounted = run(QStringLiteral(R"(dev=%1
udevadm wait --timeout=60 --settle "$dev" || exit 2
for _ in $(seq 300); do
    out=$(udisksctl mount --no-user-interaction -b "$dev" 2>&1) && { echo "$out"; exit 0; }
    sleep 0.1
done
echo "$out" >&2
exit 1)")
                                     .arg(stickDevice(serial)));
    const QString out = QString::fromUtf8(mounted.out).trimmed();
    // From "Mounted /dev/sda at /media/root/GLIMMERCUBE." the text after " at " (4 characters) is
    // taken and a final dot cut off.
    const qsizetype at = out.lastIndexOf(QLatin1String(" at "));
    if (!mounted.ok() || at < 0) {
        m_error = QStringLiteral("stick %1 was not mounted: %2").arg(serial, mounted.report());
        return {};
    }
    QString point = out.mid(at + 4);
    if (point.endsWith(QLatin1Char('.')))
        point.chop(1);
    // Kept for pull, which waits until this mount has disappeared.
    m_mountPoints.insert(serial, point);
    return point;
}

} // namespace glimmercube::testing
