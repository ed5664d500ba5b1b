#!/usr/bin/env bash
# Builds the app and starts it on a fresh copy of the demo device, so the repository is never
# written. Extra arguments are passed to the app.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
scripts/build.sh debug

workdir=$(mktemp -d -t glimmercube-demo.XXXXXX)
trap 'rm -rf "$workdir"' EXIT
device="$workdir/GLIMMERCUBE"
cp -r assets/demo-device "$device"
echo "Demo device: $device" >&2

export GLIMMERCUBE_SIMULATED_DRIVES="$device"
if [ -x build/debug/bin/glimmercube ]; then
    build/debug/bin/glimmercube "$@"
else
    build/debug/bin/glimmercube-cli devices "$@"
fi
