// The tests' hook on the C library's fstatat: a test can act before a stat or make one fail.

#include "hostile_support.h"

#include <dlfcn.h>
#include <mutex>

namespace vornel::test {

std::function<void(const char *name)> &BeforeStat()
{
    static std::function<void(const char *)> hook;
    return hook;
}

std::function<int(const char *name)> &FailStat()
{
    static std::function<int(const char *)> hook;
    return hook;
}

} // namespace vornel::test

// Interposes the C library's fstatat for the whole test program, so the hooks see the calls
// of the library under test.
extern "C" int fstatat(int fd, const char *path, struct stat *buf, int flag) noexcept
{
    using Real = int (*)(int, const char *, struct stat *, int);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fstatat"));
    {
        // Stats made on worker threads take their turn, so a hook that changes the folder, or
        // clears itself, runs before any other stat sees the folder. Recursive: a hook may
        // stat.
        static std::recursive_mutex turn;
        const std::lock_guard lock(turn);
        // A copy, so a hook may clear itself while it runs.
        if (const auto hook = vornel::test::BeforeStat())
            hook(path);
    }
    if (const auto &fail = vornel::test::FailStat()) {
        if (const int error = fail(path)) {
            errno = error;
            return -1;
        }
    }
    return real(fd, path, buf, flag);
}
