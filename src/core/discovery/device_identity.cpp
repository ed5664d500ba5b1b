/*
 * Reads, prints and compares the two parts that tell one volume from another, and decides from
 * them what now stands at a drive root. Each part is compared on its own with three outcomes, so
 * an empty part never counts as a match or a mismatch. compareIdentities joins the two outcomes,
 * and deviceAtRoot adds whether the root is a folder and whether anything is still mounted there.
 * Nothing here keeps state between calls.
 */
#include "core/discovery/device_identity.h"

#include <QFileInfo>
#include <QStringList>

namespace glimmercube {

namespace {

const QString volumeIdKey = QStringLiteral("volumeId");
const QString driveSerialKey = QStringLiteral("driveSerial");

enum class PartMatch { Equal, Differs, Unknown };

// For example "1234-abcd" against "1234-ABCD" is Equal, while "" against "" is Unknown, not Equal.
PartMatch comparePart(const QString &opened, const QString &now)
{
    if (opened.isEmpty() || now.isEmpty())
        return PartMatch::Unknown;
    return opened.compare(now, Qt::CaseInsensitive) == 0 ? PartMatch::Equal : PartMatch::Differs;
}

} // namespace

QVariantMap DeviceIdentity::toVariantMap() const
{
    return {{volumeIdKey, volumeId}, {driveSerialKey, driveSerial}};
}

DeviceIdentity DeviceIdentity::fromVariantMap(const QVariantMap &map)
{
    return {map.value(volumeIdKey).toString(), map.value(driveSerialKey).toString()};
}

QString DeviceIdentity::toString() const
{
    QStringList parts;
    if (!volumeId.isEmpty())
        parts.append(QStringLiteral("volume ") + volumeId);
    if (!driveSerial.isEmpty())
        parts.append(QStringLiteral("drive serial ") + driveSerial);
    return parts.isEmpty() ? QStringLiteral("unknown") : parts.join(QStringLiteral(", "));
}

IdentityMatch compareIdentities(const DeviceIdentity &opened, const DeviceIdentity &now)
{
    const PartMatch volume = comparePart(opened.volumeId, now.volumeId);
    const PartMatch drive = comparePart(opened.driveSerial, now.driveSerial);
    // A known mismatch has to be looked for first: equal volumes with drive serials "01" and "02"
    // are Different, however well the volumes agree.
    if (volume == PartMatch::Differs || drive == PartMatch::Differs)
        return IdentityMatch::Different;
    if (volume == PartMatch::Equal && drive == PartMatch::Equal)
        return IdentityMatch::Same;
    return IdentityMatch::CannotTell;
}

DeviceAtRoot deviceAtRoot(const QString &root, const DeviceIdentity &opened,
                          const DeviceIdentity &now, bool listed)
{
    // An unmounted volume leaves its mount folder behind, or none: either way, nothing of the
    // device is there, and only what the system knows of the mount tells.
    if (!QFileInfo(root).isDir() || (opened.isKnown() ? !now.isKnown() : !listed))
        return DeviceAtRoot::Away;
    // CannotTell counts as Opened, so a device without a drive serial is not taken for another
    // one.
    return compareIdentities(opened, now) == IdentityMatch::Different ? DeviceAtRoot::Other
                                                                      : DeviceAtRoot::Opened;
}

} // namespace glimmercube
