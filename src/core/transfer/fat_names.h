#pragma once

#include "core/files/json_file.h"

#include <QString>

namespace glimmercube {

/// The longest file name the writer can be given on the device: FAT holds 255 UTF-16 code units
/// in a long name, and the guarded writer's temporary file adds to the target's name.
inline constexpr qsizetype maxDeviceFileNameLength = 255 - json::temporarySuffixLength;

/// `name` changed into one that the device's FAT can hold: each of <>:"/\|?* and each control
/// character becomes "_", trailing dots and blanks go, a reserved device name (CON, PRN, AUX,
/// NUL, COM0-9, LPT0-9, also with an extension or another case) gets "_" after its stem, and a
/// name longer than `maxDeviceFileNameLength` is shortened before its last extension, and a
/// name the guarded writer gives its temporary files (in any case) gets "_" for the "~" of its
/// mark, so that no sweep takes it for one. A name with nothing left becomes "scene". A name FAT
/// can hold that is no temporary's comes back unchanged. Never fails.
QString fatSafeFileName(const QString &name);

/// Whether FAT takes `a` and `b` for the same file: it ignores case. Never fails.
bool sameNameOnFat(const QString &a, const QString &b);

/// The key under which FAT finds `name`: equal keys are one file. Never fails.
QString fatNameKey(const QString &name);

/// The `number`-th free form of `name`: " (number)" before the first "." (after the name when it
/// has none), so the identifier changes too ("fire.night.json" gives "fire (2).night.json"),
/// shortened like `fatSafeFileName` when it would grow too long. Never fails.
QString numberedFileName(const QString &name, int number);

} // namespace glimmercube
