#include "app/common/device_ejector.h"

#include "core/discovery/drive_eject.h"
#include "core/support/background_task.h"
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

DeviceEjector::~DeviceEjector() = default;

void DeviceEjector::setEjector(std::shared_ptr<const DriveEjector> ejector)
{
    m_ejector = ejector ? std::move(ejector) : platformDriveEjector();
}

void DeviceEjector::eject(const QString &root)
{
    if (root.isEmpty() || m_ejecting.contains(root))
        return;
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
    m_ejecting.removeAll(root);
    emit ejectingChanged();
}

} // namespace glimmercube
