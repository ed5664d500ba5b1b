#include "cli/cli_support.h"
#include "cli/commands.h"
#include "core/content/device_scenes.h"
#include "core/content/directory_summary.h"
#include "core/content/scene_listing.h"
#include "core/content/showcard_order.h"
#include "core/support/failure.h"

namespace glimmercube::cli {
namespace {

Json optionalNumber(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// Runs `body` with the common options taken out and exactly `count` positional arguments, or at
// least `count` when `atLeast` is set.
int withArguments(const QStringList &arguments, qsizetype count, bool atLeast, const QString &usage,
                  const std::function<int(const CommonArguments &)> &body)
{
    const std::optional<CommonArguments> common = parseCommonArguments(arguments);
    if (!common)
        return 1;
    const qsizetype given = common->rest.size();
    if (given < count || (!atLeast && given != count))
        return fail(QStringLiteral("usage: glimmercube-cli ") + usage);
    try {
        return body(*common);
    } catch (...) {
        return fail(describeFailure(std::current_exception()));
    }
}

const QString summaryUsage = QStringLiteral("summary [--assets DIR] ROOT");
const QString orderUsage = QStringLiteral("order [--assets DIR] ROOT");
const QString availableUsage = QStringLiteral("available [--assets DIR] ROOT");
const QString saveOrderUsage = QStringLiteral("save-order [--assets DIR] ROOT [NAME...]");

const CommandRegistration summaryCommand(
    {QStringLiteral("summary"), summaryUsage, [](const QStringList &arguments) {
         return withArguments(arguments, 1, false, summaryUsage, [](const CommonArguments &common) {
             const DirectorySummary summary = gatherDirectorySummary(common.rest.first());
             Json out = Json::object();
             out["usedBytes"] = optionalNumber(summary.usedBytes);
             out["totalBytes"] = optionalNumber(summary.totalBytes);
             return printJson(out);
         });
     }});

const CommandRegistration orderCommand(
    {QStringLiteral("order"), orderUsage, [](const QStringList &arguments) {
         return withArguments(arguments, 1, false, orderUsage, [](const CommonArguments &common) {
             DeviceScenes device(common.rest.first());
             return printJson(toJson(getOrderedSceneFilesFromDevice(device)));
         });
     }});

const CommandRegistration availableCommand(
    {QStringLiteral("available"), availableUsage, [](const QStringList &arguments) {
         return withArguments(arguments, 1, false, availableUsage,
                              [](const CommonArguments &common) {
                                  DeviceScenes device(common.rest.first());
                                  return printJson(toJson(loadAvailableScenesFromDevice(device)));
                              });
     }});

const CommandRegistration saveOrderCommand(
    {QStringLiteral("save-order"), saveOrderUsage, [](const QStringList &arguments) {
         return withArguments(
             arguments, 1, true, saveOrderUsage, [](const CommonArguments &common) {
                 return printJson(
                     toJson(updateShowcardOrder(common.rest.first(), common.rest.mid(1))));
             });
     }});

} // namespace
} // namespace glimmercube::cli
