#!/usr/bin/env bash
# Compiles every C++ source of the core, the command line and the app (src/main.cpp included)
# for Windows, in syntax-only mode, with Debian's MinGW-w64 cross compiler against Debian's Qt 6
# headers and a folder holding only the nlohmann and libzip headers. The files, include folders and
# definitions come from CMake's compile_commands.json of a configured build (default
# build/debug), so the check follows the real build: it reaches every `#ifdef Q_OS_WIN` branch
# that the Linux build skips. Fails, with the compiler's messages, on any error; proves nothing
# about linking or running. Usage: scripts/check_windows.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build/debug}
compiler=x86_64-w64-mingw32-g++-posix
jobs=${JOBS:-2}

if ! command -v "$compiler" >/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
    echo "check_windows: installing g++-mingw-w64-x86-64-posix" >&2
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        g++-mingw-w64-x86-64-posix >&2
fi
if [ ! -f "$build_dir/compile_commands.json" ]; then
    echo "check_windows: $build_dir/compile_commands.json missing; run scripts/build.sh debug first" >&2
    exit 1
fi

# Only the nlohmann and libzip headers: /usr/include itself holds the Linux C library, which must
# not shadow MinGW's. libzip's configuration header names only standard C types.
json_dir=$(mktemp -d)
trap 'rm -rf "$json_dir"' EXIT
ln -s /usr/include/nlohmann "$json_dir/nlohmann"
for header in zip.h zipconf.h; do
    [ -f "/usr/include/$header" ] || { echo "check_windows: /usr/include/$header missing; install libzip-dev" >&2; exit 1; }
    ln -s "/usr/include/$header" "$json_dir/$header"
done

python3 - "$PWD" "$build_dir/compile_commands.json" "$compiler" "$json_dir" "$jobs" <<'PY'
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

source_dir, database, compiler, json_dir, jobs = sys.argv[1:6]
src = os.path.join(source_dir, "src")
wanted = [os.path.join(src, part) + os.sep for part in ("core", "cli", "app")]
main_cpp = os.path.join(src, "main.cpp")

def flags_of(command, directory):
    """The definitions and include folders of one compile command, in their order."""
    words = shlex.split(command)
    flags = []
    i = 0
    while i < len(words):
        word = words[i]
        for option in ("-D", "-I", "-isystem"):
            if word == option and i + 1 < len(words):
                value = words[i + 1]
                i += 1
            elif word.startswith(option) and word != option and option != "-isystem":
                value = word[len(option):]
            else:
                continue
            if option != "-D":
                value = os.path.normpath(os.path.join(directory, value))
                # The Linux mkspec describes the Linux platform; Windows has its own.
                value = value.replace(os.sep + "linux-g++", os.sep + "win32-g++")
            flags += [option, value]
            break
        i += 1
    return flags

with open(database) as handle:
    entries = json.load(handle)
sources = {}
for entry in entries:
    path = os.path.normpath(entry["file"])
    if not path.endswith(".cpp"):
        continue
    if path == main_cpp or any(path.startswith(prefix) for prefix in wanted):
        command = entry.get("command") or shlex.join(entry["arguments"])
        sources.setdefault(path, flags_of(command, entry["directory"]))
if not sources:
    sys.exit("check_windows: no sources of src/ in " + database)

def check(path):
    command = [compiler, "-std=c++20", "-fsyntax-only", *sources[path], "-isystem", json_dir, path]
    result = subprocess.run(command, capture_output=True, text=True)
    return path, result.returncode, result.stderr

failed = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=int(jobs)) as pool:
    for path, status, errors in pool.map(check, sorted(sources)):
        if status != 0:
            failed += 1
            print("check_windows: " + os.path.relpath(path, source_dir) + " does not compile for Windows:",
                  file=sys.stderr)
            print(errors, file=sys.stderr)
print("check_windows: %d of %d files compile for Windows (%s -std=c++20 -fsyntax-only)"
      % (len(sources) - failed, len(sources), compiler))
sys.exit(1 if failed else 0)
PY
