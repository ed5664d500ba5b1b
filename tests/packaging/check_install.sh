#!/usr/bin/env bash
# Runs the real install of a build tree into a scratch prefix and checks that a desktop
# environment would find everything it needs there: both executables, a valid menu entry whose
# Exec and Icon resolve inside the prefix, valid metainfo that launches that entry, icons of the
# sizes their folder names promise, and the command line's man page and bash completion.
#
# usage: check_install.sh BUILD_DIR GUI_EXECUTABLE APP_ID SIZE...
# Exits 77 (skipped) when the GUI executable is not part of this build.
set -euo pipefail

build_dir=$1
gui_executable=$2
app_id=$3
shift 3
sizes=("$@")

if [ -z "$gui_executable" ]; then
    echo "SKIP: this build has no GUI executable"
    exit 77
fi
if [ ! -x "$gui_executable" ]; then
    echo "SKIP: $gui_executable has not been built"
    exit 77
fi

staging=$(mktemp -d -t glimmercube-install.XXXXXX)
trap 'rm -rf "$staging"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! cmake --install "$build_dir" --prefix "$staging" >"$staging.log" 2>&1; then
    cat "$staging.log"
    rm -f "$staging.log"
    echo "FAIL: cmake --install did not succeed"
    exit 1
fi
rm -f "$staging.log"

for program in glimmercube glimmercube-cli; do
    [ -x "$staging/bin/$program" ] || fail "bin/$program is missing or not executable"
done

desktop="$staging/share/applications/$app_id.desktop"
metainfo="$staging/share/metainfo/$app_id.metainfo.xml"

# Reads KEY= from the [Desktop Entry] group only.
desktop_value() {
    awk -F= -v key="$1" '
        /^\[/ { inside = ($0 == "[Desktop Entry]") }
        inside && $1 == key { sub(/^[^=]*=/, ""); print; exit }' "$desktop"
}

if [ -f "$desktop" ]; then
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $app_id.desktop"
    fi
    exec_program=$(desktop_value Exec | awk '{ print $1 }')
    if [ -z "$exec_program" ] || [ ! -x "$staging/bin/$exec_program" ]; then
        fail "Exec=$exec_program does not name an installed program"
    fi
    icon_name=$(desktop_value Icon)
    [ "$icon_name" = "$app_id" ] || fail "Icon=$icon_name is not the installed icon name $app_id"
else
    fail "share/applications/$app_id.desktop is missing"
fi

if [ -f "$metainfo" ]; then
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $app_id.metainfo.xml"
    elif command -v xmllint >/dev/null; then
        xmllint --noout "$metainfo" || fail "$app_id.metainfo.xml is not well-formed XML"
    fi
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $app_id.desktop"
    grep -q '@[A-Z_]*@' "$metainfo" && fail "the metainfo still holds unreplaced @VARIABLES@"
else
    fail "share/metainfo/$app_id.metainfo.xml is missing"
fi

# The command line's manual page and bash completion, where man and bash-completion look.
man_page="$staging/share/man/man1/glimmercube-cli.1"
completion="$staging/share/bash-completion/completions/glimmercube-cli"
if [ -f "$man_page" ]; then
    if command -v man >/dev/null; then
        MANWIDTH=80 MANPAGER=cat man -l "$man_page" 2>&1 | grep -q '^EXIT STATUS' ||
            fail "man cannot render glimmercube-cli.1"
    fi
else
    fail "share/man/man1/glimmercube-cli.1 is missing"
fi
if [ -f "$completion" ]; then
    loader=/usr/share/bash-completion/bash_completion
    if [ -f "$loader" ]; then
        # bash-completion finds a command's script by name below XDG_DATA_DIRS on first use.
        XDG_DATA_DIRS="$staging/share" bash --norc --noprofile -c \
            "source $loader; __load_completion glimmercube-cli; complete -p glimmercube-cli" \
            2>/dev/null | grep -q '_glimmercube_cli' ||
            fail "bash-completion does not load the installed glimmercube-cli completion"
    fi
else
    fail "share/bash-completion/completions/glimmercube-cli is missing"
fi

# Width and height sit big-endian at bytes 16..23 of a PNG, right after the IHDR tag.
png_size() {
    local header
    header=$(od -An -tx1 -j12 -N12 "$1" | tr -d ' \n')
    [ "${header:0:8}" = "49484452" ] || return 1
    echo "$((16#${header:8:8}))x$((16#${header:16:8}))"
}

for size in "${sizes[@]}"; do
    icon="$staging/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    if [ ! -f "$icon" ]; then
        fail "icon ${size}x${size}/apps/$app_id.png is missing"
        continue
    fi
    actual=$(png_size "$icon") || { fail "icon ${size}x${size} is not a PNG"; continue; }
    [ "$actual" = "${size}x${size}" ] || fail "icon in ${size}x${size} is $actual"
done

if [ "$failures" -ne 0 ]; then
    echo "installed files:"
    (cd "$staging" && find . -type f | sort)
    exit 1
fi
echo "install into a scratch prefix holds every expected file"
