#include "app/common/device_ejector.h"

#include "app/common/device_write_gate.h"
#include "core/discovery/device_info.h"

#include "core/discovery/drive_eject.h"
#include "core/support/background_task.h"
#include "core/support/device_messages.h"
#include "core/support/failure.h"
#include "core/support/logger.h"

namespace glimmercube {

namespace {
struct EjectOutcome
{
    bool ejected = false;
    QString reason; ///< the system's words, when it failed
    QString message; ///< what the user is told
};

/// Ejects on the calling (worker) thread; never throws.
EjectOutcome ejectNow(const DriveEjector &ejector, const QString &root)
{
    try {
        ejector.eject(root);
        return {true, {}, ejectSucceededMessage(root)};
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        return {false, describeFailure(error), ejectFailedMessage(root, error)};
    }
}
} // namespace

DeviceEjector::DeviceEjector(QObject *parent)
    : QObject(parent)
    , m_ejector(platformDriveEjector())
{
}

DeviceEjector::~DeviceEjector()
{
    // No one is left to hear how these end; the writes they held back may start again.
    for (const QString &root : std::as_const(m_ejecting))
        DeviceWriteGate::instance().endEject(root);
}

void DeviceEjector::setEjector(std::shared_ptr<const DriveEjector> ejector)
{
    m_ejector = ejector ? std::move(ejector) : platformDriveEjector();
}

void DeviceEjector::eject(const QString &root)
{
    DeviceWriteGate &gate = DeviceWriteGate::instance();
    if (root.isEmpty() || m_ejecting.contains(root) || gate.ejecting(root))
        return;
    // Pulled while a write is under way, the device could keep a file cut short.
    if (!gate.startEject(root)) {
        const QString message =
            DeviceMessages::stillBeingWritten(DeviceInfo::fromPath(root).displayName());
        logInfo(QStringLiteral("Eject of %1 refused: a write is in flight").arg(root));
        emit ejectFailed(root, message, message);
        return;
    }
    m_ejecting.append(root);
    emit ejectingChanged();
    const std::shared_ptr<const DriveEjector> ejector = m_ejector;
    // The discovery pool: an eject still waiting on the system when the program ends is
    // abandoned with the lookups.
    whenFinished(
        runInPool(discoveryThreadPool(), [ejector, root] { return ejectNow(*ejector, root); }),
        this, [this, root](const QFuture<EjectOutcome> &done) {
            const EjectOutcome outcome = done.result();
            finish(root);
            if (outcome.ejected) {
                emit ejected(root, outcome.message);
            } else {
                logError(QStringLiteral("Eject of %1 failed: %2").arg(root, outcome.reason));
                emit ejectFailed(root, outcome.reason, outcome.message);
            }
        });
}

void DeviceEjector::finish(const QString &root)
{
    DeviceWriteGate::instance().endEject(root);
    m_ejecting.removeAll(root);
    emit ejectingChanged();
}

} // namespace glimmercube
