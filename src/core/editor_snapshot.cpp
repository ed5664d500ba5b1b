#include "core/editor_snapshot.h"

#include "core/device_scenes.h"
#include "core/my_scenes.h"
#include "core/packaged_scenes.h"
#include "core/scene_json.h"
#include "core/text_animation.h"
#include "core/text_content.h"

#include <QHash>
#include <QSet>

namespace glimmercube {
namespace {

// The answers of the name and text searches, gathered in one pass over each scene set. Each
// map keeps the first deciding file per name, as the searches stop at it.
struct SearchIndex
{
    QHash<QString, bool> packagedByName;  // isTextAnimationByDisplayName
    QSet<QString> packagedTexts;          // isTextAnimationByTextContent
    QSet<QString> deviceTexts;            // isTextAnimationByTextContentFromDevice
    QHash<QString, bool> deviceByName;    // isTextAnimationBySceneNameFromDevice
    QHash<QString, QString> labelByName;  // getTextContentFromDisplayNameDevice's device search
};

void indexPackaged(SearchIndex &index, const PackagedScenes &packaged)
{
    for (const QString &fileName : packaged.fileNames()) {
        const Json *scene = packaged.scene(fileName);
        if (!scene)
            continue;
        const NameMember name = nameMember(*scene);
        if (name.kind == NameMember::String && !index.packagedByName.contains(name.text))
            index.packagedByName.insert(name.text, isTextAnimation(fileName, packaged));
        const ElementTest test = elementTest(*scene);
        if (test.passes() && test.item == TextItem::String)
            index.packagedTexts.insert(test.text);
    }
}

void indexDevice(SearchIndex &index, DeviceScenes &device)
{
    const QStringList *files = nullptr;
    try {
        if (device.lookup().outcome == ShowcardOutcome::Found)
            files = &device.files();
    } catch (...) {
    }
    if (!files)
        return;
    for (const QString &fileName : *files) {
        const Json *scene = device.scene(fileName);
        if (!scene)
            continue;
        const ElementTest test = elementTest(*scene);
        if (test.passes() && test.item == TextItem::String)
            index.deviceTexts.insert(test.text);

        const NameMember name = nameMember(*scene);
        if (name.kind != NameMember::String)
            continue;
        // A file with misshapen frames is skipped by the name searches, so a later file of the
        // same name may still decide; the text reader also skips a misshapen text item.
        if (test.outcome != SceneTest::ShapeError && !index.deviceByName.contains(name.text))
            index.deviceByName.insert(name.text, test.passes());
        const SceneTest reading = test.readingOutcome();
        if (reading != SceneTest::ShapeError && !index.labelByName.contains(name.text)) {
            const bool hasText = reading == SceneTest::Passes && test.item == TextItem::String;
            index.labelByName.insert(name.text, hasText ? test.text : name.text);
        }
    }
}

// getTextContentFromDisplayNameDevice, answered from the index.
QString labelFor(const SearchIndex &index, const QString &displayName)
{
    return isMyScene(displayName) ? myScenesTextContent(displayName) : index.labelByName.value(displayName, displayName);
}

} // namespace

std::vector<OrderRowExtras> orderRowExtras(const QStringList &displayNames, DeviceScenes &device,
                                           const PackagedScenes &packaged)
{
    SearchIndex index;
    indexPackaged(index, packaged);
    indexDevice(index, device);

    std::vector<OrderRowExtras> rows;
    rows.reserve(size_t(displayNames.size()));
    for (const QString &name : displayNames) {
        OrderRowExtras row;
        row.editable = index.packagedByName.value(name, false) || index.packagedTexts.contains(name)
            || index.deviceTexts.contains(name) || index.deviceByName.value(name, false) || isMyScene(name);
        row.label = labelFor(index, name);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<AvailableRowExtras> availableRowExtras(const QStringList &files, DeviceScenes &device,
                                                   const PackagedScenes &packaged)
{
    // The other single operations here read one file by name, which the device and the packaged
    // set each read once and keep for the rest of the scan.
    SearchIndex index;
    indexDevice(index, device);

    std::vector<AvailableRowExtras> rows;
    rows.reserve(size_t(files.size()));
    for (const QString &file : files) {
        AvailableRowExtras row;
        row.file = file;
        row.sceneName = getSceneNameFromDevice(file, device);
        row.textAnimation = isTextAnimation(file, packaged);
        row.text = row.textAnimation ? getTextContentFromDevice(file, device) : row.sceneName;
        row.dropName = getSceneNameFromBundledAsset(file, packaged);
        row.editText = getTextContentFromFileName(file, packaged);
        row.dropLabel = labelFor(index, row.dropName);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace glimmercube
