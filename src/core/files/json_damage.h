#pragma once

#include "core/files/json_file.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace glimmercube::json {

/// Why a text is not a JSON value the reader takes, in words for people.
struct TextDamage
{
    /// What is wrong, such as "it is cut short at line 1, column 41"; no parser codes.
    QString reason;
    /// Where it goes wrong, from 1, the column counted in characters with a leading byte-order
    /// mark taking none; 0 where the fault has no one place (an empty file, a value beyond the
    /// reader's limits).
    int line = 0;
    int column = 0;

    bool operator==(const TextDamage &other) const = default;
};

/// Why `text` cannot be read, given what `parsePartially` made of it: empty, cut short, not
/// UTF-8, not JSON, or beyond the reader's limits. Nothing when it was read whole. Never fails.
std::optional<TextDamage> describeDamage(const QByteArray &text, const PartialParse &parsed);

/// `describeDamage`, and for a text read whole whose top-level value is no object, why it is
/// none ("its top level is an array, not an object"). Never fails.
std::optional<TextDamage> describeObjectDamage(const QByteArray &text, const PartialParse &parsed);

/// The kind of `value` in words for people: "an object", "an array", "a string", "a number",
/// "true", "false" or "null". Never fails.
QString kindInWords(const Json &value);

} // namespace glimmercube::json
