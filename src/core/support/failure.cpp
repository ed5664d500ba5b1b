/*
 * Carries a failure's message together with whether it is shown with a prefix, and turns any
 * caught exception into text for the user.
 */
#include "core/support/failure.h"

namespace glimmercube {

// The base class gets the same wording that description() returns, so what() agrees with it,
// encoded as UTF-8.
Failure::Failure(const QString &message, bool raised)
    : std::runtime_error((raised ? QStringLiteral("Exception: ") + message : message).toStdString())
    , m_message(message)
    , m_raised(raised)
{
}

Failure Failure::raised(const QString &message)
{
    return Failure(message, true);
}

Failure Failure::stated(const QString &message)
{
    return Failure(message, false);
}

Failure Failure::fromSystem(const QString &description)
{
    return Failure(description, false);
}

QString Failure::description() const
{
    return m_raised ? QStringLiteral("Exception: ") + m_message : m_message;
}

QString describeFailure(std::exception_ptr error) noexcept
{
    // Rethrowing is how the stored exception's type is found. Failure is caught first because it
    // is also a std::exception; a null pointer skips the handlers.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const Failure &failure) {
        return failure.description();
    } catch (const std::exception &other) {
        // System errors are worded in the locale's encoding, which is UTF-8 everywhere but Windows.
        return QString::fromLocal8Bit(other.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

} // namespace glimmercube
