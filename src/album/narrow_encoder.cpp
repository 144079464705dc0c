// Encoding text into Windows-31J for the album page.
#include "album/narrow_encoder.h"

#include "shared/ascii_text.h"

namespace vornel {

namespace {

void AppendReference(QByteArray &out, char32_t codePoint)
{
    out += "&#";
    out += QByteArray::number(static_cast<quint32>(codePoint));
    out += ';';
}

// ICU's table for this code page swaps the control characters 0x1A, 0x1C and 0x7F, where
// browsers read every byte below 0x80 as ASCII; text holding them goes one code point at a time.
bool HasSwappedControl(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() == 0x1A || c.unicode() == 0x1C || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

constexpr const char *NarrowCodePage = "windows-31j";

} // namespace

NarrowEncoder::NarrowEncoder()
{
    m_encoder.emplace(NarrowCodePage, QStringConverter::Flag::Stateless);
}

void NarrowEncoder::append(QByteArray &out, QStringView text)
{
    if (IsAscii(text)) {
        for (QChar c : text)
            out += static_cast<char>(c.unicode());
        return;
    }
    if (!HasSwappedControl(text)) {
        const QByteArray whole = m_encoder->encode(text);
        if (!m_encoder->hasError()) {
            out += whole;
            return;
        }
    }
    // The error flag cannot be cleared on an ICU-backed encoder: resetting it drops the
    // converter, and a move-assigned one no longer reports errors. A fresh one is built in
    // place, and the text goes one code point at a time.
    m_encoder.emplace(NarrowCodePage, QStringConverter::Flag::Stateless);
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 1;
        char32_t codePoint = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        const QStringView piece = text.mid(i, length);
        i += length;
        if (codePoint < 0x80) {
            out += static_cast<char>(codePoint);
            continue;
        }
        QStringEncoder single(NarrowCodePage, QStringConverter::Flag::Stateless);
        const QByteArray bytes = single.encode(piece);
        if (single.hasError())
            AppendReference(out, codePoint);
        else
            out += bytes;
    }
}

QByteArray NarrowEncoder::encode(QStringView text)
{
    QByteArray out;
    append(out, text);
    return out;
}

} // namespace vornel
