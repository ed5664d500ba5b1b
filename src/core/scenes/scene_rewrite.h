#pragma once

#include <QString>

namespace glimmercube {

class DeviceScenes;

/// What the edit dialog hands back on "Save": the scene's new name and its new text, as two
/// separate values so that either may hold any character.
struct EditResult
{
    QString name; ///< trimmed before use; empty after trimming keeps the file's name
    QString text; ///< stored exactly as typed

    bool operator==(const EditResult &other) const = default;
};

/// What a scene rewrite did.
struct SceneRewrite
{
    QString path; ///< the scene file's path on the device
    /// Whether the text went into the scene: false for a scene whose first element is no text
    /// element of at least two items, which gets the new name only.
    bool textStored = false;

    bool operator==(const SceneRewrite &other) const = default;
};

/// Rewrites the scene file `fileName` of the scenes directory with the edit, as
/// `rewriteTextAnimationFile` does for a file name. Throws Failure as it does.
SceneRewrite rewriteSceneFile(const QString &fileName, const EditResult &edit,
                              DeviceScenes &device);

/// Rewrites the scene `scene` of the device with the edit: `scene` is a file name when it ends
/// with ".json", else a display name looked up in listing order. Sets "name" (in place, or last
/// when missing) and item 1 of the first frame's text element; every other member and item is
/// kept as read. Returns the scene file's path on the device. Throws Failure with the reason; a
/// failure leaves the file as it was, and nothing is ever written outside the device root.
QString rewriteTextAnimationFile(const QString &scene, const EditResult &edit,
                                 const QString &devicePath);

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
