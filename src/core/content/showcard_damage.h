#pragma once

#include <QByteArray>
#include <QString>

namespace glimmercube {

/// How a device's show card fares when it is read.
enum class ShowcardHealth {
    NoShowcard, ///< no file (a directory of that name, or a link off the drive, is none either)
    Readable, ///< the show-card lookup reads it
    Damaged, ///< its bytes can be read but hold no show card: the text is broken, or has the wrong shape
    Unreadable, ///< its bytes cannot be read at all (no permission, not a regular file, too large)
};

/// The diagnosis of a device's show card.
struct ShowcardDiagnosis
{
    ShowcardHealth health = ShowcardHealth::NoShowcard;
    /// What is wrong, in words for people: for Damaged why the text holds no show card ("it is cut
    /// short at line 1, column 41", "\"order\" is a string, not a list"), for Unreadable the
    /// failure of the read; empty otherwise.
    QString reason;
    /// Where a damaged text goes wrong (see json::TextDamage); 0 when it has no one place.
    int line = 0;
    int column = 0;
    /// The show card's bytes as read (Readable and Damaged).
    QByteArray bytes;
};

/// Diagnoses the show card of the device at `devicePath`, reading it once. Damaged and Readable
/// agree with the show-card lookup, which fails on exactly the damaged ones. Never fails.
ShowcardDiagnosis diagnoseShowcard(const QString &devicePath);

/// The diagnosis of show-card bytes already read: Readable or Damaged. Never fails.
ShowcardDiagnosis diagnoseShowcardText(const QByteArray &bytes);

} // namespace glimmercube
