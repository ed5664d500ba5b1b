#pragma once

// Small builders for the scene tests: a temporary tree of real files, scene texts written with
// single quotes, and a packaged set read from a directory.

#include "core/content/showcard.h"
#include "core/scenes/packaged_scenes.h"
#include "shared/files.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace glimmercube::testing {

/// JSON text written with single quotes, so tables stay readable.
inline QByteArray sceneText(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

/// A scene object of about `bytes` bytes (its padding fills the rest) whose content `tag` tells
/// apart.
inline QByteArray paddedScene(const QByteArray &tag, int bytes = 60)
{
    QByteArray scene = "{\"name\": \"" + tag + "\", \"pad\": \"";
    scene += QByteArray(qMax(0, bytes - int(scene.size()) - 2), 'x');
    return scene + "\"}";
}

/// A temporary directory of real files, removed with the object.
class TestTree
{
public:
    QString path(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
    }

    /// Writes `content` in place (the file keeps its directory entry and so its listing slot).
    void write(const QString &relative, const QByteArray &content) const
    {
        writeText(path(relative), content);
    }

    QByteArray read(const QString &relative) const { return readText(path(relative)); }

private:
    QTemporaryDir m_dir;
};

/// A device below `tree` with the usual show card and the given scene files in "animations".
inline void
writeDevice(const TestTree &tree, const QList<QPair<QString, QByteArray>> &scenes,
            const QByteArray &showcard = sceneText("{'scenes': 'animations', 'order': []}"))
{
    tree.write(QStringLiteral("showcard.json"), showcard);
    QDir().mkpath(tree.path(QStringLiteral("animations")));
    for (const auto &[name, content] : scenes)
        tree.write(QStringLiteral("animations/") + name, content);
}

/// Creates the (empty) files `names` in `directory` and answers them in the order the directory
/// lists them, which the file system decides; tests of "the first file decides" fill them after.
inline QStringList listingOrderOf(const TestTree &tree, const QString &directory,
                                  const QStringList &names)
{
    for (const QString &name : names)
        tree.write(directory + QLatin1Char('/') + name, QByteArray());
    QStringList ordered;
    for (const QString &name : listScenesDirectory(tree.path(directory))) {
        if (names.contains(name))
            ordered.append(name);
    }
    return ordered;
}

/// A packaged set read from `tree`, holding the given scene files (and anything else written there).
inline std::shared_ptr<const PackagedScenes>
packagedSet(const TestTree &tree, const QList<QPair<QString, QByteArray>> &scenes)
{
    for (const auto &[name, content] : scenes)
        tree.write(QStringLiteral("on_device/mk_I/animations/") + name, content);
    return PackagedScenes::fromDirectory(tree.path());
}

} // namespace glimmercube::testing
