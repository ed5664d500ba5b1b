// What the screens learn about devices (the list, one device's presence, ejects) against a
// udisks2 stand-in on a private bus.
#include "app/common/device_ejector.h"
#include "app/common/device_presence.h"
#include "app/editor/scene_order_editor.h"
#include "app/home/device_list_controller.h"
#include "core/discovery/device_manager.h"
#include "core/support/device_messages.h"

#include "shared/demo_device.h"
#include "shared/files.h"
#include "shared/loaded_editor.h"
#include "shared/udisks_standin.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

const QString mount = u"/media/u/GLIMMERCUBE"_s;
const DeviceIdentity cubeA{u"AAAA-0001"_s, u"SER-A"_s};
const DeviceIdentity cubeB{u"BBBB-0002"_s, u"SER-B"_s};
// Imaged from the same master as cube A, on a drive that reports no serial.
const DeviceIdentity cubeATwin{cubeA.volumeId, {}};

// The editor on cube A, a copy of the demo device mounted in a temporary directory, loaded and
// with one unsaved move.
struct EditorOnCubeA
{
    QTemporaryDir dir;
    QString device = copyDemoDevice(dir);
    SceneOrderEditor editor;

    bool open()
    {
        editor.setDevicePath(device);
        if (!loadedAndIdle(editor))
            return false;
        editor.order()->onReorder(0, 2);
        return editor.order()->hasChanges();
    }

    bool idle() { return testing::idle(editor); }

    // Opens the edit dialog of order row 0 and confirms a new text.
    bool editText()
    {
        QSignalSpy dialogs(editor.edits(), &SceneEditFlow::dialogRequested);
        editor.edits()->editOrderRow(0);
        if (!dialogs.wait(10000))
            return false;
        editor.edits()->confirm(dialogs.at(0).at(0).toInt(), dialogs.at(0).at(1).toString(),
                                u"Written to the wrong cube"_s);
        return idle();
    }
};

} // namespace

class UdisksDevicesTest : public QObject
{
    Q_OBJECT

private:
    UdisksStandIn m_standIn;

    bool add(const QString &name, const QString &mountPoint, const DeviceIdentity &identity)
    {
        return m_standIn.addFilesystem(name, u"GLIMMERCUBE"_s, {mountPoint}, u"drive_"_s + name,
                                       identity.volumeId, identity.driveSerial);
    }

    bool swap(const QString &from, const QString &to, const DeviceIdentity &identity)
    {
        return m_standIn.swapFilesystem(from, to, identity.volumeId, u"drive_"_s + to,
                                        identity.driveSerial);
    }

    // Pulls cube A from under `cube`'s editor and mounts one of `identity` at its path, within
    // one poll; with `otherShowcard` that cube's scene order differs from A's.
    bool swapOut(const EditorOnCubeA &cube, const DeviceIdentity &identity, bool otherShowcard)
    {
        if (!swap(u"sdb1"_s, u"sdc1"_s, identity))
            return false;
        const QString showcard = cube.device + u"/showcard.json"_s;
        if (otherShowcard)
            writeText(showcard, readText(showcard).replace("\"fire\"", "\"party\""));
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_standIn.start(), qPrintable(m_standIn.error()));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_standIn.address().toUtf8());
        qputenv("GLIMMERCUBE_DRIVE_FINDER", "udisks2");
        DeviceManager::instance().setDriveFinder(nullptr);
    }

    void cleanup()
    {
        DeviceEjector::setAnswerBound(0);
        QVERIFY2(m_standIn.reset(), qPrintable(m_standIn.error()));
    }

    void listedDevicesCarryTheirIdentity()
    {
        QVERIFY(add(u"sdb1"_s, mount, cubeA));
        QVERIFY(add(u"sdc1"_s, mount + u"1"_s, {u"CCCC-0003"_s, {}}));
        DeviceListController list;
        list.start();
        QTRY_COMPARE_WITH_TIMEOUT(list.count(), 2, 10000);
        const QVariantList devices = list.devices();
        QCOMPARE(devices.at(0).toMap().value(u"identity"_s).toMap(), cubeA.toVariantMap());
        QCOMPARE(devices.at(1).toMap().value(u"identity"_s).toMap(),
                 (QVariantMap{{u"volumeId"_s, u"CCCC-0003"_s}, {u"driveSerial"_s, QString()}}));
    }

    void anotherCubeAtTheSameMountPointIsADifferentDevice()
    {
        // Cube A open; A pulled; cube B mounted where A was, as the desktop reuses a freed
        // mount point.
        QVERIFY(add(u"sdb1"_s, mount, cubeA));
        DevicePresence presence;
        presence.setDevicePath(mount + u"/"_s);
        QTRY_VERIFY_WITH_TIMEOUT(presence.seen(), 10000);
        QCOMPARE(presence.deviceIdentity(), cubeA); // taken from the first listing
        QVERIFY(presence.connected());

        QVERIFY(m_standIn.removeFilesystem(u"sdb1"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!presence.connected(), 10000);
        QVERIFY(!presence.differentDevice());

        QVERIFY(add(u"sdc1"_s, mount, cubeB));
        QTRY_VERIFY_WITH_TIMEOUT(presence.differentDevice(), 10000);
        QVERIFY(!presence.connected());
        QCOMPARE(presence.differentDeviceMessage(), u"A different device is now at this path"_s);

        // A back at its place is the screen's own device again.
        QVERIFY(swap(u"sdc1"_s, u"sdb1"_s, cubeA));
        QTRY_VERIFY_WITH_TIMEOUT(presence.connected(), 10000);
        QVERIFY(!presence.differentDevice());
    }

    void aSwapBetweenTwoLookupsIsSeen()
    {
        // The screen was told which device it opened: a cube swapped in before the first listing
        // is already a different one, and so is one swapped in between two listings.
        QVERIFY(add(u"sdb1"_s, mount, cubeB));
        DevicePresence presence;
        presence.setIdentity(cubeA.toVariantMap());
        presence.setDevicePath(mount);
        QTRY_VERIFY_WITH_TIMEOUT(presence.differentDevice(), 10000);
        QVERIFY(!presence.connected());

        QVERIFY(swap(u"sdb1"_s, u"sdc1"_s, cubeA));
        QTRY_VERIFY_WITH_TIMEOUT(presence.connected(), 10000);
        QVERIFY(swap(u"sdc1"_s, u"sdd1"_s, cubeB));
        QTRY_VERIFY_WITH_TIMEOUT(presence.differentDevice(), 10000);

        // A cube that shares A's volume serial and reports no drive serial cannot be told from
        // A: the presence falls back to the mount point.
        QVERIFY(swap(u"sdd1"_s, u"sde1"_s, {cubeA.volumeId, {}}));
        QTRY_VERIFY_WITH_TIMEOUT(presence.connected(), 10000);
        QVERIFY(!presence.differentDevice());
    }

    // Cube A is opened and edited; within one poll it is pulled and another cube is mounted at
    // its path. No screen has noticed, so the editor's writes themselves must: each reads the
    // identity at the path again just before it writes.
    void theEditorWritesOnlyToTheCubeItOpened_data()
    {
        QTest::addColumn<DeviceIdentity>("swappedIn");
        QTest::addColumn<bool>("otherShowcard");
        QTest::addColumn<bool>("textEdit");
        QTest::addColumn<QString>("refusal"); // empty: written; "conflict": the save asks

        const QString different = DeviceMessages::differentDeviceNotWritten();
        const QString maybe = DeviceMessages::maybeDifferentDeviceNotWritten();
        QTest::newRow("another cube, identical files: save")
            << cubeB << false << false << u"Failed to save changes: "_s + different;
        QTest::newRow("another cube: text edit")
            << cubeB << false << true << u"Failed to update the scene: "_s + different;
        QTest::newRow("a twin with another order: save asks")
            << cubeATwin << true << false << u"conflict"_s;
        QTest::newRow("a twin with another order: text edit")
            << cubeATwin << true << true << u"Failed to update the scene: "_s + maybe;
        QTest::newRow("a twin with the same order: save")
            << cubeATwin << false << false << QString();
        QTest::newRow("cube A itself: save") << cubeA << false << false << QString();
    }

    void theEditorWritesOnlyToTheCubeItOpened()
    {
        QFETCH(DeviceIdentity, swappedIn);
        QFETCH(bool, otherShowcard);
        QFETCH(bool, textEdit);
        QFETCH(QString, refusal);
        EditorOnCubeA cube;
        QVERIFY(add(u"sdb1"_s, cube.device, cubeA));
        QVERIFY(cube.open());

        QVERIFY(swapOut(cube, swappedIn, otherShowcard));
        const QMap<QString, QByteArray> before = filesBelow(cube.device);
        QSignalSpy told(&cube.editor, &SceneOrderEditor::notificationRequested);
        QSignalSpy conflicts(cube.editor.saver(), &OrderSaver::saveConflict);
        if (textEdit) {
            QVERIFY(cube.editText());
        } else {
            cube.editor.saver()->saveChanges();
            QVERIFY(cube.idle());
        }

        if (refusal.isEmpty()) {
            QVERIFY(filesBelow(cube.device) != before);
            QVERIFY(!cube.editor.order()->hasChanges());
            return;
        }
        QCOMPARE(filesBelow(cube.device), before);
        QVERIFY(cube.editor.order()->hasChanges());
        if (refusal == u"conflict"_s) {
            QCOMPARE(conflicts.count(), 1);
            QCOMPARE(told.count(), 0);
        } else {
            QCOMPARE(told.count(), 1);
            QCOMPARE(told.at(0).at(0).toString(), refusal);
            QCOMPARE(told.at(0).at(1).value<SceneOrderEditor::NotificationKind>(),
                     SceneOrderEditor::Failure);
        }
    }

    // A text edit written to cube A is taken back only on cube A: its undo, another write of the
    // editor, reads the identity at the path again first, even where the file there holds the
    // very bytes the edit wrote.
    void anUndoWritesOnlyToTheCubeTheEditWentTo_data()
    {
        QTest::addColumn<DeviceIdentity>("swappedIn");
        QTest::addColumn<QString>("refusal"); // empty: undone
        QTest::newRow("another cube") << cubeB << DeviceMessages::differentDeviceNotWritten();
        QTest::newRow("cube A itself") << cubeA << QString();
    }

    void anUndoWritesOnlyToTheCubeTheEditWentTo()
    {
        QFETCH(DeviceIdentity, swappedIn);
        QFETCH(QString, refusal);
        EditorOnCubeA cube;
        QVERIFY(add(u"sdb1"_s, cube.device, cubeA));
        QVERIFY(cube.open());
        // Row 0 shows the ticker after the editor's unsaved move.
        const QString ticker = cube.device + u"/animations/ticker.json"_s;
        const QByteArray before = readText(ticker);
        QSignalSpy written(cube.editor.edits(), &SceneEditFlow::written);
        QVERIFY(cube.editText());
        QCOMPARE(written.count(), 1);
        const QByteArray edited = readText(ticker);
        QVERIFY(edited != before);

        QVERIFY(swapOut(cube, swappedIn, false));
        QSignalSpy told(&cube.editor, &SceneOrderEditor::notificationRequested);
        cube.editor.edits()->undo(written.at(0).at(0).toInt());
        QVERIFY(cube.idle());
        QCOMPARE(told.count(), 1);
        if (refusal.isEmpty()) {
            QCOMPARE(told.at(0).at(0).toString(), u"Undid the edit of News Ticker"_s);
            QCOMPARE(readText(ticker), before);
            return;
        }
        QCOMPARE(told.at(0).at(0).toString(),
                 u"Could not undo the edit of News Ticker: "_s + refusal);
        QCOMPARE(readText(ticker), edited);
    }

    // A restore checked against cube A, then cube B swapped in before it writes: as every write
    // of the editor, it reads the identity at the path first, and writes nothing on another cube.
    void aRestoreWritesOnlyToTheCubeItWasCheckedOn_data()
    {
        QTest::addColumn<DeviceIdentity>("swappedIn");
        QTest::addColumn<bool>("otherShowcard");
        QTest::addColumn<QString>("refusal"); // empty: restored

        QTest::newRow("another cube")
            << cubeB << false << DeviceMessages::differentDeviceNotWritten();
        QTest::newRow("a twin with another order")
            << cubeATwin << true << DeviceMessages::maybeDifferentDeviceNotWritten();
        QTest::newRow("cube A itself") << cubeA << false << QString();
    }

    void aRestoreWritesOnlyToTheCubeItWasCheckedOn()
    {
        QFETCH(DeviceIdentity, swappedIn);
        QFETCH(bool, otherShowcard);
        QFETCH(QString, refusal);
        EditorOnCubeA cube;
        QVERIFY(add(u"sdb1"_s, cube.device, cubeA));
        QVERIFY(cube.open());
        cube.editor.order()->resetChanges();
        QTemporaryDir computer;
        const QString archive = computer.filePath(u"cube.zip"_s);
        DeviceBackupFlow &backup = *cube.editor.backup();
        backup.backUpTo(archive);
        QVERIFY(cube.idle());
        QVERIFY(QFileInfo::exists(archive));
        QFile::remove(cube.device + u"/animations/party.json"_s);
        QSignalSpy previews(&backup, &DeviceBackupFlow::previewReady);
        backup.checkArchive(archive);
        QVERIFY(previews.wait(10000));
        QVERIFY(backup.changesKeeping());

        QVERIFY(swapOut(cube, swappedIn, otherShowcard));
        const QMap<QString, QByteArray> before = filesBelow(cube.device);
        QSignalSpy told(&cube.editor, &SceneOrderEditor::notificationRequested);
        backup.restore(false);
        QVERIFY(cube.idle());

        QCOMPARE(told.count(), 1);
        if (refusal.isEmpty()) {
            QVERIFY(QFileInfo::exists(cube.device + u"/animations/party.json"_s));
            QCOMPARE(told.at(0).at(1).value<SceneOrderEditor::NotificationKind>(),
                     SceneOrderEditor::Success);
            return;
        }
        QCOMPARE(filesBelow(cube.device), before);
        QCOMPARE(told.at(0).at(0).toString(), u"Failed to restore cube.zip: "_s + refusal);
        QVERIFY(!backup.busy());
    }

    // "Overwrite" answers a question about one show card: another cube swapped in after the
    // question, even one holding the same bytes, is not written.
    void overwriteAfterAConflictIsCheckedToo()
    {
        EditorOnCubeA cube;
        QVERIFY(add(u"sdb1"_s, cube.device, cubeA));
        QVERIFY(cube.open());
        const QString showcard = cube.device + u"/showcard.json"_s;
        writeText(showcard, readText(showcard).replace("\"fire\"", "\"party\""));
        QSignalSpy conflicts(cube.editor.saver(), &OrderSaver::saveConflict);
        QSignalSpy finished(cube.editor.saver(), &OrderSaver::saveFinished);
        cube.editor.saver()->saveChanges();
        QVERIFY(conflicts.wait(10000));

        QVERIFY(swap(u"sdb1"_s, u"sdc1"_s, cubeB));
        const QMap<QString, QByteArray> before = filesBelow(cube.device);
        cube.editor.saver()->answerSaveConflict(OrderSaver::Overwrite);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(filesBelow(cube.device), before);

        // Cube A back: the answer writes.
        QVERIFY(swap(u"sdc1"_s, u"sdd1"_s, cubeA));
        cube.editor.saver()->saveChanges();
        QVERIFY(conflicts.wait(10000));
        cube.editor.saver()->answerSaveConflict(OrderSaver::Overwrite);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(1).at(0).toBool(), true);
        QVERIFY(filesBelow(cube.device) != before);
    }

    // An eject asked for while the screen writes is refused with why, and the write ends whole;
    // once an eject has started, no write begins.
    void anEjectWaitsForTheWrites()
    {
        EditorOnCubeA cube;
        QVERIFY(add(u"sdb1"_s, cube.device, cubeA));
        QVERIFY(cube.open());
        QTemporaryDir computer;
        const QString aurora = computer.filePath(u"aurora.json"_s);
        const QString borealis = computer.filePath(u"borealis.json"_s);
        for (const QString &scene : {aurora, borealis})
            QVERIFY(writeFile(scene, R"({"name": "Lights", "frames": []})"));
        DeviceEjector ejector;
        QSignalSpy ejected(&ejector, &DeviceEjector::ejected);
        QSignalSpy failed(&ejector, &DeviceEjector::ejectFailed);
        QSignalSpy told(&cube.editor, &SceneOrderEditor::notificationRequested);

        // The add's check of the device, just before it writes, waits for a held lookup.
        QVERIFY(m_standIn.setDelay(u"GetManagedObjects"_s, UdisksStandIn::neverAnswer));
        const qsizetype before = m_standIn.calls().size();
        cube.editor.transfer()->addFiles({aurora});
        QTRY_COMPARE_WITH_TIMEOUT(m_standIn.calls().size(), before + 1, 10000);
        QVERIFY(cube.editor.access()->canEject());
        ejector.eject(cube.device);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(2).toString(),
                 u"GLIMMERCUBE is still being written to. Eject it when the writing has "
                 "finished."_s);
        QVERIFY(ejector.ejecting().isEmpty());
        QVERIFY(m_standIn.setDelay(u"GetManagedObjects"_s, 0));
        QVERIFY(m_standIn.releaseCalls());
        QTRY_VERIFY_WITH_TIMEOUT(!cube.editor.transfer()->busy(), 10000);
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.constLast().at(0).toString(), u"Added 1 scene"_s);
        QVERIFY(QFile::exists(cube.device + u"/animations/aurora.json"_s));

        QVERIFY(m_standIn.setDelay(u"Unmount"_s, UdisksStandIn::neverAnswer));
        const qsizetype ejecting = m_standIn.calls().size();
        ejector.eject(cube.device);
        QCOMPARE(failed.count(), 1);
        QVERIFY(cube.editor.access()->ejecting());
        QVERIFY(!cube.editor.access()->canAdd());
        QVERIFY(!cube.editor.access()->canSave());
        cube.editor.transfer()->addFiles({borealis});
        cube.editor.saver()->saveChanges();
        QVERIFY(!cube.editor.transfer()->busy());
        QVERIFY(!cube.editor.saver()->saving());
        QTRY_COMPARE_WITH_TIMEOUT(m_standIn.calls().size(), ejecting + 1, 10000);
        QVERIFY(m_standIn.releaseCalls());
        QVERIFY(ejected.wait(10000));
        QVERIFY(cube.idle());
        QVERIFY(!QFile::exists(cube.device + u"/animations/borealis.json"_s));
        QVERIFY(cube.editor.order()->hasChanges());
    }

    void ejectingLastsUntilTheUnmountAnswers()
    {
        // An Unmount held until the test releases it, then a refused power-off: still a success.
        QVERIFY(add(u"sdb1"_s, mount + u"1"_s, cubeA));
        QVERIFY(m_standIn.setDelay(u"Unmount"_s, UdisksStandIn::neverAnswer));
        QVERIFY(m_standIn.setFailure(u"PowerOff"_s, u"org.freedesktop.UDisks2.Error.Failed"_s,
                                     u"Error powering off drive"_s));
        DeviceEjector ejector;
        QSignalSpy ejected(&ejector, &DeviceEjector::ejected);
        QSignalSpy failed(&ejector, &DeviceEjector::ejectFailed);
        const int before = int(m_standIn.calls().size());

        ejector.eject(mount + u"1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_standIn.calls().size(), before + 1, 10000);
        QCOMPARE(ejector.ejecting(), QStringList{mount + u"1"_s});

        QVERIFY(m_standIn.releaseCalls());
        QVERIFY(ejected.wait(10000));
        QCOMPARE(ejected.at(0),
                 (QList<QVariant>{mount + u"1"_s, u"GLIMMERCUBE1 can be removed safely"_s}));
        QVERIFY(ejector.ejecting().isEmpty());
        QCOMPARE(failed.count(), 0);
        QCOMPARE(m_standIn.calls().size(), before + 2); // the power-off was asked for
    }

    // udisks2 holds the unmount past the wait's bound: the user is told, may edit the order and
    // ask again, but nothing is written while udisks2 may still unmount; its late answer is heard.
    void anEjectNotAnsweredInTimeIsStillHeard_data()
    {
        QTest::addColumn<QString>("lateError"); // what the late answer refuses with; empty: none
        QTest::addColumn<QString>("lateMessage");
        QTest::newRow("ejected late") << QString() << u"GLIMMERCUBE can be removed safely"_s;
        QTest::newRow("in use, said late")
            << u"org.freedesktop.UDisks2.Error.DeviceBusy"_s
            << u"GLIMMERCUBE is in use. Close any files or windows that use it, then try again."_s;
    }

    void anEjectNotAnsweredInTimeIsStillHeard()
    {
        QFETCH(QString, lateError);
        QFETCH(QString, lateMessage);
        EditorOnCubeA cube;
        QVERIFY(add(u"sdb1"_s, cube.device, cubeA));
        QVERIFY(cube.open());
        QTemporaryDir computer;
        const QString aurora = computer.filePath(u"aurora.json"_s);
        QVERIFY(writeFile(aurora, R"({"name": "Lights", "frames": []})"));
        if (!lateError.isEmpty())
            QVERIFY(m_standIn.setFailure(u"Unmount"_s, lateError, u"target is busy"_s));
        QVERIFY(m_standIn.setDelay(u"Unmount"_s, UdisksStandIn::neverAnswer));
        DeviceEjector::setAnswerBound(300);
        DeviceEjector ejector;
        QSignalSpy ejected(&ejector, &DeviceEjector::ejected);
        QSignalSpy failed(&ejector, &DeviceEjector::ejectFailed);
        const qsizetype before = m_standIn.calls().size();

        ejector.eject(cube.device);
        QCOMPARE(ejector.ejecting(), QStringList{cube.device});
        QVERIFY(failed.wait(10000));
        QCOMPARE(failed.at(0).at(2).toString(),
                 u"GLIMMERCUBE did not answer; it may still be in use. Try again, or close "
                 "programs that use it"_s);
        QVERIFY(ejector.ejecting().isEmpty());
        const EditorAccess &access = *cube.editor.access();
        QVERIFY(!access.ejecting() && access.ejectOverdue());
        QVERIFY(access.canEject() && access.canReorder());
        QVERIFY(!access.canSave() && !access.canAdd() && !access.canEditText());
        cube.editor.transfer()->addFiles({aurora});
        cube.editor.saver()->saveChanges();
        QVERIFY(cube.idle());
        QVERIFY(!QFile::exists(cube.device + u"/animations/aurora.json"_s));
        QVERIFY(cube.editor.order()->hasChanges());

        // Asked again, the same request is waited for: udisks2 gets no second one.
        DeviceEjector::setAnswerBound(60000);
        ejector.eject(cube.device);
        QCOMPARE(ejector.ejecting(), QStringList{cube.device});
        QVERIFY(access.ejecting() && !access.ejectOverdue());
        QTRY_COMPARE_WITH_TIMEOUT(m_standIn.calls().size(), before + 1, 10000);
        QVERIFY(m_standIn.releaseCalls());
        QTRY_COMPARE_WITH_TIMEOUT(ejected.count() + failed.count(), 2, 10000);
        const QList<QVariant> late = lateError.isEmpty() ? ejected.at(0) : failed.at(1);
        QCOMPARE(late.at(0).toString(), cube.device);
        QCOMPARE(late.constLast().toString(), lateMessage);
        QCOMPARE(m_standIn.calls().at(before),
                 u"Unmount /org/freedesktop/UDisks2/block_devices/sdb1"_s);
        QVERIFY(ejector.ejecting().isEmpty());
        QVERIFY(!access.ejecting() && !access.ejectOverdue());
        // A device still mounted takes writes again.
        if (!lateError.isEmpty())
            QVERIFY(access.canSave());
    }

    void aBusyCubeIsNamedAsItsTileNamesIt()
    {
        QVERIFY(add(u"sdb1"_s, mount + u"1"_s, cubeA));
        const QString reason = u"Error unmounting /dev/sdb1: target is busy"_s;
        QVERIFY(m_standIn.setFailure(u"Unmount"_s, u"org.freedesktop.UDisks2.Error.DeviceBusy"_s,
                                     reason));
        DeviceEjector ejector;
        QSignalSpy failed(&ejector, &DeviceEjector::ejectFailed);
        ejector.eject(mount + u"1"_s);
        QVERIFY(failed.wait(10000));
        QCOMPARE(failed.at(0),
                 (QList<QVariant>{mount + u"1"_s, reason,
                                  u"GLIMMERCUBE1 is in use. Close any files or windows that use "
                                  "it, then try again."_s}));
        QVERIFY(ejector.ejecting().isEmpty());
    }
};

QTEST_GUILESS_MAIN(UdisksDevicesTest)
#include "tst_udisks_devices.moc"
