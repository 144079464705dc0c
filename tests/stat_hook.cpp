#include "hostile_support.h"

#include <dlfcn.h>

namespace vornel::test {

std::function<void(const char *name)> &BeforeStat()
{
    static std::function<void(const char *)> hook;
    return hook;
}

} // namespace vornel::test

// Interposes the C library's fstatat for the whole test program, so BeforeStat sees the calls
// of the library under test.
extern "C" int fstatat(int fd, const char *path, struct stat *buf, int flag) noexcept
{
    using Real = int (*)(int, const char *, struct stat *, int);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fstatat"));
    // A copy, so a hook may clear itself while it runs.
    if (const auto hook = vornel::test::BeforeStat())
        hook(path);
    return real(fd, path, buf, flag);
}
