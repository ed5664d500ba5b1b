#include "cli/cli_support.h"

#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace glimmercube::cli {

std::optional<CommonArguments> parseCommonArguments(const QStringList &arguments)
{
    CommonArguments result;
    std::optional<QString> assets;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--assets")) {
            if (i + 1 >= arguments.size()) {
                fail(QStringLiteral("glimmercube-cli: --assets needs a directory"));
                return std::nullopt;
            }
            assets = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--assets="))) {
            assets = argument.mid(9);
        } else {
            result.rest.append(argument);
        }
    }
    if (assets) {
        if (!QFileInfo(*assets).isDir()) {
            fail(QStringLiteral("glimmercube-cli: assets directory '%1' not found").arg(*assets));
            return std::nullopt;
        }
        result.packaged = PackagedScenes::fromDirectory(*assets);
    } else {
        result.packaged = PackagedScenes::builtIn();
    }
    return result;
}

int printJson(const Json &value)
{
    const QByteArray text = json::writtenForm(value) + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
    return 0;
}

int fail(const QString &message)
{
    QTextStream err(stderr);
    err << message << '\n';
    return 1;
}

Json toJson(const QString &text)
{
    return Json(text.toStdString());
}

Json toJson(const QStringList &texts)
{
    Json array = Json::array();
    for (const QString &text : texts)
        array.push_back(text.toStdString());
    return array;
}

} // namespace glimmercube::cli
