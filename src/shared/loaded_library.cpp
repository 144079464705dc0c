// Mapping a system library on first use, through the loader's own interface.
#include "shared/loaded_library.h"

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace vornel {

LoadedLibrary::LoadedLibrary(const char *soname)
{
    // Never closed: the functions bound from it are kept in tables that live as long.
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        m_error = QString::fromLocal8Bit(dlerror());
}

void *LoadedLibrary::symbol(const char *name, const char *version)
{
    if (!m_handle)
        return nullptr;
    void *found = dlvsym(m_handle, name, version);
    if (!found && m_error.isEmpty())
        m_error = u"%1@%2: %3"_s.arg(QLatin1StringView(name), QLatin1StringView(version),
                                     QString::fromLocal8Bit(dlerror()));
    return found;
}

} // namespace vornel
