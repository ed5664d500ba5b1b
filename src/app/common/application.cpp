#include "app/common/application.h"

#include "core/support/background_task.h"
#include "core/support/logger.h"
#include "core/support/time_zone.h"

#include <QApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

namespace glimmercube {

int runApplication(int &argc, char **argv,
                   const std::function<void(QQmlApplicationEngine &)> &beforeLoad)
{
    nameLocalTimeZone();
    installLogHandler();
    logInfo(QStringLiteral("GlimmerCube Desktop starting"));
    // A widget application, for the desktop's file dialogs.
    QApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("GlimmerCube"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    const QUrl mainUrl(QStringLiteral("qrc:/qt/qml/GlimmerCube/Main.qml"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [mainUrl](QObject *object, const QUrl &url) {
            if (!object && url == mainUrl)
                QCoreApplication::exit(1);
        },
        Qt::QueuedConnection);
    if (beforeLoad)
        beforeLoad(engine);
    engine.load(mainUrl);
    // While the window and the application still live: a worker still at work (an eject waiting
    // for the system, say) must not outlive them, nor the statics it may use.
    return endBackgroundWork(QApplication::exec());
}

} // namespace glimmercube
