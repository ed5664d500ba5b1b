// Adding scene files to a device against its floor: copying the same files with the guarded
// writer alone. Both fill an empty device with 100 scene files of the whole capacity, reading
// each source once; the device is emptied again outside the timing.

#include "core/content/directory_summary.h"
#include "core/content/showcard.h"
#include "core/files/json_file.h"
#include "core/transfer/add_scenes.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

using namespace glimmercube;

namespace {

constexpr int kSceneCount = 100;

// 100 source files on the computer that together take the device's capacity, and an empty device.
class TransferBed
{
public:
    TransferBed()
    {
        json::writeBytes(m_device.filePath(QStringLiteral("showcard.json")),
                         json::writtenForm(Showcard().toJson()));
        const qint64 each = (deviceCapacityBytes - 100) / kSceneCount;
        for (int i = 0; i < kSceneCount; ++i) {
            QByteArray scene = "{\"name\": \"Scene " + QByteArray::number(i) + "\", \"frames\": \"";
            scene += QByteArray(each - scene.size() - 2, 'a' + char(i % 26)) + "\"}";
            const QString path = m_sources.filePath(QStringLiteral("scene %1.json").arg(i));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(scene) != scene.size())
                throw std::runtime_error("cannot write the source files");
            m_paths.append(path);
        }
        empty();
    }

    const QString &device() const { return m_devicePath; }
    QString scenes() const { return m_devicePath + QStringLiteral("/animations"); }
    const QStringList &sources() const { return m_paths; }

    // Back to a device with its show card and an empty scenes folder.
    void empty() const
    {
        QDir(scenes()).removeRecursively();
        QDir().mkpath(scenes());
    }

private:
    QTemporaryDir m_device;
    QTemporaryDir m_sources;
    QString m_devicePath = m_device.path();
    QStringList m_paths;
};

TransferBed &bed()
{
    static TransferBed instance;
    return instance;
}

void guardedCopy(benchmark::State &state)
{
    TransferBed &transfer = bed();
    const QString scenes = transfer.scenes() + QLatin1Char('/');
    for (auto _ : state) {
        for (const QString &source : transfer.sources()) {
            QFile file(source);
            if (!file.open(QIODevice::ReadOnly))
                state.SkipWithError("cannot read a source file");
            json::writeBytes(scenes + QFileInfo(source).fileName(), file.readAll());
        }
        state.PauseTiming();
        transfer.empty();
        state.ResumeTiming();
    }
}

void addScenesToDevice(benchmark::State &state)
{
    TransferBed &transfer = bed();
    for (auto _ : state) {
        const AddResult result = addScenes(planAdd(transfer.device(), transfer.sources()), {});
        if (!result.complete())
            state.SkipWithError("the batch was not added whole");
        state.PauseTiming();
        transfer.empty();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(guardedCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(addScenesToDevice)->Unit(benchmark::kMillisecond)->UseRealTime();
