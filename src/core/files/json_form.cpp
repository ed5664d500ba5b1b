#include "core/files/json_file.h"

#include "core/files/json_file_internal.h"

#include <QStringDecoder>

namespace glimmercube::json {
namespace {

// Marks a binary value as a number held by its spelling. JSON text never yields a binary value,
// so nothing read from a file is mistaken for one.
constexpr std::uint8_t kVerbatimNumberSubtype = 0x49;

// Starts a lone surrogate escape inside a string (see detail::loneSurrogate).
constexpr char kLoneSurrogateMark = '\xFF';
constexpr std::size_t kEscapeLength = 6;

using ErrorHandler = nlohmann::json::error_handler_t;

// A string as JSON spells it; lone surrogates go back to their escapes.
void appendString(std::string &out, const std::string &text, ErrorHandler handler)
{
    if (text.find(kLoneSurrogateMark) == std::string::npos) {
        out += Json(text).dump(-1, ' ', false, handler);
        return;
    }
    out += '"';
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t mark = std::min(text.find(kLoneSurrogateMark, from), text.size());
        const std::string quoted =
            Json(text.substr(from, mark - from)).dump(-1, ' ', false, handler);
        out.append(quoted, 1, quoted.size() - 2);
        if (mark < text.size())
            out.append(text, mark + 1, kEscapeLength);
        from = mark + 1 + kEscapeLength;
    }
    out += '"';
}

void appendScalar(std::string &out, const Json &value, ErrorHandler handler)
{
    if (value.is_string())
        appendString(out, value.get_ref<const std::string &>(), handler);
    else if (const std::optional<std::string> spelling = verbatimNumberSpelling(value))
        out += *spelling;
    else
        out += value.dump(-1, ' ', false, handler);
}

void appendLineBreak(std::string &out, int indent, int level)
{
    if (indent < 0)
        return;
    out += '\n';
    out.append(std::size_t(indent) * std::size_t(level), ' ');
}

// The library's own layout (indent < 0: one line without blanks), except that what was kept as
// spelled (numbers, lone surrogate escapes) is written as spelled. Scalars and keys are spelled by the library itself.
// Recursion is one level per nesting level of the value, which the reader bounds.
void append(std::string &out, const Json &value, int indent, int level, ErrorHandler handler)
{
    const bool object = value.is_object();
    if (!object && !value.is_array()) {
        appendScalar(out, value, handler);
        return;
    }
    if (value.empty()) {
        out += object ? "{}" : "[]";
        return;
    }
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first)
            out += ',';
        first = false;
        appendLineBreak(out, indent, level + 1);
        if (object) {
            appendString(out, it.key(), handler);
            out += indent < 0 ? ":" : ": ";
        }
        append(out, it.value(), indent, level + 1, handler);
    }
    appendLineBreak(out, indent, level);
    out += object ? '}' : ']';
}

} // namespace

namespace detail {

Json verbatimNumber(std::string_view spelling)
{
    return Json::binary(Json::binary_t::container_type(spelling.begin(), spelling.end()),
                        kVerbatimNumberSubtype);
}

std::string loneSurrogate(std::string_view escape)
{
    return kLoneSurrogateMark + std::string(escape);
}

} // namespace detail

std::optional<std::string> verbatimNumberSpelling(const Json &value) noexcept
{
    if (!value.is_binary())
        return std::nullopt;
    const Json::binary_t &bytes = value.get_binary();
    if (!bytes.has_subtype() || bytes.subtype() != kVerbatimNumberSubtype)
        return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

QByteArray writtenForm(const Json &value)
{
    std::string text;
    append(text, value, 2, 0, ErrorHandler::strict);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString compactForm(const Json &value)
{
    std::string text;
    append(text, value, -1, 0, ErrorHandler::replace);
    return textOf(text);
}

QString textOf(std::string_view utf8)
{
    // QString::fromUtf8 would drop a leading U+FEFF, which belongs to the stored text.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    if (utf8.find(kLoneSurrogateMark) == std::string_view::npos)
        return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
    QString text;
    std::size_t from = 0;
    while (from < utf8.size()) {
        const std::size_t mark = std::min(utf8.find(kLoneSurrogateMark, from), utf8.size());
        text += decoder(QByteArrayView(utf8.data() + from, qsizetype(mark - from)));
        if (mark < utf8.size())
            text += QChar::ReplacementCharacter;
        from = mark + 1 + kEscapeLength;
    }
    return text;
}

} // namespace glimmercube::json
