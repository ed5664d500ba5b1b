#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the app need. Safe to run again:
# it updates the package lists and installs only when something is missing.
set -euo pipefail

packages=(
    dosfstools mtools fusefat
    # The device VM of tests/device_vm: Debian's kernel booted under QEMU, with udisks2 and
    # polkitd (only a recommendation of udisks2) running in the guest.
    qemu-system-x86 linux-image-amd64 busybox-static udisks2 polkitd
    cmake ninja-build g++ ccache pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
    qml6-module-qtqml-workerscript qml6-module-qtquick qml6-module-qtquick-controls
    qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qtquick-window
    qml6-module-qtquick-dialogs qml6-module-qtquick-shapes qml6-module-qttest
    qml6-module-qtqml-models qml6-module-qt-labs-platform
    qml6-module-qtqml
    nlohmann-json3-dev libzip-dev libbenchmark-dev
    fonts-dejavu-core
    xvfb xauth libgl1-mesa-dri libglx-mesa0 imagemagick
    clang clang-format-14 libclang-rt-14-dev appstream desktop-file-utils libxml2-utils
    dbus libxcb1-dev g++-mingw-w64-x86-64-posix
    man-db bash-completion
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
else
    sudo=(sudo)
fi

echo "bootstrap: installing ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
