// The bounded reader against the library's own parser, and the written form: parse, write, parse
// again must give the same value and the same text.
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

using glimmercube::Failure;
using glimmercube::Json;
namespace json = glimmercube::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    std::optional<Json> ours;
    QString refusal;
    try {
        ours = json::parse(text);
    } catch (const Failure &failure) {
        refusal = failure.description();
    }

    std::optional<Json> reference;
    std::string referenceRefusal;
    try {
        reference = Json::parse(data, data + size);
    } catch (const nlohmann::json::exception &error) {
        referenceRefusal = error.what();
    }

    if (!ours) {
        // Only the limits may turn away what the library accepts.
        FUZZ_CHECK(!reference || refusal.contains(QStringLiteral("nesting deeper"))
                   || refusal.contains(QStringLiteral("members")));
        return 0;
    }

    // Numbers and lone surrogate escapes are kept as spelled, where the library reads integers
    // beyond 64 bits as doubles and refuses numbers beyond a double and lone surrogates; the
    // library reads the written form as it reads the input.
    const QByteArray written = json::writtenForm(*ours);
    if (reference)
        FUZZ_CHECK(Json::parse(written.constBegin(), written.constEnd()) == *reference);
    else
        FUZZ_CHECK(referenceRefusal.find("number overflow") != std::string::npos
                   || referenceRefusal.find("surrogate") != std::string::npos);

    const Json again = json::parse(written);
    FUZZ_CHECK(again == *ours);
    FUZZ_CHECK(json::writtenForm(again) == written);
    return 0;
}
