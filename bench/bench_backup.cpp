// Backing up and restoring a full device against their floors. The device holds a show card and
// 1,000 scene files that together take exactly the device's capacity. The backup is judged
// against listing the device and reading every file it takes once; the restore against writing
// the same files with the guarded writer alone.
//
// Which time the ratios use: the backup and its floor only read files the page cache holds and
// write an archive nobody waits for, so their cost is CPU time, and their wall time on a shared
// machine mostly counts other programs' turns. The guarded writer syncs every file and its
// folder, so the restore and its floor spend most of their time waiting for the disk, which CPU
// time does not see: their cost is wall time. bench/bench_table.py checks them that way.

#include "bench/generated_device.h"

#include "core/backup/backup.h"
#include "core/backup/restore.h"
#include "core/content/directory_summary.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>
#include <utility>

using namespace glimmercube;
using glimmercube::bench::textAnimation;

namespace {

constexpr int kSceneCount = 1000;

struct DeviceFile
{
    QString path; ///< relative to the device root
    QByteArray bytes;
};

// A picture scene written in exactly `bytes` bytes: three frames of a fill and pixels, pixels
// added one by one while they fit and the name lengthened by what is left.
QByteArray pictureSceneOfSize(int seed, qint64 bytes)
{
    const std::string name = "Window scene " + std::to_string(seed);
    Json frames = Json::array();
    for (int f = 0; f < 3; ++f)
        frames.push_back(Json::array({Json::array({"fill", f % 2 ? "#1A0500" : "#0D1B2A"}),
                                      Json::array({"pixels", Json::array()})}));
    Json scene{{"name", name}, {"frames", frames}, {"loop", seed % 3 != 0}};
    QByteArray written = json::writtenForm(scene);
    for (int p = 0;; ++p) {
        Json &pixels = scene["frames"][p % 3][1][1];
        pixels.push_back(Json::array(
            {(seed + p) % 16, (p * 5 + seed / 16) % 16, p % 2 ? "#FF6F00" : "#FFCA28"}));
        const QByteArray longer = json::writtenForm(scene);
        if (longer.size() > bytes) {
            pixels.erase(pixels.size() - 1);
            break;
        }
        written = longer;
    }
    if (written.size() > bytes)
        throw std::runtime_error("a picture scene does not fit its size");
    static const std::string words = " for the shop window, shown from opening time to closing";
    std::string padded = name;
    while (qint64(padded.size()) - qint64(name.size()) < bytes - written.size())
        padded += words;
    scene["name"] = padded.substr(0, name.size() + std::size_t(bytes - written.size()));
    return json::writtenForm(scene);
}

// A text animation written in exactly `bytes` bytes, its message as long as that takes.
QByteArray textAnimationOfSize(int seed, qint64 bytes)
{
    const std::string name = "Message " + std::to_string(seed);
    const qint64 bare = json::writtenForm(textAnimation(name, "")).size();
    if (bare > bytes)
        throw std::runtime_error("a text animation does not fit its size");
    std::string text;
    while (qint64(text.size()) < bytes - bare)
        text += "Open today until six, number " + std::to_string(seed) + ". ";
    text.resize(std::size_t(bytes - bare));
    return json::writtenForm(textAnimation(name, text));
}

// A full device: the show card and 1,000 scene files, three in ten text animations and the rest
// picture scenes about four times their size, all of them together exactly the capacity.
class FullDevice
{
public:
    FullDevice()
    {
        QList<QString> names;
        for (int i = 0; i < kSceneCount; ++i)
            names.append(QStringLiteral("%1%2.json")
                             .arg(isText(i) ? QStringLiteral("text") : QStringLiteral("scene"))
                             .arg(i, 4, 10, QLatin1Char('0')));
        Json card = Json::object();
        card["scenes"] = "animations";
        card["order"] = Json::array();
        for (const QString &name : names)
            card["order"].push_back(name.chopped(5).toStdString());
        card["brightness"] = 80;
        m_files.append({QStringLiteral("showcard.json"), json::writtenForm(card)});

        // Each scene's share of what the show card leaves, rounded so the shares add up exactly.
        const qint64 left = deviceCapacityBytes - m_files.first().bytes.size();
        qint64 weights = 0;
        for (int i = 0; i < kSceneCount; ++i)
            weights += weight(i);
        qint64 given = 0;
        qint64 weightsSoFar = 0;
        for (int i = 0; i < kSceneCount; ++i) {
            weightsSoFar += weight(i);
            const qint64 share = left * weightsSoFar / weights - given;
            given += share;
            m_files.append(
                {QStringLiteral("animations/") + names.at(i),
                 isText(i) ? textAnimationOfSize(i, share) : pictureSceneOfSize(i, share)});
        }

        qint64 total = 0;
        for (const DeviceFile &file : m_files)
            total += file.bytes.size();
        if (total != deviceCapacityBytes)
            throw std::runtime_error("the generated device is not exactly full");
    }

    const QList<DeviceFile> &files() const { return m_files; }

    // Writes every file plainly into `root`, which then is a full device.
    void fill(const QString &root) const
    {
        QDir().mkpath(root + QStringLiteral("/animations"));
        for (const DeviceFile &file : m_files) {
            if (!bench::writeBytes(root + QLatin1Char('/') + file.path, file.bytes))
                throw std::runtime_error("cannot write the generated device");
        }
    }

    // Takes every file off the device at `root`, leaving its empty scenes folder.
    static void empty(const QString &root)
    {
        QFile::remove(root + QStringLiteral("/showcard.json"));
        QDir(root + QStringLiteral("/animations")).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/animations"));
    }

private:
    static bool isText(int i) { return i % 10 == 1 || i % 10 == 4 || i % 10 == 7; }
    static qint64 weight(int i) { return isText(i) ? 1 : 4; }

    QList<DeviceFile> m_files;
};

// The full device to back up, its backup, and a second device to restore onto, emptied by every
// benchmark before each pass.
class BackupBed
{
public:
    BackupBed()
    {
        if (!m_source.isValid() || !m_target.isValid() || !m_archives.isValid())
            throw std::runtime_error("cannot make the temporary folders");
        m_device.fill(m_source.path());
        FullDevice::empty(m_target.path());
        m_archive = m_archives.filePath(QStringLiteral("full.zip"));
        backUpDevice(m_source.path(), m_archive);
    }

    const FullDevice &device() const { return m_device; }
    QString source() const { return m_source.path(); }
    QString target() const { return m_target.path(); }
    // A backup of the full device, made once.
    const QString &archive() const { return m_archive; }
    QString newArchive() const { return m_archives.filePath(QStringLiteral("new.zip")); }

private:
    FullDevice m_device;
    QTemporaryDir m_source;
    QTemporaryDir m_target;
    QTemporaryDir m_archives;
    QString m_archive;
};

BackupBed &bed()
{
    static BackupBed instance;
    return instance;
}

// The device's files found as the disk usage finds them, and each read once: what any copy of
// the device must do at least.
void readDeviceFilesFloor(benchmark::State &state)
{
    const BackupBed &backup = bed();
    const QString root = backup.source() + QLatin1Char('/');
    for (auto _ : state) {
        qsizetype read = 0;
        walkRegularFiles(backup.source(), [&](const QString &path, qint64) {
            benchmark::DoNotOptimize(json::readBytes(root + path));
            ++read;
        });
        if (read != backup.device().files().size())
            state.SkipWithError("the floor did not read every file");
    }
}

void backUpFullDevice(benchmark::State &state)
{
    const BackupBed &backup = bed();
    const QString archive = backup.newArchive();
    for (auto _ : state) {
        try {
            if (backUpDevice(backup.source(), archive).files.size()
                != backup.device().files().size())
                state.SkipWithError("the backup does not hold every file");
        } catch (const Failure &failure) {
            state.SkipWithError(failure.description().toUtf8().constData());
            break;
        }
        state.PauseTiming();
        QFile::remove(archive);
        state.ResumeTiming();
    }
}

void guardedWriteDeviceFiles(benchmark::State &state)
{
    const BackupBed &backup = bed();
    const QString root = backup.target() + QLatin1Char('/');
    for (auto _ : state) {
        for (const DeviceFile &file : backup.device().files())
            json::writeBytes(root + file.path, file.bytes);
        state.PauseTiming();
        FullDevice::empty(backup.target());
        state.ResumeTiming();
    }
}

void restoreFullDevice(benchmark::State &state)
{
    const BackupBed &backup = bed();
    for (auto _ : state) {
        try {
            const RestoreResult result =
                restoreBackup(planRestore(backup.target(), backup.archive()), {});
            if (!result.complete() || result.written.size() != backup.device().files().size())
                state.SkipWithError("the backup was not restored whole");
        } catch (const Failure &failure) {
            state.SkipWithError(failure.description().toUtf8().constData());
            break;
        }
        state.PauseTiming();
        FullDevice::empty(backup.target());
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(readDeviceFilesFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(backUpFullDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(guardedWriteDeviceFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(restoreFullDevice)->Unit(benchmark::kMillisecond)->UseRealTime();
