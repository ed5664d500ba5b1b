#pragma once

namespace glimmercube {

/// Names the system's time zone file in TZ when TZ is unset (Linux). Unnamed, the C library looks
/// at /etc/localtime again on every local-time conversion, twice per entry for the zip library's
/// file times; named, it reads it once. A change of the system's zone then shows after a restart.
/// Call first thing in main, before any thread starts. Never fails.
void nameLocalTimeZone();

} // namespace glimmercube
