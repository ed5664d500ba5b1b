#!/bin/bash
# The guest's init once it runs on the host's root (see init): the services a desktop has for
# removable disks (udev, the system bus, polkitd, udisksd), then the agent that runs the host's
# commands. The agent talks over the virtio-serial port gc.agent, one line a message:
#   host -> guest  "run ID MODE"  runs xchg/ID.sh (MODE "files" or "stream")
#                  "quit"         powers the guest off
#   guest -> host  "ready" | "failed WHY"         once, when the services are up or cannot be
#                  "line ID TEXT"                 a line of ID's output, in stream mode
#                  "exit ID STATUS"               when ID has ended
# A command's standard output and error land in xchg/ID.out and xchg/ID.err, where xchg is the
# host's writable share mounted at /run/gc.
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/root LANG=C.UTF-8 TERM=dumb

mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t tmpfs -o mode=755 run /run
mkdir -p /dev/pts /dev/shm /run/gc /run/dbus /run/udev
mount -t devpts devpts /dev/pts
mount -t tmpfs shm /dev/shm
# The host's /tmp shows through the overlay (a build tree may live there), and what the guest
# writes into it stays in the overlay. Only the X sockets are the guest's own: the host's would
# answer no connection from here.
mkdir -p /tmp/.X11-unix
mount -t tmpfs -o mode=1777 x11 /tmp/.X11-unix
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 xchg /run/gc

# The port the host listens on, by the name it was given.
modprobe virtio_console
port=
for name in /sys/class/virtio-ports/*/name; do
    if [ "$(cat "$name")" = gc.agent ]; then
        port=/dev/$(basename "$(dirname "$name")")
    fi
done
if [ -z "$port" ]; then
    echo "stage2: no virtio-serial port gc.agent" >&2
    exec /bin/busybox poweroff -f
fi
exec 3<>"$port"

fail() {
    echo "failed $*" >&3
    echo "stage2: $*" >&2
    exec /bin/busybox poweroff -f
}

step() { echo "stage2: $* ($(cut -d' ' -f1 /proc/uptime) s)" >&2; }
step starting udev
/lib/systemd/systemd-udevd --daemon || fail "systemd-udevd did not start"
udevadm trigger --type=subsystems --action=add
udevadm trigger --type=devices --action=add
udevadm settle --timeout=60 || fail "udev did not settle"
step starting the system bus
dbus-daemon --system --fork || fail "dbus-daemon did not start"
/usr/lib/polkit-1/polkitd --no-debug >/run/polkitd.log 2>&1 &
/usr/libexec/udisks2/udisksd >/run/udisksd.log 2>&1 &
step waiting for udisksd
# udisksd answers once it has registered on the bus and read the devices.
for _ in $(seq 600); do
    udisksctl status >/dev/null 2>&1 && break
    sleep 0.1
done
udisksctl status >/dev/null 2>&1 || fail "udisksd does not answer: $(cat /run/udisksd.log)"

run() {
    local id=$1 mode=$2 dir=/run/gc
    local status
    if [ "$mode" = stream ]; then
        bash "$dir/$id.sh" 2>"$dir/$id.err" </dev/null | while IFS= read -r line; do
            printf '%s\n' "$line" >>"$dir/$id.out"
            printf 'line %s %s\n' "$id" "$line" >&3
        done
        status=${PIPESTATUS[0]}
    else
        bash "$dir/$id.sh" >"$dir/$id.out" 2>"$dir/$id.err" </dev/null
        status=$?
    fi
    printf 'exit %s %s\n' "$id" "$status" >&3
}

step ready
echo ready >&3
while read -r verb id mode <&3; do
    case $verb in
        run) run "$id" "$mode" & ;;
        quit) break ;;
    esac
done
sync
exec /bin/busybox poweroff -f
