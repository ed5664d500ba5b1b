// The application with the screenshot seam installed: what the end-to-end suite starts, so the
// shipped program carries no test hook.
#include "app/common/application.h"
#include "screenshot_hook.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(GlimmerCubePlugin)

int main(int argc, char *argv[])
{
    return glimmercube::runApplication(argc, argv, glimmercube::installScreenshotHook);
}
