#include "app/screenshot_hook.h"
#include "core/logger.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(GlimmerCubePlugin)

int main(int argc, char *argv[])
{
    glimmercube::installLogHandler();
    glimmercube::logInfo(QStringLiteral("GlimmerCube Desktop starting"));
    QGuiApplication app(argc, argv);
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
    glimmercube::installScreenshotHook(engine);
    engine.load(mainUrl);
    return QGuiApplication::exec();
}
