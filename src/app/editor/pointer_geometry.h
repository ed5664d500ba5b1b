#pragma once

#include <optional>

namespace glimmercube {

// Where the pointer is, in the terms of the editor screen's boxes. Only the screen has boxes, so
// these live beside it; the editor's state hears the answers.

/// Where a scene dropped onto a row goes.
enum class RowDropAction { InsertBefore, InsertAfter, Replace };

/// The action for a drop at height `pointerY` (from the row's top edge) in a row `rowHeight` high:
/// the top quarter inserts before, the bottom quarter after, the middle half (both quarter lines
/// included) replaces. A height <= 0 counts as the middle; an absent pointer (no row box) replaces.
RowDropAction rowDropAction(std::optional<double> pointerY, double rowHeight);

/// The index the drop onto row `row` hands on: `row` to insert before or replace, `row + 1` after.
int rowDropIndex(RowDropAction action, int row);

/// Whether (x, y) lies in the rectangle with its left and top edges and without its right and
/// bottom edges; a rectangle without area contains nothing.
bool tapInsideRect(double x, double y, double left, double top, double width, double height);

} // namespace glimmercube
