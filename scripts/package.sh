#!/usr/bin/env bash
# Builds the release preset and packs a relocatable Linux tarball:
#   build/package/glimmercube-<version>-linux-<arch>.tar.gz
# It holds both executables, the Qt libraries, plugins and QML modules they load, a qt.conf, the
# command line's man page and bash completion (under share/), and two launchers (glimmercube,
# glimmercube-cli) that run the programs against that bundled Qt from wherever the tarball was
# unpacked.
#
# GLIMMERCUBE_PACKAGE_BUILD_DIR=<dir> packs an already built tree instead of building the
# release preset.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -n "${GLIMMERCUBE_PACKAGE_BUILD_DIR:-}" ]; then
    build_dir=$GLIMMERCUBE_PACKAGE_BUILD_DIR
else
    scripts/bootstrap.sh
    scripts/build.sh release
    build_dir=build/release
fi

die() {
    echo "package: $*" >&2
    exit 1
}

[ -f "$build_dir/CMakeCache.txt" ] || die "$build_dir is not a configured build directory"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
[ -n "$version" ] || die "no project version in $build_dir/CMakeCache.txt"

qtpaths=${QTPATHS:-$(command -v qtpaths6 || command -v qtpaths || echo /usr/lib/qt6/bin/qtpaths6)}
[ -x "$qtpaths" ] || die "qtpaths not found; set QTPATHS"
qt_plugins=$("$qtpaths" --query QT_INSTALL_PLUGINS)
qt_qml=$("$qtpaths" --query QT_INSTALL_QML)
qt_libexec=$("$qtpaths" --query QT_INSTALL_LIBEXECS)

name=glimmercube-$version-linux-$(uname -m)
out=$PWD/build/package
stage=$out/$name
rm -rf "$stage" "$out/$name.tar.gz"
mkdir -p "$out"

cmake --install "$build_dir" --prefix "$stage" --strip >/dev/null
for program in glimmercube glimmercube-cli; do
    [ -x "$stage/bin/$program" ] || die "the install did not produce bin/$program"
done
for file in share/man/man1/glimmercube-cli.1 share/bash-completion/completions/glimmercube-cli; do
    [ -f "$stage/$file" ] || die "the install did not produce $file"
done

# Plugins: the X11 platform with its GL integrations (Qt Quick draws through GL), the image
# formats and the input methods a desktop user may rely on.
for group in platforms xcbglintegrations imageformats platforminputcontexts; do
    mkdir -p "$stage/plugins/$group"
done
cp -L "$qt_plugins/platforms/libqxcb.so" "$stage/plugins/platforms/"
for group in xcbglintegrations imageformats platforminputcontexts; do
    if compgen -G "$qt_plugins/$group/*.so" >/dev/null; then
        cp -L "$qt_plugins/$group/"*.so "$stage/plugins/$group/"
    fi
done

# QML modules. A module directory's own files are copied alone where its subdirectories hold
# other modules (styles the app never selects); self-contained modules are copied whole.
copy_module_files() {
    [ -d "$qt_qml/$1" ] || return 0
    mkdir -p "$stage/qml/$1"
    find "$qt_qml/$1" -maxdepth 1 -type f -exec cp -L {} "$stage/qml/$1/" \;
}
copy_module_tree() {
    [ -d "$qt_qml/$1" ] || return 0
    mkdir -p "$stage/qml/$(dirname "$1")"
    cp -rL "$qt_qml/$1" "$stage/qml/$(dirname "$1")/"
}
uses_import() {
    grep -rqsE "^[[:space:]]*import[[:space:]]+$1([[:space:]]|$)" src/qml
}

copy_module_files QtQml
copy_module_files QtQuick
copy_module_files QtQuick/Controls
for module in QtQml/WorkerScript QtQml/Models QtQuick/Controls/Basic QtQuick/Controls/Material \
    QtQuick/Controls/impl QtQuick/Layouts QtQuick/Templates QtQuick/Window; do
    copy_module_tree "$module"
done
uses_import 'QtQuick\.Dialogs' && copy_module_tree QtQuick/Dialogs
uses_import 'QtQuick\.Shapes' && copy_module_tree QtQuick/Shapes
uses_import 'Qt\.labs\.platform' && copy_module_tree Qt/labs/platform

# Whatever else the screens import, as Qt's own scanner resolves it.
scanner=$qt_libexec/qmlimportscanner
if [ -x "$scanner" ] && [ -d src/qml ]; then
    "$scanner" -rootPath src/qml -importPath "$qt_qml" 2>/dev/null |
        sed -n 's/^[[:space:]]*"path": "\(.*\)",\{0,1\}$/\1/p' |
        while read -r path; do
            case "$path" in
            "$qt_qml"/*) copy_module_files "${path#"$qt_qml"/}" ;;
            esac
        done
fi

# Libraries: every Qt library any bundled binary or plugin links, plus the few libraries Qt
# brings along that other distributions lack or ship in another version, and the zip library of
# backups (libzip.so.4), which many distributions ship in another version or not at all. The C/C++ runtime,
# X11/xcb, GL and font libraries belong to the target system and are left out.
bundled_library() {
    case "$1" in
    libQt6*.so* | libicu*.so* | libdouble-conversion.so* | libpcre2-16.so* | libmd4c.so* | libb2.so* | libzip.so*) return 0 ;;
    *) return 1 ;;
    esac
}
mkdir -p "$stage/lib"
mapfile -t elves < <(find "$stage/bin" "$stage/plugins" "$stage/qml" -type f \( -name '*.so' -o -perm -u+x \))
for elf in "${elves[@]}"; do
    head -c4 "$elf" | grep -q 'ELF' || continue
    while read -r soname arrow path _; do
        [ "$arrow" = "=>" ] || continue
        [ "$path" != "not" ] || die "$(basename "$elf") needs $soname, which is not installed"
        if bundled_library "$soname" && [ ! -e "$stage/lib/$soname" ]; then
            cp -L "$path" "$stage/lib/$soname"
        fi
    done < <(env -u LD_LIBRARY_PATH ldd "$elf")
done

cat >"$stage/bin/qt.conf" <<'CONF'
[Paths]
Prefix = ..
Libraries = lib
Plugins = plugins
QmlImports = qml
CONF

for program in glimmercube glimmercube-cli; do
    cat >"$stage/$program" <<LAUNCHER
#!/bin/sh
# Runs $program against the Qt runtime shipped beside this script, wherever it was unpacked.
here=\$(dirname "\$(readlink -f "\$0")")
LD_LIBRARY_PATH="\$here/lib\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}"
QT_PLUGIN_PATH="\$here/plugins"
QML_IMPORT_PATH="\$here/qml"
export LD_LIBRARY_PATH QT_PLUGIN_PATH QML_IMPORT_PATH
exec "\$here/bin/$program" "\$@"
LAUNCHER
    chmod +x "$stage/$program"
done

# Every Qt library, and the zip library, that a bundled binary loads must come from the bundle,
# never from the system.
for elf in "${elves[@]}"; do
    head -c4 "$elf" | grep -q 'ELF' || continue
    leaks=$(LD_LIBRARY_PATH="$stage/lib" ldd "$elf" |
        awk -v dir="$stage/lib/" '$1 ~ /^(libQt6|libzip\.so)/ && index($3, dir) != 1 { print $1 " => " $3 }')
    [ -z "$leaks" ] || die "$(basename "$elf") would load Qt or libzip from outside the bundle: $leaks"
done

tar -C "$out" -czf "$out/$name.tar.gz" "$name"
echo "$out/$name.tar.gz"
