#include "core/files/json_file.h"

#include "core/files/json_file_internal.h"
#include "core/support/failure.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace glimmercube::json {
namespace {

Failure formatFailure(const QString &reason)
{
    return Failure::fromSystem(QStringLiteral("FormatException: %1").arg(reason));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isNumberCharacter(char c)
{
    return isDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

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

// A number token the parser would not keep as written, by its place among the number tokens.
struct VerbatimNumber
{
    std::size_t ordinal;
    std::string spelling;
};

// An escape of one surrogate without its partner: valid JSON, but the parser refuses it. It is
// read as U+FFFF, and the builder puts the escape back at that U+FFFF, counted among the U+FFFF
// characters of its string (the string being counted among all strings and keys).
struct LoneSurrogate
{
    std::size_t stringOrdinal;
    std::size_t occurrence;
    std::string escape;
};

struct Masks
{
    std::vector<VerbatimNumber> numbers;
    std::vector<LoneSurrogate> surrogates;
    bool empty() const { return numbers.empty() && surrogates.empty(); }
};

constexpr char kPlaceholderEscape[] = "\\uFFFF";
constexpr char kPlaceholderUtf8[] = "\xEF\xBF\xBF";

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
// turns a wide object into seconds of work.
class BoundedBuilder
{
public:
    BoundedBuilder(Json &root, const Masks &masks)
        : m_root(root)
        , m_masks(masks)
    {
    }

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return placeNumber(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return placeNumber(Json(value)); }
    // An integer beyond 64 bits arrives here as a double; its digits are kept instead.
    bool number_float(Json::number_float_t value, const std::string &spelling)
    {
        return placeNumber(isIntegerSpelling(spelling) ? detail::verbatimNumber(spelling)
                                                       : Json(value));
    }
    bool string(std::string &value)
    {
        restoreSurrogates(value);
        return place(Json(std::move(value)));
    }
    bool binary(Json::binary_t &value) { return place(Json(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string &name)
    {
        restoreSurrogates(name);
        Frame &frame = m_stack.back();
        if (++frame.members > maxMembersPerObject)
            throw formatFailure(
                QStringLiteral("an object with more than %1 members").arg(maxMembersPerObject));
        if (++m_totalMembers > maxMembersPerFile)
            throw formatFailure(
                QStringLiteral("more than %1 object members").arg(maxMembersPerFile));

        // A repeated key keeps its first place and takes the last value, as the ordered object does.
        auto &members = frame.value->get_ref<Json::object_t &>();
        if (const std::optional<std::size_t> at = frame.find(name)) {
            m_member = &(members.begin() + std::ptrdiff_t(*at))->second;
            return true;
        }
        frame.remember(name, members.size());
        members.emplace_back(std::move(name), Json());
        m_member = &members.back().second;
        return true;
    }

    template<class Exception>
    bool parse_error(std::size_t, const std::string &, const Exception &error)
    {
        throw error;
    }

private:
    struct Frame
    {
        static constexpr std::size_t kIndexFrom = 16;

        Json *value;
        int members = 0;
        std::unordered_map<std::string, std::size_t> index = {};

        std::optional<std::size_t> find(const std::string &name) const
        {
            if (!index.empty()) {
                const auto found = index.find(name);
                return found == index.end() ? std::nullopt
                                            : std::optional<std::size_t>(found->second);
            }
            const auto &members = value->get_ref<const Json::object_t &>();
            for (std::size_t at = 0; at < members.size(); ++at) {
                if ((members.begin() + std::ptrdiff_t(at))->first == name)
                    return at;
            }
            return std::nullopt;
        }

        void remember(const std::string &name, std::size_t at)
        {
            if (index.empty() && at < kIndexFrom)
                return;
            if (index.empty()) {
                const auto &members = value->get_ref<const Json::object_t &>();
                for (std::size_t earlier = 0; earlier < members.size(); ++earlier)
                    index.emplace((members.begin() + std::ptrdiff_t(earlier))->first, earlier);
            }
            index.emplace(name, at);
        }
    };

    // Where the next value goes; nothing above it changes while it is open, so the pointers into
    // the parents stay valid.
    Json *slot()
    {
        if (m_stack.empty())
            return &m_root;
        Json &parent = *m_stack.back().value;
        if (parent.is_array()) {
            auto &items = parent.get_ref<Json::array_t &>();
            items.emplace_back();
            return &items.back();
        }
        return m_member;
    }

    bool place(Json &&value)
    {
        *slot() = std::move(value);
        return true;
    }

    bool placeNumber(Json &&value)
    {
        const std::size_t ordinal = m_numbers++;
        const std::vector<VerbatimNumber> &numbers = m_masks.numbers;
        if (m_nextNumber < numbers.size() && numbers[m_nextNumber].ordinal == ordinal)
            return place(detail::verbatimNumber(numbers[m_nextNumber++].spelling));
        return place(std::move(value));
    }

    // Puts the lone surrogate escapes of this string back in place of their U+FFFF stand-ins.
    void restoreSurrogates(std::string &text)
    {
        const std::size_t ordinal = m_strings++;
        const std::vector<LoneSurrogate> &surrogates = m_masks.surrogates;
        if (m_nextSurrogate >= surrogates.size()
            || surrogates[m_nextSurrogate].stringOrdinal != ordinal)
            return;
        std::string restored;
        std::size_t occurrence = 0;
        std::size_t from = 0;
        for (std::size_t at = text.find(kPlaceholderUtf8); at != std::string::npos;
             at = text.find(kPlaceholderUtf8, from)) {
            restored.append(text, from, at - from);
            from = at + 3;
            if (m_nextSurrogate < surrogates.size()
                && surrogates[m_nextSurrogate].stringOrdinal == ordinal
                && surrogates[m_nextSurrogate].occurrence == occurrence) {
                restored += detail::loneSurrogate(surrogates[m_nextSurrogate++].escape);
            } else {
                restored += kPlaceholderUtf8;
            }
            ++occurrence;
        }
        restored.append(text, from);
        text = std::move(restored);
    }

    bool open(Json &&container)
    {
        if (m_stack.size() >= std::size_t(maxDepth))
            throw formatFailure(QStringLiteral("nesting deeper than %1 levels").arg(maxDepth));
        Json *target = slot();
        *target = std::move(container);
        m_stack.push_back(Frame{target});
        return true;
    }

    bool close()
    {
        m_stack.pop_back();
        return true;
    }

    Json &m_root;
    const Masks &m_masks;
    std::size_t m_nextNumber = 0;
    std::size_t m_numbers = 0;
    std::size_t m_nextSurrogate = 0;
    std::size_t m_strings = 0;
    std::vector<Frame> m_stack;
    Json *m_member = nullptr;
    int m_totalMembers = 0;
};

Json parseText(const QByteArray &text, const Masks &masks)
{
    Json root;
    BoundedBuilder builder(root, masks);
    Json::sax_parse(text.constBegin(), text.constEnd(), &builder);
    return root;
}

} // namespace

Json parse(const QByteArray &text)
{
    try {
        // An integer -0 parses without complaint but loses its sign, so a text that may hold one
        // is masked before the first attempt; everything else the parser refuses first.
        if (text.contains("-0")) {
            Masks masks;
            const QByteArray masked = maskUnkeepable(text, masks);
            return masks.empty() ? parseText(text, masks) : parseText(masked, masks);
        }
        try {
            return parseText(text, {});
        } catch (const nlohmann::json::exception &) {
            Masks masks;
            const QByteArray masked = maskUnkeepable(text, masks);
            if (masks.empty())
                throw;
            return parseText(masked, masks);
        }
    } catch (const nlohmann::json::exception &error) {
        throw formatFailure(QString::fromUtf8(error.what()));
    }
}

} // namespace glimmercube::json
