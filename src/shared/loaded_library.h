// A system library mapped when it is first needed rather than at the program's start.
#pragma once

#include <QString>

namespace vornel {

// A shared library that the loader maps on first use, on whichever thread first asks, and that
// stays mapped to the process's end. A library only the storage workers call (the mount table's
// reader, the JPEG decoder) then costs the start, and the window's first frame, nothing:
// mapping libmount with the libraries it needs took a millisecond of every start.
class LoadedLibrary
{
public:
    // Opens `soname` ("libmount.so.1") with every symbol bound at once.
    explicit LoadedLibrary(const char *soname);
    LoadedLibrary(const LoadedLibrary &) = delete;
    LoadedLibrary &operator=(const LoadedLibrary &) = delete;

    // Binds `function` to the library's `name` of symbol version `version`, the one linking
    // to the library would bind; false, with error() saying why, when the library is not open
    // or has no such symbol.
    template <typename Function>
    bool bind(Function &function, const char *name, const char *version)
    {
        function = reinterpret_cast<Function>(symbol(name, version));
        return function != nullptr;
    }

    // The loader's words for the first failure; empty while there was none.
    const QString &error() const { return m_error; }

private:
    void *symbol(const char *name, const char *version);

    void *m_handle = nullptr;
    QString m_error;
};

} // namespace vornel
