#pragma once

#include "core/support/background_task.h"
#include "core/support/failure.h"

#include <QFuture>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>

namespace glimmercube {

/// A worker's value, or the user's words for what it threw instead.
template<typename Value> struct Answer
{
    std::optional<Value> value;
    QString failure;
};

/// Runs `work` and answers its value, or the words describeFailure gives for what it threw; for
/// jobs, which must not throw. Never fails.
template<typename Work> auto answerOf(Work work) -> Answer<decltype(work())>
{
    Answer<decltype(work())> answer;
    try {
        answer.value = work();
    } catch (...) {
        answer.failure = describeFailure(std::current_exception());
    }
    return answer;
}

/// Runs the device jobs of one screen on workers and counts them, so the screen (and its tests)
/// can tell when all have ended. Answers reach the UI thread only while their receiver lives.
class JobRunner : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// True while any job started here runs.
    bool busy() const { return m_running > 0; }

    /// Runs `work` on a worker and hands its value to `apply` on `receiver`'s thread, unless
    /// `receiver` has gone by then (leaving a page mid-job is ordinary): the answer is dropped.
    /// `work` must not throw. `receiver` must not outlive this runner.
    template<typename Work, typename Apply> void run(QObject *receiver, Work work, Apply apply)
    {
        if (m_running++ == 0)
            emit busyChanged();
        using Result = std::invoke_result_t<Work>;
        whenFinished(QtConcurrent::run(std::move(work)), receiver,
                     [this, apply = std::move(apply)](const QFuture<Result> &future) mutable {
                         apply(future.result());
                         if (--m_running == 0)
                             emit busyChanged();
                     });
    }

signals:
    void busyChanged();

private:
    int m_running = 0;
};

} // namespace glimmercube
