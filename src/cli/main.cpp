#include "cli/commands.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("glimmercube-cli"));
    return glimmercube::cli::run(QCoreApplication::arguments().mid(1));
}
