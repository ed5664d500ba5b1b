#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite through ctest. The GUI suites need
# a display with real drawing, so the whole run happens inside Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
scripts/build.sh debug

export QT_QPA_PLATFORM=xcb
export LIBGL_ALWAYS_SOFTWARE=1
xvfb-run -a -s "-screen 0 1600x1200x24" \
    ctest --preset debug --output-on-failure -j2
