/*
 * Provides one shared thread pool, limited to eight threads and set up exactly once, even when
 * first calls run concurrently.
 */
#include "core/background_task.h"

namespace glimmercube {

QThreadPool &discoveryThreadPool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(8);
        pool.setObjectName(QStringLiteral("glimmercube-discovery"));
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

} // namespace glimmercube
