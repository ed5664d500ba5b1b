#!/usr/bin/env bash
# Measures what the running application costs while idle: the home page with one (simulated)
# device attached, on a virtual X display. Reads the process's own CPU time (user + system, from
# /proc/<pid>/stat) before and after a quiet period and prints it as a share of one core.
#
# Usage: scripts/measure_idle.sh [seconds, default 60]
# Environment: BUILD_DIR (default build/release, built here with the release preset when it is
# the default), SETTLE (seconds to wait after start before measuring, default 10), JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
settle=${SETTLE:-10}
build=${BUILD_DIR:-build/release}
if [[ -z "${BUILD_DIR:-}" ]]; then
    cmake --preset release >&2
    cmake --build --preset release --target glimmercube --parallel "${JOBS:-2}" >&2
fi
app="$build/bin/glimmercube"
[[ -x "$app" ]] || { echo "no application at $app" >&2; exit 1; }

work=$(mktemp -d)
app_pid=
xvfb_pid=
cleanup() {
    set +e
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# One device, a copy of the demo device, found through the simulated-drive list.
cp -r assets/demo-device "$work/GLIMMERCUBE"

# Xvfb picks a free display and writes its number to the given descriptor.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }

DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 \
    GLIMMERCUBE_SIMULATED_DRIVES="$work/GLIMMERCUBE" \
    "$app" >"$work/app.log" 2>&1 </dev/null &
app_pid=$!

cpu_ticks() {
    # Fields after the parenthesised command name: utime and stime are fields 14 and 15.
    local stat
    stat=$(<"/proc/$app_pid/stat")
    stat=${stat##*) }
    read -r -a fields <<<"$stat"
    echo $((fields[11] + fields[12]))
}

sleep "$settle"
kill -0 "$app_pid" 2>/dev/null || { echo "the application exited early:" >&2; cat "$work/app.log" >&2; exit 1; }
hz=$(getconf CLK_TCK)
start_ticks=$(cpu_ticks)
start_time=$(date +%s.%N)
sleep "$seconds"
end_ticks=$(cpu_ticks)
end_time=$(date +%s.%N)

python3 - "$start_ticks" "$end_ticks" "$start_time" "$end_time" "$hz" <<'PY'
import sys
start, end, t0, t1, hz = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
cpu = (end - start) / hz
wall = t1 - t0
print(f"idle CPU: {cpu:.2f} s of CPU time over {wall:.1f} s = {100 * cpu / wall:.2f} % of one core")
PY
