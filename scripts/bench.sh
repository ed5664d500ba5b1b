#!/usr/bin/env bash
# Builds the benchmarks in release mode, runs them and prints a Markdown table: per device size,
# each benchmark's time, its cost relative to the floor (reading every file once) and the files
# it read, followed by the budget check. Extra arguments go to the benchmark program, e.g.
#   scripts/bench.sh --benchmark_filter=files:1000
# Environment: JOBS (build parallelism, default 2), REPETITIONS (default 5; the median is shown).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
cmake --preset release -DGLIMMERCUBE_BUILD_BENCH=ON >&2
cmake --build --preset release --target bench_device --parallel "${JOBS:-2}" >&2

out="$build/bench/bench_device.json"
"$build/bench/bench_device" \
    --benchmark_repetitions="${REPETITIONS:-5}" \
    --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.2 \
    --benchmark_context=build_type=Release \
    --benchmark_out="$out" --benchmark_out_format=json \
    "$@" >&2

echo
python3 bench/bench_table.py "$out"
