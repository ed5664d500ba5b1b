#!/usr/bin/env bash
# Runs a time-boxed libFuzzer campaign on one target. Usage: scripts/fuzz.sh TARGET SECONDS
# TARGET is one of showcard_reader, scene_reader, written_form. New inputs go to
# build/fuzz/corpus/TARGET (the seed corpus in fuzz/corpus is only read); crashes go to
# build/fuzz/artifacts/TARGET-*.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
    echo "usage: $0 TARGET SECONDS" >&2
    exit 2
fi
target=$1
seconds=$2
if [ ! -d "fuzz/corpus/$target" ]; then
    echo "fuzz.sh: unknown target '$target' (have: $(ls fuzz/corpus | tr '\n' ' '))" >&2
    exit 2
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "fuzz_$target" -j2

work=build/fuzz/corpus/$target
mkdir -p "$work" build/fuzz/artifacts
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
exec nice -n 10 "build/fuzz/fuzz/fuzz_$target" \
    -max_total_time="$seconds" -print_final_stats=1 -max_len=65536 -timeout=10 \
    -artifact_prefix="build/fuzz/artifacts/$target-" \
    "$work" "fuzz/corpus/$target"
