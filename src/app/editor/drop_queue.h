#pragma once

#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace glimmercube {

/// Scene drops whose names are being resolved on workers, in the order they were made. Names may
/// come back in any order; applying them as they come would put a later drop's row where an
/// earlier drop's index pointed, so a drop is handed out only once every earlier one has been.
class DropQueue
{
public:
    struct Drop
    {
        int index = 0;
        bool replace = false;
        QString name;
    };

    /// Queues a drop at `index` (replacing the row there when `replace`); returns its id.
    quint64 add(int index, bool replace);
    /// Records the name of drop `id`; returns the drops now ready, in the order they were made.
    std::vector<Drop> resolve(quint64 id, QString name);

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
