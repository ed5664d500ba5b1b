// Preloaded into a program under test (LD_PRELOAD): the rename that would give a file a name
// ending in GLIMMERCUBE_KILL_AT_RENAME kills the process with SIGKILL instead, as a kill -9 at
// the last moment of a write would. The guarded writer renames its temporary file over the
// target once the file is whole and on the medium, so what stays is what a killed write leaves.
// Both forms are caught: the path-based one and the one relative to a folder held open.
#include <dlfcn.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

void killIfTargeted(const char *to)
{
    const char *ending = std::getenv("GLIMMERCUBE_KILL_AT_RENAME");
    if (!ending || !*ending || !to)
        return;
    const std::size_t length = std::strlen(to);
    const std::size_t wanted = std::strlen(ending);
    if (length >= wanted && std::strcmp(to + length - wanted, ending) == 0)
        std::raise(SIGKILL);
}

} // namespace

extern "C" int rename(const char *from, const char *to)
{
    killIfTargeted(to);
    using Rename = int (*)(const char *, const char *);
    static const Rename next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    return next(from, to);
}

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    killIfTargeted(to);
    using Renameat = int (*)(int, const char *, int, const char *);
    static const Renameat next = reinterpret_cast<Renameat>(dlsym(RTLD_NEXT, "renameat"));
    return next(fromFolder, from, toFolder, to);
}
