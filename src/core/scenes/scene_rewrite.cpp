#include "core/scenes/scene_rewrite.h"

#include "core/content/device_scenes.h"
#include "core/content/scene_entries.h"
#include "core/content/scene_names.h"
#include "core/files/containment.h"
#include "core/files/json_file.h"
#include "core/scenes/scene_json.h"
#include "core/support/failure.h"
#include "core/support/logger.h"

#include <QFileInfo>

#include <exception>
#include <optional>

namespace glimmercube {
namespace {

// Whether the file answers to `scene` in the edit's search: by its string "name"; by its identifier
// when it cannot be parsed or its "name" is neither a string nor missing (null included); never
// when "name" is missing. The order's mapping (scene_names.h) differs on null, which never matches
// there.
bool answersEditSearch(const Json *object, const QString &fileName, const QString &scene)
{
    if (object) {
        const auto name = object->find("name");
        if (name == object->end())
            return false;
        if (name->is_string())
            return json::textOf(name->get_ref<const std::string &>()) == scene;
    }
    return sceneIdentifier(fileName) == scene;
}

// The file a display name stands for: the first in listing order that answers to it.
std::optional<QString> fileForDisplayName(const QString &scene, DeviceScenes &device)
{
    for (const QString &fileName : device.files()) {
        if (answersEditSearch(device.scene(fileName), fileName, scene))
            return fileName;
    }
    return std::nullopt;
}

// Puts `text`, when given, into item 1 of the first frame's text element and answers whether it
// did. A scene whose first element is no text element of at least two items keeps its frames;
// frames of the wrong shape fail, text or not.
bool replaceText(Json &object, const std::optional<QString> &text, const QString &path)
{
    const auto frames = object.find("frames");
    if (frames == object.end() || frames->is_null())
        return false;
    if (!frames->is_array())
        throw Failure::fromSystem(
            QStringLiteral("FormatException: '%1': \"frames\" is not an array").arg(path));
    if (frames->empty())
        return false;
    Json &first = frames->front();
    if (!first.is_array())
        throw Failure::fromSystem(
            QStringLiteral("FormatException: '%1': the first frame is not an array").arg(path));
    if (first.empty())
        return false;
    Json &element = first.front();
    if (!text || !element.is_array() || element.size() < 2 || element.front() != "text")
        return false;
    element.at(1) = text->toStdString();
    return true;
}

// The object a scene file's bytes hold, as json::readObject reads it.
Json objectOf(const QByteArray &bytes, const QString &path)
{
    Json value = json::parse(bytes);
    if (!value.is_object())
        throw Failure::fromSystem(
            QStringLiteral("FormatException: '%1' does not hold a JSON object").arg(path));
    return value;
}

// The show card and scenes directory every rewrite needs. The listing is taken even when the
// caller names the file: a directory that cannot be listed fails the rewrite either way.
const ShowcardLookup &checkedDevice(DeviceScenes &device)
{
    if (!device.hasShowcardFile())
        throw Failure::stated(QStringLiteral("showcard.json not found at ") + device.devicePath());
    const ShowcardLookup &found = device.lookup();
    if (found.outcome == ShowcardOutcome::NoShowcard)
        throw Failure::stated(QStringLiteral("showcard.json not found at ") + device.devicePath());
    if (found.outcome == ShowcardOutcome::NoScenesDirectory)
        throw Failure::stated(QStringLiteral("Scenes directory not found"));
    device.files();
    return found;
}

} // namespace

SceneRewrite rewriteSceneFile(const QString &fileName, const EditResult &edit, DeviceScenes &device)
{
    const ShowcardLookup &found = checkedDevice(device);
    const QString path = found.scenesDirectory + QLatin1Char('/') + fileName;
    // A name given by the caller must stay one file of the scenes directory, and the show card
    // is none even where the scenes directory is the drive root.
    if (!isSafeFileName(fileName) || !QFileInfo(path).isFile()
        || isShowcardFile(device.devicePath(), found.scenesDirectory, fileName))
        throw Failure::stated(QStringLiteral("Animation file not found: ") + path);
    const QString target = writeTargetInsideRoot(device.devicePath(), path);

    SceneRewrite rewrite{path, false, json::readBytes(path), {}};
    Json object = objectOf(rewrite.before, path);
    // A text the user typed is never dropped in silence: a file that cannot show it is not
    // rewritten at all.
    if (edit.text && edit.textRequired && !editableText(object))
        throw Failure::stated(
            QStringLiteral("%1 is no text animation, so the new text cannot be stored; nothing "
                           "was written")
                .arg(fileName));
    const QString name = edit.name.trimmed();
    if (!name.isEmpty())
        object["name"] = name.toStdString();
    rewrite.textStored = replaceText(object, edit.text, path);
    rewrite.after = json::writtenForm(object);
    json::writeBytes(target, rewrite.after);
    return rewrite;
}

void undoSceneRewrite(const SceneRewrite &done, const QString &devicePath)
{
    const QString fileName = QFileInfo(done.path).fileName();
    const QString target = writeTargetInsideRoot(devicePath, done.path);
    if (!QFileInfo(target).isFile())
        throw Failure::stated(QStringLiteral("%1 is no longer on the device").arg(fileName));
    // Whatever changed the file since the edit is newer than the bytes the undo would bring back.
    if (json::readBytes(target) != done.after)
        throw Failure::stated(
            QStringLiteral("%1 was changed on the device since the edit; it was left as it is")
                .arg(fileName));
    json::writeBytes(target, done.before);
}

SceneRewrite rewriteTextAnimationFile(const QString &scene, const EditResult &edit,
                                      const QString &devicePath)
{
    DeviceScenes device(devicePath);
    checkedDevice(device);
    if (scene.endsWith(QLatin1String(".json")))
        return rewriteSceneFile(scene, edit, device);
    const std::optional<QString> fileName = fileForDisplayName(scene, device);
    if (!fileName)
        throw Failure::stated(QStringLiteral("Could not find actual filename for display name: ")
                              + scene);
    return rewriteSceneFile(*fileName, edit, device);
}

QString findSceneFileByAnyName(const QString &scene, DeviceScenes &device)
{
    const ShowcardLookup &found = checkedDevice(device);
    if (scene.endsWith(QLatin1String(".json"))) {
        if (!device.sceneFileExists(scene))
            throw Failure::stated(
                QStringLiteral("No scene file '%1' in '%2'").arg(scene, found.scenesDirectory));
        return scene;
    }
    if (const std::optional<QString> fileName = fileForDisplayName(scene, device))
        return *fileName;
    const QStringList &files = device.files();
    const QList<qsizetype> named = SceneEntryIndex(files).filesNamedBy(scene);
    if (named.size() == 1)
        return files.at(named.first());
    if (named.isEmpty())
        throw Failure::stated(
            QStringLiteral("No scene \"%1\" in '%2': no display name, identifier or file name "
                           "there matches it")
                .arg(scene, found.scenesDirectory));
    QStringList candidates;
    for (const qsizetype position : named)
        candidates.append(QLatin1Char('\'') + files.at(position) + QLatin1Char('\''));
    throw Failure::stated(
        QStringLiteral("\"%1\" is the identifier of %2 scene files: %3")
            .arg(scene, QString::number(named.size()), candidates.join(QStringLiteral(", "))));
}

namespace {

template<typename Rewrite> bool loggedRewrite(Rewrite rewrite) noexcept
{
    QString reason;
    try {
        rewrite();
        return true;
    } catch (...) {
        reason = describeFailure(std::current_exception());
    }
    logError(QStringLiteral("Error updating text animation file: ") + reason);
    return false;
}

} // namespace

SceneRewrite rewriteLogged(const QString &fileName, const EditResult &edit,
                           const QString &devicePath)
{
    try {
        DeviceScenes device(devicePath);
        return rewriteSceneFile(fileName, edit, device);
    } catch (...) {
        logError(QStringLiteral("Error updating text animation file: ")
                 + describeFailure(std::current_exception()));
        throw;
    }
}

bool updateSceneFile(const QString &fileName, const EditResult &edit,
                     const QString &devicePath) noexcept
{
    return loggedRewrite([&] {
        DeviceScenes device(devicePath);
        rewriteSceneFile(fileName, edit, device);
    });
}

bool updateTextAnimationFile(const QString &scene, const EditResult &edit,
                             const QString &devicePath) noexcept
{
    return loggedRewrite([&] { rewriteTextAnimationFile(scene, edit, devicePath); });
}

} // namespace glimmercube
