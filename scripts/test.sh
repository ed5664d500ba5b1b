#!/usr/bin/env bash
# Installs what is missing, checks the C++ formatting, builds, checks that every source compiles
# for Windows, lints the screens, and runs every test suite through ctest. The GUI suites need a display with real
# drawing, so the whole run happens inside Xvfb. Then the core suites, the command line and the fuzz corpora run again in
# the AddressSanitizer + UndefinedBehaviorSanitizer build (set GLIMMERCUBE_SKIP_ASAN=1 to leave
# that stage out).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
# Every C++ source is as clang-format writes it.
scripts/lint_cpp.sh
# The benchmarks are opt-in; here they build so that ctest's short pass over them notices one that
# breaks.
cmake --preset debug -DGLIMMERCUBE_BUILD_BENCH=ON >/dev/null
scripts/build.sh debug
# The Windows branches that the Linux build skips, compiled for Windows (syntax only).
scripts/check_windows.sh build/debug
# Every screen passes qmllint without a warning.
scripts/lint_qml.sh build/debug

export QT_QPA_PLATFORM=xcb
export LIBGL_ALWAYS_SOFTWARE=1
# Every suite, screen suites included, must pass on its first run: a test that needs a second
# try is a fault in the test or in the app.
xvfb-run -a -s "-screen 0 1600x1200x24" \
    ctest --preset debug --output-on-failure -j2

if [ "${GLIMMERCUBE_SKIP_ASAN:-0}" = 1 ]; then
    exit 0
fi

# Any report stops the test that caused it. LeakSanitizer needs to stop the process's threads
# with ptrace; sandboxes that forbid it make every test fail at exit, so it is probed first.
asan_options=abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
scripts/build.sh asan
leaks=1
probe=$(ASAN_OPTIONS=detect_leaks=1 build/asan/bin/glimmercube-cli 2>&1 >/dev/null || true)
case $probe in
    *"LeakSanitizer has encountered a fatal error"* | *"LeakSanitizer does not work under ptrace"*) leaks=0 ;;
esac
export ASAN_OPTIONS=${ASAN_OPTIONS:-$asan_options:detect_leaks=$leaks}
echo "test.sh: sanitizer run with ASAN_OPTIONS=$ASAN_OPTIONS" >&2
ctest --preset asan --output-on-failure -j2
