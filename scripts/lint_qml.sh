#!/usr/bin/env bash
# Runs qmllint over every screen (src/qml and its folders) and fails on any warning, keeps the
# screens' colours, type sizes and spacing in the theme, and keeps the QML suites off a wait that
# is unsafe with the threaded render loop. qmllint reads the types of
# our C++ module from a build, so it takes the build directory (default build/debug).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build/debug}
qmllint=$(command -v qmllint || echo /usr/lib/qt6/bin/qmllint)

mapfile -t screens < <(find src/qml -name '*.qml' | sort)
status=0
output=$("$qmllint" -I "$build_dir/qml" "${screens[@]}" 2>&1) || status=$?
if [ "$status" -ne 0 ] || grep -q '^Warning' <<<"$output"; then
    echo "$output" >&2
    echo "lint_qml.sh: qmllint found problems in src/qml" >&2
    exit 1
fi
echo "lint_qml.sh: ${#screens[@]} QML files pass qmllint" >&2

# Colours come from the Theme object by what they are for; a screen names none of its own.
literal_colour='"#[0-9A-Fa-f]{3,8}"|Qt\.(rgba|hsla|hsva|lighter|darker|tint)\(|"(white|black|transparent|red|green|blue|grey|gray|orange|yellow|purple)"|([cC]olor|foreground|background|accent) *: *"'
if grep -rnE --include='*.qml' "$literal_colour" src/qml >&2; then
    echo "lint_qml.sh: take these colours from Theme (src/app/common/theme.h)" >&2
    exit 1
fi

# So do type sizes and spacing: a font's pixel size, a spacing, a margin or a padding (of any side,
# grouped or not, or a property of that name) holds no number of its own. None (0) is allowed, and
# so is a division by a number: a share of a size, such as centring by halving.
literal_sizes=$(find src/qml -name '*.qml' -print0 | sort -z | xargs -0 perl -ne '
    LINE: while (/(?:^|[{;])\s*(?:(?:readonly\s+)?property\s+\w+\s+)?(?:\w+\.)*
            (pixelSize|spacing|margins|\w*Margin|padding|\w*Padding)\s*:([^;}]*)/gx) {
        (my $value = $2) =~ s{/\s*[\d.]+}{}g;
        while ($value =~ /(?<![\w.])(\d+(?:\.\d+)?)(?![\w.])/g) {
            if ($1 != 0) { print "$ARGV:$.: $_"; last LINE; }
        }
    }
    close ARGV if eof;')
if [ -n "$literal_sizes" ]; then
    echo "$literal_sizes" >&2
    echo "lint_qml.sh: take these sizes from Theme (src/app/common/theme.h)" >&2
    exit 1
fi

# TestCase.waitForRendering leaves a spy that the render thread can call after it is gone; the
# suites wait for frames with Frames.waitForFrame instead.
if grep -rn --include='*.qml' 'waitForRendering(' tests/qml >&2; then
    echo "lint_qml.sh: use Frames.waitForFrame instead of waitForRendering in the QML suites" >&2
    exit 1
fi
