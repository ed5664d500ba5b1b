/*
 * Carries one error message both as what() and as a QString, prefixed only when raised.
 */
#include "core/failure.h"

namespace glimmercube {

// m_message stays without the prefix, so description() has to add it again: "x" raised reads
// "Exception: x" in both.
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

} // namespace glimmercube
