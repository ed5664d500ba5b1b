/*
 * Both functions ask leavesOrderWith which entries go with a file: orderRemoval only counts and
 * describes what would go, for the question, while orderWithout builds the shortened order.
 * Neither changes the state it reads.
 */
#include "core/editor/order_removal.h"

#include "core/transfer/remove_scenes.h"

#include <algorithm>

namespace glimmercube {

OrderRemoval orderRemoval(const SceneOrderEditorState &state, const SceneRemovalInfo &device)
{
    OrderRemoval removal;
    const std::optional<SceneOrder> &working = state.workingOrder();
    const QStringList removed{device.file};
    const auto goes = [&removed](const OrderEntry &entry) {
        return leavesOrderWith(entry, removed);
    };
    const QList<OrderRowRef> &rows = state.rows();
    if (working) {
        removal.rows = int(std::count_if(rows.cbegin(), rows.cend(), [&](const OrderRowRef &row) {
            return goes(working->at(row.entry));
        }));
    }
    removal.savesOrder = removal.rows > 0 || device.orderRows > 0;
    if (!removal.savesOrder || !working || !state.hasChanges())
        return removal;
    // These are row numbers of the order as it stands before the removal; changed rows that go
    // with the file are left out, being counted in rows already.
    for (const int row : state.changedIndices()) {
        if (row < rows.size() && !goes(working->at(rows.at(row).entry)))
            removal.otherChangedRows.append(row);
    }
    for (const OrderEntry &entry : state.savedOrder().value_or(SceneOrder())) {
        // Looked up by content, not position, so a saved entry that was only moved does not count
        // as deleted.
        if (!goes(entry) && !working->contains(entry))
            removal.otherDeletedEntries.append(entry.text());
    }
    return removal;
}

std::optional<SceneOrder> orderWithout(const SceneOrderEditorState &state, const QString &file)
{
    if (!state.workingOrder())
        return std::nullopt;
    SceneOrder order = *state.workingOrder();
    const QStringList removed{file};
    const qsizetype before = order.size();
    order.removeIf([&removed](const OrderEntry &entry) { return leavesOrderWith(entry, removed); });
    if (order.size() == before)
        return std::nullopt;
    return order;
}

} // namespace glimmercube
