#pragma once

class QQmlApplicationEngine;

namespace glimmercube {

/// Test hook of the probe executable, inactive unless GLIMMERCUBE_SCREENSHOT names a PNG file: after
/// GLIMMERCUBE_SCREENSHOT_DELAY_MS (default 1500) it saves the first window to that file, lists
/// the device tiles shown on stderr ("tile: <name>", one per line) and quits the application.
void installScreenshotHook(QQmlApplicationEngine &engine);

} // namespace glimmercube
