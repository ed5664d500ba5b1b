#pragma once

#include "core/editor/scene_order_editor_state.h"

#include <deque>
#include <optional>

namespace glimmercube {

/// Undo and redo of order edits (reorder, drop, replacement, deletion) in the scene order editor.
/// Keeps the working orders between edits; the marks and has-changes always come from the state,
/// which recomputes them against the saved order it holds at the time of the undo or redo.
/// A save or a refresh starts a new history: the owner calls clear() after each. A reset is one
/// more step, so that it can be undone.
class SceneOrderEditorHistory
{
public:
    /// Oldest steps are forgotten beyond this depth so a long session stays small.
    static constexpr int maxDepth = 100;

    /// Records one edit given the state before and after it. Records nothing when the working
    /// order did not change (arming, hovering, replacing a row by an equal name). Clears redo.
    void record(const SceneOrderEditorState &before, const SceneOrderEditorState &after);

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    /// How many recorded edits undo() can still take back.
    int undoSteps() const { return static_cast<int>(m_undo.size()); }

    /// Puts the working order from before the last recorded edit back into `state`; returns false
    /// and leaves `state` alone when there is nothing to undo.
    bool undo(SceneOrderEditorState &state);
    /// Re-applies the last undone edit to `state`; returns false and leaves `state` alone when
    /// there is nothing to redo.
    bool redo(SceneOrderEditorState &state);

    /// Forgets every step.
    void clear();

    /// The scenes directory now lists `files`: the orders kept name their files anew, as the
    /// state's do (SceneOrderEditorState::relink).
    void relink(const QStringList &files);

private:
    using Order = std::optional<SceneOrder>;
    std::deque<Order> m_undo;
    std::deque<Order> m_redo;
};

} // namespace glimmercube
