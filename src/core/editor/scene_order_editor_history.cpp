/*
 * Keeps whole working orders on two stacks. Undo and redo push the state's present order onto the
 * opposite stack before restoring the top of their own, because restoring overwrites it.
 */
#include "core/editor/scene_order_editor_history.h"

namespace glimmercube {

void SceneOrderEditorHistory::record(const SceneOrderEditorState &before,
                                     const SceneOrderEditorState &after)
{
    if (before.workingOrder() == after.workingOrder())
        return;
    m_undo.push_back(before.workingOrder());
    // The 101st order pushes out the oldest. redo needs no such check: it only takes back orders
    // that undo moved over.
    if (int(m_undo.size()) > maxDepth)
        m_undo.pop_front();
    m_redo.clear();
}

bool SceneOrderEditorHistory::undo(SceneOrderEditorState &state)
{
    if (m_undo.empty())
        return false;
    m_redo.push_back(state.workingOrder());
    state.restoreWorkingOrder(m_undo.back());
    m_undo.pop_back();
    return true;
}

bool SceneOrderEditorHistory::redo(SceneOrderEditorState &state)
{
    if (m_redo.empty())
        return false;
    m_undo.push_back(state.workingOrder());
    state.restoreWorkingOrder(m_redo.back());
    m_redo.pop_back();
    return true;
}

void SceneOrderEditorHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
}

void SceneOrderEditorHistory::relink(const QStringList &files)
{
    for (std::deque<Order> *steps : {&m_undo, &m_redo}) {
        for (Order &order : *steps) {
            // An entry without a value stands for a state that had no working order yet.
            if (order)
                relinkOrder(*order, files);
        }
    }
}

} // namespace glimmercube
