// Ejecting through the real udisks2 in the device VM: `glimmercube-cli eject` unmounts the stick
// and powers it off, so that the guest's kernel sees the USB device go and the image is clean; a
// stick that a program still uses is refused with the plain message and stays mounted.
#include "device_vm.h"
#include "sticks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

class DeviceVmEjectTest : public QObject
{
    Q_OBJECT

private:
    DeviceVm m_vm;
    std::unique_ptr<FatImage> m_image;
    bool m_plugged = false;
    QString m_root;

    int disconnects()
    {
        return m_vm.run(u"dmesg | grep -c 'USB disconnect'"_s).out.trimmed().toInt();
    }

private slots:
    void initTestCase() { QVERIFY2(m_vm.boot(), qPrintable(m_vm.error())); }

    void init()
    {
        m_image = std::make_unique<FatImage>(kDeviceStick);
        const ToolRun made = makeStick(*m_image, demoDevice());
        QVERIFY2(made.ok(), qPrintable(made.report()));
        QVERIFY2(m_vm.plug({u"stick"_s, m_image->image(), u"GC0001"_s}), qPrintable(m_vm.error()));
        m_plugged = true;
        m_root = m_vm.mountStick(u"GC0001"_s);
        QVERIFY2(!m_root.isEmpty(), qPrintable(m_vm.error()));
    }

    void cleanup()
    {
        if (m_plugged)
            m_vm.pull(u"stick"_s);
        m_plugged = false;
    }

    // A save just before the eject is on the image too: the unmount writes back what the
    // guest still held.
    void ejectUnmountsAndPowersOff()
    {
        const int before = disconnects();
        const GuestRun saved = m_vm.run(cliPath() + u" save-order %1 Hello Campfire"_s.arg(m_root));
        QVERIFY2(saved.ok(), qPrintable(saved.report()));

        const GuestRun ejected = m_vm.run(cliPath() + u" eject "_s + m_root);
        QVERIFY2(ejected.ok(), qPrintable(ejected.report()));
        QCOMPARE(QJsonDocument::fromJson(ejected.out).object(),
                 (QJsonObject{{u"ejected"_s, m_root},
                              {u"message"_s, u"GLIMMERCUBE can be removed safely"_s}}));
        // Powered off: the kernel has let go of the USB device and its disk.
        const GuestRun gone =
            m_vm.run(u"udevadm wait --removed --timeout=30 %1 && ! findmnt %2 >/dev/null"_s.arg(
                DeviceVm::stickDevice(u"GC0001"_s), m_root));
        QVERIFY2(gone.ok(), qPrintable(gone.report()));
        QCOMPARE(disconnects(), before + 1);
        const GuestRun listed = m_vm.run(cliPath() + u" devices"_s);
        QVERIFY2(listed.ok(), qPrintable(listed.report()));
        QCOMPARE(listed.out.trimmed(), QByteArray("[]"));
        qInfo("eject took %lld ms in the guest (the command line's start included)",
              ejected.elapsedMs);

        QVERIFY(m_vm.pull(u"stick"_s));
        m_plugged = false;
        QCOMPARE(fsckComplaints(*m_image, false), QString());
        QCOMPARE(m_image->readFromImage(u"::/showcard.json"_s),
                 QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"hello\",\n"
                            "    \"fire\"\n  ],\n  \"brightness\": 80\n}"));
    }

    void busyStickStaysMounted_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::newRow("a file held open") << u"exec sleep 600 < %1/showcard.json"_s;
        QTest::newRow("a shell working in a folder") << u"cd %1/animations && exec sleep 600"_s;
    }

    void busyStickStaysMounted()
    {
        QFETCH(QString, holder);
        const int holding = m_vm.start(u"echo $$ > /run/holder.pid\n"_s + holder.arg(m_root));
        QVERIFY(holding >= 0);
        const GuestRun held =
            m_vm.run(u"until [ -n \"$(ls -l /proc/$(cat /run/holder.pid)/fd/0 "
                     "/proc/$(cat /run/holder.pid)/cwd 2>/dev/null | grep %1)\" ]; do "
                     "sleep 0.05; done"_s.arg(m_root),
                     30000);
        QVERIFY2(held.ok(), qPrintable(held.report()));

        const GuestRun refused = m_vm.run(cliPath() + u" eject "_s + m_root);
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.out, QByteArray());
        QCOMPARE(refused.err,
                 u"glimmercube-cli eject: GLIMMERCUBE is in use. Close any files or "
                 "windows that use it, then try again.\n"_s);
        const GuestRun mounted = m_vm.run(u"findmnt -n -o TARGET "_s + m_root);
        QCOMPARE(QString::fromUtf8(mounted.out.trimmed()), m_root);
        const GuestRun listed = m_vm.run(cliPath() + u" devices"_s);
        QVERIFY(listed.out.contains(m_root.toUtf8()));

        // Once the program lets go, the same eject goes through.
        QVERIFY(m_vm.run(u"kill $(cat /run/holder.pid)"_s).ok());
        m_vm.wait(holding, 30000);
        const GuestRun ejected = m_vm.run(cliPath() + u" eject "_s + m_root);
        QVERIFY2(ejected.ok(), qPrintable(ejected.report()));
    }
};

QTEST_GUILESS_MAIN(DeviceVmEjectTest)
#include "tst_eject.moc"
