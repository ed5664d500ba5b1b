#pragma once

#include "core/scenes/scene_rewrite.h"

#include <QString>

#include <optional>

namespace glimmercube {

class DeviceScenes;

/// What the edit dialog of a scene file starts from: the file's own name and text, as the device
/// holds them.
struct EditStart
{
    /// "name" as stored when it holds more than white space; else the file name less ".json".
    QString name;
    /// `editableText` of the file; else `name`.
    QString text;
    bool nameStored = false; ///< `name` is the file's own "name"
    bool textEditable = false; ///< the file holds a text an edit can replace

    bool operator==(const EditStart &other) const = default;
};

/// The start of an edit of the scene file `fileName` of `device`. With `orderName`, the display
/// name of the order row the edit starts from, one of the user's own scenes of that name gives
/// the text. Never fails: a file that is missing or cannot be read starts from its file name,
/// with no text to replace.
EditStart editStart(const QString &fileName, DeviceScenes &device,
                    const QString &orderName = QString()) noexcept;

/// Whether the scene file `fileName` of `device` may be edited from its row: it holds a text an
/// edit can replace, or `orderName` names one of the user's own scenes. Never fails.
bool rowEditable(const QString &fileName, DeviceScenes &device,
                 const QString &orderName = QString()) noexcept;

/// What an edit dialog confirmed with `name` and `text` asks to write, given what it started
/// from: nothing when both came back as they started (a name that differs only in blanks at its
/// ends counts as kept). Else the name trimmed (none when it was kept and the file has no name of
/// its own, so that none is added), and the text only when it was changed, then as a text the
/// file must be able to hold. Never fails.
std::optional<EditResult> confirmedEdit(const EditStart &start, const QString &name,
                                        const QString &text);

} // namespace glimmercube
