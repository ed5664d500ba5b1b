#pragma once

#include "core/files/json_file.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace glimmercube {

class DeviceScenes;
class PackagedScenes;

/// The one home of the questions asked of a display name in the scene order: whether the row
/// may be edited and which label it shows. Building it reads the packaged set and the device's
/// scene files once (through the scans given, which keep what they read); every question after
/// that is a lookup, so a whole order costs rows plus files, not rows times files.
///
/// Each search keeps the first deciding file per name, in manifest or listing order. A set that
/// is not given, or a device without show card or scenes directory, answers as an empty set.
/// Never fails.
class SceneSearch
{
public:
    SceneSearch(DeviceScenes *device, const PackagedScenes *packaged) noexcept;

    /// `label(displayName)` alone: reads the device's scene files only up to the first that
    /// decides it, so one question about a large device stays cheap. Never fails.
    static QString labelOf(const QString &displayName, DeviceScenes &device) noexcept;

    /// `fileLabel(displayName, scene of fileName)` alone: reads the one file, and the device's
    /// scene files up to the deciding one only when that file cannot answer for itself. Never fails.
    static QString fileLabelOf(const QString &displayName, const QString &fileName,
                               DeviceScenes &device) noexcept;

    /// `isTextAnimation` of the first packaged scene whose "name" is exactly `displayName`;
    /// unreadable files and non-string names are skipped; no match answers false.
    bool packagedNameIsTextAnimation(const QString &displayName) const;
    /// Whether some packaged scene passes the element test with the text exactly `text`.
    bool packagedHasText(const QString &text) const;
    /// Whether some device scene passes the element test with the text exactly `text`.
    bool deviceHasText(const QString &text) const;
    /// The element test of the first device scene whose "name" is exactly `displayName`;
    /// unreadable files, non-string names and misshapen frames are skipped; no match answers false.
    bool deviceNameIsTextAnimation(const QString &displayName) const;

    /// Whether an order entry may be edited: any of the four searches above answers true, or
    /// it is one of the user's own scenes.
    bool editable(const QString &displayName) const;

    /// The text an order entry shows: the user's own scene of that name first, else the text of
    /// the first device scene named exactly `displayName` (unreadable files, non-string names and
    /// misshapen frames or texts are skipped); `displayName` itself when there is no text.
    QString label(const QString &displayName) const;

    /// The text an order row shows for its own scene file `scene` (nullptr: unreadable) standing
    /// as `displayName`: the file's text when it has one; its name when the file carries a string
    /// "name" and a text element of no usable shape is not in the way; `label(displayName)`
    /// otherwise. A user's own scene of that name answers first, as in `label`.
    QString fileLabel(const QString &displayName, const Json *scene) const;

private:
    SceneSearch() = default;
    void indexPackaged(const PackagedScenes &packaged);
    // Stops after the file that decides the label of `until`, when given.
    void indexDevice(DeviceScenes &device, const QString *until = nullptr);

    QHash<QString, bool> m_packagedByName;
    QSet<QString> m_packagedTexts;
    QSet<QString> m_deviceTexts;
    QHash<QString, bool> m_deviceByName;
    QHash<QString, QString> m_labelByName;
};

} // namespace glimmercube
