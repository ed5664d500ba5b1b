/*
 * Holds the DeviceRoot steps that make no system call themselves: joining paths for messages and
 * throwing a displacement as a Failure.
 */
#include "core/files/device_root.h"

#include "core/support/failure.h"

namespace glimmercube {

QString DeviceRoot::pathOf(const QString &relative) const
{
    return m_path + QLatin1Char('/') + relative;
}

void DeviceRoot::requireInPlace() const
{
    if (const QString why = displacement(); !why.isEmpty())
        throw Failure::stated(why);
}

} // namespace glimmercube
