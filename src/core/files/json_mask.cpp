#include "core/files/json_file_internal.h"

#include <QByteArrayView>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace glimmercube::json::detail {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isNumberCharacter(char c)
{
    return isDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// Whether the token is a number as JSON spells it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isNumberSpelling(std::string_view token)
{
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < token.size() && isDigit(token[at]))
            ++at;
        return at - from;
    };
    if (at < token.size() && token[at] == '-')
        ++at;
    const std::size_t whole = at;
    if (digits() == 0 || (token[whole] == '0' && at - whole > 1))
        return false;
    if (at < token.size() && token[at] == '.') {
        ++at;
        if (digits() == 0)
            return false;
    }
    if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
        ++at;
        if (at < token.size() && (token[at] == '+' || token[at] == '-'))
            ++at;
        if (digits() == 0)
            return false;
    }
    return at == token.size();
}

// Whether a number token's magnitude lies beyond what a double holds (the parser refuses it).
// Tokens too small for a double still read, as zero or a subnormal value.
bool isBeyondDouble(std::string_view token)
{
    if (!isNumberSpelling(token))
        return false;
    double value = 0;
    if (std::from_chars(token.data(), token.data() + token.size(), value).ec
        != std::errc::result_out_of_range)
        return false;
    // Out of range either way: too large when the leading significant digit, once the exponent is
    // applied, stands left of the decimal point (too small ones stand far right of it).
    if (!token.empty() && token.front() == '-')
        token.remove_prefix(1);
    const std::size_t e = std::min(token.find_first_of("eE"), token.size());
    const std::string_view mantissa = token.substr(0, e);
    std::string_view exponentDigits = token.substr(std::min(e + 1, token.size()));
    const bool negativeExponent = exponentDigits.starts_with('-');
    if (negativeExponent || exponentDigits.starts_with('+'))
        exponentDigits.remove_prefix(1);
    long long exponent = 0;
    for (const char c : exponentDigits)
        exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
    const auto point = (long long)std::min(mantissa.find('.'), mantissa.size());
    const auto first = (long long)mantissa.find_first_of("123456789");
    const long long leading = first < point ? point - first - 1 : point - first;
    return leading + (negativeExponent ? -exponent : exponent) > 0;
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code unit of a "\uXXXX" escape starting at `at`, or nothing when there is none.
std::optional<char16_t> escapedUnit(const QByteArray &text, qsizetype at)
{
    if (at + 6 > text.size() || text.at(at) != '\\' || text.at(at + 1) != 'u')
        return std::nullopt;
    bool ok = false;
    const uint unit = QByteArrayView(text.constData() + at + 2, 4).toUInt(&ok, 16);
    return ok ? std::optional<char16_t>(char16_t(unit)) : std::nullopt;
}

constexpr char kPlaceholderEscape[] = "\\uFFFF";

} // namespace

// An integer as JSON spells it: an optional minus, then "0" or digits without a leading zero.
bool isIntegerSpelling(std::string_view spelling)
{
    if (!spelling.empty() && spelling.front() == '-')
        spelling.remove_prefix(1);
    if (spelling.empty() || (spelling.front() == '0' && spelling.size() > 1))
        return false;
    for (const char c : spelling) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

// Replaces what the parser cannot keep as written by stand-ins of the same length, so positions
// in later error messages stay true: integers beyond 64 bits (which the parser turns into
// doubles), numbers beyond a double (which it refuses), the integer -0 (whose sign it drops) and
// lone surrogate escapes (which it refuses). The builder puts the originals back. Only the text of
// a valid token is touched, so the masked text is valid exactly when the original is, apart from
// what is masked.
QByteArray maskUnkeepable(const QByteArray &text, Masks &masks)
{
    // Anything this long is beyond 64 bits; shorter integers the parser handles itself.
    constexpr qsizetype kLongerThan64Bits = 21;
    QByteArray result = text;
    std::size_t numberOrdinal = 0;
    std::size_t stringOrdinal = 0;
    std::size_t placeholders = 0; // U+FFFF characters so far in the current string
    bool inString = false;
    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size) {
        const char c = text.at(at);
        if (inString) {
            if (c == '"') {
                inString = false;
                ++stringOrdinal;
                ++at;
            } else if (c == '\\' && at + 1 < size && text.at(at + 1) == 'u') {
                const std::optional<char16_t> unit = escapedUnit(text, at);
                const std::optional<char16_t> next =
                    unit && isHighSurrogate(*unit) ? escapedUnit(text, at + 6) : std::nullopt;
                if (unit && isHighSurrogate(*unit) && next && isLowSurrogate(*next)) {
                    at += 12;
                } else if (unit && (isHighSurrogate(*unit) || isLowSurrogate(*unit))) {
                    masks.surrogates.push_back(
                        {stringOrdinal, placeholders++, std::string(text.constData() + at, 6)});
                    std::copy_n(kPlaceholderEscape, 6, result.begin() + at);
                    at += 6;
                } else {
                    placeholders += unit == char16_t(0xFFFF) ? 1 : 0;
                    at += unit ? 6 : 2;
                }
            } else if (c == '\\') {
                at += 2;
            } else {
                if (QByteArrayView(text).sliced(at).startsWith(kPlaceholderUtf8))
                    ++placeholders;
                ++at;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            placeholders = 0;
            ++at;
            continue;
        }
        if (c != '-' && !isDigit(c)) {
            ++at;
            continue;
        }
        // One number token, as far as the characters a number can hold reach.
        const qsizetype start = at++;
        while (at < size && isNumberCharacter(text.at(at)))
            ++at;
        const std::string_view token(text.constData() + start, std::size_t(at - start));
        const bool integer = isIntegerSpelling(token);
        if ((integer && (token.size() >= std::size_t(kLongerThan64Bits) || token == "-0"))
            || (!integer && isBeyondDouble(token))) {
            masks.numbers.push_back({numberOrdinal, std::string(token)});
            result[start] = '0';
            std::fill(result.begin() + start + 1, result.begin() + at, ' ');
        }
        ++numberOrdinal;
    }
    return result;
}

// Builds the value while the parser reads, and stops it, before the offending value exists, as
// soon as the text nests or widens beyond the limits. Members are appended directly, with a hash
// index once an object grows, because the ordered object's own insertion scans every member and

} // namespace glimmercube::json::detail
