#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace glimmercube {

/// A failure of an operation on a device or its files. `description()` is the text a user is
/// shown after "Failed to ...: " and the text `getErrorMessage` maps.
class Failure : public std::runtime_error
{
public:
    /// A failure the system raises itself, described with the "Exception: " prefix users know
    /// from the device tools, as the saving of the order words its own ("showcard.json not found").
    static Failure raised(const QString &message);
    /// A failure the system raises itself whose description is exactly `message`, as the scene
    /// rewrite words its failures ("Scenes directory not found").
    static Failure stated(const QString &message);
    /// A failure reported by the operating system or a parser, described in its own words.
    static Failure fromSystem(const QString &description);

    /// The message without any prefix.
    QString message() const { return m_message; }
    /// The text shown to the user.
    QString description() const;

protected:
    Failure(const QString &message, bool raisedBySystem);

private:
    QString m_message;
    bool m_raised;
};

/// The text a user is shown for `error`: a Failure's description, another exception's own
/// words, or "Unknown error" for anything else (also for no exception). Never fails.
QString describeFailure(std::exception_ptr error) noexcept;

} // namespace glimmercube
