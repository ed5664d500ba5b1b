#pragma once

#include <QString>
#include <QStringList>

namespace glimmercube {

/// Maps each display name of `workingOrder` back to a scene file (the first in listing order
/// whose "name" equals it, or, for a file without a usable object or with a non-string "name",
/// whose identifier equals it) and writes the show card with the files' identifiers; a name that
/// matches no file is written cut at its first "." when it ends in ".json", else unchanged.
/// Reads each scene file at most once, keeps the show card's other members, and returns the
/// order written. Throws Failure ("showcard.json not found", "Scenes directory not found",
/// a read, parse or write failure); nothing is written then.
QStringList updateShowcardOrder(const QString &devicePath, const QStringList &workingOrder);

} // namespace glimmercube
