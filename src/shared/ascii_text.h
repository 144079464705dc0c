// Telling plain ASCII text apart, and folding it unit by unit.
#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QSysInfo>

#include <cstring>

namespace vornel {

// Names are nearly always plain ASCII: the listing, the sort and the matcher fold and compare
// those unit by unit, and take Unicode's rules (and a folded copy) only for the others.

namespace ascii_detail {

// Whether no byte of the `size` bytes at `bytes` has a bit of `mask`, repeated in each of
// a word's bytes. Taken a word at a time, the last word overlapping the one before it, so a
// name of 9 to 16 bytes is read in two loads, with no loop over a tail.
template <quint64 Mask> bool NoBitsOf(const void *bytes, qsizetype size)
{
    const auto *at = static_cast<const unsigned char *>(bytes);
    if (size >= 8) {
        quint64 all = 0;
        quint64 word;
        for (qsizetype i = 0; i + 8 <= size; i += 8) {
            std::memcpy(&word, at + i, 8);
            all |= word;
        }
        std::memcpy(&word, at + size - 8, 8);
        return ((all | word) & Mask) == 0;
    }
    if (size >= 4) {
        quint32 first;
        quint32 last;
        std::memcpy(&first, at, 4);
        std::memcpy(&last, at + size - 4, 4);
        return ((first | last) & quint32(Mask)) == 0;
    }
    if (size <= 0)
        return true; // an empty view may hold no pointer at all
    quint32 word = 0;
    std::memcpy(&word, at, size_t(size));
    return (word & quint32(Mask)) == 0;
}

// The masks of a unit's bits above ASCII and above Latin-1, in each unit of a word as it is
// in memory.
constexpr quint64 ByteAboveAscii = 0x8080808080808080ull;
constexpr quint64 WideAboveAscii =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 0xff80ff80ff80ff80ull : 0x80ff80ff80ff80ffull;
constexpr quint64 WideAboveLatin1 =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 0xff00ff00ff00ff00ull : 0x00ff00ff00ff00ffull;

} // namespace ascii_detail

inline bool IsAscii(QStringView text)
{
    return ascii_detail::NoBitsOf<ascii_detail::WideAboveAscii>(text.utf16(), text.size() * 2);
}

inline bool IsAscii(QByteArrayView bytes)
{
    return ascii_detail::NoBitsOf<ascii_detail::ByteAboveAscii>(bytes.data(), bytes.size());
}

// Whether every unit fits in a byte.
inline bool IsLatin1(QStringView text)
{
    return ascii_detail::NoBitsOf<ascii_detail::WideAboveLatin1>(text.utf16(), text.size() * 2);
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
