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
};

} // namespace glimmercube
