/*
 * Marks drops resolved in place, wherever they stand in the queue, and releases only the finished
 * run at its front.
 */
#include "app/editor/drop_queue.h"

namespace glimmercube {

quint64 DropQueue::add(int index, bool replace, Snap snap)
{
    const quint64 id = m_nextId++;
    m_pending.push_back(Pending{id, Drop{index, replace, snap, OrderEntry()}, false});
    return id;
}

std::vector<DropQueue::Drop> DropQueue::resolve(quint64 id, OrderEntry entry)
{
    for (Pending &pending : m_pending) {
        if (pending.id == id) {
            pending.drop.entry = std::move(entry);
            pending.resolved = true;
            break;
        }
    }
    std::vector<Drop> ready;
    // With ids 0, 1 and 2 queued, resolving 1 returns nothing; resolving 0 then returns 0 and 1
    // and leaves 2 waiting.
    while (!m_pending.empty() && m_pending.front().resolved) {
        ready.push_back(std::move(m_pending.front().drop));
        m_pending.pop_front();
    }
    return ready;
}

} // namespace glimmercube
