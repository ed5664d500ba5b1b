// Writes that the disk, the file system or the device refuse part way: the previous file must
// survive byte for byte and the failure must carry the operating system's words.
#include "core/content/device_scenes.h"
#include "core/content/showcard_order.h"
#include "core/files/json_file.h"
#include "core/scenes/scene_rewrite.h"
#include "core/support/failure.h"
#include "shared/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

// Environment of the child that this executable turns into for the file-size-limit case.
const char *const kChildDevice = "GLIMMERCUBE_WRITE_FAULT_DEVICE";
// Holds the Operation as a decimal number. Parent and child are the same executable, so the enum
// values agree on both sides.
const char *const kChildOperation = "GLIMMERCUBE_WRITE_FAULT_OPERATION";
const char *const kChildUser = "GLIMMERCUBE_WRITE_FAULT_USER"; // the child runs as this user id

enum class Operation { WriteFile, Save, Edit };
// The first four leave the old file in place, so its bytes can be compared afterwards. The Target
// ones swap it for something that is not a regular file, and DeviceGone removes the whole
// directory.
enum class Fault {
    DiskFull,
    FileSizeLimit,
    ReadOnlyFileSystem,
    ImmutableTarget,
    TargetIsLink,
    TargetIsDirectory,
    TargetIsFifo,
    DeviceGone
};

const QByteArray kOldShowcard =
    "{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"clock\"\n  ]\n}";
const QByteArray kOldScene =
    "{\n  \"name\": \"Clock\",\n  \"frames\": [[[\"text\", \"12:00\"]]]\n}";

// True only for a program that started, ended within 30 seconds and exited with 0. The wait comes
// first because exit status and code mean nothing before the process has ended.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Larger than any of the small file systems and limits below, so every write runs out part way.
QStringList longOrder()
{
    // The names alone come to 106,890 characters: 10 of 24, 90 of 25, 900 of 26 and 3000 of 27.
    // That exceeds both the 65,536 bytes of the tmpfs and the 8,192 of the file size limit.
    QStringList order;
    for (int i = 0; i < 4000; ++i)
        order << QStringLiteral("scene-%1-with-a-long-name").arg(i);
    return order;
}

// Runs the operation; answers the failure's description, or nothing when it succeeded.
std::optional<QString> attempt(Operation operation, const QString &device)
{
    // Only Failure becomes an answer; another exception passes through to the caller.
    try {
        switch (operation) {
        case Operation::WriteFile: {
            Json card = Json::object();
            card["scenes"] = "animations";
            card["order"] = Json::array();
            for (const QString &entry : longOrder())
                card["order"].push_back(entry.toStdString());
            json::writeFile(device + QStringLiteral("/showcard.json"), card);
            break;
        }
        case Operation::Save: {
            // The scan is made inside the try and after the fault is in place, so a failure while
            // reading the device is reported just like one while writing.
            DeviceScenes scan(device);
            writeShowcardOrder(scan, longOrder());
            break;
        }
        // The long order serves here as 4000 lines of text, which makes the scene file outgrow the
        // limits as well.
        case Operation::Edit:
            rewriteTextAnimationFile(
                QStringLiteral("clock.json"),
                EditResult{QStringLiteral("Clock"), longOrder().join(QLatin1Char('\n'))}, device);
            break;
        }
    } catch (const Failure &failure) {
        return failure.description();
    }
    return std::nullopt;
}

// The child side of the file-size-limit case: one operation, its failure on standard output.
int runChild()
{
    // Groups and group id go before the user id, because a process that has given up root may no
    // longer change them. Exit code 2 keeps a failed switch apart from a refused write, which
    // gives 1.
    if (qEnvironmentVariableIsSet(kChildUser)) {
        const auto id = uid_t(qEnvironmentVariableIntValue(kChildUser));
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(id)) != 0 || ::setuid(id) != 0)
            return 2;
    }
    const QString device = qEnvironmentVariable(kChildDevice);
    // A missing or malformed number reads as 0, which is Operation::WriteFile.
    const auto operation = Operation(qEnvironmentVariableIntValue(kChildOperation));
    const std::optional<QString> failure = attempt(operation, device);
    // The parent relies on this pair: "ok" with exit code 0, or the failure's description with 1.
    // The temporary stream flushes at the end of the statement, before the process returns.
    QTextStream(stdout) << failure.value_or(QStringLiteral("ok"));
    return failure ? 1 : 0;
}

} // namespace

// Runs each operation against each fault listed in the data table, then checks the message and
// what is left on disk. Faults that outlive a test function, such as mounts and file attributes,
// register their own undo step in m_cleanups.
class WriteFaultsTest : public QObject
{
    Q_OBJECT

private:
    // Undo steps, run last to first. Each captures its path by value, since the locals of the test
    // are gone or going when it runs.
    QList<std::function<void()>> m_cleanups;

    bool mountTmpfs(const QString &where, const QString &size)
    {
        QDir().mkpath(where);
        if (!run(QStringLiteral("mount"),
                 {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                  QStringLiteral("size=") + size, QStringLiteral("tmpfs"), where}))
            return false;
        // Registered only after the mount succeeded, so a refused mount is never unmounted. The
        // lazy unmount detaches the directory even if something still holds it open.
        m_cleanups << [where] { run(QStringLiteral("umount"), {QStringLiteral("-l"), where}); };
        return true;
    }

    bool makeImmutable(const QString &path)
    {
        if (!run(QStringLiteral("chattr"), {QStringLiteral("+i"), path}))
            return false;
        m_cleanups << [path] { run(QStringLiteral("chattr"), {QStringLiteral("-i"), path}); };
        return true;
    }

private slots:
    // Qt Test calls this after each test function and data row, and faultKeepsOldFile also calls
    // it through its guard. Steps are taken off the list as they run, so the second call finds
    // nothing to do.
    void cleanup()
    {
        while (!m_cleanups.isEmpty())
            m_cleanups.takeLast()();
    }

    void faultKeepsOldFile_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QStringList>("words"); // the failure names one of these

        const QStringList noSpace{QStringLiteral("No space left on device")};
        const QStringList tooLarge{QStringLiteral("File too large")};
        const QStringList readOnly{QStringLiteral("Read-only file system")};
        // Which text appears depends on how the fault was built: the kernel answers EPERM for an
        // immutable file and EACCES for missing permission bits.
        const QStringList refused{QStringLiteral("Operation not permitted"),
                                  QStringLiteral("Permission denied"),
                                  QStringLiteral("not writable")};
        const QStringList link{QStringLiteral("Is a symbolic link"), QStringLiteral("link")};

        // Three operations times four faults give 12 rows; the seven single rows below bring the
        // table to 19.
        for (const auto &[operation, name] :
             {std::pair{Operation::WriteFile, "write"}, std::pair{Operation::Save, "save"},
              std::pair{Operation::Edit, "edit"}}) {
            const QByteArray tag(name);
            QTest::newRow(tag + ": disk full") << Fault::DiskFull << operation << noSpace;
            QTest::newRow(tag + ": file size limit")
                << Fault::FileSizeLimit << operation << tooLarge;
            QTest::newRow(tag + ": read-only file system")
                << Fault::ReadOnlyFileSystem << operation << readOnly;
            QTest::newRow(tag + ": immutable target")
                << Fault::ImmutableTarget << operation << refused;
        }
        QTest::newRow("write: target is a link")
            << Fault::TargetIsLink << Operation::WriteFile << link;
        // The save reads the show card first, and a show card that leads off the device counts as none.
        QTest::newRow("save: target is a link")
            << Fault::TargetIsLink << Operation::Save
            << (link + QStringList{QStringLiteral("showcard.json not found")});
        QTest::newRow("write: target is a directory")
            << Fault::TargetIsDirectory << Operation::WriteFile
            << QStringList{QStringLiteral("Is a directory")};
        // A blocking open of a fifo for writing waits for a reader, and none exists here. The
        // refusal therefore has to come from looking at the kind of target, not from such an open.
        QTest::newRow("write: target is a fifo")
            << Fault::TargetIsFifo << Operation::WriteFile
            << QStringList{QStringLiteral("Not a regular file")};
        QTest::newRow("write: device gone")
            << Fault::DeviceGone << Operation::WriteFile
            << QStringList{QStringLiteral("No such file or directory")};
        QTest::newRow("save: device gone")
            << Fault::DeviceGone << Operation::Save
            << QStringList{QStringLiteral("showcard.json not found")};
        // The edit targets the scene file, yet the missing show card is what it is expected to
        // name.
        QTest::newRow("edit: device gone")
            << Fault::DeviceGone << Operation::Edit
            << QStringList{QStringLiteral("showcard.json not found")};
    }

    // The order of steps matters: write the fixture, remember the old bytes, set up the fault,
    // list the directory, and only then attempt the operation. The checks run while the fault is
    // still in force.
    void faultKeepsOldFile()
    {
        QFETCH(Fault, fault);
        QFETCH(Operation, operation);
        QFETCH(QStringList, words);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Undone before the temporary directory goes, or it could not be removed.
        const auto undo = qScopeGuard([this] { cleanup(); });
        const QString device = dir.filePath(QStringLiteral("device"));
        // These two faults need a file system of their own, one for its size and one to be
        // remounted. It is mounted before the fixture is written, since a later mount would hide
        // the files.
        const bool small = fault == Fault::DiskFull || fault == Fault::ReadOnlyFileSystem;
        if (small && !mountTmpfs(device, QStringLiteral("64k")))
            QSKIP("cannot mount a tmpfs here (needs root and a sandbox that allows mounting)");

        const QString showcardFile = device + QStringLiteral("/showcard.json");
        const QString sceneFile = device + QStringLiteral("/animations/clock.json");
        writeText(showcardFile, kOldShowcard);
        writeText(sceneFile, kOldScene);
        const QString target = operation == Operation::Edit ? sceneFile : showcardFile;
        const QByteArray old = readText(target);
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.json"));

        switch (fault) {
        // Nothing to prepare: the 64k mount already limits the space, and the file size limit is
        // set on the child process below.
        case Fault::DiskFull:
        case Fault::FileSizeLimit:
            break;
        // Remounted only now, because the fixture could not have been written to a read-only
        // mount.
        case Fault::ReadOnlyFileSystem:
            QVERIFY(run(QStringLiteral("mount"),
                        {QStringLiteral("-o"), QStringLiteral("remount,ro"), device}));
            break;
        case Fault::ImmutableTarget:
            // Permission bits do not stop root, so root needs the immutable attribute instead.
            // Either way the directory is locked too: replacing a file by a rename needs write
            // access to the directory, not to the file.
            if (::geteuid() != 0) {
                QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
                QVERIFY(QFile::setPermissions(QFileInfo(target).absolutePath(),
                                              QFileDevice::ReadOwner | QFileDevice::ExeOwner));
                // Restoring the directory is enough, as deleting a file depends on the directory's
                // permissions and not on its own.
                m_cleanups << [target] {
                    QFile::setPermissions(QFileInfo(target).absolutePath(),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner);
                };
            } else if (!makeImmutable(target) || !makeImmutable(QFileInfo(target).absolutePath())) {
                // If only the first of the two attributes could be set, its undo step is already
                // registered and the guard clears it on this exit.
                QSKIP("running as root on a file system without immutable files: nothing is "
                      "read-only to root");
            }
            break;
        case Fault::TargetIsLink:
            // The link leads out of the device directory to a file with known content, so a write
            // that followed it would show up there.
            writeText(elsewhere, kOldShowcard);
            QVERIFY(QFile::remove(target));
            QVERIFY(QFile::link(elsewhere, target));
            break;
        case Fault::TargetIsDirectory:
            QVERIFY(QFile::remove(target));
            QVERIFY(QDir().mkpath(target));
            break;
        case Fault::TargetIsFifo:
            QVERIFY(QFile::remove(target));
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
            break;
        case Fault::DeviceGone:
            QVERIFY(QDir(device).removeRecursively());
            break;
        }
        // Taken after the fault has changed the directory, so only the operation itself can cause
        // a difference. Hidden entries count because temporary files may start with a dot.
        const QStringList entriesBefore =
            QDir(QFileInfo(target).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden);

        std::optional<QString> failure;
        if (fault == Fault::FileSizeLimit) {
            // A child whose files may not grow beyond 8 KiB; with SIGXFSZ ignored, write() answers EFBIG.
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kChildDevice), device);
            environment.insert(QString::fromLatin1(kChildOperation),
                               QString::number(int(operation)));
            child.setProcessEnvironment(environment);
            // "$0" is the executable's path, the first argument after the script. The ignored
            // signal and the limit both survive exec, and since exec replaces bash, the exit code
            // and output read below are the child's own.
            child.start(QStringLiteral("bash"),
                        {QStringLiteral("-c"),
                         QStringLiteral("trap '' XFSZ; ulimit -f 8; exec \"$0\""),
                         QCoreApplication::applicationFilePath()});
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            const QString output = QString::fromUtf8(child.readAllStandardOutput());
            // An exit with 0 leaves failure empty, so the check below rejects it. A child that
            // never reached the operation has no matching words in its output and fails the check
            // on the words.
            if (child.exitCode() != 0)
                failure = output;
            else
                QVERIFY2(output == QLatin1String("ok"),
                         qPrintable(output + QString::fromUtf8(child.readAllStandardError())));
        } else {
            failure = attempt(operation, device);
        }

        QVERIFY2(failure.has_value(), "the write was reported as a success");
        // One matching entry is enough; the comparison is case-sensitive.
        bool named = false;
        for (const QString &word : words)
            named = named || failure->contains(word);
        QVERIFY2(named, qPrintable(*failure));

        // With the device removed there is no old file to compare; what counts is that the
        // operation did not create the directory anew.
        if (fault == Fault::DeviceGone) {
            QVERIFY(!QFileInfo::exists(device));
            return;
        }
        // Two ways of going wrong are told apart: replacing the link would leave a regular file
        // here, and writing through it would change the file elsewhere.
        if (fault == Fault::TargetIsLink) {
            QVERIFY(QFileInfo(target).isSymLink());
            QCOMPARE(readText(elsewhere), kOldShowcard);
        } else if (fault == Fault::TargetIsDirectory || fault == Fault::TargetIsFifo) {
            QCOMPARE(QFileInfo(target).isDir(), fault == Fault::TargetIsDirectory);
        } else {
            QCOMPARE(readText(target), old);
        }
        // No temporary file is left behind next to the target.
        QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden),
                 entriesBefore);
    }

    // A show card that belongs to someone else but may be written by all: its owner cannot be
    // carried over (EPERM), which must not stop the save.
    void ownerThatCannotBeKeptDoesNotStopTheSave()
    {
        // Three users take part: root prepares the files, 4321 owns the show card and 65534 runs
        // the save.
        if (::geteuid() != 0)
            QSKIP("needs root to hand the show card to another user and run the save as a third");
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("device"));
        const QString card = device + QStringLiteral("/showcard.json");
        writeText(card, kOldShowcard);
        writeText(device + QStringLiteral("/animations/clock.json"), kOldScene);
        // QTemporaryDir makes its directory accessible to its owner alone. The child must be able
        // to pass through it and to create files beside the show card.
        for (const QString &path : {dir.path(), device})
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0777), 0);
        QCOMPARE(::chmod(QFile::encodeName(card).constData(), 0666), 0);
        QCOMPARE(::chown(QFile::encodeName(card).constData(), 4321, 4321), 0);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildDevice), device);
        environment.insert(QString::fromLatin1(kChildOperation),
                           QString::number(int(Operation::Save)));
        // Makes runChild switch to this user before it touches the device; the process is still
        // root when it starts.
        environment.insert(QString::fromLatin1(kChildUser), QStringLiteral("65534"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0,
                 child.readAllStandardOutput() + child.readAllStandardError());
        // Entry 3999 is the last of the 4000, so its presence shows that the new order reached the
        // file to its end.
        QVERIFY(readText(card).contains("scene-3999-with-a-long-name"));
        // The new owner shows that the file was replaced by one the child created; a write in
        // place would have kept 4321.
        QCOMPARE(QFileInfo(card).ownerId(), uint(65534));
        QCOMPARE(QDir(device).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("showcard.json")});
    }

    // The same operations succeed once the fault is gone, so the table above fails for the fault
    // and not for the fixture.
    void sameOperationsSucceedWithoutFault()
    {
        // Each operation gets a fresh directory, so none of them builds on what an earlier one
        // wrote.
        for (const Operation operation : {Operation::WriteFile, Operation::Save, Operation::Edit}) {
            QTemporaryDir dir;
            const QString device = dir.filePath(QStringLiteral("device"));
            writeText(device + QStringLiteral("/showcard.json"), kOldShowcard);
            writeText(device + QStringLiteral("/animations/clock.json"), kOldScene);
            const std::optional<QString> failure = attempt(operation, device);
            QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        }
    }
};

int main(int argc, char **argv)
{
    // This must come before the tests start: a child that ran the suite instead would launch
    // further children.
    if (qEnvironmentVariableIsSet(kChildDevice)) {
        QCoreApplication app(argc, argv);
        return runChild();
    }
    QCoreApplication app(argc, argv);
    WriteFaultsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_write_faults.moc"
