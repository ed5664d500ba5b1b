#include "cli/commands.h"

#include "core/logger.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("glimmercube-cli"));
    glimmercube::installLogHandler();
    return glimmercube::cli::run(QCoreApplication::arguments().mid(1));
}
