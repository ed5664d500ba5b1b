/*
 * Collects a device's directory summary on a worker thread and publishes the result as a status,
 * an error message and usage figures. A new path, a retry and a refresh all lead to gather(),
 * which numbers each walk so that only the latest may change the state. One statusChanged signal
 * covers the status and the figures alike.
 */
#include "app/editor/device_detail_controller.h"

#include "core/support/background_task.h"

#include "core/content/directory_summary.h"
#include "core/support/error_handler.h"
#include "core/support/failure.h"

#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>

namespace glimmercube {

namespace {

struct WalkOutcome
{
    std::optional<DirectorySummary> summary;
    QString failure;
};

// Runs on the worker thread and turns any exception into text, so the outcome holds either a
// summary or a failure and reading the result does not throw.
WalkOutcome walk(const QString &devicePath)
{
    WalkOutcome outcome;
    try {
        outcome.summary = gatherDirectorySummary(devicePath);
    } catch (...) {
        outcome.failure = describeFailure(std::current_exception());
    }
    return outcome;
}

} // namespace

DeviceDetailController::DeviceDetailController(QObject *parent)
    : QObject(parent)
{
}

void DeviceDetailController::setDevicePath(const QString &devicePath)
{
    if (devicePath == m_devicePath)
        return;
    m_devicePath = devicePath;
    emit devicePathChanged();
    gather();
}

void DeviceDetailController::retry()
{
    gather();
}

void DeviceDetailController::refreshUsage()
{
    // Quiet only while figures are on screen; after a failure, or during a first walk, it behaves
    // like retry().
    gather(m_status == Shown);
}

void DeviceDetailController::gather(bool quietly)
{
    const quint64 generation = ++m_generation;
    if (!quietly && m_status != Gathering) {
        m_status = Gathering;
        emit statusChanged();
    }
    // The path is copied into the task, so the worker never touches the controller's members.
    const QFuture<WalkOutcome> walking =
        QtConcurrent::run([path = m_devicePath] { return walk(path); });
    // A page closed during the walk drops its answer.
    whenFinished(walking, this, [this, generation, quietly](const QFuture<WalkOutcome> &finished) {
        // A newer walk has started, perhaps for another device, so this answer is stale.
        if (generation != m_generation)
            return;
        const WalkOutcome outcome = finished.result();
        if (quietly && !outcome.summary)
            return;
        if (outcome.summary) {
            m_hasUsedBytes = outcome.summary->usedBytes.has_value();
            m_usage = diskUsageFor(outcome.summary->usedBytes, outcome.summary->totalBytes);
            m_errorMessage.clear();
            m_status = Shown;
        } else {
            m_errorMessage = ErrorHandler::getErrorMessage(outcome.failure);
            m_status = Failed;
        }
        emit statusChanged();
    });
}

} // namespace glimmercube
