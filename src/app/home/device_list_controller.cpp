/*
 * Merges one detection and a running watch into a single device list, shown both as a variant list
 * and as a row model. Each result, a failure included, passes through applyDevices, which
 * publishes the list at once and then has a pool thread find out which roots can be ejected. That
 * answer publishes the same devices a second time, with their eject flags and notes filled in.
 */
#include "app/home/device_list_controller.h"

#include "core/support/background_task.h"

#include "core/discovery/device_manager.h"
#include "core/discovery/drive_eject.h"
#include "core/support/error_handler.h"
#include "core/support/failure.h"
#include "core/support/logger.h"

#include <QVariantMap>

namespace glimmercube {

DeviceListController::DeviceListController(QObject *parent)
    : QObject(parent)
{
}

// Defined here because destroying the unique_ptr needs the full DeviceWatch type, which the header
// only declares.
DeviceListController::~DeviceListController() = default;

QVariantList DeviceListController::devices() const
{
    QVariantList list;
    list.reserve(m_devices.size());
    for (const DeviceInfo &device : m_devices)
        list.append(QVariantMap{{QStringLiteral("path"), device.path},
                                {QStringLiteral("name"), device.name},
                                {QStringLiteral("ejectable"), m_ejectable.contains(device.path)},
                                {QStringLiteral("ejectNote"), m_ejectNotes.value(device.path)},
                                {QStringLiteral("identity"), device.identity.toVariantMap()}});
    return list;
}

void DeviceListController::componentComplete()
{
    start();
}

void DeviceListController::start()
{
    // Both componentComplete and QML can call this; a second run would replace the subscription
    // and detect again.
    if (m_started)
        return;
    m_started = true;
    detectDevices();
    m_devicesSubscription = DeviceManager::instance().watchDevices();
    connect(m_devicesSubscription.get(), &DeviceWatch::devicesChanged, this,
            &DeviceListController::applyDevices);
    connect(m_devicesSubscription.get(), &DeviceWatch::errorOccurred, this,
            &DeviceListController::applyFailure);
}

void DeviceListController::detectDevices()
{
    // Results that arrive after this controller is gone are dropped.
    whenFinished(DeviceManager::instance().findDevices(), this,
                 [this](const QFuture<QList<DeviceInfo>> &finished) {
                     // result() rethrows what the lookup threw, so a failed detection ends in the
                     // catch below and is handled like an error from the watch.
                     try {
                         applyDevices(finished.result());
                     } catch (...) {
                         applyFailure(describeFailure(std::current_exception()));
                     }
                 });
}

void DeviceListController::applyDevices(const QList<DeviceInfo> &devices)
{
    m_devices = devices;
    // The flags and notes of the last check stay until the new one answers, so a device that
    // remains listed keeps its values while ejectableKnown is false.
    m_ejectableKnown = false;
    publish();
    if (m_loading) {
        m_loading = false;
        emit loadingChanged();
    }
    checkEjectable();
}

void DeviceListController::publish()
{
    m_model.sync(devices());
    emit devicesChanged();
}

void DeviceListController::checkEjectable()
{
    QStringList paths;
    for (const DeviceInfo &device : std::as_const(m_devices))
        paths.append(device.path);
    // Numbers the checks so that a late answer can be told apart: if a second list arrives while
    // check 1 runs, the counter is 2 and the answer to 1 is dropped.
    const int check = ++m_ejectableCheck;
    // The worker gets copies of the paths and a shared ejector, so it touches no member of this
    // controller and can outlive it.
    const std::shared_ptr<const DriveEjector> ejector = platformDriveEjector();
    whenFinished(runInPool(discoveryThreadPool(),
                           [ejector, paths] {
                               // Roots that can be ejected map to no note.
                               QHash<QString, QString> notes;
                               for (const QString &path : paths)
                                   notes.insert(path,
                                                ejector->canEject(path)
                                                    ? QString()
                                                    : ejector->unavailableReason(path));
                               return notes;
                           }),
                 this, [this, check](const QFuture<QHash<QString, QString>> &done) {
                     // Only the answer for the list shown counts.
                     if (check != m_ejectableCheck)
                         return;
                     m_ejectable.clear();
                     m_ejectNotes.clear();
                     for (auto [path, note] : done.result().asKeyValueRange()) {
                         if (note.isEmpty())
                             m_ejectable.insert(path);
                         else
                             m_ejectNotes.insert(path, note);
                     }
                     m_ejectableKnown = true;
                     publish();
                 });
}

void DeviceListController::applyFailure(const QString &errorText)
{
    logError(QStringLiteral("Device detection failed: ") + errorText);
    // An empty list takes the ordinary path, so loading ends and a running eject check becomes
    // outdated before the error is emitted.
    applyDevices({});
    emit errorOccurred(ErrorHandler::getErrorMessage(errorText));
}

} // namespace glimmercube
