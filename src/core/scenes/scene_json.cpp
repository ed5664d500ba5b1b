/*
 * Walks a scene from "frames" to the first frame and its first element, and tests whether that
 * element is a text. framesOf and firstFrameOf each check one level and hand the next on through a
 * pointer, which is set only when they answer Passes. strictTest and elementTest build on them,
 * and editableText turns the result of elementTest into an optional string. The public functions
 * are noexcept, so types are checked before values are read: an escaping JSON type error would end
 * the program.
 */
#include "core/scenes/scene_json.h"

namespace glimmercube {
namespace {

QString toQString(const Json &value)
{
    // get_ref throws unless the value holds a string, so callers test is_string first.
    return json::textOf(value.get_ref<const std::string &>());
}

// The "frames" member, or the outcome that ends a test before any frame is looked at.
SceneTest framesOf(const Json &scene, const Json *&frames)
{
    frames = nullptr;
    if (!scene.is_object())
        return SceneTest::Fails;
    const auto found = scene.find("frames");
    if (found == scene.end() || found->is_null())
        return SceneTest::Fails;
    if (!found->is_array())
        return SceneTest::ShapeError;
    if (found->empty())
        return SceneTest::Fails;
    frames = &*found;
    return SceneTest::Passes;
}

// The first frame when it is a non-empty array, or the outcome that ends the test.
SceneTest firstFrameOf(const Json &frames, const Json *&frame)
{
    frame = nullptr;
    const Json &first = frames.front();
    if (first.is_null())
        return SceneTest::Fails;
    if (!first.is_array())
        return SceneTest::ShapeError;
    if (first.empty())
        return SceneTest::Fails;
    frame = &first;
    return SceneTest::Passes;
}

bool isTextKind(const Json &element)
{
    // front() is undefined on an empty array, so both tests rule that out before they call this.
    const Json &kind = element.front();
    return kind.is_string() && kind.get_ref<const std::string &>() == "text";
}

} // namespace

SceneTest strictTest(const Json &scene) noexcept
{
    const Json *frames = nullptr;
    if (const SceneTest outcome = framesOf(scene, frames); outcome != SceneTest::Passes)
        return outcome;
    // The count is checked before the frame's shape: {"frames":[5,6]} answers Fails here, while
    // {"frames":[5]} goes on and answers ShapeError.
    if (frames->size() != 1)
        return SceneTest::Fails;
    const Json *frame = nullptr;
    if (const SceneTest outcome = firstFrameOf(*frames, frame); outcome != SceneTest::Passes)
        return outcome;
    const Json &element = frame->front();
    if (!element.is_array() || element.empty())
        return SceneTest::Fails;
    return isTextKind(element) ? SceneTest::Passes : SceneTest::Fails;
}

ElementTest elementTest(const Json &scene) noexcept
{
    ElementTest result;
    const Json *frames = nullptr;
    const Json *frame = nullptr;
    result.outcome = framesOf(scene, frames);
    if (result.outcome == SceneTest::Passes)
        result.outcome = firstFrameOf(*frames, frame);
    if (result.outcome != SceneTest::Passes)
        return result;
    const Json &element = frame->front();
    // Two entries are needed because the text is read from index 1. An element ["text"] in a
    // single frame therefore passes strictTest but fails here.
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

std::optional<QString> editableText(const Json &scene) noexcept
{
    const ElementTest test = elementTest(scene);
    if (!test.passes() || test.item == TextItem::Other)
        return std::nullopt;
    return test.item == TextItem::String ? test.text : QString();
}

NameMember nameMember(const Json &scene) noexcept
{
    NameMember result;
    if (!scene.is_object())
        return result;
    const auto name = scene.find("name");
    // A null name counts as absent and leaves the result at its defaults; a number or an object is
    // reported as Other.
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
