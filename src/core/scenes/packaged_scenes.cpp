/*
 * Lists packaged scene files by name and parses each one the first time it is asked for. The set
 * takes its file names from the asset source at construction, by asking for the keys under the
 * prefix. A scene request joins prefix and name again, loads the bytes and keeps the outcome in a
 * mutex-guarded map, so the pointers it hands out live as long as the set.
 */
#include "core/scenes/packaged_scenes.h"

#include "core/content/scene_names.h"
#include "core/files/containment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace glimmercube {

DirectoryAssetSource::DirectoryAssetSource(const QString &root)
    : m_root(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'))
{
}

std::optional<QByteArray> DirectoryAssetSource::load(const QString &key) const
{
    // The key is joined to the root unchanged, so it has to be checked first; an empty key would
    // name the root directory itself.
    if (key.isEmpty() || !isSafeRelativePath(key))
        return std::nullopt;
    QFile file(m_root + key);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    // readAll returns what it got before an error, so this check keeps a partly read file from
    // passing as a whole one.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

QStringList DirectoryAssetSource::keys(const QString &folder) const
{
    QStringList keys;
    if (!folder.isEmpty() && (!folder.endsWith(QLatin1Char('/')) || !isSafeRelativePath(folder)))
        return keys;
    // Only the folder is walked: below the resource root also lie the toolkit's own files, some
    // thousands of them, and the first editor of a run lists the packaged set on the UI thread.
    QDirIterator it(m_root + folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // With root ":/" the path ":/on_device/mk_I/animations/fire.json" loses its first two
        // characters and becomes a key that load takes.
        if (path.startsWith(m_root))
            keys.append(path.mid(m_root.size()));
    }
    keys.sort();
    return keys;
}

PackagedScenes::PackagedScenes(std::shared_ptr<const AssetSource> source)
    : m_source(std::move(source))
{
    if (!m_source)
        return;
    for (const QString &key : m_source->keys(prefix)) {
        if (key.endsWith(QLatin1String(".json")))
            m_fileNames.append(key.mid(prefix.size()));
    }
}

std::shared_ptr<const PackagedScenes> PackagedScenes::builtIn()
{
    static const std::shared_ptr<const PackagedScenes> scenes =
        std::make_shared<const PackagedScenes>(
            std::make_shared<const DirectoryAssetSource>(QStringLiteral(":/")));
    return scenes;
}

std::shared_ptr<const PackagedScenes> PackagedScenes::fromDirectory(const QString &root)
{
    return std::make_shared<const PackagedScenes>(
        std::make_shared<const DirectoryAssetSource>(root));
}

const Json *PackagedScenes::scene(const QString &fileName) const
{
    // The lock spans loading and parsing, so two threads asking for one file parse it once, while
    // requests for other files wait.
    std::lock_guard lock(m_mutex);
    auto found = m_scenes.find(fileName);
    if (found == m_scenes.end()) {
        std::optional<Json> parsed;
        if (m_source) {
            if (const std::optional<QByteArray> text = m_source->load(prefix + fileName)) {
                try {
                    Json value = json::parse(*text);
                    if (value.is_object())
                        parsed = std::move(value);
                } catch (...) {
                }
            }
        }
        // A missing, unparsable or non-object file is stored as an empty entry, so it is not
        // loaded again.
        found = m_scenes.emplace(fileName, std::move(parsed)).first;
    }
    return found->second ? &*found->second : nullptr;
}

QString getSceneNameFromBundledAsset(const QString &fileName, const PackagedScenes &packaged)
{
    return sceneName(packaged.scene(fileName), withoutJsonExtension(fileName));
}

} // namespace glimmercube
