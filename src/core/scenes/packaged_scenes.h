#pragma once

#include "core/files/json_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace glimmercube {

/// Where the packaged assets come from: texts by key ("on_device/mk_I/animations/fire.json")
/// and the manifest of the keys in a folder. Implementations must be callable from several
/// threads at once.
class AssetSource
{
public:
    virtual ~AssetSource() = default;
    /// The asset's bytes, or nothing when there is no asset under `key`. Never throws.
    virtual std::optional<QByteArray> load(const QString &key) const = 0;
    /// Every asset key that starts with `folder` (empty, or a key prefix ending in "/"), in
    /// manifest order; nothing for a folder that could leave the assets. Never throws.
    virtual QStringList keys(const QString &folder) const = 0;
};

/// Assets stored as files below a directory, or below the Qt resource root ":/". A key is the
/// file's path relative to the root with "/" separators; the manifest is sorted so it is stable.
class DirectoryAssetSource : public AssetSource
{
public:
    explicit DirectoryAssetSource(const QString &root);

    /// Keys that could leave the root (".." components, absolute paths) load nothing.
    std::optional<QByteArray> load(const QString &key) const override;
    QStringList keys(const QString &folder) const override;

private:
    QString m_root;
};

/// The scene set packaged with the application, under keys starting with `prefix`. Packaged
/// files never change while the program runs, so each is parsed once and kept; safe to share
/// between threads.
class PackagedScenes
{
public:
    static constexpr QLatin1StringView prefix{"on_device/mk_I/animations/"};

    explicit PackagedScenes(std::shared_ptr<const AssetSource> source);

    /// The scene set compiled into the application's resources (the glimmercube_assets library).
    static std::shared_ptr<const PackagedScenes> builtIn();
    /// A scene set read from the files below `root`, which holds on_device/mk_I/animations/.
    static std::shared_ptr<const PackagedScenes> fromDirectory(const QString &root);

    /// File names of the packaged scenes: keys under the prefix ending in ".json", prefix removed,
    /// in manifest order. Never fails.
    const QStringList &fileNames() const { return m_fileNames; }

    /// The parsed object of the packaged file `fileName` (any name, listed or not), or nullptr
    /// when there is no such asset or it is not a JSON object. Never fails.
    const Json *scene(const QString &fileName) const;

private:
    std::shared_ptr<const AssetSource> m_source;
    QStringList m_fileNames;
    mutable std::mutex m_mutex;
    // Node-based, so pointers handed out stay valid while more scenes are added.
    mutable std::map<QString, std::optional<Json>> m_scenes;
};

/// The scene name of a packaged file: its "name" trimmed when something is left, else `fileName`
/// without one trailing ".json" (also for names that are no packaged file). Never fails.
QString getSceneNameFromBundledAsset(const QString &fileName, const PackagedScenes &packaged);

} // namespace glimmercube
