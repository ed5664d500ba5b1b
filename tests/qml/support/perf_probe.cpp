/*
 * Times how long the probe's thread goes between turns of its event loop and charges each gap to a
 * named phase. start() drops old figures and takes baselines, the timer then drives beat(), which
 * updates the maxima, while setPhase() closes one phase and opens the next. stop() takes a last
 * beat and closes the phase that is still open. All figures live in m_records under the phase
 * name, and the getters and report() only read them.
 */
#include "perf_probe.h"

#include "../../../bench/generated_device.h"

#include "core/content/showcard.h"

#include <QQuickWindow>

#include <algorithm>
#include <ctime>

namespace glimmercube::testing {

namespace {
// Short enough that a held thread shows up within a frame, long enough that the heartbeat itself
// costs nothing worth measuring.
constexpr int heartbeatMs = 4;
} // namespace

PerfProbe::PerfProbe(QObject *parent)
    : QObject(parent)
{
    m_heartbeat.setTimerType(Qt::PreciseTimer);
    m_heartbeat.setInterval(heartbeatMs);
    connect(&m_heartbeat, &QTimer::timeout, this, &PerfProbe::beat);
    m_clock.start();
}

// Defined here because the header only forward-declares GeneratedDevice, and destroying m_devices
// needs the complete type.
PerfProbe::~PerfProbe() = default;

qint64 PerfProbe::threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // The cast comes before the multiplication so that it is done in 64 bits: 2 s and 500 ns give
    // 2000000500. The clock is that of the calling thread, so both readings of a difference must
    // be taken on the same thread.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QString PerfProbe::generatedDevice(int files)
{
    m_devices.push_back(std::make_unique<bench::GeneratedDevice>(files));
    return m_devices.back()->isValid() ? m_devices.back()->path() : QString();
}

QStringList PerfProbe::showcardOrder(const QString &devicePath) const
{
    // Any exception becomes an empty list, so none leaves this method towards QML.
    try {
        return lookupShowcard(devicePath).showcard.order;
    } catch (...) {
        return {};
    }
}

void PerfProbe::watchWindow(QQuickWindow *window)
{
    // Drops the earlier connection first, so watching the same window twice does not count its
    // frames twice. The QPointer is null once that window is destroyed, and then there is nothing
    // to disconnect.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (window) {
        // frameSwapped comes from the render thread. Queued, it is counted on this object's
        // thread, so the render thread never calls into a probe that is being destroyed.
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] { m_framesSwapped.fetch_add(1, std::memory_order_relaxed); },
            Qt::QueuedConnection);
    }
}

void PerfProbe::setPhase(const QString &phase)
{
    if (phase == m_phase)
        return;
    // Must run while m_phase and the start marks still describe the old phase; they are
    // overwritten just below.
    closePhase();
    m_phase = phase;
    if (!m_phaseOrder.contains(phase))
        m_phaseOrder.append(phase);
    m_phaseStartNs = m_clock.nsecsElapsed();
    m_phaseStartFrames = m_framesSwapped.load(std::memory_order_relaxed);
    emit phaseChanged();
}

void PerfProbe::closePhase()
{
    if (!m_running || m_phase.isEmpty())
        return;
    // Adds to the record, so a phase entered twice sums its visits: 300 ms and later 200 ms give
    // 500 ms. Frames are the difference of a running count that is not reset, for example 150 -
    // 120 = 30.
    Record &record = m_records[m_phase];
    record.durationNs += m_clock.nsecsElapsed() - m_phaseStartNs;
    record.frames += m_framesSwapped.load(std::memory_order_relaxed) - m_phaseStartFrames;
}

void PerfProbe::start()
{
    m_records.clear();
    m_running = true;
    // Fresh baselines keep the time before start() out of the first gap. A phase set earlier stays
    // current and is timed from here.
    m_lastBeatNs = m_clock.nsecsElapsed();
    m_lastCpuNs = threadCpuNs();
    m_phaseStartNs = m_lastBeatNs;
    m_phaseStartFrames = m_framesSwapped.load(std::memory_order_relaxed);
    m_heartbeat.start();
}

void PerfProbe::stop()
{
    // Counts the gap since the last tick, which the timer may not have reported yet. Both this and
    // closePhase() do nothing once m_running is false, so they come before it is cleared.
    beat();
    closePhase();
    m_running = false;
    m_heartbeat.stop();
}

void PerfProbe::beat()
{
    if (!m_running)
        return;
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 cpu = threadCpuNs();
    Record &record = m_records[m_phase];
    record.longestGapNs = std::max(record.longestGapNs, now - m_lastBeatNs);
    record.longestBusyNs = std::max(record.longestBusyNs, cpu - m_lastCpuNs);
    m_lastBeatNs = now;
    m_lastCpuNs = cpu;
}

double PerfProbe::longestGapMs(const QString &phase) const
{
    qint64 longest = 0;
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        if (phase.isEmpty() || it.key() == phase)
            longest = std::max(longest, it->longestGapNs);
    }
    return double(longest) / 1e6;
}

double PerfProbe::longestBusyMs(const QString &phase) const
{
    qint64 longest = 0;
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        if (phase.isEmpty() || it.key() == phase)
            longest = std::max(longest, it->longestBusyNs);
    }
    return double(longest) / 1e6;
}

int PerfProbe::frames(const QString &phase) const
{
    // An unknown phase gives 0. Unlike in the two getters above, an empty name here does not mean
    // all phases.
    return m_records.value(phase).frames;
}

QString PerfProbe::report() const
{
    QStringList lines;
    lines << QStringLiteral("phase      duration  frames  longest gap  longest UI-thread busy");
    for (const QString &phase : m_phaseOrder) {
        // A phase without a record prints zeros. Duration and frames are added only when a phase
        // closes, so those of a phase still running are missing until then.
        const Record record = m_records.value(phase);
        lines << QStringLiteral("%1 %2 ms %3 %4 ms %5 ms")
                     .arg(phase, -10)
                     .arg(double(record.durationNs) / 1e6, 6, 'f', 0)
                     .arg(record.frames, 7)
                     .arg(double(record.longestGapNs) / 1e6, 9, 'f', 1)
                     .arg(double(record.longestBusyNs) / 1e6, 9, 'f', 1);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace glimmercube::testing
