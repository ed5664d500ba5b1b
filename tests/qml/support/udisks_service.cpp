#include "support/udisks_service.h"

#include "app/common/device_ejector.h"
#include "core/discovery/device_manager.h"
#include "shared/udisks_standin.h"

namespace glimmercube {

UdisksService::UdisksService(QObject *parent)
    : QObject(parent)
    , m_standIn(std::make_unique<testing::UdisksStandIn>())
{
}

// Defined here because unique_ptr needs the complete UdisksStandIn type to delete it.
UdisksService::~UdisksService() = default;

bool UdisksService::start()
{
    // A failed start leaves the environment and the device manager's finder as they were.
    if (!m_standIn->start())
        return false;
    // Both variables are set before the finder is handed over, so no lookup made after that sees
    // their earlier values.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_standIn->address().toUtf8());
    qputenv("GLIMMERCUBE_DRIVE_FINDER", "udisks2");
    DeviceManager::instance().setDriveFinder(nullptr);
    return true;
}

void UdisksService::stop()
{
    m_standIn->stop();
    // Selects no finder instead of restoring the earlier value, which keeps the machine's own
    // volumes out of later tests.
    qputenv("GLIMMERCUBE_DRIVE_FINDER", "none");
}

bool UdisksService::stopService()
{
    // Unlike stop(), this leaves the environment alone, so the application still looks for the
    // service on the same bus.
    return m_standIn->stopService();
}

bool UdisksService::startService()
{
    return m_standIn->startService();
}

QString UdisksService::error() const
{
    return m_standIn->error();
}

bool UdisksService::addFilesystem(const QString &name, const QString &label,
                                  const QStringList &mountPoints, const QString &drive)
{
    return m_standIn->addFilesystem(name, label, mountPoints, drive);
}

bool UdisksService::addIdentifiedFilesystem(const QString &name, const QString &label,
                                            const QStringList &mountPoints, const QString &drive,
                                            const QString &uuid, const QString &serial)
{
    return m_standIn->addFilesystem(name, label, mountPoints, drive, uuid, serial);
}

bool UdisksService::removeFilesystem(const QString &name)
{
    return m_standIn->removeFilesystem(name);
}

bool UdisksService::swapFilesystem(const QString &oldName, const QString &newName,
                                   const QString &uuid, const QString &drive, const QString &serial)
{
    return m_standIn->swapFilesystem(oldName, newName, uuid, drive, serial);
}

bool UdisksService::setDelay(const QString &method, int milliseconds)
{
    return m_standIn->setDelay(method, milliseconds);
}

bool UdisksService::releaseCalls()
{
    return m_standIn->releaseCalls();
}

void UdisksService::setEjectAnswerBound(int milliseconds)
{
    DeviceEjector::setAnswerBound(milliseconds);
}

bool UdisksService::reset()
{
    return m_standIn->reset();
}

bool UdisksService::setFailure(const QString &method, const QString &errorName,
                               const QString &message)
{
    return m_standIn->setFailure(method, errorName, message);
}

QStringList UdisksService::calls() const
{
    return m_standIn->calls();
}

} // namespace glimmercube
