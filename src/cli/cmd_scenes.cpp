#include "cli/cli_support.h"
#include "cli/commands.h"
#include "core/content/device_scenes.h"
#include "core/content/directory_summary.h"
#include "core/content/scene_listing.h"
#include "core/scenes/row_extras.h"
#include "core/scenes/scene_rewrite.h"
#include "core/support/failure.h"

namespace glimmercube::cli {
namespace {

const QString inspectUsage = QStringLiteral("inspect [--assets DIR] ROOT");
const QString editUsage =
    QStringLiteral("edit [--assets DIR] ROOT SCENE [--name NAME] --text TEXT");

Json optionalNumber(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// A summary that cannot be gathered does not hide the rows, which never fail: it is printed as
// null, its reason goes to standard error, and the command still succeeds.
Json summaryOf(const QString &root)
{
    try {
        const DirectorySummary summary = gatherDirectorySummary(root);
        Json out = Json::object();
        out["usedBytes"] = optionalNumber(summary.usedBytes);
        out["totalBytes"] = optionalNumber(summary.totalBytes);
        return out;
    } catch (...) {
        fail(QStringLiteral("glimmercube-cli: summary unavailable: ")
             + describeFailure(std::current_exception()));
        return nullptr;
    }
}

int inspect(const QStringList &arguments)
{
    const std::optional<CommonArguments> common = parseCommonArguments(arguments);
    if (!common)
        return 1;
    if (common->rest.size() != 1)
        return fail(QStringLiteral("usage: glimmercube-cli ") + inspectUsage);
    const QString &root = common->rest.first();

    Json out = Json::object();
    out["summary"] = summaryOf(root);

    DeviceScenes device(root);
    const QStringList names = getOrderedSceneFilesFromDevice(device);
    const std::vector<OrderRowExtras> orderRows = orderRowExtras(names, device, *common->packaged);
    Json order = Json::array();
    for (qsizetype i = 0; i < names.size(); ++i) {
        Json row = Json::object();
        row["name"] = toJson(names[i]);
        row["editable"] = orderRows[size_t(i)].editable;
        row["label"] = toJson(orderRows[size_t(i)].label);
        order.push_back(std::move(row));
    }
    out["order"] = std::move(order);

    Json available = Json::array();
    for (const AvailableRowExtras &extras :
         availableRowExtras(loadAvailableScenesFromDevice(device), device, *common->packaged)) {
        Json row = Json::object();
        row["file"] = toJson(extras.file);
        row["sceneName"] = toJson(extras.sceneName);
        row["textAnimation"] = extras.textAnimation;
        row["text"] = toJson(extras.text);
        row["dropName"] = toJson(extras.dropName);
        row["editText"] = toJson(extras.editText);
        available.push_back(std::move(row));
    }
    out["available"] = std::move(available);
    return printJson(out);
}

int edit(const QStringList &arguments)
{
    // --name and --text are taken first, so a value that looks like an option (even "--assets")
    // is still the user's text.
    std::optional<QString> name;
    std::optional<QString> text;
    QStringList others;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        std::optional<QString> *target = argument == QLatin1String("--name") ? &name
            : argument == QLatin1String("--text")                            ? &text
                                                                             : nullptr;
        if (target) {
            if (i + 1 >= arguments.size())
                return fail(QStringLiteral("glimmercube-cli: %1 needs a value").arg(argument));
            *target = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--name="))) {
            name = argument.mid(7);
        } else if (argument.startsWith(QLatin1String("--text="))) {
            text = argument.mid(7);
        } else {
            others.append(argument);
        }
    }
    const std::optional<CommonArguments> common = parseCommonArguments(others);
    if (!common)
        return 1;
    if (common->rest.size() != 2 || !text)
        return fail(QStringLiteral("usage: glimmercube-cli ") + editUsage);

    try {
        const QString path = rewriteTextAnimationFile(
            common->rest.at(1), {name.value_or(QString()), *text}, common->rest.at(0));
        Json out = Json::object();
        out["file"] = toJson(path);
        return printJson(out);
    } catch (...) {
        return fail(describeFailure(std::current_exception()));
    }
}

const CommandRegistration inspectCommand({QStringLiteral("inspect"), inspectUsage, inspect});
const CommandRegistration editCommand({QStringLiteral("edit"), editUsage, edit});

} // namespace
} // namespace glimmercube::cli
