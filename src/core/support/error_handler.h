#pragma once

#include <QString>

namespace glimmercube {

/// Turns the text form of a failure into one short sentence for the user.
class ErrorHandler
{
public:
    ErrorHandler() = delete;

    /// The message of the first known phrase found in the text, ignoring case ("permission
    /// denied", "not found", "no space", ...); otherwise "An error occurred: " + the text as
    /// given. Never fails.
    static QString getErrorMessage(const QString &errorText);

    /// A reason worded to follow a subject ("it is cut short at line 3, column 9") as a sentence
    /// on its own: its first letter capitalised and a full stop at its end; an empty reason stays
    /// empty. Never fails.
    static QString asSentence(const QString &reason);
};

} // namespace glimmercube
