/*
 * Builds small directory trees in temporary folders, runs gatherDirectorySummary() on them and
 * compares the used and total bytes it returns. A table-driven test creates one layout per row,
 * from an empty root to nested files and symbolic links. The other two cover a root that is not a
 * directory, which gives a default summary, and a subdirectory without permissions, which has to
 * make the walk throw a Failure. The helpers above the test class create files of a given length
 * and turn that Failure into text or a yes/no answer.
 */
#include "core/content/directory_summary.h"
#include "core/support/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace glimmercube;

namespace {

// Sets the length with resize() instead of writing data, so the content does not matter, only the
// size. A failing QVERIFY returns from this helper alone: the test is marked as failed, but its
// caller carries on.
void writeBytes(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QVERIFY(file.resize(size));
}

// Walks `root` and answers the failure's description, or an empty text when the walk succeeded.
QString walkFailure(const QString &root)
{
    try {
        gatherDirectorySummary(root);
        return {};
    } catch (const Failure &failure) {
        return failure.description();
    }
}

// The superuser reads every directory, so as root the walk runs in a child process that has
// given up its rights; the child reports 0 when the walk failed with "Permission denied".
bool walkFailsWithoutRights(const QString &root)
{
    // An ordinary user is already stopped by the directory's mode, so the walk can run in this
    // process.
    if (::geteuid() != 0)
        return walkFailure(root).contains(QLatin1String("Permission denied"));
    const pid_t child = ::fork();
    if (child == 0) {
        // The group has to go first: once setuid() has given up root, setgid() is no longer
        // permitted. _exit() then ends the child without running the exit handlers it inherited
        // from the test process.
        const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(dropped && walkFailure(root).contains(QLatin1String("Permission denied")) ? 0 : 1);
    }
    int status = 0;
    // waitpid() runs only for a real child, because a pid of -1 from a failed fork() would mean
    // "any child". A failed fork or a child killed by a signal counts as false.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

} // namespace

class DirectorySummaryTest : public QObject
{
    Q_OBJECT

private slots:
    void summary_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<bool>("hasUsed");
        // Where hasUsed is false the 0 is not compared. No file at all means no figure, while a
        // single empty file gives a real 0.
        QTest::newRow("empty drive") << "" << qint64(0) << false;
        QTest::newRow("empty directories only") << "dirs" << qint64(0) << false;
        QTest::newRow("one empty file counts as zero") << "empty-file" << qint64(0) << true;
        QTest::newRow("500 bytes in a subdirectory") << "500" << qint64(500) << true;
        QTest::newRow("files at every level, scenes or not")
            << "mixed" << qint64(100 + 20 + 3 + 4000) << true;
        // Just own.bin's 10 bytes count, not the 70000 bytes that both links lead to.
        QTest::newRow("links are not followed") << "links" << qint64(10) << true;
        QTest::newRow("more than the capacity is not capped") << "large" << qint64(2000000) << true;
    }

    void summary()
    {
        QFETCH(QString, layout);
        QFETCH(qint64, used);
        QFETCH(bool, hasUsed);
        // The drive is a subfolder, so the link targets can lie outside the root and still be
        // removed with the temporary directory.
        QTemporaryDir parent;
        const QString root = parent.filePath(QStringLiteral("drive"));
        QVERIFY(QDir().mkpath(root));
        if (layout == QLatin1String("dirs")) {
            QVERIFY(QDir(root).mkpath(QStringLiteral("animations/empty")));
        } else if (layout == QLatin1String("empty-file")) {
            writeBytes(root + QStringLiteral("/zero"), 0);
        } else if (layout == QLatin1String("500")) {
            writeBytes(root + QStringLiteral("/sub/file.bin"), 500);
        } else if (layout == QLatin1String("mixed")) {
            writeBytes(root + QStringLiteral("/showcard.json"), 100);
            writeBytes(root + QStringLiteral("/animations/fire.json"), 20);
            writeBytes(root + QStringLiteral("/animations/notes.txt"), 3);
            writeBytes(root + QStringLiteral("/a/b/c/deep.bin"), 4000);
        } else if (layout == QLatin1String("links")) {
            writeBytes(root + QStringLiteral("/own.bin"), 10);
            writeBytes(parent.filePath(QStringLiteral("elsewhere/big.bin")), 70000);
            QVERIFY(QFile::link(parent.filePath(QStringLiteral("elsewhere")),
                                root + QStringLiteral("/dirlink")));
            QVERIFY(QFile::link(parent.filePath(QStringLiteral("elsewhere/big.bin")),
                                root + QStringLiteral("/filelink")));
            // Points back at the root, so a walk that followed links would enter the same tree
            // again.
            QVERIFY(QFile::link(root, root + QStringLiteral("/loop")));
        } else if (layout == QLatin1String("large")) {
            writeBytes(root + QStringLiteral("/huge.bin"), 2000000);
        }

        const DirectorySummary summary = gatherDirectorySummary(root);
        QCOMPARE(summary.usedBytes.has_value(), hasUsed);
        if (hasUsed)
            QCOMPARE(*summary.usedBytes, used);
        // The same total is expected for all layouts, including "large", whose 2000000 bytes
        // exceed it by 9344.
        QCOMPARE(summary.totalBytes, std::optional<qint64>(1990656));
    }

    void missingDriveHasNoFigures()
    {
        QTemporaryDir parent;
        const DirectorySummary summary =
            gatherDirectorySummary(parent.filePath(QStringLiteral("gone")));
        // An absent root is not an error: the call returns a default summary instead of throwing.
        QCOMPARE(summary, DirectorySummary());

        // A file where the drive root should be is no drive either.
        writeBytes(parent.filePath(QStringLiteral("file")), 5);
        QCOMPARE(gatherDirectorySummary(parent.filePath(QStringLiteral("file"))),
                 DirectorySummary());
    }

    void directoryThatCannotBeListedFailsTheWalk()
    {
        QTemporaryDir parent;
        const QString root = parent.filePath(QStringLiteral("drive"));
        // Gives the walk something to count, so a partial sum of 10 would be possible; the Failure
        // has to win over it.
        writeBytes(root + QStringLiteral("/counted.bin"), 10);
        const QString locked = root + QStringLiteral("/animations/locked");
        QVERIFY(QDir().mkpath(locked));
        // QTemporaryDir creates its folder for the owner alone. Without opening the path down to
        // the locked directory, the child that gave up root would be refused further up, and the
        // test would prove nothing about the locked one.
        for (const QString &open : {parent.path(), root, root + QStringLiteral("/animations")})
            QVERIFY(::chmod(QFile::encodeName(open).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0) == 0);

        // The result is kept and checked after the mode is restored, since a failing QVERIFY
        // returns at once and would leave a directory that cannot be listed during cleanup.
        const bool failed = walkFailsWithoutRights(root);
        ::chmod(QFile::encodeName(locked).constData(), 0755);
        QVERIFY(failed);
    }
};

QTEST_GUILESS_MAIN(DirectorySummaryTest)
#include "tst_directory_summary.moc"
