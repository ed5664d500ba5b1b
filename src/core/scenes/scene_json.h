#pragma once

#include "core/files/json_file.h"

#include <QString>

#include <optional>

namespace glimmercube {

/// How a parsed scene object fares in one of the two text-animation tests. A shape error is
/// a "frames" that is present but not an array, or a first frame that is neither an array nor
/// null: the searches treat such a file as unreadable rather than as a plain miss.
enum class SceneTest { Fails, Passes, ShapeError };

/// What item 1 of a text element holds.
enum class TextItem { Absent, String, Null, Other };

/// The outcome of the element test together with the text item it found.
struct ElementTest
{
    SceneTest outcome = SceneTest::Fails;
    TextItem item = TextItem::Absent;
    QString text; ///< item 1 when it is a string

    bool passes() const { return outcome == SceneTest::Passes; }
    /// The outcome as seen by the operations that read the text: an item 1 that is neither a
    /// string nor null turns a pass into a shape error.
    SceneTest readingOutcome() const
    {
        return outcome == SceneTest::Passes && item == TextItem::Other ? SceneTest::ShapeError
                                                                       : outcome;
    }
    /// True when the test passes and item 1 is the string `wanted` (exact, case-sensitive).
    bool hasText(const QString &wanted) const
    {
        return outcome == SceneTest::Passes && item == TextItem::String && text == wanted;
    }
};

/// The strict test: "frames" holds exactly one frame, that frame is a non-empty array and its
/// first element a non-empty array whose item 0 is "text". Never throws.
SceneTest strictTest(const Json &scene) noexcept;

/// The element test: a non-empty "frames", a non-empty first frame and a first element of at
/// least two items whose item 0 is "text"; any number of frames. Never throws.
ElementTest elementTest(const Json &scene) noexcept;

/// The text an edit of `scene` starts from and may replace: item 1 of its first element when the
/// element test passes with a string there, the empty text for a null one; nothing when the scene
/// has no such element (no text animation, misshapen frames, an item 1 of another type). Never
/// throws.
std::optional<QString> editableText(const Json &scene) noexcept;

/// The "name" member of a scene object as the searches see it. A null "name" counts as missing.
struct NameMember
{
    enum Kind { Missing, String, Other };
    Kind kind = Missing;
    QString text; ///< the name, untrimmed, when it is a string

    bool equals(const QString &wanted) const { return kind == String && text == wanted; }
};

/// The "name" member of `scene`; Missing when `scene` is not an object. Never throws.
NameMember nameMember(const Json &scene) noexcept;

} // namespace glimmercube
