/*
 * Fills FAT images and reads them back as maps from path to contents, using the image's mtools and
 * fsck calls. Paths are relative to the stick's root, without the "::/" of mtools, so a map given
 * to makeStick can be compared with the one filesOnStick returns. The checks turn tool output into
 * plain values: fsckComplaints leaves only the lines a caller did not allow for, and
 * modifiedOnStick a time in one fixed format.
 */
#include "sticks.h"

#include "shared/files.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace glimmercube::testing {

StickFiles demoDevice()
{
    return filesBelow(QStringLiteral(GLIMMERCUBE_SOURCE_DIR "/assets/demo-device"));
}

// Returns the run of the step that decided the outcome: the format's when it failed or there is
// nothing to copy, otherwise mcopy's.
ToolRun makeStick(FatImage &image, const StickFiles &files, const QString &label,
                  const QString &volumeId)
{
    ToolRun run = image.format(label, volumeId);
    if (!run.ok() || files.isEmpty())
        return run;
    // One mcopy of a folder: a full device is some 900 files.
    QTemporaryDir folder;
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (!writeFile(folder.filePath(file.key()), file.value()))
            return {};
    }
    // Only the top level is listed, as mcopy -s descends into folders itself. Hidden entries are
    // asked for because QDir would leave out dot files.
    QStringList sources;
    for (const QString &entry :
         QDir(folder.path())
             .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        sources.append(folder.filePath(entry));
    return image.mtools(QStringLiteral("mcopy"),
                        QStringList{QStringLiteral("-s"), QStringLiteral("-Q")} + sources
                            + QStringList{QStringLiteral("::/")});
}

StickFiles filesOnStick(const FatImage &image)
{
    StickFiles files;
    for (const QString &entry : image.filesInImage(QStringLiteral("::/"), true)) {
        // Folders end in a slash and are skipped, so an empty folder does not show in the result.
        // mid(3) turns "::/a/b.bin" into "a/b.bin".
        if (!entry.endsWith(QLatin1Char('/')))
            files.insert(entry.mid(3), image.readFromImage(entry));
    }
    return files;
}

// Exit codes 0 and 1 both mean that the check ran to its end, 1 that it found something; what it
// found is read from the lines. A count is added to *lostClusters, so the caller sets it
// beforehand; null makes lost clusters a complaint.
QString fsckComplaints(const FatImage &image, bool allowDirtyBit, int *lostClusters)
{
    const ToolRun run = image.check();
    if (!run.finished || (run.exitCode != 0 && run.exitCode != 1))
        return QStringLiteral("fsck.vfat -n did not run through: ") + run.report();
    static const QRegularExpression benign(QStringLiteral(
        "^(fsck\\.fat .*|Leaving filesystem unchanged\\.|.*: \\d+ files, \\d+/\\d+ clusters)$"));
    static const QRegularExpression dirty(
        QStringLiteral("^(Dirty bit is set\\..*|Automatically removing dirty bit\\.)$"));
    static const QRegularExpression lost(
        QStringLiteral("^Reclaimed (\\d+) unused clusters? \\(\\d+ bytes\\)\\.$"));
    QStringList complaints;
    for (const QString &line : QString::fromUtf8(run.out).split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (text.isEmpty() || benign.match(text).hasMatch()
            || (allowDirtyBit && dirty.match(text).hasMatch()))
            continue;
        // "Reclaimed 3 unused clusters (12288 bytes)." adds 3.
        if (const QRegularExpressionMatch match = lost.match(text);
            lostClusters && match.hasMatch()) {
            *lostClusters += match.captured(1).toInt();
            continue;
        }
        // The driver writes the table's second copy after the first: a pull in between leaves
        // them apart, and the first, which every reader takes, whole.
        if (lostClusters
            && (text == u"FATs differ but appear to be intact." || text == u"Using first FAT."))
            continue;
        complaints.append(text);
    }
    // With an allowance given, exit code 1 may come from the allowed findings alone. Without one,
    // it counts as a complaint even when no line explains it.
    if (complaints.isEmpty() && run.exitCode != 0 && !allowDirtyBit && !lostClusters)
        complaints.append(QStringLiteral("fsck.vfat -n exits %1").arg(run.exitCode));
    return complaints.join(QStringLiteral("; "));
}

// Gives the time to the minute, or an empty string when mdir fails or prints no time. The hour is
// padded to two digits, 9:07 becoming 09:07, so that times compare as text.
QString modifiedOnStick(const FatImage &image, const QString &path)
{
    const ToolRun listing = image.mtools(QStringLiteral("mdir"), {QStringLiteral("::/") + path});
    static const QRegularExpression stamp(
        QStringLiteral("(\\d{4}-\\d\\d-\\d\\d)\\s+(\\d{1,2}):(\\d\\d)"));
    const QRegularExpressionMatch match = stamp.match(QString::fromUtf8(listing.out));
    if (!listing.ok() || !match.hasMatch())
        return {};
    return QStringLiteral("%1 %2:%3")
        .arg(match.captured(1))
        .arg(match.captured(2).toInt(), 2, 10, QLatin1Char('0'))
        .arg(match.captured(3));
}

QString cliPath()
{
    return QStringLiteral(GLIMMERCUBE_CLI_PATH);
}

} // namespace glimmercube::testing
