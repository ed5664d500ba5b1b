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

using detail::isIntegerSpelling;
using detail::kPlaceholderUtf8;
using detail::LoneSurrogate;
using detail::Masks;
using detail::maskUnkeepable;
using detail::VerbatimNumber;

Failure formatFailure(const QString &reason)
{
    return Failure::fromSystem(QStringLiteral("FormatException: %1").arg(reason));
}

class BoundedBuilder
{
public:
    /// With `stopAt`, a parse error ends the parse (the parser then answers false) and its position
    /// is put there; without, it is thrown.
    BoundedBuilder(Json &root, const Masks &masks, std::optional<std::size_t> *stopAt = nullptr)
        : m_root(root)
        , m_masks(masks)
        , m_stopAt(stopAt)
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

        m_memberPending = true;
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
    bool parse_error(std::size_t position, const std::string &, const Exception &error)
    {
        if (!m_stopAt)
            throw error;
        *m_stopAt = position;
        return false;
    }

    // The value that was being read when the parse ended: the open containers from the top down
    // and, last, a member whose value had not begun. Nothing once the top-level value is complete.
    std::optional<Json::json_pointer> unfinished() const
    {
        if (m_started && m_stack.empty())
            return std::nullopt;
        Json::json_pointer path;
        for (std::size_t depth = 1; depth < m_stack.size(); ++depth)
            path /= stepTo(*m_stack[depth - 1].value, m_stack[depth].value);
        if (m_memberPending)
            path /= stepTo(*m_stack.back().value, m_member);
        return path;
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
        if (m_stack.empty()) {
            m_started = true;
            return &m_root;
        }
        Json &parent = *m_stack.back().value;
        if (parent.is_array()) {
            auto &items = parent.get_ref<Json::array_t &>();
            items.emplace_back();
            return &items.back();
        }
        m_memberPending = false;
        return m_member;
    }

    // The step from `parent` to its member or item `child`: an open child is always the last item
    // of an array, and a member is found by where its value lives.
    static std::string stepTo(const Json &parent, const Json *child)
    {
        if (parent.is_array())
            return std::to_string(parent.size() - 1);
        for (const auto &[name, value] : parent.get_ref<const Json::object_t &>()) {
            if (&value == child)
                return name;
        }
        return {};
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
    std::optional<std::size_t> *m_stopAt;
    bool m_started = false;
    bool m_memberPending = false;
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

PartialParse parsePartially(const QByteArray &text)
{
    // Masking first keeps the values read exactly as `parse` reads them, and the positions true.
    Masks masks;
    const QByteArray masked = maskUnkeepable(text, masks);
    PartialParse result;
    std::optional<std::size_t> stopAt;
    BoundedBuilder builder(result.value, masks, &stopAt);
    try {
        if (Json::sax_parse(masked.constBegin(), masked.constEnd(), &builder))
            return result;
        // The parser counts what it has read, the byte it stopped at included; at the end of the
        // text it has counted one past it.
        const auto read = qsizetype(stopAt.value_or(std::size_t(text.size()) + 1));
        result.stop = read > text.size() ? ParseStop{ParseStop::EndOfText, text.size(), {}}
                                         : ParseStop{ParseStop::Unexpected, qMax(read - 1, 0), {}};
    } catch (const Failure &limit) {
        result.stop = ParseStop{ParseStop::Limit, -1,
                                limit.message().remove(QStringLiteral("FormatException: "))};
    }
    result.unfinished = builder.unfinished();
    return result;
}

bool PartialParse::isComplete(const Json::json_pointer &pointer) const
{
    if (!unfinished)
        return true;
    // Unfinished are the value being read and every value above it.
    for (Json::json_pointer above = *unfinished;; above = above.parent_pointer()) {
        if (above == pointer)
            return false;
        if (above.empty())
            return true;
    }
}

} // namespace glimmercube::json
