#include "core/files/json_damage.h"

#include <QByteArrayView>

#include <algorithm>

namespace glimmercube::json {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr qsizetype kSnippetLength = 20;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes that numbers and literals are made of: the parser reads such a word to its end before it
// fails, so the word is what the message shows.
bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
        || c == '+' || c == '-';
}

// The length of the UTF-8 character at `at`, or 0 when the bytes there form none: Unicode's
// well-formed byte sequences, so no overlong forms, no surrogates and nothing beyond U+10FFFF.
int utf8Length(QByteArrayView text, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return i < text.size() ? uchar(text[i]) : uchar(0); };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// Where the first byte that belongs to no UTF-8 character stands; -1 when there is none. Qt
// answers whether there is one; where it is, only a walk over the characters tells.
qsizetype firstInvalidUtf8(QByteArrayView text)
{
    if (text.isValidUtf8())
        return -1;
    for (qsizetype at = 0; at < text.size();) {
        const int length = utf8Length(text, at);
        if (length == 0)
            return at;
        at += length;
    }
    return -1;
}

struct Place
{
    int line;
    int column;
};

// The line and column of byte `offset`, as an editor shows them: columns count characters, and a
// byte-order mark is no character of the first line. The text before `offset` is valid UTF-8
// wherever this is asked, so its lead bytes are its characters.
Place placeOf(QByteArrayView text, qsizetype offset)
{
    const qsizetype start = text.startsWith(kByteOrderMark) ? 3 : 0;
    Place place{1, 1};
    qsizetype lineStart = start;
    for (qsizetype at = start; at < offset; ++at) {
        if (text[at] == '\n') {
            ++place.line;
            lineStart = at + 1;
        }
    }
    for (qsizetype at = lineStart; at < offset; ++at) {
        if ((uchar(text[at]) & 0xC0) != 0x80)
            ++place.column;
    }
    return place;
}

// `reason` placed at `offset`: its last placeholder is where that stands ("line 3, column 7"), and
// the one before it, if any, is `detail`.
TextDamage placed(QByteArrayView text, qsizetype offset, const QString &reason,
                  const QString &detail = QString())
{
    const Place place = placeOf(text, offset);
    const QString where = QStringLiteral("line %1, column %2").arg(place.line).arg(place.column);
    return {detail.isNull() ? reason.arg(where) : reason.arg(detail, where), place.line,
            place.column};
}

// Where the token that ends at `offset` begins. The parser reads a string, number or literal to
// its end before it finds it out of place, so the token is what the message shows.
qsizetype tokenStart(QByteArrayView text, qsizetype offset)
{
    qsizetype from = offset;
    if (text[offset] == '"') {
        // A string token that stops here began at the quote before that is not escaped.
        for (from = offset - 1; from > 0; --from) {
            if (text[from] != '"')
                continue;
            qsizetype backslashes = 0;
            while (from - backslashes > 0 && text[from - backslashes - 1] == '\\')
                ++backslashes;
            if (backslashes % 2 == 0)
                break;
        }
        return qMax<qsizetype>(from, 0);
    }
    while (from > 0 && isWordByte(text[from - 1]) && isWordByte(text[offset]))
        --from;
    return from;
}

// Why the text is no JSON where the parser stopped, with the token that stands there.
TextDamage unexpected(QByteArrayView text, qsizetype offset)
{
    const char at = text[offset];
    if (uchar(at) < 0x20) {
        const QString what = at == '\n' || at == '\r' ? QStringLiteral("a line break")
            : at == '\t'                              ? QStringLiteral("a tab")
                                                      : QStringLiteral("a control character");
        return placed(text, offset, QStringLiteral("it is not valid JSON (%1 at %2)"), what);
    }
    const qsizetype from = tokenStart(text, offset);
    qsizetype to = offset + 1;
    while (isWordByte(at) && to < text.size() && isWordByte(text[to]))
        ++to;
    // Whole characters only: the token is valid UTF-8 up to where the parser stopped.
    while (to < text.size() && (uchar(text[to]) & 0xC0) == 0x80)
        ++to;
    QString token = QString::fromUtf8(text.sliced(from, to - from));
    if (token.size() > kSnippetLength)
        token = token.left(kSnippetLength) + QStringLiteral("…");
    return placed(text, from, QStringLiteral("it is not valid JSON (unexpected '%1' at %2)"),
                  token);
}

} // namespace

std::optional<TextDamage> describeDamage(const QByteArray &text, const PartialParse &parsed)
{
    if (!parsed.stop)
        return std::nullopt;
    const ParseStop &stop = *parsed.stop;
    const QByteArrayView body =
        QByteArrayView(text).sliced(text.startsWith(kByteOrderMark) ? 3 : 0);
    if (std::all_of(body.begin(), body.end(), isBlank))
        return TextDamage{body.isEmpty()
                              ? QStringLiteral("the file is empty")
                              : QStringLiteral("the file holds nothing but blank space")};
    if (stop.cause == ParseStop::Limit)
        return TextDamage{
            QStringLiteral("it is too deeply nested or too large to read (%1)").arg(stop.limit)};
    if (stop.cause == ParseStop::EndOfText)
        return placed(text, stop.offset, QStringLiteral("it is cut short at %1"));
    // The parser stops at the first byte that is no UTF-8 inside a string, and at any byte beyond
    // ASCII outside one, so a byte that is no UTF-8 stands at or before where it stopped.
    if (const qsizetype invalid = firstInvalidUtf8(text); invalid >= 0 && invalid <= stop.offset)
        return placed(text, invalid,
                      QStringLiteral("it is not UTF-8 text (an invalid byte at %1)"));
    return unexpected(text, stop.offset);
}

std::optional<TextDamage> describeObjectDamage(const QByteArray &text, const PartialParse &parsed)
{
    if (std::optional<TextDamage> damage = describeDamage(text, parsed))
        return damage;
    if (!parsed.value.is_object())
        return TextDamage{
            QStringLiteral("its top level is %1, not an object").arg(kindInWords(parsed.value))};
    return std::nullopt;
}

QString kindInWords(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::object:
        return QStringLiteral("an object");
    case Json::value_t::array:
        return QStringLiteral("an array");
    case Json::value_t::string:
        return QStringLiteral("a string");
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QStringLiteral("null");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
    case Json::value_t::binary: // a number kept as spelled
        break;
    }
    return QStringLiteral("a number");
}

} // namespace glimmercube::json
