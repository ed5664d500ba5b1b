#include "app/common/application.h"

#include <QtQml/qqmlextensionplugin.h>

// The QML module is linked statically, so its plugin is imported by name.
Q_IMPORT_QML_PLUGIN(GlimmerCubePlugin)

int main(int argc, char *argv[])
{
    return glimmercube::runApplication(argc, argv);
}
