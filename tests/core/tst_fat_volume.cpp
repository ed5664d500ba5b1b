// The device's own medium: FAT12, FAT16 and FAT32 images mounted through FUSE, written by the core
// functions behind the app's Save and edit dialog (and the CLI's save-order, edit and repair), then
// checked with tools that read the image itself rather than the mount.
#include "core/content/device_scenes.h"
#include "core/content/showcard_order.h"
#include "core/content/showcard_repair.h"
#include "core/scenes/scene_rewrite.h"
#include "core/support/failure.h"
#include "shared/fat_volume.h"

#include <QFile>
#include <QTest>

#include <optional>

#ifdef Q_OS_LINUX
#include <sys/statvfs.h>
#endif

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

// Selects which write attempt() performs: Save rewrites showcard.json, Edit rewrites the text and
// name inside greeting.json.
enum class Operation { Save, Edit };

// The order leaves out fire although fire.json is on the device, so a save of fire and greeting
// has to change these bytes to pass.
const QByteArray kShowcard =
    "{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"greeting\"\n  ]\n}";
// Written on one line with an extra "speed" key. After an edit the test expects the file indented
// and the key still there, in the same place between name and frames.
const QByteArray kGreeting =
    "{\"name\": \"Greeting\", \"speed\": 2, \"frames\": [[[\"text\", \"Good morning\"]]]}";
const QByteArray kFire = "{\"name\": \"Fire\", \"frames\": [[[\"fill\", \"#f00\"]]]}";
// Compared as a whole list, so a leftover temporary file fails the test just as a lost scene does.
const QStringList kSceneFiles{QStringLiteral("::/animations/fire.json"),
                              QStringLiteral("::/animations/greeting.json")};
// A directory is listed with a trailing slash. The full-volume test puts the filler file between
// these two entries.
const QStringList kRootEntries{QStringLiteral("::/animations/"),
                               QStringLiteral("::/showcard.json")};

// Formats the image and copies a small device onto it, before any mount.
ToolRun formatSmallDevice(FatVolume &volume)
{
    // Each step runs only if the one before it succeeded, so the ToolRun returned is the first
    // failure or, if there was none, the last copy.
    ToolRun run = volume.format();
    if (run.ok())
        run = volume.makeDirectory(QStringLiteral("::/animations"));
    for (const auto &[name, content] :
         {std::pair{QStringLiteral("showcard.json"), kShowcard},
          std::pair{QStringLiteral("animations/greeting.json"), kGreeting},
          std::pair{QStringLiteral("animations/fire.json"), kFire}}) {
        if (run.ok())
            run = volume.writeToImage(QStringLiteral("::/") + name, content);
    }
    return run;
}

// Returns nothing on success and the failure's description otherwise. Only Failure is caught, so
// any other exception still ends the test. The text argument matters to Edit alone.
std::optional<QString> attempt(Operation operation, const QString &root, const QString &text)
{
    try {
        if (operation == Operation::Save) {
            DeviceScenes device(root);
            writeShowcardOrder(device, {QStringLiteral("fire"), QStringLiteral("greeting")});
        } else {
            // The scene is picked by its displayed name, not its file name. Renaming it to "Grüße"
            // leaves the file called greeting.json, which is where the test looks for the result.
            rewriteTextAnimationFile(QStringLiteral("Greeting"), {QStringLiteral("Grüße"), text},
                                     root);
        }
    } catch (const Failure &failure) {
        return failure.description();
    }
    return std::nullopt;
}

// Takes the last line of the tool's output for the log. Splitting empty output still gives one
// empty element, so last() has something to return.
QString fsckSummary(const ToolRun &run)
{
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    return QString::fromUtf8(lines.last()) + QStringLiteral(" (exit %1)").arg(run.exitCode);
}

} // namespace

// Each test writes through the mount, unmounts, and only then reads the image with separate tools.
// Keep that order: the image is compared as it stands once the mount has let go of it.
class FatVolumeTest : public QObject
{
    Q_OBJECT

private:
    // Formats, prepares and mounts; fails the running test when that is not possible.
    void mount(FatVolume &volume, bool full)
    {
        // A failed check in this helper returns from the helper only, so each caller has to ask
        // currentTestFailed() before it goes on.
        const ToolRun formatted = formatSmallDevice(volume);
        QVERIFY2(formatted.ok(), qPrintable(formatted.report()));
        if (full) {
            const ToolRun filled = volume.fill();
            QVERIFY2(filled.ok(), qPrintable(filled.report()));
        }
        QVERIFY2(volume.mount(), qPrintable(volume.fuseOutput()));
    }

private slots:
    // Runs before every data row. An empty string means all the needed tools are there; otherwise
    // the row is skipped with the reason, not failed.
    void init()
    {
        const QString missing = FatVolume::missingPrerequisite();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    // Proves: a save and an edit leave the exact bytes and no temporary on FAT12/16/32 layouts;
    // cannot prove what a pulled stick keeps (the FUSE driver is no owner's; tests/device_vm).
    void saveAndEditOnFat_data()
    {
        QTest::addColumn<FatType>("type");
        for (const FatType &type : kFatTypes)
            QTest::newRow("FAT" + QByteArray::number(type.bits)) << type;
    }

    void saveAndEditOnFat()
    {
        QFETCH(FatType, type);
        FatVolume volume(type);
        mount(volume, false);
        if (QTest::currentTestFailed())
            return;

        const std::optional<QString> saved = attempt(Operation::Save, volume.root(), QString());
        QVERIFY2(!saved, qPrintable(saved.value_or(QString())));
        // The new text holds a line break and a character outside ASCII. The file must show the
        // break as the escape \n and the snowman as plain UTF-8.
        const std::optional<QString> edited =
            attempt(Operation::Edit, volume.root(), QStringLiteral("Gute Nacht\n☃"));
        QVERIFY2(!edited, qPrintable(edited.value_or(QString())));
        QVERIFY(volume.unmount());

        QCOMPARE(volume.readFromImage(QStringLiteral("::/showcard.json")),
                 QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire\",\n    "
                            "\"greeting\"\n  ]\n}"));
        QCOMPARE(volume.readFromImage(QStringLiteral("::/animations/greeting.json")),
                 QByteArray("{\n  \"name\": \"Grüße\",\n  \"speed\": 2,\n  \"frames\": [\n    [\n  "
                            "    [\n        \"text\",\n"
                            "        \"Gute Nacht\\n☃\"\n      ]\n    ]\n  ]\n}"));
        QCOMPARE(volume.readFromImage(QStringLiteral("::/animations/fire.json")), kFire);
        // No temporary file is left on the volume.
        QCOMPARE(volume.filesInImage(QStringLiteral("::/")), kRootEntries);
        QCOMPARE(volume.filesInImage(QStringLiteral("::/animations")), kSceneFiles);
        // Saving and editing must leave the volume label alone; mlabel reads it from the image
        // itself.
        QVERIFY(
            volume.mtools(QStringLiteral("mlabel"), {QStringLiteral("-s"), QStringLiteral("::")})
                .out.contains("GLIMMERCUBE"));
        const ToolRun fsck = volume.check();
        QVERIFY2(fsck.ok(), qPrintable(fsck.report()));
        qInfo("FAT%d: save ok, edit ok; fsck.vfat -n: %s", type.bits,
              qPrintable(fsckSummary(fsck)));
    }

    // Proves: a full volume refuses the write with the system's words and keeps the old file;
    // cannot prove the kernel driver's own full-volume errors (shown by FUSE's instead).
    void fullVolumeKeepsOldFile_data()
    {
        QTest::addColumn<FatType>("type");
        QTest::addColumn<Operation>("operation");
        // Two rows per FAT type, since a save and an edit replace different files and either could
        // damage its own.
        for (const FatType &type : kFatTypes) {
            const QByteArray name = "FAT" + QByteArray::number(type.bits);
            QTest::newRow(name + ": save") << type << Operation::Save;
            QTest::newRow(name + ": edit") << type << Operation::Edit;
        }
    }

    void fullVolumeKeepsOldFile()
    {
        QFETCH(FatType, type);
        QFETCH(Operation, operation);
        FatVolume volume(type);
        mount(volume, true);
        if (QTest::currentTestFailed())
            return;
#ifdef Q_OS_LINUX
        // The struct keyword is needed because the function statvfs has the same name and would
        // hide the type.
        struct statvfs space
        {};
        QCOMPARE(::statvfs(QFile::encodeName(volume.root()).constData(), &space), 0);
        // Proves that the filler left no block free. With space to spare the write could succeed
        // and the test would say nothing about a full volume.
        QCOMPARE(quint64(space.f_bavail), quint64(0));
#endif

        // Longer than the scene, so the rewrite needs a cluster the volume no longer has.
        const std::optional<QString> failure =
            attempt(operation, volume.root(), QString(600, QLatin1Char('x')));
        QVERIFY2(failure.has_value(), "the write was reported as a success");
        // This is the system's wording for ENOSPC, so a write refused for some other reason does
        // not pass.
        QVERIFY2(failure->contains(QLatin1String("No space left on device")), qPrintable(*failure));
        QVERIFY(volume.unmount());

        // Both files are compared with their first contents whichever operation ran, so a file cut
        // short or emptied before the write failed is caught.
        QCOMPARE(volume.readFromImage(QStringLiteral("::/showcard.json")), kShowcard);
        QCOMPARE(volume.readFromImage(QStringLiteral("::/animations/greeting.json")), kGreeting);
        QCOMPARE(
            volume.filesInImage(QStringLiteral("::/")),
            (QStringList{kRootEntries.first(), QStringLiteral("::/filler"), kRootEntries.last()}));
        QCOMPARE(volume.filesInImage(QStringLiteral("::/animations")), kSceneFiles);
        const ToolRun fsck = volume.check();
        QVERIFY2(fsck.ok(), qPrintable(fsck.report()));
        qInfo("FAT%d full: %s refused with \"%s\"; fsck.vfat -n: %s", type.bits,
              operation == Operation::Save ? "save" : "edit", qPrintable(*failure),
              qPrintable(fsckSummary(fsck)));
    }

    // A show card cut short is kept beside itself under the next name FAT leaves free (an older
    // copy in capitals takes the first) and replaced by the rebuilt one.
    // Proves: FAT's case-blind names pick the copy's name; cannot prove the repair survives a
    // pull (tests/device_vm does, on the kernel's driver).
    void rebuildOnFat()
    {
        FatVolume volume(kFatTypes[0]);
        // The text ends inside the second entry. "fire" is complete and can be recovered, while
        // "greet has no closing quote and is expected to be dropped from the rebuilt order.
        const QByteArray damaged = "{\"scenes\": \"animations\", \"order\": [\"fire\", \"greet";
        const QByteArray olderCopy = "older copy";
        ToolRun run = formatSmallDevice(volume);
        if (run.ok())
            run = volume.writeToImage(QStringLiteral("::/showcard.json"), damaged);
        // FAT ignores case when it compares names, so this file occupies showcard.damaged.json too
        // and the kept copy has to move on to "showcard.damaged (2).json".
        if (run.ok())
            run = volume.writeToImage(QStringLiteral("::/SHOWCARD.DAMAGED.JSON"), olderCopy);
        QVERIFY2(run.ok(), qPrintable(run.report()));
        QVERIFY2(volume.mount(), qPrintable(volume.fuseOutput()));

        ShowcardRebuild rebuild;
        // The lambda turns the two calls into one optional failure, empty when both succeed.
        // rebuild is declared outside it because the kept copy's path is checked afterwards.
        const std::optional<QString> failure = [&]() -> std::optional<QString> {
            try {
                rebuild = rebuildShowcard(volume.root());
                writeRebuiltShowcard(volume.root(), rebuild.recovery.showcard, damaged);
            } catch (const Failure &failure) {
                return failure.description();
            }
            return std::nullopt;
        }();
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QCOMPARE(rebuild.keptCopy, volume.root() + QStringLiteral("/showcard.damaged (2).json"));
        QVERIFY(volume.unmount());

        QCOMPARE(
            volume.readFromImage(QStringLiteral("::/showcard.json")),
            QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire\"\n  ]\n}"));
        QCOMPARE(volume.readFromImage(QStringLiteral("::/showcard.damaged (2).json")), damaged);
        QCOMPARE(volume.readFromImage(QStringLiteral("::/SHOWCARD.DAMAGED.JSON")), olderCopy);
        // The four entries are the animations folder, the new show card and the two damaged-name
        // copies; a fifth would be a leftover.
        QCOMPARE(volume.filesInImage(QStringLiteral("::/")).size(), 4);
        QCOMPARE(volume.filesInImage(QStringLiteral("::/animations")), kSceneFiles);
        const ToolRun fsck = volume.check();
        QVERIFY2(fsck.ok(), qPrintable(fsck.report()));
        qInfo("FAT12: repair ok; fsck.vfat -n: %s", qPrintable(fsckSummary(fsck)));
    }
};

QTEST_GUILESS_MAIN(FatVolumeTest)
#include "tst_fat_volume.moc"
