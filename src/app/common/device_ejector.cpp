/*
 * Carries an eject from the user's request to the system's answer, holding the app's own writes
 * back meanwhile. A request first has to pass the shared write gate, then gets a one-shot timer,
 * and only then goes to a background task. Two records are kept apart: m_waiting holds a root
 * until its answer arrives, while m_ejecting holds it only as long as the user is shown waiting. A
 * timeout therefore clears the second but not the first, and the gate is released by the answer or
 * by destruction, not by the timer.
 */
#include "app/common/device_ejector.h"

#include "app/common/device_write_gate.h"
#include "core/discovery/device_manager.h"
#include "core/discovery/drive_eject.h"
#include "core/support/background_task.h"
#include "core/support/device_messages.h"
#include "core/support/failure.h"
#include "core/support/logger.h"

#include <atomic>

namespace glimmercube {

namespace {
std::atomic<int> answerBoundMs{ejectAnswerBoundMs};
} // namespace

DeviceEjector::DeviceEjector(QObject *parent)
    : QObject(parent)
    , m_ejector(platformDriveEjector())
{
}

DeviceEjector::~DeviceEjector()
{
    // No one is left to hear how these end; the writes they held back may start again.
    for (const auto &[root, waiting] : m_waiting)
        DeviceWriteGate::instance().endEject(root);
}

void DeviceEjector::setEjector(std::shared_ptr<const DriveEjector> ejector)
{
    m_ejector = ejector ? std::move(ejector) : platformDriveEjector();
}

void DeviceEjector::setAnswerBound(int milliseconds)
{
    // Static, so one bound serves every ejector; a negative value restores the default as well. A
    // timer already running keeps its old interval.
    answerBoundMs = milliseconds > 0 ? milliseconds : ejectAnswerBoundMs;
}

QString DeviceEjector::overdueMessage(const QString &root) const
{
    return ejectUnansweredMessage(root);
}

void DeviceEjector::eject(const QString &root)
{
    if (root.isEmpty() || m_ejecting.contains(root))
        return;
    DeviceWriteGate &gate = DeviceWriteGate::instance();
    // An overdue root has left m_ejecting but not m_waiting, so a repeated request gets past the
    // check above and lands here.
    if (const auto found = m_waiting.find(root); found != m_waiting.end()) {
        // The system has the first request still; asking it again would only queue a second.
        found->second.overdue = false;
        gate.resumeEject(root);
        setEjecting(root, true);
        // With a bound of 200 ms, a request at 0 is overdue at 200; asked again at 300, it is
        // overdue at 500, and an answer at 600 is still announced.
        found->second.bound->start(answerBoundMs);
        return;
    }
    if (gate.ejecting(root) || gate.ejectOverdue(root))
        return;
    // Pulled while a write is under way, the device could keep a file cut short.
    if (!gate.startEject(root)) {
        const QString message = DeviceMessages::stillBeingWritten(DeviceManager::tileName(root));
        logInfo(QStringLiteral("Eject of %1 refused: a write is in flight").arg(root));
        emit ejectFailed(root, message, message);
        return;
    }
    // Must precede the start of the task, so that the entry its answer erases exists.
    waitFor(root);
    // The discovery pool: an eject still waiting on the system when the program ends is
    // abandoned with the lookups.
    whenFinished(startEject(m_ejector, root), this, [this, root](const QFuture<EjectResult> &done) {
        // Erasing the entry also destroys its timer, so no timeout can follow the answer. All
        // state is cleared before the outcome is announced, which lets a listener ask for a new
        // eject at once.
        m_waiting.erase(root);
        DeviceWriteGate::instance().endEject(root);
        setEjecting(root, false);
        try {
            // Rethrows here whatever exception the task ended with.
            const EjectResult result = done.result();
            if (!result.detail.isEmpty())
                logInfo(QStringLiteral("Eject of %1: %2").arg(root, result.detail));
            emit ejected(root, ejectSucceededMessage(root));
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            const QString reason = describeFailure(error);
            logError(QStringLiteral("Eject of %1 failed: %2").arg(root, reason));
            emit ejectFailed(root, reason, ejectFailedMessage(root, error));
        }
    });
}

void DeviceEjector::waitFor(const QString &root)
{
    Waiting &waiting = m_waiting[root];
    waiting.bound = std::make_unique<QTimer>();
    waiting.bound->setSingleShot(true);
    connect(waiting.bound.get(), &QTimer::timeout, this, [this, root] { overdue(root); });
    waiting.bound->start(answerBoundMs);
    setEjecting(root, true);
}

void DeviceEjector::overdue(const QString &root)
{
    const auto found = m_waiting.find(root);
    if (found == m_waiting.end() || found->second.overdue)
        return;
    found->second.overdue = true;
    DeviceWriteGate::instance().overdueEject(root);
    setEjecting(root, false);
    const QString reason =
        QStringLiteral("no answer within %1 ms; still waiting for it").arg(answerBoundMs.load());
    logError(QStringLiteral("Eject of %1: %2").arg(root, reason));
    emit ejectFailed(root, reason, overdueMessage(root));
}

void DeviceEjector::setEjecting(const QString &root, bool ejecting)
{
    // Keeps each root listed once, and keeps a late answer from signalling a change the timeout
    // already made.
    if (m_ejecting.contains(root) == ejecting)
        return;
    if (ejecting)
        m_ejecting.append(root);
    else
        m_ejecting.removeAll(root);
    emit ejectingChanged();
}

} // namespace glimmercube
