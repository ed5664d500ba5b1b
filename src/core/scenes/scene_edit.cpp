/*
 * Works out what an edit of a scene file starts from and what a confirmed edit asks to write.
 * rowEditable answers whether a row offers the edit, and editStart fills the dialog. confirmedEdit
 * compares the dialog's values with that start, so it must get the one the dialog was opened with.
 */
#include "core/scenes/scene_edit.h"

#include "core/content/device_scenes.h"
#include "core/content/scene_names.h"
#include "core/scenes/my_scenes.h"
#include "core/scenes/scene_json.h"

namespace glimmercube {

EditStart editStart(const QString &fileName, DeviceScenes &device,
                    const QString &orderName) noexcept
{
    EditStart start;
    const Json *scene = device.scene(fileName);
    const std::optional<QString> stored = storedSceneName(scene);
    start.nameStored = stored && !stored->trimmed().isEmpty();
    start.name = start.nameStored ? *stored : withoutJsonExtension(fileName);
    if (!orderName.isNull() && isMyScene(orderName)) {
        start.text = myScenesTextContent(orderName);
        return start;
    }
    const std::optional<QString> text = scene ? editableText(*scene) : std::nullopt;
    start.textEditable = text.has_value();
    // A text item that is JSON null gives an empty text here, not the name, because editableText
    // still returns a value for it.
    start.text = text.value_or(start.name);
    return start;
}

bool rowEditable(const QString &fileName, DeviceScenes &device, const QString &orderName) noexcept
{
    if (!orderName.isNull() && isMyScene(orderName))
        return true;
    const Json *scene = device.scene(fileName);
    return scene && editableText(*scene).has_value();
}

std::optional<EditResult> confirmedEdit(const EditStart &start, const QString &name,
                                        const QString &text)
{
    const bool nameKept = name.trimmed() == start.name.trimmed();
    const bool textKept = text == start.text;
    if (nameKept && textKept)
        return std::nullopt;
    EditResult edit;
    // A file "fire.json" without a stored name starts as "fire"; confirming "fire" with a new text
    // leaves the name null, while a stored "Fire" is passed on again.
    edit.name = nameKept && !start.nameStored ? QString() : name.trimmed();
    if (!textKept) {
        edit.text = text;
        edit.textRequired = true;
    }
    return edit;
}

} // namespace glimmercube
