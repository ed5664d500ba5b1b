#include "core/scenes/scene_search.h"

#include "core/content/device_scenes.h"
#include "core/scenes/my_scenes.h"
#include "core/scenes/packaged_scenes.h"
#include "core/scenes/scene_json.h"
#include "core/scenes/text_animation.h"

#include <optional>

namespace glimmercube {

SceneSearch::SceneSearch(DeviceScenes *device, const PackagedScenes *packaged) noexcept
{
    if (packaged)
        indexPackaged(*packaged);
    if (device)
        indexDevice(*device);
}

void SceneSearch::indexPackaged(const PackagedScenes &packaged)
{
    for (const QString &fileName : packaged.fileNames()) {
        const Json *scene = packaged.scene(fileName);
        if (!scene)
            continue;
        const NameMember name = nameMember(*scene);
        if (name.kind == NameMember::String && !m_packagedByName.contains(name.text))
            m_packagedByName.insert(name.text, isTextAnimation(fileName, packaged));
        const ElementTest test = elementTest(*scene);
        if (test.passes() && test.item == TextItem::String)
            m_packagedTexts.insert(test.text);
    }
}

QString SceneSearch::labelOf(const QString &displayName, DeviceScenes &device) noexcept
{
    if (isMyScene(displayName))
        return myScenesTextContent(displayName);
    SceneSearch search;
    search.indexDevice(device, &displayName);
    return search.label(displayName);
}

void SceneSearch::indexDevice(DeviceScenes &device, const QString *until)
{
    const QStringList *files = nullptr;
    try {
        if (device.lookup().outcome == ShowcardOutcome::Found)
            files = &device.files();
    } catch (...) {
        // An unreadable show card or listing reads as a device without scenes.
    }
    if (!files)
        return;
    for (const QString &fileName : *files) {
        const Json *scene = device.scene(fileName);
        if (!scene)
            continue;
        const ElementTest test = elementTest(*scene);
        if (test.passes() && test.item == TextItem::String)
            m_deviceTexts.insert(test.text);

        const NameMember name = nameMember(*scene);
        if (name.kind != NameMember::String)
            continue;
        // A file with misshapen frames is skipped by the name searches, so a later file of the
        // same name may still decide; the label also skips a misshapen text item.
        if (test.outcome != SceneTest::ShapeError && !m_deviceByName.contains(name.text))
            m_deviceByName.insert(name.text, test.passes());
        const SceneTest reading = test.readingOutcome();
        if (reading != SceneTest::ShapeError && !m_labelByName.contains(name.text)) {
            const bool hasText = reading == SceneTest::Passes && test.item == TextItem::String;
            m_labelByName.insert(name.text, hasText ? test.text : name.text);
            if (until && name.text == *until)
                return;
        }
    }
}

bool SceneSearch::packagedNameIsTextAnimation(const QString &displayName) const
{
    return m_packagedByName.value(displayName, false);
}

bool SceneSearch::packagedHasText(const QString &text) const
{
    return m_packagedTexts.contains(text);
}

bool SceneSearch::deviceHasText(const QString &text) const
{
    return m_deviceTexts.contains(text);
}

bool SceneSearch::deviceNameIsTextAnimation(const QString &displayName) const
{
    return m_deviceByName.value(displayName, false);
}

bool SceneSearch::editable(const QString &displayName) const
{
    return packagedNameIsTextAnimation(displayName) || packagedHasText(displayName)
        || deviceHasText(displayName) || deviceNameIsTextAnimation(displayName)
        || isMyScene(displayName);
}

QString SceneSearch::label(const QString &displayName) const
{
    return isMyScene(displayName) ? myScenesTextContent(displayName)
                                  : m_labelByName.value(displayName, displayName);
}

namespace {

// What a scene file answers for itself as an order row's label: its text, or its name when it
// has a string "name" and no misshapen text element; nothing when it cannot answer.
std::optional<QString> ownLabel(const QString &displayName, const Json *scene)
{
    if (!scene || isMyScene(displayName))
        return std::nullopt;
    const ElementTest test = elementTest(*scene);
    const SceneTest reading = test.readingOutcome();
    if (reading == SceneTest::Passes && test.item == TextItem::String)
        return test.text;
    if (reading != SceneTest::ShapeError && nameMember(*scene).kind == NameMember::String)
        return displayName;
    return std::nullopt;
}

} // namespace

// Two files of one name each show their own text; only a file that cannot answer for itself
// falls back to the search by name.
QString SceneSearch::fileLabel(const QString &displayName, const Json *scene) const
{
    return ownLabel(displayName, scene).value_or(label(displayName));
}

QString SceneSearch::fileLabelOf(const QString &displayName, const QString &fileName,
                                 DeviceScenes &device) noexcept
{
    if (const std::optional<QString> own = ownLabel(displayName, device.scene(fileName)))
        return *own;
    return labelOf(displayName, device);
}

} // namespace glimmercube
