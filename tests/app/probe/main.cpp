// The application with the test seams installed (a screenshot, a click): what the end-to-end and
// lifetime suites start, so the shipped program carries no test hook.
#include "app/common/application.h"
#include "click_hook.h"
#include "screenshot_hook.h"

#include <QQmlApplicationEngine>

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(GlimmerCubePlugin)

int main(int argc, char *argv[])
{
    return glimmercube::runApplication(argc, argv, [](QQmlApplicationEngine &engine) {
        glimmercube::installScreenshotHook(engine);
        glimmercube::installClickHook(engine);
    });
}
