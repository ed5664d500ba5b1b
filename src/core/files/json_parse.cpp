#include "core/files/json_file.h"

#include "core/files/json_file_internal.h"
#include "core/support/failure.h"

#include <algorithm>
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

// An integer token the parser would not take, by its place among the text's number tokens.
struct MaskedInteger
{
    std::size_t ordinal;
    std::string digits;
};

// The parser turns an integer beyond 64 bits into a double and gives up with "number overflow"
// where even a double cannot hold it. Such integers are replaced by "0" padded with blanks to the
// same length, so positions in later error messages stay true, and the builder puts the digits
// back by counting number tokens. Only the text of a valid token is touched, so the masked text is
// valid exactly when the original is, apart from the overflow.
QByteArray maskLongIntegers(const QByteArray &text, std::vector<MaskedInteger> &masked)
{
    // Anything this long is beyond 64 bits; shorter integers the parser handles itself.
    constexpr qsizetype kLongerThan64Bits = 21;
    QByteArray result = text;
    std::size_t ordinal = 0;
    bool inString = false;
    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size) {
        const char c = text.at(at);
        if (inString) {
            if (c == '"')
                inString = false;
            at += c == '\\' ? 2 : 1;
            continue;
        }
        if (c == '"') {
            inString = true;
            ++at;
            continue;
        }
        if (c != '-' && !isDigit(c)) {
            ++at;
            continue;
        }
        // One number token, as far as the characters a number can hold reach.
        const qsizetype start = at++;
        while (at < size
               && (isDigit(text.at(at)) || text.at(at) == '.' || text.at(at) == 'e'
                   || text.at(at) == 'E' || text.at(at) == '+' || text.at(at) == '-'))
            ++at;
        const std::string_view token(text.constData() + start, std::size_t(at - start));
        if (token.size() >= std::size_t(kLongerThan64Bits) && isIntegerSpelling(token)) {
            masked.push_back({ordinal, std::string(token)});
            result[start] = '0';
            std::fill(result.begin() + start + 1, result.begin() + at, ' ');
        }
        ++ordinal;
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
    BoundedBuilder(Json &root, const std::vector<MaskedInteger> &masked)
        : m_root(root)
        , m_masked(masked)
    {
    }

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return placeNumber(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return placeNumber(Json(value)); }
    // An integer beyond 64 bits arrives here as a double; its digits are kept instead.
    bool number_float(Json::number_float_t value, const std::string &spelling)
    {
        return placeNumber(isIntegerSpelling(spelling) ? detail::bigInteger(spelling)
                                                       : Json(value));
    }
    bool string(std::string &value) { return place(Json(std::move(value))); }
    bool binary(Json::binary_t &value) { return place(Json(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string &name)
    {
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
        if (m_nextMasked < m_masked.size() && m_masked[m_nextMasked].ordinal == ordinal)
            return place(detail::bigInteger(m_masked[m_nextMasked++].digits));
        return place(std::move(value));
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
    const std::vector<MaskedInteger> &m_masked;
    std::size_t m_nextMasked = 0;
    std::size_t m_numbers = 0;
    std::vector<Frame> m_stack;
    Json *m_member = nullptr;
    int m_totalMembers = 0;
};

Json parseText(const QByteArray &text, const std::vector<MaskedInteger> &masked)
{
    Json root;
    BoundedBuilder builder(root, masked);
    Json::sax_parse(text.constBegin(), text.constEnd(), &builder);
    return root;
}

} // namespace

Json parse(const QByteArray &text)
{
    try {
        try {
            return parseText(text, {});
        } catch (const nlohmann::json::out_of_range &) {
            std::vector<MaskedInteger> masked;
            const QByteArray maskedText = maskLongIntegers(text, masked);
            if (masked.empty())
                throw;
            return parseText(maskedText, masked);
        }
    } catch (const nlohmann::json::exception &error) {
        throw formatFailure(QString::fromUtf8(error.what()));
    }
}

} // namespace glimmercube::json
