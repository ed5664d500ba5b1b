/*
 * Keeps writes and ejects of one device from overlapping: enter() counts a write, startEject()
 * marks an eject, and each is refused while the other holds the device. A Pass gives its count
 * back through leave(). The tables share one mutex and are keyed by the cleaned root path; a
 * change is announced after the mutex is released, on the thread the gate lives on.
 */
#include "app/common/device_write_gate.h"

#include <QDir>
#include <QMutexLocker>
#include <QThread>

#include <utility>

namespace glimmercube {

namespace {
// A root as the screens and the device list spell it, with or without a trailing separator.
QString key(const QString &root)
{
    // Separators are unified before cleaning, so "/media/card/" and "/media/card" both give the
    // key "/media/card" and count as one device.
    return QDir::cleanPath(QDir::fromNativeSeparators(root));
}
} // namespace

DeviceWriteGate::Pass::Pass(DeviceWriteGate &gate, QString root)
    : m_gate(gate)
    , m_root(std::move(root))
{
}

void DeviceWriteGate::Pass::end()
{
    // The flag is cleared before leaving, so end() followed by the destructor lowers the count
    // once.
    if (std::exchange(m_open, false))
        m_gate.leave(m_root);
}

DeviceWriteGate &DeviceWriteGate::instance()
{
    // Never destroyed: a worker may end its pass while the program exits.
    static DeviceWriteGate *const gate = new DeviceWriteGate;
    return *gate;
}

std::shared_ptr<DeviceWriteGate::Pass> DeviceWriteGate::enter(const QString &root)
{
    const QString device = key(root);
    {
        QMutexLocker lock(&m_mutex);
        if (m_ejecting.contains(device))
            return nullptr;
        ++m_writes[device];
    }
    // Announced outside the lock, since a directly called slot may ask writing() or ejecting(),
    // which would deadlock on this non-recursive mutex.
    announce(device);
    return std::shared_ptr<Pass>(new Pass(*this, device));
}

void DeviceWriteGate::leave(const QString &root)
{
    {
        QMutexLocker lock(&m_mutex);
        // The entry goes at zero because startEject() and writing() test for its presence: with
        // two passes the first end leaves 1, the second removes the key.
        if (--m_writes[root] <= 0)
            m_writes.remove(root);
    }
    announce(root);
}

bool DeviceWriteGate::startEject(const QString &root)
{
    const QString device = key(root);
    {
        QMutexLocker lock(&m_mutex);
        if (m_writes.contains(device) || m_ejecting.contains(device))
            return false;
        m_ejecting.insert(device);
    }
    announce(device);
    return true;
}

void DeviceWriteGate::overdueEject(const QString &root)
{
    setOverdue(root, true);
}

void DeviceWriteGate::resumeEject(const QString &root)
{
    setOverdue(root, false);
}

void DeviceWriteGate::setOverdue(const QString &root, bool overdue)
{
    const QString device = key(root);
    {
        QMutexLocker lock(&m_mutex);
        // Requiring a waiting eject keeps m_overdue within m_ejecting; a call that changes nothing
        // announces nothing.
        if (!m_ejecting.contains(device) || m_overdue.contains(device) == overdue)
            return;
        if (overdue)
            m_overdue.insert(device);
        else
            m_overdue.remove(device);
    }
    announce(device);
}

void DeviceWriteGate::endEject(const QString &root)
{
    const QString device = key(root);
    {
        QMutexLocker lock(&m_mutex);
        m_overdue.remove(device);
        if (!m_ejecting.remove(device))
            return;
    }
    announce(device);
}

bool DeviceWriteGate::writing(const QString &root) const
{
    QMutexLocker lock(&m_mutex);
    return m_writes.contains(key(root));
}

bool DeviceWriteGate::ejecting(const QString &root) const
{
    const QString device = key(root);
    QMutexLocker lock(&m_mutex);
    return m_ejecting.contains(device) && !m_overdue.contains(device);
}

bool DeviceWriteGate::ejectOverdue(const QString &root) const
{
    QMutexLocker lock(&m_mutex);
    return m_overdue.contains(key(root));
}

void DeviceWriteGate::announce(const QString &root)
{
    // From another thread the signal is queued to the gate's event loop, with its own copy of
    // root.
    if (QThread::currentThread() == thread())
        emit changed(root);
    else
        QMetaObject::invokeMethod(
            this, [this, root] { emit changed(root); }, Qt::QueuedConnection);
}

} // namespace glimmercube
