// Turning a fuzzer's bytes into the texts the targets take.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vornel::fuzz {

// The first byte picks how the rest is read: odd as raw UTF-16 (lone surrogates included),
// even as UTF-8, so a corpus file can be written by hand as "0" followed by the text.
inline QString TextFrom(const uint8_t *data, size_t size)
{
    if (size == 0)
        return {};
    const char *rest = reinterpret_cast<const char *>(data + 1);
    const qsizetype restSize = static_cast<qsizetype>(size - 1);
    if (data[0] & 1) {
        QString text(restSize / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const auto lo = static_cast<unsigned char>(rest[2 * i]);
            const auto hi = static_cast<unsigned char>(rest[2 * i + 1]);
            text[i] = QChar(static_cast<char16_t>(lo | (hi << 8)));
        }
        return text;
    }
    return QString::fromUtf8(rest, restSize);
}

// Printable ASCII as it is, everything else as \uXXXX, so a report shows every unit.
inline QString Describe(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c.unicode() >= 32 && c.unicode() < 127 && c != u'\\')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

// A broken property: print what was seen and abort, so libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char *what, const QString &input, const QString &seen)
{
    std::fprintf(stderr, "%s\n  input: %s\n  seen:  %s\n", what, qUtf8Printable(Describe(input)),
                 qUtf8Printable(Describe(seen)));
    std::abort();
}

} // namespace vornel::fuzz
