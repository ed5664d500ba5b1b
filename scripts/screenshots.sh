#!/usr/bin/env bash
# Pictures of every screen and dialog the QML suites photograph, and their comparison:
#   scripts/screenshots.sh take DIR [BUILD_DIR]   saves <state>.png for each state into DIR
#   scripts/screenshots.sh compare BEFORE AFTER   fails unless both sets hold the same pictures,
#                                                 equal pixel for pixel
# Take one set before a change that must not change what users see and one after, on the same
# machine, and compare them. The suites run one at a time under Xvfb, each in a fresh temporary
# folder of the same path in every run, so the device paths on screen are the same from run to
# run. Text is drawn from glyph bitmaps (QML_DISABLE_DISTANCEFIELD): distance-field glyphs are
# sampled from a shared atlas, and where a glyph lands in it depends on what was drawn before, so
# their edges differ by a shade from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: $0 take DIR [BUILD_DIR] | compare BEFORE AFTER" >&2
    exit 2
}

take() {
    local out build work suite name failed=0
    out=$(realpath -m "$1")
    build=${2:-build/debug}
    # One fixed place, so that each run draws the same paths; one run at a time.
    work=/tmp/glimmercube-screens
    exec 9>"$work.lock"
    flock -n 9 || { echo "screenshots.sh: another run holds $work.lock" >&2; exit 1; }
    rm -rf "$work" "$out"
    mkdir -p "$work" "$out/moving"
    for suite in tests/qml/tst_*.qml; do
        grep -q 'shoot(' "$suite" || continue
        name=$(basename "$suite" .qml)
        name=qml_${name#tst_}
        mkdir -p "$work/$name"
        if ! TMPDIR="$work/$name" GLIMMERCUBE_SCREENSHOT_DIR="$out" QML_DISABLE_DISTANCEFIELD=1 \
            ctest --test-dir "$build" -R "^${name}\$" --output-on-failure >&2; then
            failed=1
        fi
        rm -rf "${work:?}/$name"
    done
    rm -rf "$work"
    echo "screenshots.sh: $(find "$out" -maxdepth 1 -name '*.png' | wc -l) pictures in $out," \
        "$(find "$out/moving" -name '*.png' | wc -l) of passing states in $out/moving" >&2
    return "$failed"
}

compare_sets() {
    local before=$1 after=$2 file name pixels different=0 count=0
    for file in "$before"/*.png; do
        name=$(basename "$file")
        count=$((count + 1))
        if [ ! -f "$after/$name" ]; then
            echo "missing after: $name"
            different=1
            continue
        fi
        # AE: the number of pixels that differ at all; compare exits 1 when the images differ.
        pixels=$(compare -metric AE "$file" "$after/$name" null: 2>&1 || true)
        if [ "$pixels" != 0 ]; then
            echo "differs: $name ($pixels pixels)"
            different=1
        fi
    done
    for file in "$after"/*.png; do
        [ -f "$before/$(basename "$file")" ] || { echo "new after: $(basename "$file")"; different=1; }
    done
    echo "screenshots.sh: $count pictures compared, $([ $different = 0 ] && echo 'all identical' || echo 'some differ')" >&2
    return "$different"
}

case ${1:-} in
take)
    [ $# -ge 2 ] || usage
    export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
    if [ -z "${DISPLAY:-}" ]; then
        exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$@"
    fi
    take "${@:2}"
    ;;
compare)
    [ $# -eq 3 ] || usage
    compare_sets "$2" "$3"
    ;;
*) usage ;;
esac
