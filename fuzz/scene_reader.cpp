// The scene reader and the text-animation tests: any bytes give an answer, and a scene answers
// the same after a trip through the written form.
#include "core/files/json_file.h"
#include "core/scenes/scene_json.h"
#include "core/support/failure.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

using namespace glimmercube;

namespace {

struct Answers
{
    SceneTest strict;
    SceneTest element;
    SceneTest reading;
    QString text;
    NameMember::Kind nameKind;
    QString name;

    bool operator==(const Answers &) const = default;
};

Answers answersFor(const Json &scene)
{
    const ElementTest element = elementTest(scene);
    const NameMember name = nameMember(scene);
    return {strictTest(scene), element.outcome, element.readingOutcome(),
            element.text,      name.kind,       name.text};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Json scene;
    try {
        scene = json::parse(
            QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const Failure &) {
        return 0;
    }
    const Answers before = answersFor(scene);
    if (!scene.is_object())
        FUZZ_CHECK(before.strict == SceneTest::Fails && before.element == SceneTest::Fails
                   && before.nameKind == NameMember::Missing);

    const Json again = json::parse(json::writtenForm(scene));
    FUZZ_CHECK(answersFor(again) == before);

    // The edit path: a new name and text stored into the first text element survive the trip.
    if (scene.is_object() && before.element == SceneTest::Passes) {
        Json edited = again;
        edited["name"] = "Edited \xe2\x98\x83";
        edited["frames"][0][0][1] = "line one\nline | two";
        const Answers after = answersFor(json::parse(json::writtenForm(edited)));
        FUZZ_CHECK(after.element == SceneTest::Passes);
        FUZZ_CHECK(after.text == QStringLiteral("line one\nline | two"));
        FUZZ_CHECK(after.name == QStringLiteral("Edited \u2603"));
    }
    return 0;
}
