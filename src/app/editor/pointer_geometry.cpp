/*
 * Stateless arithmetic that turns pointer positions into drop actions, insertion indices and hit
 * tests.
 */
#include "app/editor/pointer_geometry.h"

#include <limits>

namespace glimmercube {

RowDropAction rowDropAction(std::optional<double> pointerY, double rowHeight)
{
    if (!pointerY)
        return RowDropAction::Replace;
    // At 10 in a row 40 high, f is 0.25, which still replaces.
    const double f = rowHeight > 0 ? *pointerY / rowHeight : 0.5;
    if (f < 0.25)
        return RowDropAction::InsertBefore;
    if (f > 0.75)
        return RowDropAction::InsertAfter;
    // The middle half, and a position that is no number at all.
    return RowDropAction::Replace;
}

int rowDropIndex(RowDropAction action, int row)
{
    // At the largest int, row + 1 would overflow, so the row itself is returned.
    const bool after =
        action == RowDropAction::InsertAfter && row < std::numeric_limits<int>::max();
    return after ? row + 1 : row;
}

bool tapInsideRect(double x, double y, double left, double top, double width, double height)
{
    return x >= left && x < left + width && y >= top && y < top + height;
}

} // namespace glimmercube
