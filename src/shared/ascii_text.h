// Telling plain ASCII text apart, and folding it unit by unit.
#pragma once

#include <QByteArrayView>
#include <QStringView>

namespace vornel {

// Names are nearly always plain ASCII: the listing, the sort and the matcher fold and compare
// those unit by unit, and take Unicode's rules (and a folded copy) only for the others.

// Every unit is read, with no early way out, so the compiler takes the units several at a
// time: a name is short, and nearly always ASCII to its end.
inline bool IsAscii(QStringView text)
{
    const char16_t *unit = text.utf16();
    char16_t all = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        all |= unit[i];
    return all < 0x80;
}

inline bool IsAscii(QByteArrayView bytes)
{
    const auto *unit = reinterpret_cast<const unsigned char *>(bytes.data());
    unsigned char all = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        all |= unit[i];
    return all < 0x80;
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
