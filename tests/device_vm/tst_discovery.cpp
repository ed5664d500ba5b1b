// Finding devices through the real udisks2 in the device VM: sticks plugged on the guest's USB
// bus, mounted by udisks2 as a desktop's automounter does, listed by `glimmercube-cli devices`
// with their identity, and followed by `watch` as they come and go.
#include "device_vm.h"
#include "sticks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

struct StickIdentity
{
    QString serial;
    QString volumeId; ///< as mkfs.vfat takes it: 8 hex digits
};

QString spelledVolumeId(const QString &volumeId)
{
    return volumeId.left(4) + u'-' + volumeId.mid(4);
}

QJsonArray sortedByPath(const QByteArray &json)
{
    const QJsonArray array = QJsonDocument::fromJson(json).array();
    QList<QJsonValue> values(array.begin(), array.end());
    std::sort(values.begin(), values.end(), [](const QJsonValue &a, const QJsonValue &b) {
        return a[u"path"_s].toString() < b[u"path"_s].toString();
    });
    QJsonArray sorted;
    for (const QJsonValue &value : values)
        sorted.append(value);
    return sorted;
}

} // namespace

Q_DECLARE_METATYPE(QList<StickIdentity>)

class DeviceVmDiscoveryTest : public QObject
{
    Q_OBJECT

private:
    DeviceVm m_vm;
    QList<std::shared_ptr<FatImage>> m_images;
    QStringList m_plugged;

    // A demo device on a stick of its own, plugged and mounted; its mount point.
    QString plugAndMount(const StickIdentity &identity)
    {
        auto image = std::make_shared<FatImage>(kDeviceStick);
        m_images.append(image);
        const ToolRun made = makeStick(*image, demoDevice(), u"GLIMMERCUBE"_s, identity.volumeId);
        if (!made.ok()) {
            qWarning().noquote() << made.report();
            return {};
        }
        const QString id = u"stick"_s + identity.serial;
        if (!m_vm.plug({id, image->image(), identity.serial}))
            return {};
        m_plugged.append(id);
        return m_vm.mountStick(identity.serial);
    }

private slots:
    void initTestCase() { QVERIFY2(m_vm.boot(), qPrintable(m_vm.error())); }

    void cleanup()
    {
        for (const QString &id : std::as_const(m_plugged))
            m_vm.pull(id);
        m_plugged.clear();
        m_images.clear();
    }

    void devicesTellsTheSticksApart_data()
    {
        QTest::addColumn<QList<StickIdentity>>("sticks");
        QTest::newRow("one stick") << QList<StickIdentity>{{u"GC0001"_s, u"1234ABCD"_s}};
        QTest::newRow("two sticks, two volume serials")
            << QList<StickIdentity>{{u"GC0001"_s, u"1234ABCD"_s}, {u"GC0002"_s, u"5E2109F3"_s}};
        // Imaged alike at the factory: only the drives' serials differ.
        QTest::newRow("two sticks, one volume serial")
            << QList<StickIdentity>{{u"GC0001"_s, u"1234ABCD"_s}, {u"GC0002"_s, u"1234ABCD"_s}};
    }

    void devicesTellsTheSticksApart()
    {
        QFETCH(QList<StickIdentity>, sticks);
        QJsonArray expected;
        for (qsizetype i = 0; i < sticks.size(); ++i) {
            const QString root = plugAndMount(sticks.at(i));
            QVERIFY2(!root.isEmpty(), qPrintable(m_vm.error()));
            // udisks2 names a second volume of the same label after the first.
            const QString name = i == 0 ? u"GLIMMERCUBE"_s : u"GLIMMERCUBE%1"_s.arg(i);
            QCOMPARE(root, u"/media/root/"_s + name);
            expected.append(
                QJsonObject{{u"path"_s, root},
                            {u"name"_s, name},
                            {u"identity"_s,
                             QJsonObject{{u"volumeId"_s, spelledVolumeId(sticks.at(i).volumeId)},
                                         {u"driveSerial"_s, sticks.at(i).serial}}}});
        }
        const GuestRun run = m_vm.run(cliPath() + u" devices"_s);
        QVERIFY2(run.ok(), qPrintable(run.report()));
        QCOMPARE(sortedByPath(run.out), expected);
    }

    // Each plug (with the mount a desktop makes at once) and each pull prints a line; the time
    // from the stick's arrival and from its removal to that line is measured.
    void watchPrintsPlugAndPull()
    {
        constexpr int kRounds = 3;
        const int watch = m_vm.start(cliPath() + u" watch --count %1"_s.arg(1 + 2 * kRounds), true);
        QVERIFY(watch >= 0);
        const std::optional<GuestLine> first = m_vm.nextLine(watch, 60000);
        QVERIFY2(first, qPrintable(m_vm.error()));
        QCOMPARE(first->text, QByteArray("[]"));

        QList<qint64> plugToLine, mountToLine, pullToLine;
        for (int round = 0; round < kRounds; ++round) {
            const qint64 plugged = m_vm.clockMs();
            const QString root = plugAndMount({u"GC0001"_s, u"1234ABCD"_s});
            QVERIFY2(!root.isEmpty(), qPrintable(m_vm.error()));
            // udisks2 announces the mount before udisksctl has said it is done, so this can be
            // below zero.
            const qint64 mounted = m_vm.clockMs();
            const std::optional<GuestLine> added = m_vm.nextLine(watch, 30000);
            QVERIFY2(added, "no line after the plug");
            plugToLine.append(added->atMs - plugged);
            mountToLine.append(added->atMs - mounted);
            QCOMPARE(QJsonDocument::fromJson(added->text).array(),
                     (QJsonArray{QJsonObject{{u"path"_s, root},
                                             {u"name"_s, u"GLIMMERCUBE"_s},
                                             {u"identity"_s,
                                              QJsonObject{{u"volumeId"_s, u"1234-ABCD"_s},
                                                          {u"driveSerial"_s, u"GC0001"_s}}}}}));

            const qint64 pulled = m_vm.clockMs();
            QVERIFY2(m_vm.pull(m_plugged.takeLast()), qPrintable(m_vm.error()));
            const std::optional<GuestLine> removed = m_vm.nextLine(watch, 30000);
            QVERIFY2(removed, "no line after the pull");
            pullToLine.append(removed->atMs - pulled);
            QCOMPARE(removed->text, QByteArray("[]"));
        }
        const GuestRun ended = m_vm.wait(watch, 30000);
        QVERIFY2(ended.ok(), qPrintable(ended.report()));

        const auto figures = [](QList<qint64> times) {
            std::sort(times.begin(), times.end());
            return u"median %1 ms, max %2 ms"_s.arg(times.at(times.size() / 2)).arg(times.last());
        };
        qInfo().noquote() << "watch latency over" << kRounds << "rounds: plug to line"
                          << figures(plugToLine) << "| mounted (udisksctl returned) to line"
                          << figures(mountToLine) << "| pull to line" << figures(pullToLine);
    }
};

QTEST_GUILESS_MAIN(DeviceVmDiscoveryTest)
#include "tst_discovery.moc"
