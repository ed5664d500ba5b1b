#include "core/files/json_file.h"

#include "core/files/json_file_internal.h"

#include <QStringDecoder>

namespace glimmercube::json {
namespace {

// Marks a binary value as an integer held by its digits. JSON text never yields a binary value,
// so nothing read from a file is mistaken for one.
constexpr std::uint8_t kBigIntegerSubtype = 0x49;

using ErrorHandler = nlohmann::json::error_handler_t;

void appendScalar(std::string &out, const Json &value, ErrorHandler handler)
{
    if (const std::optional<std::string> digits = bigIntegerDigits(value))
        out += *digits;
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

// The library's own layout (indent < 0: one line without blanks), except that integers held by
// their digits are written as those digits. Scalars and keys are spelled by the library itself.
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
            out += Json(it.key()).dump(-1, ' ', false, handler);
            out += indent < 0 ? ":" : ": ";
        }
        append(out, it.value(), indent, level + 1, handler);
    }
    appendLineBreak(out, indent, level);
    out += object ? '}' : ']';
}

} // namespace

namespace detail {

Json bigInteger(std::string_view digits)
{
    return Json::binary(Json::binary_t::container_type(digits.begin(), digits.end()),
                        kBigIntegerSubtype);
}

} // namespace detail

std::optional<std::string> bigIntegerDigits(const Json &value) noexcept
{
    if (!value.is_binary())
        return std::nullopt;
    const Json::binary_t &bytes = value.get_binary();
    if (!bytes.has_subtype() || bytes.subtype() != kBigIntegerSubtype)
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
    return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

} // namespace glimmercube::json
