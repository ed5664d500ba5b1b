/*
 * Keeps the list of devices that the interface shows, filled by one search at the start and then
 * by a subscription to changes. Results from both go through applyDevices, which replaces the
 * whole list and ends the loading state. Errors from both go through applyFailure, which empties
 * the list and reports a message.
 */
#include "app/device_list_controller.h"

#include "core/device_manager.h"
#include "core/error_handler.h"
#include "core/failure.h"
#include "core/logger.h"

#include <QVariantMap>

namespace glimmercube {

DeviceListController::DeviceListController(QObject *parent)
    : QObject(parent)
{
}

DeviceListController::~DeviceListController() = default;

QVariantList DeviceListController::devices() const
{
    QVariantList list;
    list.reserve(m_devices.size());
    for (const DeviceInfo &device : m_devices)
        list.append(QVariantMap{{QStringLiteral("path"), device.path},
                                {QStringLiteral("name"), device.name}});
    return list;
}

void DeviceListController::componentComplete()
{
    start();
}

void DeviceListController::start()
{
    if (m_started)
        return;
    // Set before any work begins, so a second call, direct or through componentComplete, adds no
    // second search or subscription.
    m_started = true;
    detectDevices();
    m_devicesSubscription = DeviceManager::instance().watchDevices();
    connect(m_devicesSubscription.get(), &DeviceWatch::devicesChanged, this,
            &DeviceListController::applyDevices);
    connect(m_devicesSubscription.get(), &DeviceWatch::errorOccurred, this,
            &DeviceListController::applyFailure);
}

// The failure handlers are tried in order. The last takes no argument and accepts whatever is
// left, so it has to stay last.
void DeviceListController::detectDevices()
{
    // The context object drops results that arrive after this controller is gone.
    DeviceManager::instance()
        .findDevices()
        .then(this, [this](const QList<DeviceInfo> &devices) { applyDevices(devices); })
        .onFailed(this, [this](const Failure &failure) { applyFailure(failure.description()); })
        .onFailed(this, [this](const std::exception &error) {
            applyFailure(QString::fromLocal8Bit(error.what()));
        })
        .onFailed(this, [this] { applyFailure(QStringLiteral("Unknown error")); });
}

void DeviceListController::applyDevices(const QList<DeviceInfo> &devices)
{
    m_devices = devices;
    emit devicesChanged();
    // Loading ends with the first answer, even an empty or failed one, and is announced only once.
    if (m_loading) {
        m_loading = false;
        emit loadingChanged();
    }
}

void DeviceListController::applyFailure(const QString &errorText)
{
    logError(QStringLiteral("Device detection failed: ") + errorText);
    // Devices found earlier are dropped too, and listeners see the empty list and the end of
    // loading before the error arrives.
    applyDevices({});
    emit errorOccurred(ErrorHandler::getErrorMessage(errorText));
}

} // namespace glimmercube
