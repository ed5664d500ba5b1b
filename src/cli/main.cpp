#include "cli/commands.h"

#include "core/support/background_task.h"
#include "core/support/logger.h"
#include "core/support/time_zone.h"

#include <QCoreApplication>
#include <QStringDecoder>

int main(int argc, char *argv[])
{
    glimmercube::nameLocalTimeZone();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("glimmercube-cli"));
    glimmercube::installLogHandler();
#ifdef Q_OS_WIN
    const QStringList arguments = QCoreApplication::arguments().mid(1);
#else
    // QCoreApplication::arguments() drops a leading U+FEFF, which may begin a scene's name.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QStringDecoder(QStringConverter::System,
                                    QStringConverter::Flag::ConvertInitialBom)(argv[i]);
#endif
    // An eject that the system has not answered in time may still wait on a worker.
    return glimmercube::endBackgroundWork(glimmercube::cli::run(arguments));
}
