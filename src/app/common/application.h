#pragma once

#include <functional>

class QQmlApplicationEngine;

namespace glimmercube {

/// Runs the GlimmerCube window until it is closed and returns the event loop's exit code. Writes
/// the start-up line, sets up the application, the locale and the Material style, and loads the
/// main screen; `beforeLoad`, when given, runs with the engine just before that (test executables
/// install their seams there, so the shipped program carries none).
int runApplication(int &argc, char **argv,
                   const std::function<void(QQmlApplicationEngine &)> &beforeLoad = {});

} // namespace glimmercube
