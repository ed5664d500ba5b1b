#pragma once

// What the device VM boots: Debian's kernel package as installed on this machine (its image in
// /boot, its modules in /lib/modules/<version>), never the kernel the machine itself runs, which
// may have no modules and no FAT driver at all; and a small initramfs built from those modules.

#include <QString>

namespace glimmercube::testing {

struct GuestKernel
{
    QString version; ///< such as 6.1.0-61-amd64
    QString image; ///< /boot/vmlinuz-<version>
    /// Why no kernel can be booted (nothing installed, modules missing); empty when one can.
    QString missing;
};

/// The newest kernel in /boot whose modules are installed beside it. Never fails: `missing`
/// says what is not there.
GuestKernel findGuestKernel();

/// Writes the initramfs to `path`: static busybox, the guest's init of tests/device_vm/guest
/// and the modules that mount the host's root over 9p (virtio_pci, 9pnet_virtio, 9p, overlay,
/// and what they depend on). Returns why it could not, or an empty string.
QString writeInitramfs(const GuestKernel &kernel, const QString &path);

/// What the device VM needs that this machine lacks, as one line naming the package that
/// brings it (scripts/bootstrap.sh installs them all); empty when nothing is missing.
QString deviceVmMissing();

} // namespace glimmercube::testing
