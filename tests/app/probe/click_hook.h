#pragma once

class QQmlApplicationEngine;

namespace glimmercube {

/// Test hook of the probe executable, inactive unless GLIMMERCUBE_PROBE_CLICK names an item
/// (its objectName): once that item shows and is enabled in the first window, it is clicked in its
/// middle with the left button, as a user's press and release, and "clicked: <name>" goes to
/// stderr. The program then runs on.
void installClickHook(QQmlApplicationEngine &engine);

} // namespace glimmercube
