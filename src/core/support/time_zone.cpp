#include "core/support/time_zone.h"

#include <QByteArray>
#include <QtGlobal>

namespace glimmercube {

void nameLocalTimeZone()
{
#ifdef Q_OS_LINUX
    // Qt reads this spelling as the system's own zone, as the C library does.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
#endif
}

} // namespace glimmercube
