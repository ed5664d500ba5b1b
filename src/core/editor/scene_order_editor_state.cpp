#include "core/editor/scene_order_editor_state.h"

#include <algorithm>
#include <limits>

namespace glimmercube {

int SceneOrderEditorState::rowCount() const
{
    return m_workingOrder ? int(m_workingOrder->size()) : 0;
}

bool SceneOrderEditorState::loadFirst(const QStringList &loaded)
{
    if (loaded.isEmpty() || m_workingOrder)
        return false;
    m_savedOrder = loaded;
    m_workingOrder = loaded;
    return true;
}

bool SceneOrderEditorState::onReorder(int oldIndex, int newIndex)
{
    const int count = rowCount();
    if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count)
        return false;
    if (oldIndex < newIndex)
        --newIndex;
    m_workingOrder->move(oldIndex, newIndex);
    recomputeChanges();
    return true;
}

void SceneOrderEditorState::insertDroppedName(const QString &name, int index)
{
    if (!m_workingOrder)
        m_workingOrder.emplace();
    const int position = std::clamp(index, 0, rowCount());
    m_workingOrder->insert(position, name);
    markEveryRow();
    m_pendingDeleteIndex.reset();
}

void SceneOrderEditorState::replaceWithDroppedName(const QString &name, int index)
{
    if (!m_workingOrder)
        m_workingOrder.emplace();
    if (index >= 0 && index < rowCount())
        (*m_workingOrder)[index] = name;
    markEveryRow();
    m_pendingDeleteIndex.reset();
}

bool SceneOrderEditorState::toggleOrDeleteAt(int index)
{
    const bool namesRow = index >= 0 && index < rowCount();
    if (m_pendingDeleteIndex == index) {
        // An armed position can outlive its row (a reset or refresh may shorten the order);
        // tapping it then must not remove whatever else happens to be there.
        m_pendingDeleteIndex.reset();
        if (namesRow) {
            m_workingOrder->removeAt(index);
            markEveryRow();
        }
        return true;
    }
    if (!namesRow)
        return false;
    m_pendingDeleteIndex = index;
    return true;
}

bool SceneOrderEditorState::clearPendingDelete()
{
    if (!m_pendingDeleteIndex)
        return false;
    m_pendingDeleteIndex.reset();
    return true;
}

bool SceneOrderEditorState::tapOnCard(int index)
{
    if (!m_pendingDeleteIndex || *m_pendingDeleteIndex == index)
        return false;
    return clearPendingDelete();
}

bool SceneOrderEditorState::tapDown(bool insideOrderList)
{
    if (!m_pendingDeleteIndex || insideOrderList)
        return false;
    return clearPendingDelete();
}

bool SceneOrderEditorState::enterDropSlot(int slot)
{
    if (slot < 0 || slot >= rowCount() || m_dropTargetIndex == slot)
        return false;
    m_dropTargetIndex = slot;
    return true;
}

bool SceneOrderEditorState::leaveDropSlot()
{
    if (!m_dropTargetIndex)
        return false;
    m_dropTargetIndex.reset();
    return true;
}

bool SceneOrderEditorState::dropIntoSlot()
{
    return leaveDropSlot();
}

void SceneOrderEditorState::saveSucceeded()
{
    m_savedOrder = m_workingOrder;
    m_changedIndices.clear();
    m_hasChanges = false;
}

void SceneOrderEditorState::resetChanges()
{
    m_workingOrder = m_savedOrder;
    m_changedIndices.clear();
    m_hasChanges = false;
}

void SceneOrderEditorState::refreshed(const QStringList &reloaded)
{
    m_savedOrder = reloaded;
    m_workingOrder = reloaded;
    m_changedIndices.clear();
    m_hasChanges = false;
}

void SceneOrderEditorState::restoreWorkingOrder(const std::optional<QStringList> &order)
{
    m_workingOrder = order;
    m_pendingDeleteIndex.reset();
    recomputeChanges();
}

void SceneOrderEditorState::recomputeChanges()
{
    // An absent order compares as an empty one: rows beyond the saved order are new.
    const QStringList saved = m_savedOrder.value_or(QStringList());
    const QStringList working = m_workingOrder.value_or(QStringList());
    m_changedIndices.clear();
    const qsizetype shorter = std::min(saved.size(), working.size());
    for (qsizetype p = 0; p < shorter; ++p) {
        if (saved.at(p) != working.at(p))
            m_changedIndices.insert(int(p));
    }
    for (qsizetype p = saved.size(); p < working.size(); ++p)
        m_changedIndices.insert(int(p));
    m_hasChanges = !m_changedIndices.empty() || saved.size() != working.size();
}

void SceneOrderEditorState::markEveryRow()
{
    m_changedIndices.clear();
    const int count = rowCount();
    for (int p = 0; p < count; ++p)
        m_changedIndices.insert(m_changedIndices.end(), p);
    m_hasChanges = true;
}

} // namespace glimmercube
