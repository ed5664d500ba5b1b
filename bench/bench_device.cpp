// The device operations against generated devices of several sizes. Every benchmark reports
// `files_read`, the files opened by the JSON reader per iteration, next to its time; the floor
// is the least any refresh can do (each file read once), and the other device benchmarks are
// judged by their ratio to it.

#include "bench/generated_device.h"

#include "core/content/device_scenes.h"
#include "core/content/directory_summary.h"
#include "core/content/scene_listing.h"
#include "core/content/scene_order.h"
#include "core/content/showcard.h"
#include "core/content/showcard_order.h"
#include "core/files/json_file.h"
#include "core/scenes/packaged_scenes.h"
#include "core/scenes/row_extras.h"
#include "core/scenes/text_animation.h"
#include "core/support/failure.h"
#include "core/support/time_zone.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <memory>

using namespace glimmercube;
using glimmercube::bench::GeneratedDevice;
using glimmercube::bench::GeneratedPackagedSet;

namespace {

// Devices are generated once per size and kept for the whole run, so every benchmark of one
// size reads the same files.
const GeneratedDevice &deviceOfSize(int fileCount)
{
    static std::map<int, std::unique_ptr<GeneratedDevice>> devices;
    auto &device = devices[fileCount];
    if (!device)
        device = std::make_unique<GeneratedDevice>(fileCount);
    return *device;
}

// The packaged set as the application holds it: parsed once and kept, so a refresh only reads
// device files.
const PackagedScenes &packagedSet()
{
    static GeneratedPackagedSet files;
    static const std::shared_ptr<const PackagedScenes> packaged = [] {
        auto scenes = PackagedScenes::fromDirectory(files.path());
        for (const QString &fileName : scenes->fileNames())
            scenes->scene(fileName);
        return scenes;
    }();
    return *packaged;
}

class ReadCounter
{
public:
    explicit ReadCounter(benchmark::State &state)
        : m_state(state)
        , m_before(json::filesRead())
    {
    }
    ~ReadCounter()
    {
        const double iterations = double(qMax<benchmark::IterationCount>(m_state.iterations(), 1));
        m_state.counters["files_read"] = double(json::filesRead() - m_before) / iterations;
    }

private:
    benchmark::State &m_state;
    quint64 m_before;
};

void floorReadEveryFile(benchmark::State &state)
{
    const GeneratedDevice &device = deviceOfSize(int(state.range(0)));
    const QString scenes = device.scenesPath() + QLatin1Char('/');
    ReadCounter counter(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(json::readFile(device.showcardPath()));
        for (const QString &file : listScenesDirectory(device.scenesPath())) {
            try {
                benchmark::DoNotOptimize(json::readFile(scenes + file));
            } catch (const Failure &) {
                // Files that are not JSON still cost their read.
            }
        }
    }
}

void editorRefresh(benchmark::State &state)
{
    const GeneratedDevice &device = deviceOfSize(int(state.range(0)));
    const PackagedScenes &packaged = packagedSet();
    ReadCounter counter(state);
    for (auto _ : state) {
        DeviceScenes scan(device.path());
        benchmark::DoNotOptimize(loadDeviceRows(scan, packaged));
    }
}

// The editor's save: the loaded entries written back, after the check that the show card is
// still the one loaded.
void saveOrder(benchmark::State &state)
{
    const GeneratedDevice &device = deviceOfSize(int(state.range(0)));
    DeviceScenes loadScan(device.path());
    const LoadedOrder loaded = readSceneOrder(loadScan);
    ReadCounter counter(state);
    for (auto _ : state) {
        state.PauseTiming();
        device.restoreShowcard();
        state.ResumeTiming();
        DeviceScenes scan(device.path());
        benchmark::DoNotOptimize(saveSceneOrder(scan, loaded.order, loaded.showcard));
    }
    device.restoreShowcard();
}

// The command line's save by names: each name resolved to its entry, then the order written.
void saveOrderByNames(benchmark::State &state)
{
    const GeneratedDevice &device = deviceOfSize(int(state.range(0)));
    DeviceScenes scan(device.path());
    const QStringList working = getOrderedSceneFilesFromDevice(scan);
    ReadCounter counter(state);
    for (auto _ : state) {
        state.PauseTiming();
        device.restoreShowcard();
        state.ResumeTiming();
        DeviceScenes saveScan(device.path());
        QStringList entries;
        for (const RequestedEntry &entry : resolveOrderNames(working, saveScan))
            entries.append(entry.entry.isEmpty() ? entry.given : entry.entry);
        writeShowcardOrder(saveScan, entries);
    }
    device.restoreShowcard();
}

void directorySummary(benchmark::State &state)
{
    const GeneratedDevice &device = deviceOfSize(int(state.range(0)));
    ReadCounter counter(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(gatherDirectorySummary(device.path()));
}

void dropNameResolution(benchmark::State &state)
{
    const PackagedScenes &packaged = packagedSet();
    const QString last = packaged.fileNames().constLast();
    ReadCounter counter(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(getSceneNameFromBundledAsset(last, packaged));
}

// The searches run to the end of the set: a name and a text that no packaged scene has.
void packagedSearchByDisplayName(benchmark::State &state)
{
    const PackagedScenes &packaged = packagedSet();
    const QString missing = QStringLiteral("No such scene");
    ReadCounter counter(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(isTextAnimationByDisplayName(missing, packaged));
}

void packagedSearchByTextContent(benchmark::State &state)
{
    const PackagedScenes &packaged = packagedSet();
    const QString missing = QStringLiteral("No such text");
    ReadCounter counter(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(isTextAnimationByTextContent(missing, packaged));
}

void deviceSizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("files")->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(floorReadEveryFile)->Apply(deviceSizes);
BENCHMARK(editorRefresh)->Apply(deviceSizes);
BENCHMARK(saveOrder)->Apply(deviceSizes);
BENCHMARK(saveOrderByNames)->Apply(deviceSizes);
BENCHMARK(directorySummary)->Apply(deviceSizes);
BENCHMARK(dropNameResolution)->Unit(benchmark::kNanosecond);
BENCHMARK(packagedSearchByDisplayName)->Unit(benchmark::kMicrosecond);
BENCHMARK(packagedSearchByTextContent)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // As the app and the command line start.
    glimmercube::nameLocalTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
