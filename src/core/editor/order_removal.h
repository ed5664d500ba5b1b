#pragma once

#include "core/content/scene_order.h"
#include "core/editor/scene_order_editor_state.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace glimmercube {

struct SceneRemovalInfo;

/// What removing one scene file does to the order being edited, for the question the user
/// confirms.
struct OrderRemoval
{
    /// The rows of the working order that go with the file: their entries name it and no other.
    int rows = 0;
    /// Whether confirming saves the order first: rows of it go, or the device's own order names
    /// the file while the order on screen no longer does (a row deleted and not yet saved).
    bool savesOrder = false;
    /// While it does, the other unsaved changes that save writes too: the changed rows that stay,
    /// and the texts of the saved entries deleted from the working order that do not go with the
    /// file.
    QList<int> otherChangedRows;
    QStringList otherDeletedEntries;

    bool operator==(const OrderRemoval &other) const = default;
};

/// What removing the file `device.file`, as the device describes it, does to the order of
/// `state`. Never fails.
OrderRemoval orderRemoval(const SceneOrderEditorState &state, const SceneRemovalInfo &device);

/// The working order of `state` without the entries that go with scene file `file`; nothing when
/// no entry goes or there is no working order. Never fails.
std::optional<SceneOrder> orderWithout(const SceneOrderEditorState &state, const QString &file);

} // namespace glimmercube
