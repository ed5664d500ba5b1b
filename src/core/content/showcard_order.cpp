#include "core/content/showcard_order.h"

#include "core/content/device_scenes.h"
#include "core/content/scene_names.h"
#include "core/content/showcard.h"
#include "core/support/failure.h"

#include <QHash>

namespace glimmercube {

QStringList updateShowcardOrder(const QString &devicePath, const QStringList &workingOrder)
{
    DeviceScenes device(devicePath);
    const ShowcardLookup &found = device.lookup();
    if (found.outcome == ShowcardOutcome::NoShowcard)
        throw Failure::raised(QStringLiteral("showcard.json not found"));
    if (found.outcome == ShowcardOutcome::NoScenesDirectory)
        throw Failure::raised(QStringLiteral("Scenes directory not found"));
    const QStringList &files = device.files();

    // Each file answers to one display name at most, so the first file in listing order for a
    // name is found from an index. The index grows only as far into the listing as the names
    // asked so far need, which keeps a short order from reading the whole device.
    QHash<QString, qsizetype> firstFileByName;
    qsizetype indexed = 0;
    auto fileFor = [&](const QString &name) -> qsizetype {
        if (const auto known = firstFileByName.constFind(name); known != firstFileByName.cend())
            return *known;
        while (indexed < files.size()) {
            const qsizetype position = indexed++;
            const QString &file = files.at(position);
            const std::optional<QString> answered = answeredDisplayName(device.scene(file), file);
            if (!answered || firstFileByName.contains(*answered))
                continue;
            firstFileByName.insert(*answered, position);
            if (*answered == name)
                return position;
        }
        return -1;
    };

    QStringList order;
    order.reserve(workingOrder.size());
    for (const QString &name : workingOrder) {
        const qsizetype match = fileFor(name);
        if (match >= 0)
            order.append(sceneIdentifier(files.at(match)));
        else
            order.append(name.endsWith(QLatin1String(".json")) ? sceneIdentifier(name) : name);
    }

    Showcard showcard = found.showcard;
    showcard.order = order;
    writeShowcard(devicePath, showcard);
    return order;
}

} // namespace glimmercube
