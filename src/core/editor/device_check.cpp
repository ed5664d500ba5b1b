/*
 * Decides whether a write may go ahead by comparing the identity taken at opening with the present
 * one. The show card is read only when the identities cannot settle it and the caller wants the
 * comparison made here. Each refusal is logged with its reason.
 */
#include "core/editor/device_check.h"

#include "core/content/showcard.h"
#include "core/files/json_file.h"
#include "core/support/device_messages.h"
#include "core/support/logger.h"

#include <exception>

namespace glimmercube {

namespace {

/// Whether the show card at `root` no longer holds `loaded`; a show card that cannot be read
/// counts as changed.
bool showcardChanged(const QString &root, const std::optional<QByteArray> &loaded)
{
    try {
        const QByteArray now = json::readBytes(showcardPath(root));
        return !loaded || now != *loaded;
    } catch (const std::exception &) {
        // A card unreadable now is a change only if it was readable at loading; unreadable both
        // times counts as unchanged.
        return loaded.has_value();
    }
}

} // namespace

QString sameDeviceRefusal(const OpenedDevice &opened, const DeviceIdentity &now,
                          ShowcardCompare compare)
{
    if (!opened.identity.isKnown())
        return {};
    switch (compareIdentities(opened.identity, now)) {
    case IdentityMatch::Same:
        return {};
    case IdentityMatch::Different:
        logInfo(QStringLiteral("Write to %1 refused: opened %2, now %3")
                    .arg(opened.root, opened.identity.toString(), now.toString()));
        return DeviceMessages::differentDeviceNotWritten();
    case IdentityMatch::CannotTell:
        break;
    }
    // ByWriter is tested first, so that mode does not read the card here.
    if (compare == ShowcardCompare::ByWriter || !showcardChanged(opened.root, opened.showcard))
        return {};
    logInfo(QStringLiteral("Write to %1 refused: identity %2 cannot tell, show card changed")
                .arg(opened.root, now.toString()));
    return DeviceMessages::maybeDifferentDeviceNotWritten();
}

} // namespace glimmercube
