/*
 * Picks which of the two checks held by a Writing runs, and turns the refusal text it returns into
 * a thrown Failure.
 */
#include "app/editor/write_path.h"

namespace glimmercube {

void WritePath::Writing::requireSameDevice(ShowcardCompare compare) const
{
    const QString refusal = compare == ShowcardCompare::Here ? m_here() : m_identity();
    if (!refusal.isEmpty())
        throw Failure::stated(refusal);
}

QString WritePath::beingEjected()
{
    return QStringLiteral("the device is being ejected; nothing was written");
}

} // namespace glimmercube
