#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace glimmercube {

class DeviceScenes;

/// A scene's new name and text, as two separate values so that either may hold any character.
struct EditResult
{
    QString name; ///< trimmed before use; empty after trimming keeps the file's name
    /// Stored exactly as given; nothing keeps the file's text as it is.
    std::optional<QString> text;
    /// Whether a file that holds no text to replace (see `editableText`) refuses the edit, writing
    /// nothing; without it, such a file gets the new name only.
    bool textRequired = false;

    bool operator==(const EditResult &other) const = default;
};

/// What a scene rewrite did.
struct SceneRewrite
{
    QString path; ///< the scene file's path on the device
    /// Whether the text went into the scene: false for a scene whose first element is no text
    /// element of at least two items, which gets the new name only.
    bool textStored = false;
    QByteArray before; ///< the file's bytes before the rewrite
    QByteArray after; ///< the bytes the rewrite wrote

    bool operator==(const SceneRewrite &other) const = default;
};

/// Rewrites the scene `scene` of the device with the edit: `scene` is a file name when it ends
/// with ".json", else a display name looked up in listing order. Sets "name" (in place, or last
/// when missing) and item 1 of the first frame's text element; every other member and item is
/// kept as read. Throws Failure with the reason; a failure leaves the file as it was, and nothing
/// is ever written outside the device root.
SceneRewrite rewriteTextAnimationFile(const QString &scene, const EditResult &edit,
                                      const QString &devicePath);

/// The scene file `scene` means for an edit that may also name a scene by identifier: a file
/// name ending in ".json" as it is; else the display-name search of `rewriteTextAnimationFile`;
/// else the one file that `scene` names as a show-card entry (by identifier or whole file name).
/// Throws Failure when nothing answers, when the entry names several files (listing them), and
/// when the show card or the scenes directory is missing or unreadable.
QString findSceneFileByAnyName(const QString &scene, DeviceScenes &device);

/// Rewrites the scene file `fileName` of the scenes directory as `rewriteTextAnimationFile` does.
/// Throws Failure as it does.
SceneRewrite rewriteSceneFile(const QString &fileName, const EditResult &edit,
                              DeviceScenes &device);

/// `rewriteSceneFile` on a scan of its own; a failure is logged at error level after "Error
/// updating text animation file: " and thrown on.
SceneRewrite rewriteLogged(const QString &fileName, const EditResult &edit,
                           const QString &devicePath);

/// Takes back `done`, a rewrite of a scene file of the device at `devicePath`: writes the bytes
/// the file held before it through the guarded writer, only while the file still holds the bytes
/// the rewrite wrote. Throws Failure with the reason (the file changed or went since, its path
/// leads off the device, the write failed); the file is then left as it is.
void undoSceneRewrite(const SceneRewrite &done, const QString &devicePath);

/// `rewriteSceneFile` on a scan of its own, answering true when the file was rewritten. Never
/// fails: a failure is logged at error level after "Error updating text animation file: " and
/// answers false.
bool updateSceneFile(const QString &fileName, const EditResult &edit,
                     const QString &devicePath) noexcept;

/// `rewriteTextAnimationFile`, answering true when the file was rewritten. Never fails: a
/// failure is logged at error level after "Error updating text animation file: " and answers false.
bool updateTextAnimationFile(const QString &scene, const EditResult &edit,
                             const QString &devicePath) noexcept;

} // namespace glimmercube
