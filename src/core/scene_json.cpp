/*
 * Inspects parsed scene JSON: whether the first element of the first frame is text, which text it
 * holds, and what the scene is called. Both tests begin with firstFrame, which separates content
 * that merely fails from a value of the wrong type, and then look at the element themselves.
 * nameMember works independently of the frames.
 */
#include "core/scene_json.h"

namespace glimmercube {
namespace {

QString toQString(const Json &value)
{
    // The value must be a string: get_ref throws on other types, and the callers are noexcept, so
    // they check is_string first.
    const std::string &text = value.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Shared first steps of both tests: the first frame, or the outcome that ends the test early.
// `frameCount` receives the number of frames.
SceneTest firstFrame(const Json &scene, const Json *&frame, size_t &frameCount)
{
    frame = nullptr;
    frameCount = 0;
    if (!scene.is_object())
        return SceneTest::Fails;
    const auto frames = scene.find("frames");
    if (frames == scene.end() || frames->is_null())
        return SceneTest::Fails;
    // A missing or null "frames" fails, while a present value of another type, such as 3, is a
    // shape error with frameCount still 0.
    if (!frames->is_array())
        return SceneTest::ShapeError;
    // Set before the first frame is examined, because strictTest needs the count even when that
    // frame is a shape error.
    frameCount = frames->size();
    if (frames->empty())
        return SceneTest::Fails;
    const Json &first = frames->front();
    if (first.is_null())
        return SceneTest::Fails;
    if (!first.is_array())
        return SceneTest::ShapeError;
    if (first.empty())
        return SceneTest::Fails;
    // Points into `scene`, so it is usable only while the scene lives; every other outcome leaves
    // it null.
    frame = &first;
    return SceneTest::Passes;
}

bool isTextKind(const Json &element)
{
    // front() is undefined on an empty array, so callers rule that out first.
    const Json &kind = element.front();
    return kind.is_string() && kind.get_ref<const std::string &>() == "text";
}

} // namespace

SceneTest strictTest(const Json &scene) noexcept
{
    const Json *frame = nullptr;
    size_t frameCount = 0;
    const SceneTest start = firstFrame(scene, frame, frameCount);
    // For "frames": [5, []] firstFrame reports a shape error with a count of 2, which becomes
    // Fails here; for [5] the count is 1 and the shape error stands.
    if (start == SceneTest::ShapeError && frameCount > 1)
        return SceneTest::Fails; // more than one frame fails before the first is looked at
    if (start != SceneTest::Passes)
        return start;
    if (frameCount != 1)
        return SceneTest::Fails;
    const Json &element = frame->front();
    if (!element.is_array() || element.empty())
        return SceneTest::Fails;
    return isTextKind(element) ? SceneTest::Passes : SceneTest::Fails;
}

ElementTest elementTest(const Json &scene) noexcept
{
    ElementTest result;
    const Json *frame = nullptr;
    size_t frameCount = 0;
    result.outcome = firstFrame(scene, frame, frameCount);
    if (result.outcome != SceneTest::Passes)
        return result;
    const Json &element = frame->front();
    // The size check guards at(1). An element ["text"] therefore fails here although strictTest
    // passes it, and unlike there, further frames are allowed.
    if (!element.is_array() || element.size() < 2 || !isTextKind(element)) {
        result.outcome = SceneTest::Fails;
        return result;
    }
    const Json &item = element.at(1);
    if (item.is_string()) {
        result.item = TextItem::String;
        result.text = toQString(item);
    } else {
        result.item = item.is_null() ? TextItem::Null : TextItem::Other;
    }
    return result;
}

NameMember nameMember(const Json &scene) noexcept
{
    NameMember result;
    if (!scene.is_object())
        return result;
    const auto name = scene.find("name");
    if (name == scene.end() || name->is_null())
        return result;
    if (!name->is_string()) {
        result.kind = NameMember::Other;
        return result;
    }
    result.kind = NameMember::String;
    result.text = toQString(*name);
    return result;
}

} // namespace glimmercube
