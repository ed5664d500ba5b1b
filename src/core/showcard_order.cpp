/*
 * Translates a working order of names into scene identifiers and stores it on the device's show
 * card. Each name is matched against the device's files, and the finished list is both written and
 * returned.
 */
#include "core/showcard_order.h"

#include "core/device_scenes.h"
#include "core/failure.h"
#include "core/scene_names.h"
#include "core/showcard.h"

#include <algorithm>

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

    QStringList order;
    order.reserve(workingOrder.size());
    for (const QString &name : workingOrder) {
        // The first matching file in listing order wins when several fit the same name.
        const auto match = std::find_if(files.cbegin(), files.cend(), [&](const QString &file) {
            return sceneMatchesDisplayName(device.scene(file), file, name);
        });
        // A name without a file is kept, so the result has as many entries as the input.
        if (match != files.cend())
            order.append(sceneIdentifier(*match));
        else
            order.append(name.endsWith(QLatin1String(".json")) ? sceneIdentifier(name) : name);
    }

    // Starting from the card as it was looked up leaves its other fields unchanged when it is
    // written back.
    Showcard showcard = found.showcard;
    showcard.order = order;
    writeShowcard(devicePath, showcard);
    return order;
}

} // namespace glimmercube
