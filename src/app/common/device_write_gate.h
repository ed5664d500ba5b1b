#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

namespace glimmercube {

/// The app's writes in flight on each device, and the devices being ejected, for every screen and
/// every thread: a write starts only while no eject of its device waits for the system, and an
/// eject only while no write is in flight on it, so neither cuts the other short. An eject whose
/// answer is overdue (the caller has stopped waiting, the system may still unmount) keeps the
/// writes back until the system answers, but no longer counts as being ejected.
class DeviceWriteGate : public QObject
{
    Q_OBJECT

public:
    /// One write in flight on one device, from enter() until end() or its destruction, on any
    /// thread.
    class Pass
    {
    public:
        Pass(const Pass &) = delete;
        Pass &operator=(const Pass &) = delete;
        ~Pass() { end(); }
        /// The write is over; later calls do nothing.
        void end();

    private:
        friend class DeviceWriteGate;
        Pass(DeviceWriteGate &gate, QString root);

        DeviceWriteGate &m_gate;
        QString m_root;
        bool m_open = true;
    };

    /// The gate of the process, made on first use; it lives on the thread that made it, where its
    /// signal is delivered.
    static DeviceWriteGate &instance();

    /// A pass for a write to the device at `root`; none while an eject of the device waits for
    /// the system, overdue or not. Call on the gate's thread.
    std::shared_ptr<Pass> enter(const QString &root);
    /// Marks the device at `root` as being ejected, unless a write is in flight on it or an eject
    /// of it waits already; returns whether it did. Call on the gate's thread.
    bool startEject(const QString &root);
    /// The eject of the device at `root` is overdue: it no longer counts as being ejected, while
    /// writes stay held back until endEject().
    void overdueEject(const QString &root);
    /// The user waits for an overdue eject of the device at `root` again: it counts as being
    /// ejected once more.
    void resumeEject(const QString &root);
    /// The eject of the device at `root` has ended.
    void endEject(const QString &root);

    bool writing(const QString &root) const;
    /// Whether an eject of the device at `root` waits for the system and is not overdue.
    bool ejecting(const QString &root) const;
    /// Whether an overdue eject of the device at `root` waits for the system's answer.
    bool ejectOverdue(const QString &root) const;

signals:
    /// A write or an eject of the device at `root` began or ended.
    void changed(const QString &root);

private:
    using QObject::QObject;
    void leave(const QString &root);
    void announce(const QString &root);

    mutable QMutex m_mutex;
    void setOverdue(const QString &root, bool overdue);

    QHash<QString, int> m_writes;
    // Every device an eject waits on; those whose wait is overdue are in m_overdue too.
    QSet<QString> m_ejecting;
    QSet<QString> m_overdue;
};

} // namespace glimmercube
