#include "cli/cli_support.h"
#include "cli/commands.h"

#include "core/discovery/device_manager.h"
#include "core/discovery/drive_eject.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"

#include <QEventLoop>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace glimmercube::cli {
namespace {

Json devicesJson(const QList<DeviceInfo> &devices)
{
    Json list = Json::array();
    for (const DeviceInfo &device : devices) {
        Json entry = Json::object();
        entry["path"] = toJson(device.path);
        entry["name"] = toJson(device.name);
        list.push_back(std::move(entry));
    }
    return list;
}

void writeOut(const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

void writeError(const QString &text)
{
    fail(text);
}

int findDevicesCommand(const QStringList &arguments)
{
    if (!arguments.isEmpty()) {
        writeError(QStringLiteral("usage: glimmercube-cli devices"));
        return 1;
    }
    try {
        const QList<DeviceInfo> devices = DeviceManager::instance().findDevices().result();
        return printJson(devicesJson(devices));
    } catch (...) {
        writeError(QStringLiteral("glimmercube-cli devices: ")
                   + describeFailure(std::current_exception()));
    }
    return 1;
}

int watchDevicesCommand(const QStringList &arguments)
{
    qint64 count = -1;
    if (arguments.size() == 2 && arguments.at(0) == QLatin1String("--count")) {
        bool ok = false;
        count = arguments.at(1).toLongLong(&ok);
        if (!ok || count < 1)
            count = 0;
    }
    if (!(arguments.isEmpty() || count > 0)) {
        writeError(QStringLiteral("usage: glimmercube-cli watch [--count N]   (N at least 1)"));
        return 1;
    }

    QEventLoop loop;
    qint64 emitted = 0;
    const std::unique_ptr<DeviceWatch> watch = DeviceManager::instance().watchDevices();
    QObject::connect(watch.get(), &DeviceWatch::devicesChanged, &loop,
                     [&](const QList<DeviceInfo> &devices) {
                         writeOut(QByteArray::fromStdString(devicesJson(devices).dump()) + '\n');
                         if (++emitted == count)
                             loop.quit();
                     });
    QObject::connect(watch.get(), &DeviceWatch::errorOccurred, &loop,
                     [](const QString &errorText) { writeError(errorText); });
    loop.exec();
    return 0;
}

int ejectCommand(const QStringList &arguments)
{
    if (arguments.size() != 1) {
        writeError(QStringLiteral("usage: glimmercube-cli eject ROOT"));
        return 1;
    }
    const QString root = arguments.first();
    const std::shared_ptr<const DriveEjector> ejector = platformDriveEjector();
    if (!ejector->canEject(root)) {
        writeError(QStringLiteral("glimmercube-cli eject: %1 is not a device this system can eject")
                       .arg(root));
        return 1;
    }
    try {
        ejector->eject(root);
    } catch (...) {
        writeError(QStringLiteral("glimmercube-cli eject: ")
                   + describeFailure(std::current_exception()));
        return 1;
    }
    Json out = Json::object();
    out["ejected"] = toJson(root);
    out["message"] = toJson(QStringLiteral("GLIMMERCUBE can be removed safely"));
    return printJson(out);
}

const CommandRegistration
    devicesCommand({QStringLiteral("devices"),
                    QStringLiteral("devices                 list the attached devices as JSON"),
                    findDevicesCommand});
const CommandRegistration watchCommand(
    {QStringLiteral("watch"),
     QStringLiteral(
         "watch [--count N]       print the device list whenever it changes, N times at most"),
     watchDevicesCommand});
const CommandRegistration ejectRegistration(
    {QStringLiteral("eject"),
     QStringLiteral("eject ROOT              flush, unmount and power off the device at ROOT"),
     ejectCommand});

} // namespace
} // namespace glimmercube::cli
