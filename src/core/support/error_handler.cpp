/*
 * Turns raw failure text into wording for the screen, in two independent ways. One looks for known
 * phrases in a fixed table and replaces the whole text with the matching message; the other keeps
 * the words and only shapes them into a sentence.
 */
#include "core/support/error_handler.h"

#include <QLatin1StringView>

#include <array>
#include <utility>

namespace glimmercube {

QString ErrorHandler::getErrorMessage(const QString &errorText)
{
    // Checked in this order: an error that mentions both "timeout" and "not found" is
    // reported as a missing file.
    static const std::array<std::pair<QLatin1StringView, QLatin1StringView>, 9> table = {{
        {QLatin1StringView("permission denied"),
         QLatin1StringView("Permission denied. Please check file access permissions.")},
        {QLatin1StringView("access denied"),
         QLatin1StringView("Permission denied. Please check file access permissions.")},
        {QLatin1StringView("not found"), QLatin1StringView("File or directory not found.")},
        {QLatin1StringView("no such file"), QLatin1StringView("File or directory not found.")},
        {QLatin1StringView("network"),
         QLatin1StringView("Network error. Please check your connection.")},
        {QLatin1StringView("connection"),
         QLatin1StringView("Network error. Please check your connection.")},
        {QLatin1StringView("timeout"), QLatin1StringView("Operation timed out. Please try again.")},
        {QLatin1StringView("disk full"), QLatin1StringView("Insufficient disk space.")},
        {QLatin1StringView("no space"), QLatin1StringView("Insufficient disk space.")},
    }};
    // The patterns are compared with this lowered copy, so a new table entry must be in lower case
    // or it can never match. The fallback below uses the original text, with its case intact.
    const QString lowered = errorText.toLower();
    for (const auto &[pattern, message] : table) {
        if (lowered.contains(pattern))
            return message;
    }
    return QStringLiteral("An error occurred: ") + errorText;
}

QString ErrorHandler::asSentence(const QString &reason)
{
    // Must come first: at(0) needs at least one character.
    if (reason.isEmpty())
        return reason;
    QString text = reason.at(0).toUpper() + reason.mid(1);
    // A reason that already ends in a full stop does not get a second one.
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

} // namespace glimmercube
