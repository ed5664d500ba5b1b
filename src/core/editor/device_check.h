#pragma once

#include "core/discovery/device_identity.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace glimmercube {

/// What an editor knows of the device it opened, for the check its writes make just before they
/// write: a device swapped for another at the same path between two polls of the watcher is
/// otherwise unseen.
struct OpenedDevice
{
    QString root;
    /// As read when the editor loaded; unknown where no identity could be read (a simulated
    /// drive, a directory opened directly), and then nothing is checked.
    DeviceIdentity identity;
    /// The show card's bytes as the editor loaded them (or last wrote them); none when it could
    /// not be read.
    std::optional<QByteArray> showcard;
};

/// Whether a write that cannot tell two devices apart by their identities compares the show
/// card's bytes here, or leaves that to the writer (a save compares them itself and asks the
/// user when they differ).
enum class ShowcardCompare { Here, ByWriter };

/// Whether the device at `opened.root`, whose identity reads `now` at this moment, may take a
/// write meant for the device opened: an empty string when it may, else the refusal the user is
/// told. A known identity that differs refuses; where the identities cannot tell (no drive serial,
/// a volume serial that cubes imaged at the factory share, nothing readable now), a show card
/// whose bytes differ from those loaded refuses (with ShowcardCompare::Here). Never fails.
QString sameDeviceRefusal(const OpenedDevice &opened, const DeviceIdentity &now,
                          ShowcardCompare compare);

} // namespace glimmercube
