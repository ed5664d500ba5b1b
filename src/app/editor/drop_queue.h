#pragma once

#include "core/content/scene_order.h"
#include "core/editor/scene_order_editor_state.h"

#include <deque>
#include <optional>
#include <vector>

namespace glimmercube {

/// Scene drops whose entries are being resolved on workers, in the order they were made. Answers
/// may come back in any order; applying them as they come would put a later drop's rows where an
/// earlier drop's index pointed, so a drop is handed out only once every earlier one has been.
class DropQueue
{
public:
    using Snap = SceneOrderEditorState::Snap;

    struct Drop
    {
        int index = 0;
        bool replace = false;
        /// Where an insertion between the rows of one entry goes.
        Snap snap = Snap::Up;
        OrderEntry entry;
    };

    /// Queues a drop at row `index` (replacing that row's entry when `replace`); returns its id.
    quint64 add(int index, bool replace, Snap snap = Snap::Up);
    /// Records the entry of drop `id`; returns the drops now ready, in the order they were made.
    std::vector<Drop> resolve(quint64 id, OrderEntry entry);

private:
    struct Pending
    {
        quint64 id = 0;
        Drop drop;
        bool resolved = false;
    };
    std::deque<Pending> m_pending;
    quint64 m_nextId = 0;
};

} // namespace glimmercube
