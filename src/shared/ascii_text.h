// Telling plain ASCII text apart, and folding it unit by unit.
#pragma once

#include <QByteArrayView>
#include <QStringView>

namespace vornel {

// Names are nearly always plain ASCII: the listing, the sort and the matcher fold and compare
// those unit by unit, and take Unicode's rules (and a folded copy) only for the others.

inline bool IsAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

inline bool IsAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

inline char16_t AsciiFolded(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

inline char16_t AsciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

} // namespace vornel
