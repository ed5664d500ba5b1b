#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>
#include <vector>

namespace glimmercube::bench {
class GeneratedDevice;
}

namespace glimmercube::testing {

/// Watches how long the UI thread goes without turning its event loop while a test drives the
/// screens. A precise heartbeat timer ticks on the UI thread; a tick that comes late means the
/// thread was held. For every gap it records the wall time and the UI thread's own CPU time:
/// on a loaded machine the wall time also counts other programs' turns, the CPU time only the
/// work this thread did, which is what blocks frames. Figures are kept per named phase.
class PerfProbe : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// The operation now running; gaps are charged to it.
    Q_PROPERTY(QString phase READ phase WRITE setPhase NOTIFY phaseChanged)

public:
    explicit PerfProbe(QObject *parent = nullptr);
    ~PerfProbe() override;

    QString phase() const { return m_phase; }
    void setPhase(const QString &phase);

    /// A generated device of `files` scene files in a temporary directory that lives as long as
    /// the probe; its show card's order is as long as the file count.
    Q_INVOKABLE QString generatedDevice(int files);
    /// The entries of the show card's order on the device at `devicePath`, or an empty list.
    Q_INVOKABLE QStringList showcardOrder(const QString &devicePath) const;

    /// Also counts the frames `window` swaps, per phase.
    Q_INVOKABLE void watchWindow(QQuickWindow *window);
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();

    /// The longest gap between heartbeats in `phase` (all phases when empty), in milliseconds.
    Q_INVOKABLE double longestGapMs(const QString &phase = QString()) const;
    /// The most UI-thread CPU time spent within one gap in `phase` (all when empty), in ms.
    Q_INVOKABLE double longestBusyMs(const QString &phase = QString()) const;
    /// Frames swapped during `phase`.
    Q_INVOKABLE int frames(const QString &phase) const;
    /// One line per phase, in the order the phases ran.
    Q_INVOKABLE QString report() const;

signals:
    void phaseChanged();

private:
    struct Record
    {
        qint64 longestGapNs = 0;
        qint64 longestBusyNs = 0;
        qint64 durationNs = 0;
        int frames = 0;
    };

    void beat();
    void closePhase();
    static qint64 threadCpuNs();

    QTimer m_heartbeat;
    QElapsedTimer m_clock;
    qint64 m_lastBeatNs = 0;
    qint64 m_lastCpuNs = 0;
    qint64 m_phaseStartNs = 0;
    int m_phaseStartFrames = 0;
    bool m_running = false;
    QString m_phase;
    QStringList m_phaseOrder;
    QHash<QString, Record> m_records;
    QPointer<QQuickWindow> m_window;
    // Written from the render thread.
    std::atomic<int> m_framesSwapped{0};
    std::vector<std::unique_ptr<bench::GeneratedDevice>> m_devices;
};

} // namespace glimmercube::testing
