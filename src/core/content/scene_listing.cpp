#include "core/content/scene_listing.h"

#include "core/content/scene_names.h"

#include <QHash>
#include <QList>

#include <algorithm>

namespace glimmercube {

QStringList getOrderedSceneFilesFromDevice(DeviceScenes &device)
{
    try {
        const ShowcardLookup &found = device.lookup();
        if (found.outcome != ShowcardOutcome::Found)
            return {};
        const QStringList &files = device.files();

        // An entry names the files of that identifier and the file of that whole name. Indexing
        // both once keeps a long order from comparing every entry with every file.
        QHash<QString, QList<qsizetype>> byIdentifier;
        QHash<QString, qsizetype> byFileName;
        for (qsizetype i = 0; i < files.size(); ++i) {
            byIdentifier[sceneIdentifier(files.at(i))].append(i);
            byFileName.insert(files.at(i), i);
        }

        QStringList names;
        names.reserve(found.showcard.order.size());
        for (const QString &entry : found.showcard.order) {
            QList<qsizetype> matches = byIdentifier.value(entry);
            const auto whole = byFileName.constFind(entry);
            if (whole != byFileName.cend() && !matches.contains(*whole))
                matches.insert(std::lower_bound(matches.begin(), matches.end(), *whole)
                                   - matches.begin(),
                               *whole);
            for (const qsizetype i : matches)
                names.append(displayName(device.scene(files.at(i)), files.at(i)));
        }
        return names;
    } catch (const Failure &) {
        return {};
    }
}

QStringList loadAvailableScenesFromDevice(DeviceScenes &device)
{
    try {
        if (device.lookup().outcome != ShowcardOutcome::Found)
            return {};
        QStringList files = device.files();
        // QString's operator< compares UTF-16 code units, unlike the locale-aware sorts.
        std::sort(files.begin(), files.end());
        return files;
    } catch (const Failure &) {
        return {};
    }
}

} // namespace glimmercube
