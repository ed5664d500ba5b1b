/*
 * Matches show-card entries to listed files through two hashes, one by identifier and one by whole
 * name, both holding listing positions.
 */
#include "core/content/scene_entries.h"

#include "core/content/scene_names.h"

#include <algorithm>

namespace glimmercube {

SceneEntryIndex::SceneEntryIndex(const QStringList &files)
    : m_files(files)
{
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Positions are appended in rising order, which the binary search in `filesNamedBy` relies
        // on.
        m_byIdentifier[sceneIdentifier(files.at(i))].append(i);
        m_byFileName.insert(files.at(i), i);
    }
}

QList<qsizetype> SceneEntryIndex::filesNamedBy(const QString &entry) const
{
    QList<qsizetype> matches = m_byIdentifier.value(entry);
    const auto whole = m_byFileName.constFind(entry);
    if (whole != m_byFileName.cend() && !matches.contains(*whole))
        matches.insert(std::lower_bound(matches.begin(), matches.end(), *whole) - matches.begin(),
                       *whole);
    return matches;
}

QString SceneEntryIndex::entryNamingOnly(qsizetype position) const
{
    const QString &file = m_files.at(position);
    const QString identifier = sceneIdentifier(file);
    // With "a.json" and "a.txt" listed, "a" names both, so position 0 answers "a.json".
    return filesNamedBy(identifier) == QList<qsizetype>{position} ? identifier : file;
}

} // namespace glimmercube
