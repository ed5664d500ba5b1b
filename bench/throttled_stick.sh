#!/usr/bin/env bash
# Builds the release preset and times a full device on a USB stick throttled to about 1 MB/s in
# the device VM (bench/throttled_stick.cpp): the app's backup beside `cat` of every file, its
# restore beside `cp -r` + `sync`, and a save of a 900-entry order. Prints a Markdown table;
# exits 2 when a budget is missed. Takes some five minutes, most of it the two writes: under the
# emulator a write costs per file, whatever the throttle. Not part of scripts/test.sh.
# Environment: JOBS (build parallelism, default 2); CPUS (a taskset list such as 0,1, to run the
# guest on as many cores as a small machine has).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release -DGLIMMERCUBE_BUILD_BENCH=ON >&2
cmake --build --preset release --target throttled_stick --parallel "${JOBS:-2}" >&2
if [ -n "${CPUS:-}" ]; then
    exec taskset -c "$CPUS" build/release/bench/throttled_stick
fi
exec build/release/bench/throttled_stick
