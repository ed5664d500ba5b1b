#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format makes of it. The version is
# pinned: formatting rules change between releases, and scripts/bootstrap.sh installs this one.
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=clang-format-14
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if ! "$clang_format" --dry-run --Werror "${sources[@]}"; then
    echo "lint_cpp.sh: run $clang_format -i on the files above" >&2
    exit 1
fi
echo "lint_cpp.sh: ${#sources[@]} C++ files are formatted" >&2
