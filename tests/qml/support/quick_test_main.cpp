#include <QLocale>
#include <QObject>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(GlimmerCubePlugin)

namespace {

// Gives every test file the same environment as the application: Material style, en-US, and
// the statically linked GlimmerCube module on the import path.
class QmlTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        // The machine's own volumes never reach a suite, however it is started; suites that
        // test discovery point the finder at a stand-in of their own.
        if (!qEnvironmentVariableIsSet("GLIMMERCUBE_DRIVE_FINDER"))
            qputenv("GLIMMERCUBE_DRIVE_FINDER", "none");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(glimmercube_qml, QmlTestSetup)

#include "quick_test_main.moc"
