// The app's screens on a real stick: the Qt Quick suite gui/tst_real_stick.qml runs in the
// device VM's guest under Xvfb, with the real udisks2 finding and ejecting the stick. Its
// pictures are kept in GLIMMERCUBE_SCREENSHOT_DIR, or else in device_vm_gui-shots of the build
// folder; the image is checked on the host after the app's eject. Midway, the suite asks the host
// to pull the stick and to plug it back, each by a file it leaves in the exchange folder.
#include "device_vm.h"
#include "sticks.h"

#include "shared/files.h"

#include <QDir>
#include <QTest>

using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

class DeviceVmGuiTest : public QObject
{
    Q_OBJECT

private:
    DeviceVm m_vm;

    /// Serves the guest until the suite of command `run` leaves `request` in the exchange folder;
    /// false when the suite ends first or asks nothing within `timeoutMs`.
    bool awaitRequest(int run, const QString &request, qint64 timeoutMs)
    {
        const QString asked = m_vm.exchangeFolder() + u'/' + request;
        const qint64 until = m_vm.clockMs() + timeoutMs;
        while (!QFile::exists(asked)) {
            if (m_vm.hasEnded(run) || m_vm.clockMs() > until)
                return false;
            m_vm.serveFor(100);
        }
        return QFile::remove(asked);
    }

private slots:
    void initTestCase() { QVERIFY2(m_vm.boot(), qPrintable(m_vm.error())); }

    void findOpenSaveAndEjectOnTheScreens()
    {
        FatImage image(kDeviceStick);
        const StickFiles device = demoDevice();
        QVERIFY(makeStick(image, device).ok());
        QVERIFY2(m_vm.plug({u"stick"_s, image.image(), u"GC0001"_s}), qPrintable(m_vm.error()));
        const QString root = m_vm.mountStick(u"GC0001"_s);
        QVERIFY2(!root.isEmpty(), qPrintable(m_vm.error()));
        const QString shots = m_vm.exchangeFolder() + u"/shots"_s;
        QVERIFY(QDir().mkpath(shots));

        // Xvfb says on the descriptor given with -displayfd when it takes clients. llvmpipe's
        // 256-bit code crashes the render thread under TCG's emulated CPU; 128 bits run.
        const int suite = m_vm.start(uR"(mkfifo /run/xvfb.fifo
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>/run/xvfb.fifo >/run/xvfb.log 2>&1 &
read -r -t 120 display </run/xvfb.fifo || { cat /run/xvfb.log >&2; exit 2; }
DISPLAY=:$display QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 LP_NATIVE_VECTOR_WIDTH=128 \
    QT_QUICK_CONTROLS_STYLE=Material GLIMMERCUBE_DRIVE_FINDER=udisks2 \
    GLIMMERCUBE_SCREENSHOT_DIR=/run/gc/shots GLIMMERCUBE_STICK_ROOT=%1 \
    GLIMMERCUBE_EXCHANGE_DIR=/run/gc %2 -input %3
status=$?
kill $!
exit $status)"_s.arg(
            root, QStringLiteral(GLIMMERCUBE_QML_TESTS_PATH),
            QStringLiteral(GLIMMERCUBE_SOURCE_DIR "/tests/device_vm/gui/tst_real_stick.qml")));
        QVERIFY(suite >= 0);

        // The stick pulled with the reorder unsaved, and plugged back once the screen has shown
        // what it keeps meanwhile: the same stick, mounted at the same place.
        // (A suite that asks nothing has failed: its report says where.)
        if (!awaitRequest(suite, u"pull"_s, 600000))
            QFAIL(qPrintable(m_vm.wait(suite, 1000).report()));
        QVERIFY2(m_vm.pull(u"stick"_s), qPrintable(m_vm.error()));
        if (!awaitRequest(suite, u"plug"_s, 120000))
            QFAIL(qPrintable(m_vm.wait(suite, 1000).report()));
        QVERIFY2(m_vm.plug({u"stick"_s, image.image(), u"GC0001"_s}), qPrintable(m_vm.error()));
        QCOMPARE(m_vm.mountStick(u"GC0001"_s), root);

        const GuestRun run = m_vm.wait(suite, 600000);
        QVERIFY2(run.ok(), qPrintable(run.report()));

        const QString kept = qEnvironmentVariableIsSet("GLIMMERCUBE_SCREENSHOT_DIR")
            ? qEnvironmentVariable("GLIMMERCUBE_SCREENSHOT_DIR")
            : QStringLiteral(GLIMMERCUBE_VM_SHOTS_DIR);
        QVERIFY(QDir().mkpath(kept));
        const QStringList pictures = QDir(shots).entryList({u"*.png"_s}, QDir::Files, QDir::Name);
        QCOMPARE(pictures.size(), 5);
        for (const QString &picture : pictures) {
            QFile::remove(kept + u'/' + picture);
            QVERIFY(QFile::copy(shots + u'/' + picture, kept + u'/' + picture));
        }
        qInfo().noquote() << "pictures of the guest's screens in" << kept;

        // The title bar's eject reached the kernel: the disk is gone, and the image is clean
        // and holds the order as the screen saved it. The dirty bit is the pull's: the kernel
        // keeps it on a volume that was dirty when mounted.
        const GuestRun gone = m_vm.run(u"udevadm wait --removed --timeout=30 "_s
                                       + DeviceVm::stickDevice(u"GC0001"_s));
        QVERIFY2(gone.ok(), qPrintable(gone.report()));
        QVERIFY(m_vm.pull(u"stick"_s));
        QCOMPARE(fsckComplaints(image, true), QString());
        const QByteArray saved = readText(shots + u"/saved-showcard.json"_s);
        QVERIFY(!saved.isEmpty());
        QVERIFY(saved != device.value(u"showcard.json"_s));
        QCOMPARE(image.readFromImage(u"::/showcard.json"_s), saved);
    }
};

QTEST_GUILESS_MAIN(DeviceVmGuiTest)
#include "tst_gui.moc"
